// The one way the keyboard goes from one of the program's windows to another.
#include "ui/focus.h"

#include <QWidget>

#include "ui/sidewindow.h"
#include "ui/stacking.h"
#include "ui/x11window.h"

namespace zalmo::ui {

void GiveKeyboard(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  if (auto* side = dynamic_cast<SideWindow*>(window); side != nullptr && side->ReclaimKeyboard())
    return;
  if (ShowModalAnew(window)) return;
  window->raise();
  window->activateWindow();
  // Without a window manager nobody hands the keyboard on when a window closes, and Qt's own
  // request bears the time of the last event it saw, which the X server refuses once the focus
  // has moved since.
  TakeFocusNow(window);
}

}  // namespace zalmo::ui
