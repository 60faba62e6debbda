// Quarter turns of the piece inside its box, taken only where the turned shape fits.
#include "support.h"

namespace zalmo::test {
namespace {

constexpr TurnType kQ = TurnType::AboutY;
constexpr TurnType kW = TurnType::AboutZ;
constexpr TurnType kE = TurnType::AboutX;
constexpr TurnType kTurns[] = {kQ, kW, kE};

struct TurnCase {
  TurnType type;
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
    ::testing::Values(TurnCase{kQ, {1, 1, 1}, {1, 1, 4}}, TurnCase{kW, {1, 1, 1}, {4, 1, 1}},
                      TurnCase{kE, {1, 1, 1}, {1, 4, 1}},
                      // Q: the +X side comes to the top, the bottom to the +X side
                      TurnCase{kQ, {4, 2, 3}, {3, 2, 1}}, TurnCase{kQ, {2, 3, 4}, {4, 3, 3}},
                      // W: +X comes to +Y, +Y to -X
                      TurnCase{kW, {4, 2, 3}, {3, 4, 3}}, TurnCase{kW, {2, 4, 1}, {1, 2, 1}},
                      // E: +Y comes to the bottom, the bottom to -Y
                      TurnCase{kE, {2, 4, 3}, {2, 2, 4}}, TurnCase{kE, {3, 2, 4}, {3, 1, 2}}));

// Every box position, every turn: one cube stays one cube, the axis index never changes,
// and four turns bring it back.
TEST(TurnedBlock, IsATrueQuarterTurnForEveryBoxPosition) {
  for (TurnType type : kTurns) {
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        for (int k = 1; k <= 4; ++k) {
          SCOPED_TRACE(::testing::Message() << "type " << int(type) << " at " << i << j << k);
          const TBlock one = Cubes({{i, j, k}});
          TBlock turned = TurnedBlock(one, type);
          const std::vector<Cell3> cubes = CubesOf(turned);
          ASSERT_EQ(cubes.size(), 1u);
          const int kept = type == kQ ? cubes[0].Y : type == kW ? cubes[0].Z : cubes[0].X;
          EXPECT_EQ(kept, type == kQ ? j : type == kW ? k : i);  // the axis of the turn
          for (int n = 0; n < 3; ++n) turned = TurnedBlock(turned, type);
          EXPECT_EQ(turned, one);
        }
  }
}

TEST(TurnedBlock, AnAsymmetricShapeChangesUntilTheFourthTurn) {
  for (TurnType type : kTurns) {
    TBlock b = kTripod;
    for (int n = 1; n <= 3; ++n) {
      b = TurnedBlock(b, type);
      EXPECT_NE(b, kTripod) << "type " << int(type) << " after " << n;
    }
    EXPECT_EQ(TurnedBlock(b, type), kTripod);
  }
}

// A bar of three along x, in box row J = 2 and layer K = 2.
const TBlock kBar = Cubes({{2, 2, 2}, {3, 2, 2}, {4, 2, 2}});

TEST(Povorot, ATakenTurnComposesTheTurnedShapeFromTheLandedCells) {
  Game game = PlayingGame(kBar, 3, 3, 5);
  Put(game.S.BasePole, {1, 1, 12}, 4);
  ASSERT_TRUE(ComposeBlock(game.S.BasePole, kBar, 3, 3, 5, 2, game.S.Pole));
  const auto position = std::array{game.S.BlockX, game.S.BlockY, game.S.BlockZ};
  ASSERT_TRUE(Povorot(game, kW));
  EXPECT_EQ(game.S.Block, TurnedBlock(kBar, kW));
  // Only the landed cube and the turned bar: no trace of the bar's old cells.
  EXPECT_EQ(OccupiedInterior(game.S.Pole),
            (std::vector<Cell3>{{1, 1, 12}, {5, 4, 6}, {5, 5, 6}, {5, 6, 6}}));
  EXPECT_EQ((std::array{game.S.BlockX, game.S.BlockY, game.S.BlockZ}), position);
}

// Refused turns: Block and Pole keep every byte.
struct RefusedCase {
  const char* name;
  TurnType type;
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
        RefusedCase{"IntoTheHighYWall", kW, 3, 6, 5, {0, 0, 0}},
        // Q stands the bar up over box layers 1..3: at depth 0 layer 1 is on the lid.
        RefusedCase{"IntoTheLidAtDepthZero", kQ, 3, 3, 0, {0, 0, 0}},
        // E carries the bar from box row J = 2 to J = 3: at Y = 7 that row is the wall.
        RefusedCase{"RowIntoTheHighYWall", kE, 3, 7, 5, {0, 0, 0}},
        // The bar resting on the floor; Q stands it up over box layers 1..3, into the floor.
        RefusedCase{"IntoTheFloor", kQ, 3, 3, 11, {0, 0, 0}},
        RefusedCase{"OntoALandedCube", kW, 3, 3, 5, {5, 6, 6}},
        // A type made from any other byte turns nothing.
        RefusedCase{"UnknownTypeZero", TurnType{0}, 3, 3, 5, {0, 0, 0}},
        RefusedCase{"UnknownTypeFour", TurnType{4}, 3, 3, 5, {0, 0, 0}},
        RefusedCase{"UnknownType255", TurnType{255}, 3, 3, 5, {0, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zalmo::test
