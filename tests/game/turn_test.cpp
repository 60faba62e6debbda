// Quarter turns of the piece inside its box, taken only where the turned shape fits.
#include "support.h"

namespace zalmo::test {
namespace {

struct TurnCase {
  std::uint8_t type;
  Cell3 from;
  Cell3 to;
};

class SingleCubeTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(SingleCubeTurn, MovesTheCubeAsAQuarterTurnAboutTheBoxCentre) {
  const TurnCase& c = GetParam();
  EXPECT_EQ(CubesOf(TurnedBlock(Cubes({c.from}), c.type)), std::vector<Cell3>{c.to});
}

INSTANTIATE_TEST_SUITE_P(
    Corners, SingleCubeTurn,
    ::testing::Values(TurnCase{1, {1, 1, 1}, {1, 1, 4}}, TurnCase{2, {1, 1, 1}, {4, 1, 1}},
                      TurnCase{3, {1, 1, 1}, {1, 4, 1}},
                      // Q: the +X side comes to the top, the bottom to the +X side
                      TurnCase{1, {4, 2, 3}, {3, 2, 1}}, TurnCase{1, {2, 3, 4}, {4, 3, 3}},
                      // W: +X comes to +Y, +Y to -X
                      TurnCase{2, {4, 2, 3}, {3, 4, 3}}, TurnCase{2, {2, 4, 1}, {1, 2, 1}},
                      // E: +Y comes to the bottom, the bottom to -Y
                      TurnCase{3, {2, 4, 3}, {2, 2, 4}}, TurnCase{3, {3, 2, 4}, {3, 1, 2}}));

// Every box position, every turn: one cube stays one cube, the axis index never changes,
// and four turns bring it back.
TEST(TurnedBlock, IsATrueQuarterTurnForEveryBoxPosition) {
  for (std::uint8_t type = 1; type <= 3; ++type) {
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        for (int k = 1; k <= 4; ++k) {
          SCOPED_TRACE(::testing::Message() << "type " << int(type) << " at " << i << j << k);
          const TBlock one = Cubes({{i, j, k}});
          TBlock turned = TurnedBlock(one, type);
          const std::vector<Cell3> cubes = CubesOf(turned);
          ASSERT_EQ(cubes.size(), 1u);
          const int kept = type == 1 ? cubes[0].Y : type == 2 ? cubes[0].Z : cubes[0].X;
          EXPECT_EQ(kept, type == 1 ? j : type == 2 ? k : i);  // the axis of the turn
          for (int n = 0; n < 3; ++n) turned = TurnedBlock(turned, type);
          EXPECT_EQ(turned, one);
        }
  }
}

TEST(TurnedBlock, AnAsymmetricShapeChangesUntilTheFourthTurn) {
  const TBlock tripod = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {2, 2, 3}});
  for (std::uint8_t type = 1; type <= 3; ++type) {
    TBlock b = tripod;
    for (int n = 1; n <= 3; ++n) {
      b = TurnedBlock(b, type);
      EXPECT_NE(b, tripod) << "type " << int(type) << " after " << n;
    }
    EXPECT_EQ(TurnedBlock(b, type), tripod);
  }
}

// A bar of three along x, in box row J = 2 and layer K = 2.
const TBlock kBar = Cubes({{2, 2, 2}, {3, 2, 2}, {4, 2, 2}});

TEST(Povorot, ATakenTurnComposesTheTurnedShapeFromTheLandedCells) {
  Game game = PlayingGame(kBar, 3, 3, 5);
  Put(game.S.BasePole, {1, 1, 12}, 4);
  ASSERT_TRUE(ComposeBlock(game.S.BasePole, kBar, 3, 3, 5, 2, game.S.Pole));
  const auto position = std::array{game.S.BlockX, game.S.BlockY, game.S.BlockZ};
  ASSERT_TRUE(Povorot(game, 2));
  EXPECT_EQ(game.S.Block, TurnedBlock(kBar, 2));
  // Only the landed cube and the turned bar: no trace of the bar's old cells.
  EXPECT_EQ(OccupiedInterior(game.S.Pole),
            (std::vector<Cell3>{{1, 1, 12}, {5, 4, 6}, {5, 5, 6}, {5, 6, 6}}));
  EXPECT_EQ((std::array{game.S.BlockX, game.S.BlockY, game.S.BlockZ}), position);
}

// Refused turns: Block and Pole keep every byte.
struct RefusedCase {
  const char* name;
  std::uint8_t type;
  std::int32_t x, y, z;
  Cell3 landed;  // {0, 0, 0}: none
};

class RefusedTurn : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTurn, ChangesNothing) {
  const RefusedCase& c = GetParam();
  Game game = PlayingGame(kBar, c.x, c.y, c.z);
  if (c.landed.X != 0) {
    Put(game.S.BasePole, c.landed);
    ASSERT_TRUE(ComposeBlock(game.S.BasePole, kBar, c.x, c.y, c.z, 2, game.S.Pole));
  }
  const TGameState before = game.S;
  EXPECT_FALSE(Povorot(game, c.type));
  EXPECT_EQ(game.S, before);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, RefusedTurn,
    ::testing::Values(
        // W stands the bar along y in box column I = 3: y = Y+1..Y+3 reaches the wall at
        // Y = 6, and would fit one cell back, which is never tried.
        RefusedCase{"IntoTheHighYWall", 2, 3, 6, 5, {0, 0, 0}},
        // Q stands the bar up over box layers 1..3: at depth 0 layer 1 is on the lid.
        RefusedCase{"IntoTheLidAtDepthZero", 1, 3, 3, 0, {0, 0, 0}},
        // E carries the bar from box row J = 2 to J = 3: at Y = 7 that row is the wall.
        RefusedCase{"RowIntoTheHighYWall", 3, 3, 7, 5, {0, 0, 0}},
        // The bar resting on the floor; Q stands it up over box layers 1..3, into the floor.
        RefusedCase{"IntoTheFloor", 1, 3, 3, 11, {0, 0, 0}},
        RefusedCase{"OntoALandedCube", 2, 3, 3, 5, {5, 6, 6}},
        RefusedCase{"UnknownTypeZero", 0, 3, 3, 5, {0, 0, 0}},
        RefusedCase{"UnknownTypeFour", 4, 3, 3, 5, {0, 0, 0}},
        RefusedCase{"UnknownType255", 255, 3, 3, 5, {0, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zalmo::test
