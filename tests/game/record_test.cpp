// The saved-game record and the piece library as bytes, and their little-endian fields.
#include <gmock/gmock.h>

#include "game/bytes.h"
#include "game/record.h"
#include "support.h"

namespace zalmo::test {
namespace {

// Checks the byte layout of the saved game from both sides: patterned bytes go through StateFrom
// and WriteRecord and must come back the same, and a state with known fields must put them at
// fixed offsets. The last test covers the little-endian helpers by themselves.
TEST(Record, EveryByteSurvivesARoundTripAlignmentBytesIncluded) {
  for (unsigned seed : {1u, 2u, 77u}) {
    const std::string bytes = PatternBytes(RecordSize, seed);
    const RecordBytes back = WriteRecord(StateFrom(bytes));
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes) << seed;
  }
}

TEST(Record, FieldsLieAtTheirOffsetsLittleEndian) {
  TGameState s;
  s.BasePole.at(9, 9, 13) = {1, 2};
  s.Pole.at(3, 4, 5) = {1, 5};
  s.Block[63] = 1;
  s.BlockColor = 4;
  s.BlockX = -2;
  s.BlockY = 0x01020304;
  s.BlockZ = 12;
  s.Score = 0xBEEF;
  const RecordBytes b = WriteRecord(s);
  EXPECT_EQ(b.size(), 5684u);
  // A cell takes two bytes, Count then Color, so a step in y is 14 * 2 = 28 bytes and a step in x
  // is 10 * 28 = 280. This last cell starts at 2520 + 252 + 26 = 2798, just before Pole at 2800.
  EXPECT_EQ(b[280 * 9 + 28 * 9 + 2 * 13], 1);
  EXPECT_EQ(b[280 * 9 + 28 * 9 + 2 * 13 + 1], 2);
  EXPECT_EQ(b[2800 + 280 * 3 + 28 * 4 + 2 * 5], 1);
  EXPECT_EQ(b[2800 + 280 * 3 + 28 * 4 + 2 * 5 + 1], 5);
  EXPECT_EQ(b[5600 + 63], 1);
  EXPECT_EQ(b[5664], 4);
  EXPECT_EQ((std::array{b[5668], b[5669], b[5670], b[5671]}), (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ((std::array{b[5672], b[5673], b[5674], b[5675]}), (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(b[5676], 12);
  EXPECT_EQ(b[5680], 0xEF);
  EXPECT_EQ(b[5681], 0xBE);
  // A fresh state's alignment bytes are zero.
  EXPECT_EQ((std::array{b[5665], b[5666], b[5667], b[5682], b[5683]}), (std::array<std::uint8_t, 5>{}));
  EXPECT_EQ(StateFrom(std::string(b.begin(), b.end())), s);
}

TEST(LittleEndian, LowByteFirstForEveryWidthAndSign) {
  std::uint8_t b[4] = {};
  PutLittleEndian(b, std::int32_t{-2});
  EXPECT_THAT(b, ::testing::ElementsAre(0xFE, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(GetLittleEndian<std::int32_t>(b), -2);
  EXPECT_EQ(GetLittleEndian<std::uint32_t>(b), 0xFFFFFFFEu);
  PutLittleEndian(b, std::int32_t{0x01020304});
  EXPECT_THAT(b, ::testing::ElementsAre(4, 3, 2, 1));
  // The type asked for sets how many bytes are read: only 4 and 3 here, giving 0x0304.
  EXPECT_EQ(GetLittleEndian<std::uint16_t>(b), 0x0304);
  PutLittleEndian(b, std::uint16_t{0xBEEF});
  EXPECT_THAT(b, ::testing::ElementsAre(0xEF, 0xBE, 2, 1));  // two bytes written, no more
  // 0xBEEF is 48879; as a signed 16-bit value it is 48879 - 65536 = -16657, or -0x4111.
  EXPECT_EQ(GetLittleEndian<std::int16_t>(b), std::int16_t{-0x4111});
}

}  // namespace
}  // namespace zalmo::test
