// What stays above the full-screen main window.
#pragma once

class QApplication;
class QDialog;
class QWidget;

namespace zalmo::ui {

// The window that holds `main` and takes the focus back whenever `main` is activated: the
// modal box or dialog, else an open side window while `main` is disabled; nullptr when there
// is none. A side window left open with `main` enabled (the name window after a failed
// update) holds nothing: the main window plays on.
QWidget* WindowAboveMain(const QWidget* main);

// Raises every side window still on screen, without the focus: the main window's own raise
// must not bury one that stays for another try.
void RaiseOpenSideWindows(const QWidget* main);

// Brings a dialog that a window manager minimised back at once, with every window of the
// program it took along: openbox offers minimise on every dialog whatever the program asks, and
// minimises the main window with it; with no task bar nothing would bring the game back.
void KeepDialogsFromMinimising(QApplication& app);

// Runs a modal dialog to its end. On Wayland a box or file dialog minimised through Qt's frame
// or put behind the main window by a click is hidden, which ends its loop, and is run again:
// shown anew, with the keyboard.
int RunModal(QDialog& dialog);

// Gives the keyboard to a dialog that RunModal runs, where only showing it anew does (Wayland);
// false elsewhere. GiveKeyboard asks this.
bool ShowModalAnew(QWidget* window);

}  // namespace zalmo::ui
