// The one placement rule: where a piece fits, and that nothing outside the well is touched.
#include <limits>

#include "support.h"

namespace zalmo::test {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(FreshWell, HasWallsOccupiedAndInteriorEmptyKeepingColours) {
  TPole pole;
  for (std::size_t n = 0; n < pole.Cells.size(); ++n) {
    pole.Cells[n] = {static_cast<std::uint8_t>(n % 3), static_cast<std::uint8_t>(n % 7)};
  }
  const TPole before = pole;
  MakeFreshPole(pole);
  int walls = 0;
  int empty = 0;
  for (int x = 0; x < PoleSizeX; ++x)
    for (int y = 0; y < PoleSizeY; ++y)
      for (int z = 0; z < PoleSizeZ; ++z) {
        const TCell& c = pole.at(x, y, z);
        EXPECT_EQ(c.Color, before.at(x, y, z).Color);
        EXPECT_EQ(c.Count, IsWallCell(x, y, z) ? 1 : 0) << x << "," << y << "," << z;
        (c.Count == 1 ? walls : empty)++;
      }
  EXPECT_EQ(walls, 632);
  EXPECT_EQ(empty, 768);
}

TEST(CheckPole, FindsACountOfTwoAnywhereWallsIncluded) {
  TPole pole = FreshPole();
  EXPECT_TRUE(CheckPole(pole));
  pole.at(9, 9, 13).Count = 2;
  EXPECT_FALSE(CheckPole(pole));
  pole.at(9, 9, 13).Count = 1;
  pole.at(4, 5, 6).Count = 255;
  EXPECT_FALSE(CheckPole(pole));
}

// kSquare fills box columns 2..3 of layer K = 2: with its box at (X, Y, Z) its cubes lie at
// x = X+1..X+2, y = Y+1..Y+2, z = Z+1.
struct PlacementCase {
  const char* name;
  std::int32_t x, y, z;
  bool fits;
};

class SquarePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SquarePlacement, FitsOnlyOnEmptyInteriorCells) {
  const PlacementCase& c = GetParam();
  TPole base = FreshPole();
  Put(base, {5, 5, 8});  // a landed cube
  TPole trial;
  EXPECT_EQ(ComposeBlock(base, kSquare, c.x, c.y, c.z, 3, trial), c.fits);
  if (c.fits) {
    // The trial is the base with the four cubes in the piece's colour.
    TPole expected = base;
    for (int dx = 1; dx <= 2; ++dx)
      for (int dy = 1; dy <= 2; ++dy) Put(expected, {c.x + dx, c.y + dy, c.z + 1}, 3);
    EXPECT_EQ(trial, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, SquarePlacement,
    ::testing::Values(PlacementCase{"Entry", 3, 3, 1, true},
                      PlacementCase{"AtDepthZeroBelowTheLid", 3, 3, 0, true},
                      PlacementCase{"OnTheLid", 3, 3, -1, false},
                      PlacementCase{"OnTheBottomLayer", 3, 3, 11, true},
                      PlacementCase{"OnTheFloor", 3, 3, 12, false},
                      PlacementCase{"AgainstLowXWall", 0, 3, 5, true},
                      PlacementCase{"IntoLowXWall", -1, 3, 5, false},
                      PlacementCase{"AgainstHighXWall", 6, 3, 5, true},
                      PlacementCase{"IntoHighXWall", 7, 3, 5, false},
                      PlacementCase{"AgainstLowYWall", 3, 0, 5, true},
                      PlacementCase{"IntoLowYWall", 3, -1, 5, false},
                      PlacementCase{"AgainstHighYWall", 3, 6, 5, true},
                      PlacementCase{"IntoHighYWall", 3, 7, 5, false},
                      PlacementCase{"AboveLandedCube", 3, 3, 6, true},
                      PlacementCase{"OnLandedCube", 3, 3, 7, false},
                      PlacementCase{"PastTheArrayInX", 9, 3, 5, false},
                      PlacementCase{"PastTheArrayInZ", 3, 3, 13, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A single cube in a box corner: the three other slices of the box are empty and may stand
// past the wall, so the box offset goes down to -2 (and up to 8) with the cube still inside.
struct CornerCase {
  Cell3 boxCell;
  std::int32_t x, y, z;
  bool fits;
};

class EmptySlicesPastTheWall : public ::testing::TestWithParam<CornerCase> {};

TEST_P(EmptySlicesPastTheWall, OnlyCubesCount) {
  const CornerCase& c = GetParam();
  TPole trial;
  EXPECT_EQ(ComposeBlock(FreshPole(), Cubes({c.boxCell}), c.x, c.y, c.z, 1, trial), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, EmptySlicesPastTheWall,
    ::testing::Values(CornerCase{{4, 4, 4}, -2, -2, 5, true},   // cube at (1, 1, 8)
                      CornerCase{{4, 4, 4}, -3, -2, 5, false},  // cube on the x = 0 wall
                      CornerCase{{4, 4, 4}, -2, -3, 5, false},
                      CornerCase{{4, 4, 4}, 3, 3, 9, true},     // cube on layer 12
                      CornerCase{{1, 1, 1}, 8, 8, 12, true},    // box mostly past the walls
                      CornerCase{{1, 1, 1}, 8, 8, 13, false},
                      CornerCase{{1, 1, 1}, 9, 8, 5, false},
                      CornerCase{{4, 4, 1}, -2, -2, 0, false},  // K = 1 lies on the lid at depth 0
                      CornerCase{{4, 4, 2}, -2, -2, 0, true}));

// Offsets from a loaded file may be anything; a cube outside the array never fits and
// nothing outside the array is addressed (the sanitizer build checks the second half).
TEST(HostileState, FarOffsetsNeverFitAndNeverTouchMemoryOutside) {
  const TBlock full = [] {
    TBlock b;
    b.fill(1);
    return b;
  }();
  const std::int32_t offsets[] = {kMin, kMin + 1, -1000000, -4, 10, 1000000, kMax - 1, kMax};
  const TPole base = FreshPole();
  for (std::int32_t x : offsets)
    for (std::int32_t y : offsets)
      for (std::int32_t z : offsets) {
        TPole trial;
        EXPECT_FALSE(ComposeBlock(base, full, x, y, z, 9, trial)) << x << "," << y << "," << z;
        EXPECT_FALSE(ComposeBlock(base, full, 3, 3, z, 9, trial)) << z;
        EXPECT_FALSE(ComposeBlock(base, full, x, 3, 3, 9, trial)) << x;
      }
}

TEST(HostileState, AnEmptyShapeFitsAnywhereAndChangesNothing) {
  const TPole base = FreshPole();
  for (std::int32_t v : {kMin, -2, 0, 5, kMax}) {
    TPole trial;
    EXPECT_TRUE(ComposeBlock(base, TBlock{}, v, v, v, 4, trial));
    EXPECT_EQ(trial, base);
  }
}

TEST(HostileState, ShapeByteAboveOneOverlapsEvenOnAnEmptyCell) {
  TBlock shape{};
  shape[static_cast<std::size_t>(BoxIndex(2, 2, 2))] = 2;
  TPole trial;
  EXPECT_FALSE(ComposeBlock(FreshPole(), shape, 3, 3, 3, 1, trial));
}

TEST(TestMove, TellsWhetherThePieceFitsAndChangesNothing) {
  Game game = PlayingGame(kSquare, 3, 3, 4);
  const Game before = game;
  EXPECT_TRUE(TestMove(game, 4, 3));   // one step along x
  EXPECT_TRUE(TestMove(game, 3, 2));   // one step back along y
  EXPECT_TRUE(TestMove(game, 0, 6));
  EXPECT_FALSE(TestMove(game, -1, 3));
  EXPECT_FALSE(TestMove(game, 3, 7));
  EXPECT_EQ(game.S, before.S);
}

}  // namespace
}  // namespace zalmo::test
