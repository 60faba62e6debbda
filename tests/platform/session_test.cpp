// A Wayland session runs the game through XWayland unless the player chose Qt's platform.
#include "platform/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zalmo::platform {
namespace {

struct SessionCase {
  const char* name;
  const char* waylandDisplay;  // nullptr: unset
  const char* qtPlatform;
  std::optional<std::string> platformAfter;  // QT_QPA_PLATFORM once the program has started
};

void SetOrUnset(const char* name, const char* value) {
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(PreferXWayland, ChoosesXcbOnlyInAWaylandSessionWithoutThePlayersChoice) {
  const SessionCase cases[] = {
      {"Wayland, no choice", "wayland-0", nullptr, "xcb"},
      {"Wayland, empty choice", "wayland-0", "", "xcb"},
      {"Wayland, player chose wayland", "wayland-0", "wayland", "wayland"},
      {"Wayland, player chose offscreen", "wayland-0", "offscreen", "offscreen"},
      {"X11 session", nullptr, nullptr, std::nullopt},
      {"empty WAYLAND_DISPLAY", "", nullptr, std::nullopt},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetOrUnset("WAYLAND_DISPLAY", c.waylandDisplay);
    SetOrUnset("QT_QPA_PLATFORM", c.qtPlatform);
    PreferXWayland();
    const char* after = std::getenv("QT_QPA_PLATFORM");
    if (c.platformAfter) {
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(std::string(after), *c.platformAfter);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace zalmo::platform
