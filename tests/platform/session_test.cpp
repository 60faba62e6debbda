// A Wayland session runs the game through XWayland where there is an X display, on Qt's own
// Wayland platform where there is none, and on whatever platform the player chose.
#include "platform/session.h"

#include <gtest/gtest.h>

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>

namespace zalmo::platform {
namespace {

struct SessionCase {
  const char* name;
  const char* waylandDisplay;  // nullptr: unset
  const char* display;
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

TEST(ChooseQtPlatform, XWaylandWhereThereIsAnXDisplayElseWaylandUnlessThePlayerChose) {
  const SessionCase cases[] = {
      {"Wayland with XWayland", "wayland-0", ":0", nullptr, "xcb"},
      {"Wayland with XWayland, empty choice", "wayland-0", ":0", "", "xcb"},
      {"Wayland without XWayland", "wayland-0", nullptr, nullptr, "wayland"},
      {"Wayland, empty DISPLAY", "wayland-0", "", nullptr, "wayland"},
      {"Wayland, player chose wayland", "wayland-0", ":0", "wayland", "wayland"},
      {"Wayland, player chose offscreen", "wayland-0", nullptr, "offscreen", "offscreen"},
      {"X11 session", nullptr, ":0", nullptr, std::nullopt},
      {"empty WAYLAND_DISPLAY", "", ":0", nullptr, std::nullopt},
      {"no display at all", nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetOrUnset("WAYLAND_DISPLAY", c.waylandDisplay);
    SetOrUnset("DISPLAY", c.display);
    SetOrUnset("QT_QPA_PLATFORM", c.qtPlatform);
    ChooseQtPlatform();
    const char* after = std::getenv("QT_QPA_PLATFORM");
    if (c.platformAfter) {
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(std::string(after), *c.platformAfter);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
}

// With no locale set the C library's characters are ASCII; the game's are UTF-8 all the same,
// with the player's other categories kept.
TEST(UseUtf8Characters, MakesTheCharacterTypeUtf8InEveryLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
    const std::string numbers = std::setlocale(LC_NUMERIC, nullptr);
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    UseUtf8Characters();
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    std::mbstate_t state{};
    wchar_t zhe = 0;
    EXPECT_EQ(std::mbrtowc(&zhe, "\xD0\x96", 2, &state), 2u);  // "Ж"
    EXPECT_EQ(zhe, L'\u0416');
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numbers);
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), messages);
  }
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace zalmo::platform
