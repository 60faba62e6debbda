// Which monitor the full-screen layout goes on.
#pragma once

class QScreen;

namespace zalmo::ui {

// The window's own screen when it can show 800 x 600, else the first screen that can;
// nullptr when none can.
QScreen* LayoutScreen(QScreen* own);

}  // namespace zalmo::ui
