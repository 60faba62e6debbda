#include "ui/stacking.h"

#include <QApplication>
#include <QWidget>

namespace zalmo::ui {
namespace {

// Side windows, the name window, message boxes and file dialogs are all dialogs; tool tips
// and menus are not.
bool OpenDialog(const QWidget* window, const QWidget* main) {
  return window != main && window->isVisible() && window->windowType() == Qt::Dialog;
}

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

}  // namespace zalmo::ui
