/*
 * Packs the settings into four bytes and back, and maps the timer interval to a slider position so
 * that a higher position means a shorter interval.
 */
#include "game/options.h"

#include <algorithm>

#include "game/bytes.h"

namespace zalmo {

std::array<std::uint8_t, OptRecordSize> WriteOptRecord(const TOptRecord& record) {
  std::array<std::uint8_t, OptRecordSize> bytes{record.Music, 0};  // byte 1 always 0
  PutLittleEndian(bytes.data() + 2, record.Interval);
  return bytes;
}

TOptRecord ReadOptRecord(std::span<const std::uint8_t, OptRecordSize> bytes) {
  return {bytes[0], bytes[1], GetLittleEndian<std::uint16_t>(bytes.data() + 2)};
}

int SliderPositionFromInterval(std::uint16_t interval) {
  // Integer division drops the remainder: 100 and 109 both give 10, while 250 gives -5, held to 1.
  return std::clamp(SliderMax - interval / IntervalPerSliderStep, SliderMin, SliderMax);
}

std::uint16_t IntervalFromSliderPosition(int position) {
  const int p = std::clamp(position, SliderMin, SliderMax);
  return static_cast<std::uint16_t>(IntervalPerSliderStep * (SliderMax - p));
}

}  // namespace zalmo
