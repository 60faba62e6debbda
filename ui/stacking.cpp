#include "ui/stacking.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include "ui/focus.h"

namespace zalmo::ui {
namespace {

// Side windows, the name window, message boxes and file dialogs are all dialogs; tool tips
// and menus are not.
bool OpenDialog(const QWidget* window, const QWidget* main) {
  return window != main && window->isVisible() && window->windowType() == Qt::Dialog;
}

void BringBack(QWidget* dialog) {
  if (!dialog->isVisible()) return;  // closed meanwhile
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->isMinimized())
      window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
  GiveKeyboard(dialog);
}

class MinimisedDialogs final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow() && window->windowType() == Qt::Dialog && window->isVisible() &&
        window->isMinimized()) {
      // Queued: the window is still being told of the change.
      QMetaObject::invokeMethod(window, [window] { BringBack(window); }, Qt::QueuedConnection);
    }
    return false;
  }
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

}  // namespace zalmo::ui
