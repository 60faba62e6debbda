// Handing the keyboard from one of the program's windows to another.
#pragma once

class QWidget;

namespace zalmo::ui {

// Gives `window` the keyboard, on top: when a box or a side window closes, or a window that
// holds the main window takes the focus back. Every window and box hands the keyboard on
// through this one call. Does nothing to a window that is not shown.
void GiveKeyboard(QWidget* window);

}  // namespace zalmo::ui
