// What the program tells the X server and window manager itself, where Qt does not.
#pragma once

#include <functional>

class QWidget;

namespace zalmo::ui {

// Gives the window the keyboard focus now. Qt asks with the time of the last event it saw,
// which the server ignores when the focus has moved since (by a click, a tool, a window
// manager): the window would stay on top without the keys. A window not mapped yet is left to
// take it on mapping. Does nothing off X11.
void TakeFocusNow(QWidget* window);

// Calls `focused` each time the X focus comes to `window`, also while a modal box keeps Qt
// from activating it. Lives as long as `window`; does nothing off X11.
void OnXFocusIn(QWidget* window, std::function<void()> focused);

}  // namespace zalmo::ui
