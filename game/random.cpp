#include "game/random.h"

#include <chrono>

namespace zalmo {

std::uint32_t MillisecondsSinceMidnightUtc() {
  using namespace std::chrono;
  constexpr std::int64_t msPerDay = 24LL * 60 * 60 * 1000;
  const std::int64_t ms =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // The system clock counts from a midnight in universal time, leap seconds left out.
  return static_cast<std::uint32_t>(((ms % msPerDay) + msPerDay) % msPerDay);
}

}  // namespace zalmo
