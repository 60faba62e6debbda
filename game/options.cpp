#include "game/options.h"

#include <algorithm>
#include <string>

#include "game/record.h"

namespace zalmo {

std::array<std::uint8_t, OptRecordSize> WriteOptRecord(const TOptRecord& record) {
  return {record.Music, 0, static_cast<std::uint8_t>(record.Interval & 0xFF),
          static_cast<std::uint8_t>(record.Interval >> 8)};
}

TOptRecord ReadOptRecord(std::span<const std::uint8_t, OptRecordSize> bytes) {
  return {bytes[0], bytes[1], static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8))};
}

TOptRecord LoadOptions(const std::filesystem::path& path) {
  const std::string data = ReadFilePrefix(path, OptRecordSize);
  return ReadOptRecord(std::span<const std::uint8_t, OptRecordSize>(
      reinterpret_cast<const std::uint8_t*>(data.data()), OptRecordSize));
}

void SaveOptions(const std::filesystem::path& path, const TOptRecord& record) {
  WriteFileReplacing(path, WriteOptRecord(record));
}

int SliderPositionFromInterval(std::uint16_t interval) {
  return std::clamp(SliderMax - interval / 10, SliderMin, SliderMax);
}

std::uint16_t IntervalFromSliderPosition(int position) {
  const int p = std::clamp(position, SliderMin, SliderMax);
  return static_cast<std::uint16_t>(200 - 10 * p);
}

}  // namespace zalmo
