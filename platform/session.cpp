#include "platform/session.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace zalmo::platform {

namespace {

// Qt takes an empty variable as unset, and so do we.
bool NotEmpty(const char* value) { return value != nullptr && *value != '\0'; }

const char* PlatformFor(const char* waylandDisplay, const char* display, const char* qtPlatform) {
  if (NotEmpty(qtPlatform) || !NotEmpty(waylandDisplay)) return nullptr;
  return NotEmpty(display) ? "xcb" : "wayland";
}

}  // namespace

void ChooseQtPlatform() {
  if (const char* platform = PlatformFor(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                         std::getenv("QT_QPA_PLATFORM")))
    ::setenv("QT_QPA_PLATFORM", platform, 1);
}

void UseUtf8Characters() {
  if (std::string_view(nl_langinfo(CODESET)) == "UTF-8") return;
  // C.UTF-8 is built into the C library: there with no locale installed.
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace zalmo::platform
