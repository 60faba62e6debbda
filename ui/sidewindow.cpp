// The side-window protocol shared by the five side windows.
#include "ui/sidewindow.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#include "ui/focus.h"
#include "ui/messages.h"

namespace zalmo::ui {

SideWindow::SideWindow(SideWindowHost& host) : QDialog(nullptr), host_(host) {
  // Not a child of the main window: disabling the main window would disable its children too.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  frameWatch_.setInterval(FrameCheckInterval);
  connect(&frameWatch_, &QTimer::timeout, this, [this] { WatchFrame(); });
}

bool SideWindow::Open() {
  host_.StopFallTimer();
  host_.SetMainEnabled(false);
  // A failure is reported while the game still stands still, then the main window is given back.
  if (!Guarded(host_.Boxes(), [this] { Fill(); })) {
    GiveBackMain();
    ActivateMain();
    return false;
  }
  if (QWidget* main = host_.MainWidget()) {
    winId();  // makes the native window, so it can be stacked above the main window
    // Fails without: ActivationTest.MainWindowActivatedGivesTheFocusBackToTheOpenWindow/* (ui_tests).
    if (QWindow* mine = windowHandle(); mine != nullptr && main->windowHandle() != nullptr) {
      mine->setTransientParent(main->windowHandle());
    }
  }
  CentreOnScreen();
  show();
  raise();
  activateWindow();
  return true;
}

void SideWindow::done(int result) {
  // Closing steps run once per opening, and only for a window that is on screen.
  const bool open = isVisible();
  if (open && !FormClose()) {
    return;
  }
  QDialog::done(result);
  // Only once this window is hidden: the main window's activation brings back any window
  // still open above it.
  // Fails without: WindowsTest.StaysOnTopWhateverActivates.../Help_NoWindowManager (windows_e2e).
  if (open) ActivateMain();
}

bool SideWindow::FormClose() {
  GiveBackMain();
  return true;
}

void SideWindow::GiveBackMain() {
  host_.SetMainEnabled(true);
  host_.StartFallTimerIfPlaying();
}

void SideWindow::ActivateMain() { GiveKeyboard(host_.MainWidget()); }

bool PlacedByCompositor() { return QGuiApplication::platformName().startsWith(u"wayland"); }

// Fails without: WaylandTest.OptionsTakesTheKeyboardBackFromAClickOnTheMainWindow (desktops_e2e).
bool SideWindow::ReclaimKeyboard() {
  if (!PlacedByCompositor()) return false;
  // mutter grants an activation only for the serial of a key or of a button's press; after a
  // click Qt asks with the release's. A window mapped transient for the window that has the
  // keyboard takes it.
  QTimer::singleShot(0, this, [this] {
    const QWidget* main = host_.MainWidget();
    if (!isVisible() || main == nullptr || main->isEnabled()) return;
    // A dialog's showing hands its focus widget a tab's focus (from Qt 6.5 on even past
    // QDialog's own showing), and a line edit then selects all it holds: what was typed, and
    // where the cursor stood, stay as they were.
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    const int cursor = edit != nullptr ? edit->cursorPosition() : 0;
    const int selected = edit != nullptr ? edit->selectionStart() : -1;
    const int length = edit != nullptr ? edit->selectionLength() : 0;
    shownAnew_ = true;
    QWidget::setVisible(false);
    QWidget::setVisible(true);
    shownAnew_ = false;
    if (edit == nullptr) return;
    if (selected >= 0) {
      edit->setSelection(selected, length);
    } else {
      edit->deselect();
      edit->setCursorPosition(cursor);
    }
  });
  return true;
}

QRect SideWindow::Area() const {
  QScreen* screen = nullptr;
  if (QWidget* main = host_.MainWidget()) screen = main->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect();
}

void SideWindow::CentreOnScreen() {
  const QRect area = Area();
  // Never a place worked out from a size that is not there yet.
  if (PlacedByCompositor() || area.isEmpty() || size().isEmpty()) return;
  // The frame, title bar included, is centred: the window manager's frame as last seen (none
  // before the first showing, and always none without a window manager). Neither Qt (it
  // guesses a frame) nor mutter (a third of the way down the parent) centres it by itself.
  // Fails without: SideWindowTest.SideWindowIsCentredByItsFrameAndHasAFixedSize/* (windows_e2e).
  if (isVisible()) {
    if (const std::optional<QMargins> frame = KnownFrame()) framing_ = *frame;
  }
  const QSize frame = size().grownBy(framing_);
  const QPoint corner(area.x() + (area.width() - frame.width()) / 2,
                      area.y() + (area.height() - frame.height()) / 2);
  // The window's own place, not the frame's: Qt works a frame's place out from the frame it
  // last heard of with a move, which can be none while the window manager has framed it.
  setGeometry(QRect(corner + QPoint(framing_.left(), framing_.top()), size()));
}

void SideWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (PlacedByCompositor()) return;
  // A window manager frames the window only after it is shown; once the frame is known the
  // window is centred again by it. Without one no frame ever comes: the watch stops.
  // Fails without: SideWindowTest.SideWindowIsCentredByItsFrameAndHasAFixedSize/*_Openbox (windows_e2e).
  frameChecks_ = FrameChecks;
  frameWatch_.start();
}

void SideWindow::WatchFrame() {
  if (!isVisible() || --frameChecks_ <= 0) {
    frameWatch_.stop();
    return;
  }
  const std::optional<QMargins> frame = KnownFrame();
  if (!frame) return;  // not framed yet, or the frame not yet laid around the window
  // A move asked for while the window manager was still framing the window may be lost: ask
  // again until the frame is where it belongs.
  if (*frame != framing_ || !FrameCentred(*frame)) {
    CentreOnScreen();
  } else {
    frameWatch_.stop();
  }
}

std::optional<QMargins> SideWindow::KnownFrame() const {
  const QMargins frame = FrameMargins();
  if (frame.isNull()) return std::nullopt;
  return frame;
}

bool SideWindow::FrameCentred(const QMargins& frame) const {
  const QRect area = Area();
  if (area.isEmpty()) return true;
  const QRect whole = geometry().marginsAdded(frame);
  const QPoint offset = whole.center() - area.center();
  return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

QMargins SideWindow::FrameMargins() const {
  // The window's own record, read again whenever the window manager changes the frame; the
  // widget's copy is renewed only by a move, and mutter frames a window without one.
  const QWindow* window = windowHandle();
  return window != nullptr ? window->frameMargins() : QMargins();
}

}  // namespace zalmo::ui
