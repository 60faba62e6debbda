// The settings record: background music on or off and the fall timer's interval.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zalmo {

inline constexpr std::size_t OptRecordSize = 4;

struct TOptRecord {
  std::uint8_t Music = 1;        // 0 off, anything else on
  std::uint8_t Filler = 0;       // byte 1: no reader looks at it; written as 0
  std::uint16_t Interval = 100;  // milliseconds between two ticks of the fall timer
  bool operator==(const TOptRecord&) const = default;
};

std::array<std::uint8_t, OptRecordSize> WriteOptRecord(const TOptRecord& record);
TOptRecord ReadOptRecord(std::span<const std::uint8_t, OptRecordSize> bytes);

// The speed slider runs 1..20.
inline constexpr int SliderMin = 1;
inline constexpr int SliderMax = 20;
// Milliseconds a tick between two slider positions.
inline constexpr int IntervalPerSliderStep = 10;

// The slider position that shows a stored interval: 20 - Interval div 10, held to 1..20.
int SliderPositionFromInterval(std::uint16_t interval);
// The interval that a slider position stores: 200 - 10 * position (190 at 1, 0 at 20).
std::uint16_t IntervalFromSliderPosition(int position);

}  // namespace zalmo
