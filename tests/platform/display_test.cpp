#include "platform/display.h"

#include <gtest/gtest.h>

namespace zalmo::platform {
namespace {

struct FitCase {
  int Width, Height;
  bool Possible;
  int Scale, Left, Top;
};

// The layout gets the largest whole scale that fits and sits in the middle of the screen.
TEST(FitLayout, ScalesByWholeFactorsAndCentres) {
  const FitCase cases[] = {
      {800, 600, true, 1, 0, 0},        // exactly the layout
      {1024, 768, true, 1, 112, 84},    // room left over, but not for scale 2
      {1280, 1024, true, 1, 240, 212},  //
      {1599, 1200, true, 1, 399, 300},  // one pixel short of scale 2
      {1600, 1200, true, 2, 0, 0},      // exactly twice
      {1920, 1080, true, 1, 560, 240},  // wide but too low for scale 2
      {2560, 1440, true, 2, 480, 120},  // scale 2 limited by the height
      {3840, 2160, true, 3, 720, 180},  // 4K: the height allows 3, the width 4
      {801, 601, true, 1, 0, 0},        // an odd pixel is dropped, not split
      {600, 800, false, 1, 0, 0},       // portrait screen: too narrow
      {799, 600, false, 1, 0, 0},
      {800, 599, false, 1, 0, 0},
      {0, 0, false, 1, 0, 0},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    const Presentation p = FitLayout(c.Width, c.Height);
    EXPECT_EQ(p.Possible, c.Possible);
    if (!c.Possible) continue;
    EXPECT_EQ(p.Scale, c.Scale);
    EXPECT_EQ(p.Left, c.Left);
    EXPECT_EQ(p.Top, c.Top);
    EXPECT_LE(p.Left + LayoutWidth * p.Scale, c.Width);
    EXPECT_LE(p.Top + LayoutHeight * p.Scale, c.Height);
  }
}

// Several monitors: the window's own screen when it can show the layout, else the first that
// can; none only when no screen can.
TEST(ChooseScreen, PrefersItsOwnScreenThenAnyThatFits) {
  const ScreenSize small{640, 480}, fits{800, 600}, large{1920, 1080}, narrow{600, 800};
  const struct {
    const char* what;
    std::vector<ScreenSize> screens;
    int own, chosen;
  } cases[] = {
      {"one screen that fits", {fits}, 0, 0},
      {"one screen too small", {small}, 0, -1},
      {"own too small, the second fits", {small, large}, 0, 1},
      {"own fits, the first is larger", {large, fits}, 1, 1},
      {"own too small, the first of two that fit", {small, narrow, fits, large}, 1, 2},
      {"none fits", {small, narrow}, 1, -1},
      {"no screen at all", {}, 0, -1},
      {"own unknown", {small, fits}, -1, 1},
      {"own past the list", {fits}, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseScreen(c.screens, c.own), c.chosen);
  }
}

}  // namespace
}  // namespace zalmo::platform
