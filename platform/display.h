// The full-screen presentation of the 800 x 600 layout on whatever screen there is.
#pragma once

#include <vector>

namespace zalmo::platform {

inline constexpr int LayoutWidth = 800;
inline constexpr int LayoutHeight = 600;

struct Presentation {
  bool Possible = false;  // false: no screen can show 800 x 600
  int Scale = 1;          // whole-number scale of the layout
  int Left = 0;           // the layout's place on the screen, in screen pixels
  int Top = 0;
};

// The layout centred on a screen of the given size (device-independent pixels), scaled up by
// the largest whole factor that fits, so text stays crisp and the well's pixels stay square.
Presentation FitLayout(int screenWidth, int screenHeight);

struct ScreenSize {
  int Width = 0;
  int Height = 0;
};

// The screen the layout goes on: the window's own (`own`, an index into `screens`) when it
// can show 800 x 600, else the first that can; -1 when none can.
int ChooseScreen(const std::vector<ScreenSize>& screens, int own);

// There is nothing on Linux to tell that a screen saver runs; this does nothing on purpose.
void NotifyScreenSaverRunning();

}  // namespace zalmo::platform
