// The main window's 800 x 600 layout as the designer drew it: panels, logo, labels and the nine
// picture buttons (built by TMain::BuildLayout, in mainlayout.cpp).
#pragma once

namespace zalmo::ui {

// Right edges of the two value labels in Panel2; their text grows to the left.
inline constexpr int ScoreRight = 214;
inline constexpr int NameRight = 215;

}  // namespace zalmo::ui
