#include "ui/stacking.h"

#include <QApplication>
#include <QWidget>

namespace zalmo::ui {

QWidget* WindowAboveMain(const QWidget* main) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Side windows, the name window, message boxes and file dialogs are all dialogs; tool
    // tips and menus are not.
    if (window != main && window->isVisible() && window->windowType() == Qt::Dialog) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace zalmo::ui
