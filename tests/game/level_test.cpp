// Full layers vanish deepest first, the layers above move down, the score counts them.
#include <algorithm>
#include <tuple>

#include "support.h"

namespace zalmo::test {
namespace {

// Checks how full layers are found and cleared in the landed well. FindFullLayer is tested by
// itself first, then Level runs on whole game states, where its return value, the score and the
// cells left behind are compared. Wells start from FreshPole and get their layers from FillLayer;
// z grows with depth, so a cube moves down by gaining z.
TEST(FindFullLayer, GivesTheDeepestFullLayerOrLeavesTheNumberAlone) {
  TPole pole = FreshPole();
  std::int32_t layer = -7;
  EXPECT_FALSE(FindFullLayer(pole, layer));
  EXPECT_EQ(layer, -7);

  FillLayer(pole, 5);
  FillLayer(pole, 9);
  EXPECT_TRUE(FindFullLayer(pole, layer));
  EXPECT_EQ(layer, 9);

  pole.at(8, 8, 9).Count = 0;  // 63 cubes
  EXPECT_TRUE(FindFullLayer(pole, layer));
  EXPECT_EQ(layer, 5);
}

// Full means that the counts of a layer add up to exactly 64, not that 64 cells are occupied: one
// cell of 64 passes, and one more cube makes 65, which fails.
TEST(FindFullLayer, AddsUpCountsSoLoadedCountsAboveOneCanMakeALayerFull) {
  TPole pole = FreshPole();
  pole.at(3, 3, 7).Count = 64;
  std::int32_t layer = 0;
  EXPECT_TRUE(FindFullLayer(pole, layer));
  EXPECT_EQ(layer, 7);
  pole.at(4, 4, 7).Count = 1;  // 65
  EXPECT_FALSE(FindFullLayer(pole, layer));
}

struct Marker {
  Cell3 at;
  std::uint8_t color;
};

struct LevelCase {
  const char* name;
  std::vector<int> full;           // layers filled completely
  std::vector<Marker> before;      // single cubes elsewhere
  std::vector<Cell3> after;        // where the markers end, in the same order
};

class LevelClearing : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelClearing, RemovesEveryFullLayerAndMovesTheRestDown) {
  const LevelCase& c = GetParam();
  TGameState state;
  state.BasePole = FreshPole();
  state.Score = 40;
  for (int z : c.full) FillLayer(state.BasePole, z, 5);
  for (const Marker& m : c.before) Put(state.BasePole, m.at, m.color);
  const TPole pole = state.Pole;

  EXPECT_EQ(Level(state), static_cast<int>(c.full.size()));
  EXPECT_EQ(state.Score, 40 + c.full.size());

  // OccupiedInterior lists cells by x, then y, then z, so a sorted copy is compared; c.after
  // itself keeps the marker order that pairs each cell with its colour below.
  std::vector<Cell3> cells = c.after;
  std::sort(cells.begin(), cells.end(), [](const Cell3& a, const Cell3& b) {
    return std::tie(a.X, a.Y, a.Z) < std::tie(b.X, b.Y, b.Z);
  });
  EXPECT_EQ(OccupiedInterior(state.BasePole), cells);
  for (std::size_t n = 0; n < c.after.size(); ++n) {
    EXPECT_EQ(state.BasePole.at(c.after[n].X, c.after[n].Y, c.after[n].Z).Color, c.before[n].color);
  }
  // Walls and the floor untouched; the drawn well untouched.
  for (int x = 0; x < PoleSizeX; ++x)
    for (int y = 0; y < PoleSizeY; ++y)
      for (int z = 0; z < PoleSizeZ; ++z)
        if (IsWallCell(x, y, z)) {
          EXPECT_EQ(state.BasePole.at(x, y, z).Count, 1);
        }
  EXPECT_EQ(state.Pole, pole);
}

// A marker gains one in z for each full layer deeper than itself. In FiveAndNine the cube at 4 has
// both below it and ends at 6, the one at 7 has only layer 9 below and ends at 8, and the one at
// 10 stays.
INSTANTIATE_TEST_SUITE_P(
    Layers, LevelClearing,
    ::testing::Values(
        LevelCase{"NoneFull", {}, {{{2, 3, 12}, 1}, {{8, 8, 1}, 2}}, {{2, 3, 12}, {8, 8, 1}}},
        LevelCase{"ElevenAndTwelve", {11, 12}, {{{4, 4, 10}, 3}, {{1, 8, 1}, 4}},
                  {{4, 4, 12}, {1, 8, 3}}},
        LevelCase{"FiveAndNine", {5, 9}, {{{2, 2, 4}, 1}, {{3, 3, 7}, 2}, {{7, 7, 10}, 3}},
                  {{2, 2, 6}, {3, 3, 8}, {7, 7, 10}}},
        LevelCase{"LayerOneAlone", {1}, {{{6, 6, 2}, 4}}, {{6, 6, 2}}},
        LevelCase{"LayerOneWithTwelve", {1, 12}, {{{6, 6, 11}, 4}}, {{6, 6, 12}}},
        LevelCase{"CubesOfLayerOneMoveToLayerTwo", {5}, {{{1, 1, 1}, 2}, {{8, 1, 1}, 3}},
                  {{1, 1, 2}, {8, 1, 2}}},
        LevelCase{"WholeWellFull", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Clearing sets the counts of layer 1 to zero but leaves its colour bytes, so colour 3 is still
// there under empty cells.
TEST(Level, LayerOneIsEmptyAfterwardsButKeepsItsColours) {
  TGameState state;
  state.BasePole = FreshPole();
  FillLayer(state.BasePole, 1, 3);
  FillLayer(state.BasePole, 6, 2);
  EXPECT_EQ(Level(state), 2);
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) {
      EXPECT_EQ(state.BasePole.at(x, y, 1).Count, 0);
      EXPECT_EQ(state.BasePole.at(x, y, 1).Color, 3);
    }
}

// The score is 16 bits wide, so 65535 + 1 becomes 0, while Level still returns the one layer it
// removed.
TEST(Level, ScoreWrapsFrom65535ToZero) {
  TGameState state;
  state.BasePole = FreshPole();
  state.Score = 65535;
  FillLayer(state.BasePole, 12);
  EXPECT_EQ(Level(state), 1);
  EXPECT_EQ(state.Score, 0);
}

}  // namespace
}  // namespace zalmo::test
