// The kind of graphical session the program starts in.
#pragma once

namespace zalmo::platform {

// Chooses Qt's platform (QT_QPA_PLATFORM) unless the player has. In a Wayland session with an
// X display beside it (XWayland), xcb: the layout and the side windows' places rely on X
// positions. In a Wayland session without one, Qt's own Wayland platform, where the compositor
// places the windows. Call before Qt starts.
void ChooseQtPlatform();

}  // namespace zalmo::platform
