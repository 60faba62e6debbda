// The kind of graphical session the program starts in, and the characters it runs with.
#pragma once

namespace zalmo::platform {

// Chooses Qt's platform (QT_QPA_PLATFORM) unless the player has. In a Wayland session with an
// X display beside it (XWayland), xcb: the layout and the side windows' places rely on X
// positions. In a Wayland session without one, Qt's own Wayland platform, where the compositor
// places the windows. Call before Qt starts.
void ChooseQtPlatform();

// Makes the C library's character type UTF-8 where the player's locale gives another one (none
// set: ASCII), as Qt 6.8 does when it starts and Qt 6.4 does not. Qt's own file names and texts
// are UTF-8 in every locale; Xlib writes the windows' titles for the window manager in the C
// library's character type. Call once Qt has started: Qt reads the locale when it starts.
void UseUtf8Characters();

}  // namespace zalmo::platform
