#include "platform/display.h"

#include <algorithm>

namespace zalmo::platform {

Presentation FitLayout(int screenWidth, int screenHeight) {
  Presentation result;
  if (screenWidth < LayoutWidth || screenHeight < LayoutHeight) return result;
  result.Possible = true;
  result.Scale = std::min(screenWidth / LayoutWidth, screenHeight / LayoutHeight);
  result.Left = (screenWidth - LayoutWidth * result.Scale) / 2;
  result.Top = (screenHeight - LayoutHeight * result.Scale) / 2;
  return result;
}

void NotifyScreenSaverRunning() {
  // Linux has no "a screen saver is running" notice to give; the desktop keeps its own settings.
}

}  // namespace zalmo::platform
