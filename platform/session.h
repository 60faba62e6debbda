// The kind of graphical session the program starts in.
#pragma once

namespace zalmo::platform {

// In a Wayland session where the player has not chosen Qt's platform (QT_QPA_PLATFORM),
// sets it to xcb: the layout and the side windows' places rely on X positions, which only
// XWayland gives. Call before Qt starts.
void PreferXWayland();

}  // namespace zalmo::platform
