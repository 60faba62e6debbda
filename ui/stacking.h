// What stays above the full-screen main window.
#pragma once

class QWidget;

namespace zalmo::ui {

// The window that must stay above `main` while it is open: the modal box or dialog, else an
// open side window or the name window; nullptr when there is none.
QWidget* WindowAboveMain(const QWidget* main);

}  // namespace zalmo::ui
