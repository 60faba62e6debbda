// The side-window protocol shared by the five side windows.
#include "ui/sidewindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#include "ui/messages.h"
#include "ui/x11window.h"

namespace zalmo::ui {

SideWindow::SideWindow(SideWindowHost& host) : QDialog(nullptr), host_(host) {
  // Not a child of the main window: disabling the main window would disable its children too.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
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
    SetFixedDialogHints(this, windowFlags().testFlag(Qt::WindowCloseButtonHint));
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

void SideWindow::ActivateMain() {
  if (QWidget* main = host_.MainWidget()) {
    main->activateWindow();
  }
}

void SideWindow::CentreOnScreen() {
  QScreen* screen = nullptr;
  if (QWidget* main = host_.MainWidget()) {
    screen = main->screen();
  }
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  // The frame, title bar included, is centred: the window manager's frame as last seen (none
  // before the first showing, and always none without a window manager).
  if (isVisible()) framing_ = FrameMargins();
  const QSize frame = size().grownBy(framing_);
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - frame.width()) / 2,
       area.y() + (area.height() - frame.height()) / 2);
}

void SideWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window manager frames the window only after it is shown; once the frame is known the
  // window is centred again by it. Without one no frame ever comes: the watch stops.
  frameChecks_ = FrameChecks;
  frameWatch_.start();
}

void SideWindow::WatchFrame() {
  if (!isVisible() || --frameChecks_ <= 0) {
    frameWatch_.stop();
    return;
  }
  if (FrameMargins().isNull()) return;  // not framed yet
  // A move asked for while the window manager was still framing the window may be lost: ask
  // again until the frame is where it belongs.
  if (FrameMargins() != framing_ || !FrameCentred()) {
    CentreOnScreen();
  } else {
    frameWatch_.stop();
  }
}

bool SideWindow::FrameCentred() const {
  const QScreen* screen = host_.MainWidget() != nullptr ? host_.MainWidget()->screen() : nullptr;
  if (screen == nullptr) return true;
  const QPoint offset = frameGeometry().center() - screen->geometry().center();
  return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

QMargins SideWindow::FrameMargins() const {
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  return {client.left() - frame.left(), client.top() - frame.top(),
          frame.right() - client.right(), frame.bottom() - client.bottom()};
}

}  // namespace zalmo::ui
