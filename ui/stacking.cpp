#include "ui/stacking.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QEvent>
#include <QVariant>
#include <QWindow>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include "ui/focus.h"
#include "ui/sidewindow.h"

namespace zalmo::ui {
namespace {

// Side windows, the name window, message boxes and file dialogs are all dialogs; tool tips
// and menus are not.
bool OpenDialog(const QWidget* window, const QWidget* main) {
  return window != main && window->isVisible() && window->windowType() == Qt::Dialog;
}

// Set on a dialog's window while it comes back from a minimise, until it is on the screen.
constexpr const char* Returning = "zalmoReturning";

void BringBack(QWidget* dialog) {
  if (!dialog->isVisible()) return;  // closed meanwhile
  if (QWindow* window = dialog->windowHandle()) window->setProperty(Returning, true);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->isMinimized())
      window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
  GiveKeyboard(dialog);
}

// Set on a modal dialog hidden to be shown anew; RunModal runs it again.
constexpr const char* ShownAnew = "zalmoShownAnew";
// Set on a dialog while RunModal runs it: only such a one may be hidden to be shown anew.
constexpr const char* RunByRunModal = "zalmoRunModal";

// On Wayland Qt's own frame offers minimise and maximise on every window. The compositor
// never says a window is minimised, nor can a program undo it: a box or file dialog would be
// gone for good, with the game held behind it. One that RunModal runs is hidden, and RunModal
// shows it anew, which maps it afresh; any other would be closed by hiding. (A side window comes
// back by itself: the main window takes the keyboard, and hands it back.) Hiding ends a modal
// loop on every Qt: from 6.5 on even through QWidget's own setVisible.
// Fails without: Mutter/MinimisedTest.ComesBackWithTheKeyboardAndItsKeyWorks/* (desktops_e2e).
void ShowAnew(QWidget* dialog) {
  if (!dialog->isVisible() || !dialog->property(RunByRunModal).toBool()) return;
  if (QWindow* window = dialog->windowHandle())
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  dialog->setProperty(ShownAnew, true);
  dialog->hide();
}

bool IsDialog(const QWidget* window) {
  return window->isWindow() && window->windowType() == Qt::Dialog;
}

class MinimisedDialogs final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
      // The keyboard asked for before the window manager had mapped the dialog again may have
      // gone nowhere (KWin, one time in ten): asked again once it is on the screen.
      auto* shown = static_cast<QWindow*>(watched);
      if (shown->isExposed() && shown->property(Returning).toBool()) {
        shown->setProperty(Returning, false);
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->windowHandle() == shown) GiveKeyboard(window);
      }
      return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!IsDialog(window)) return false;
    if (event->type() == QEvent::Show && PlacedByCompositor()) WatchWaylandMinimise(window);
    if (event->type() != QEvent::WindowStateChange || !window->isVisible()) return false;
    // A dialog has a fixed size: maximised it would only go into the corner (Qt's frame on
    // Wayland offers it all the same).
    // Fails without: WaylandFrameTest.MaximisedOptionsStaysWhereItWas (desktops_e2e, on Qt 6.8).
    if (window->isMaximized()) window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    if (window->isMinimized()) {
      // Queued: the window is still being told of the change.
      QMetaObject::invokeMethod(window, [window] { BringBack(window); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  // The minimise is seen only as Qt's frame asks for it. mutter 48 may refuse a dialog's
  // minimise and take the keyboard from it all the same, and give it nowhere.
  // Fails without: Mutter/MinimisedTest.ComesBackWithTheKeyboardAndItsKeyWorks/LoadDialog
  // (desktops_e2e, on Debian 13).
  static void WatchWaylandMinimise(QWidget* dialog) {
    QWindow* window = dialog->windowHandle();
    if (window == nullptr || window->property(Watched).toBool()) return;
    window->setProperty(Watched, true);
    connect(window, &QWindow::windowStateChanged, dialog, [dialog](Qt::WindowState state) {
      if (state & Qt::WindowMinimized)
        QMetaObject::invokeMethod(dialog, [dialog] { ShowAnew(dialog); }, Qt::QueuedConnection);
    });
  }
  static constexpr const char* Watched = "zalmoMinimiseWatched";
};

}  // namespace

QWidget* WindowAboveMain(const QWidget* main) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (main->isEnabled()) return nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (OpenDialog(window, main)) return window;
  }
  return nullptr;
}

void RaiseOpenSideWindows(const QWidget* main) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (OpenDialog(window, main)) window->raise();
  }
}

// Fails without: MinimiseTest.MinimisedWindowComesBackAtOnceWithTheMainWindow/* (windows_e2e).
void KeepDialogsFromMinimising(QApplication& app) {
  app.installEventFilter(new MinimisedDialogs(&app));
}

// On Wayland mutter grants the keyboard to a window mapped transient for the one that has it,
// and to no request: a box or file dialog that a click on the full-screen main window put
// behind it is mapped afresh.
// Fails without: WaylandTest.BoxAndDialogTakeTheKeyboardBackFromAClickOnTheMainWindow
// (desktops_e2e).
bool ShowModalAnew(QWidget* window) {
  if (!PlacedByCompositor() || !window->property(RunByRunModal).toBool()) return false;
  QTimer::singleShot(0, window, [window] {
    if (!window->isActiveWindow()) ShowAnew(window);
  });
  return true;
}

int RunModal(QDialog& dialog) {
  dialog.setProperty(RunByRunModal, true);
  for (;;) {
    dialog.setProperty(ShownAnew, false);
    const int result = dialog.exec();
    if (!dialog.property(ShownAnew).toBool()) {
      dialog.setProperty(RunByRunModal, false);
      return result;
    }
  }
}

}  // namespace zalmo::ui
