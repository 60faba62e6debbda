#include "platform/session.h"

#include <cstdlib>

namespace zalmo::platform {

namespace {

// Qt takes an empty variable as unset, and so do we.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

const char* PlatformFor(const char* waylandDisplay, const char* display, const char* qtPlatform) {
  if (Set(qtPlatform) || !Set(waylandDisplay)) return nullptr;
  return Set(display) ? "xcb" : "wayland";
}

}  // namespace

void ChooseQtPlatform() {
  if (const char* platform = PlatformFor(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                         std::getenv("QT_QPA_PLATFORM")))
    ::setenv("QT_QPA_PLATFORM", platform, 1);
}

}  // namespace zalmo::platform
