/*
 * Places the fixed layout by integer arithmetic alone, with no state kept; ChooseScreen accepts a
 * screen only through FitLayout, so both agree on what fits.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstddef>

namespace zalmo::platform {

Presentation FitLayout(int screenWidth, int screenHeight) {
  Presentation result;
  if (screenWidth < LayoutWidth || screenHeight < LayoutHeight) return result;
  result.Possible = true;
  // The early return keeps both quotients at 1 or more. For 1920 x 1080, min(2, 1) gives 1, so
  // Left is 560 and Top 240.
  result.Scale = std::min(screenWidth / LayoutWidth, screenHeight / LayoutHeight);
  result.Left = (screenWidth - LayoutWidth * result.Scale) / 2;
  result.Top = (screenHeight - LayoutHeight * result.Scale) / 2;
  return result;
}

int ChooseScreen(const std::vector<ScreenSize>& screens, int own) {
  const auto fits = [&](int i) {
    const ScreenSize& s = screens[static_cast<std::size_t>(i)];
    return FitLayout(s.Width, s.Height).Possible;
  };
  const int count = static_cast<int>(screens.size());
  // The range check must precede fits, which indexes unchecked.
  if (own >= 0 && own < count && fits(own)) return own;
  for (int i = 0; i < count; ++i) {
    if (fits(i)) return i;
  }
  return -1;
}

void NotifyScreenSaverRunning() {
  // Linux has no "a screen saver is running" notice to give; the desktop keeps its own settings.
}

}  // namespace zalmo::platform
