// The main window's 800 x 600 layout as the designer drew it: panels, logo, labels and the nine
// picture buttons: where each stands (mainwidgets.h builds them).
#pragma once

namespace zalmo::ui {

// Panel2, the left panel, stands here in the layout.
inline constexpr int Panel2Left = 8;
inline constexpr int Panel2Top = 8;

// A picture button's place in Panel2; also what the real-screen tests click.
struct ButtonPlace {
  static constexpr int Side = 75;  // every button is a square of this side
  int Left;
  int Top;
  // Its centre in the 800 x 600 layout.
  constexpr int CentreX() const { return Panel2Left + Left + Side / 2; }
  constexpr int CentreY() const { return Panel2Top + Top + Side / 2; }
};

// The nine buttons, three rows of three.
inline constexpr ButtonPlace NewGamePlace{16, 344};
inline constexpr ButtonPlace LoadPlace{91, 344};
inline constexpr ButtonPlace SavePlace{166, 344};
inline constexpr ButtonPlace HelpPlace{16, 419};
inline constexpr ButtonPlace AboutPlace{91, 419};
inline constexpr ButtonPlace OptionsPlace{166, 419};
inline constexpr ButtonPlace BestResultsPlace{16, 494};
inline constexpr ButtonPlace PausePlace{91, 494};
inline constexpr ButtonPlace ExitPlace{166, 494};

// Right edges of the two value labels in Panel2; their text grows to the left.
inline constexpr int ScoreRight = 214;
inline constexpr int NameRight = 215;

}  // namespace zalmo::ui
