// The settings record and the speed slider's mapping to the fall timer's interval.
#include "game/options.h"
#include "game/record.h"
#include "support.h"

namespace zalmo::test {
namespace {

// Checks the two conversions between slider position and timer interval, then the four-byte record
// that stores the interval. The expected position is 20 - interval / 10, rounded down in the
// division and held to at least 1: 95 gives 20 - 9 = 11, and 199 gives 20 - 19 = 1.
TEST(SliderPosition, ShowsTheStoredIntervalHeldToTheSlidersRange) {
  const std::pair<std::uint16_t, int> cases[] = {
      {100, 10}, {95, 11}, {190, 1}, {195, 1}, {199, 1}, {185, 2}, {10, 19}, {19, 19},
      {9, 20},   {0, 20}};
  for (const auto& [interval, position] : cases) {
    EXPECT_EQ(SliderPositionFromInterval(interval), position) << interval;
  }
  // The counter is wider than 16 bits because a std::uint16_t could never pass 65535 and the loop
  // would not end.
  for (unsigned interval = 200; interval <= 65535; ++interval) {
    ASSERT_EQ(SliderPositionFromInterval(static_cast<std::uint16_t>(interval)), 1) << interval;
  }
  for (std::uint16_t interval = 0; interval <= 9; ++interval) {
    EXPECT_EQ(SliderPositionFromInterval(interval), 20) << interval;
  }
}

TEST(SliderPosition, EveryPositionComesBackFromTheIntervalItStores) {
  for (int position = SliderMin; position <= SliderMax; ++position) {
    const std::uint16_t interval = IntervalFromSliderPosition(position);
    EXPECT_EQ(interval, 200 - 10 * position);
    EXPECT_EQ(SliderPositionFromInterval(interval), position);
  }
  EXPECT_EQ(IntervalFromSliderPosition(1), 190);
  EXPECT_EQ(IntervalFromSliderPosition(20), 0);
}

TEST(OptRecord, IsFourBytesWithTheIntervalLittleEndian) {
  // Music off, slider at 1.
  const auto bytes = WriteOptRecord({0, 0, IntervalFromSliderPosition(1)});
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0, 0, 190, 0}));
  // The middle byte is written as 0 whatever the field holds, here 0x5A.
  EXPECT_EQ(WriteOptRecord({1, 0x5A, 0x1234}), (std::array<std::uint8_t, 4>{1, 0, 0x34, 0x12}));
  const std::uint8_t stored[] = {7, 3, 0x2C, 0x01};  // any non-zero music byte is "on"
  const TOptRecord read = ReadOptRecord(stored);
  EXPECT_EQ(read.Music, 7);
  // 0x2C + 0x01 * 256 = 44 + 256 = 300.
  EXPECT_EQ(read.Interval, 300);
}

}  // namespace
}  // namespace zalmo::test
