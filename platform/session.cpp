#include "platform/session.h"

#include <cstdlib>

namespace zalmo::platform {

namespace {

bool WantsXWayland(const char* waylandDisplay, const char* qtPlatform) {
  // Qt takes an empty QT_QPA_PLATFORM as unset, and so do we.
  const bool wayland = waylandDisplay != nullptr && *waylandDisplay != '\0';
  const bool chosen = qtPlatform != nullptr && *qtPlatform != '\0';
  return wayland && !chosen;
}

}  // namespace

void PreferXWayland() {
  if (WantsXWayland(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")))
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace zalmo::platform
