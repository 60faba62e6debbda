// The key-down rule: guard, the key's action, the closing Move, then the turned view.
#include <limits>

#include "support.h"

namespace zalmo::test {
namespace {

TEST(KeyDown, DoesNothingWhileNoGameIsInProgress) {
  for (Key key : {Key::Space, Key::Left, Key::Up, Key::Right, Key::Down, Key::Q, Key::W, Key::E,
                  Key::A, Key::S, Key::Other}) {
    Game game = PlayingGame(kSquare, 3, 3, 4);
    game.Playing = false;
    game.S.Pole = game.S.BasePole;  // a Move would change it
    const TGameState before = game.S;
    ScriptedRandom random;
    const KeyDownOutcome out = KeyDown(game, key, random);
    EXPECT_FALSE(out.Acted);
    EXPECT_EQ(game.S, before);
    EXPECT_FALSE(game.ViewShowing);
  }
}

struct ArrowCase {
  const char* name;
  Key key;
  std::int32_t x, y;          // the box before
  std::int32_t toX, toY;      // the box after (unchanged when refused)
};

class Arrow : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Arrow, MovesOneCellWhereThePieceFitsAndShowsIt) {
  const ArrowCase& c = GetParam();
  Game game = PlayingGame(kSquare, c.x, c.y, 6);
  ScriptedRandom random;
  const KeyDownOutcome out = KeyDown(game, c.key, random);
  EXPECT_TRUE(out.Acted);
  EXPECT_EQ(out.Move.Result, MoveResult::Placed);
  EXPECT_EQ(game.S.BlockX, c.toX);
  EXPECT_EQ(game.S.BlockY, c.toY);
  EXPECT_EQ(game.S.BlockZ, 6);
  TPole expected;
  ASSERT_TRUE(ComposeBlock(game.S.BasePole, kSquare, c.toX, c.toY, 6, 2, expected));
  EXPECT_EQ(game.S.Pole, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Arrow,
    ::testing::Values(ArrowCase{"LeftIsMinusY", Key::Left, 3, 3, 3, 2},
                      ArrowCase{"UpIsPlusX", Key::Up, 3, 3, 4, 3},
                      ArrowCase{"RightIsPlusY", Key::Right, 3, 3, 3, 4},
                      ArrowCase{"DownIsMinusX", Key::Down, 3, 3, 2, 3},
                      ArrowCase{"LeftAtTheWall", Key::Left, 3, 0, 3, 0},
                      ArrowCase{"UpAtTheWall", Key::Up, 6, 3, 6, 3},
                      ArrowCase{"RightAtTheWall", Key::Right, 3, 6, 3, 6},
                      ArrowCase{"DownAtTheWall", Key::Down, 0, 3, 0, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyDown, HoldingUpMovesOneCellPerRepeatUntilALandedCube) {
  Game game = PlayingGame(kSquare, 0, 3, 6);
  Put(game.S.BasePole, {6, 4, 7});
  ScriptedRandom random;
  for (int repeat = 0; repeat < 8; ++repeat) KeyDown(game, Key::Up, random);
  EXPECT_EQ(game.S.BlockX, 3);  // the square covers x = 4..5, next to the cube at x = 6
  EXPECT_EQ(game.S.BlockZ, 6);  // no fall while the key is held
}

TEST(KeyDown, QWAndETurnAboutYZAndX) {
  const TBlock& tripod = kTripod;
  const std::pair<Key, TurnType> keys[] = {
      {Key::Q, TurnType::AboutY}, {Key::W, TurnType::AboutZ}, {Key::E, TurnType::AboutX}};
  for (const auto& [key, type] : keys) {
    Game game = PlayingGame(tripod, 3, 3, 6);
    ScriptedRandom random;
    KeyDown(game, key, random);
    EXPECT_EQ(game.S.Block, TurnedBlock(tripod, type)) << int(type);
  }
}

TEST(KeyDown, AnyOtherKeyStillComposesThePiece) {
  // Just after a landing: Pole shows the landed well, the new piece waits undrawn.
  Game game = PlayingGame(kSquare, 3, 3, 0);
  game.S.Pole = game.S.BasePole;
  ScriptedRandom random;
  const KeyDownOutcome out = KeyDown(game, Key::Other, random);
  EXPECT_TRUE(out.Acted);
  EXPECT_EQ(out.Move.Result, MoveResult::Placed);
  EXPECT_EQ(OccupiedInterior(game.S.Pole).size(), 4u);
}

TEST(KeyDown, SpaceThatLandsBringsTheNextPieceAndShowsIt) {
  Game game = PlayingGame(kSquare, 3, 3, 11);
  FillLayer(game.S.BasePole, 12);
  for (int x = 4; x <= 5; ++x)
    for (int y = 4; y <= 5; ++y) game.S.BasePole.at(x, y, 12).Count = 0;
  ASSERT_TRUE(ComposeBlock(game.S.BasePole, kSquare, 3, 3, 11, 2, game.S.Pole));
  ScriptedRandom random{3, 0};
  const KeyDownOutcome out = KeyDown(game, Key::Space, random);
  EXPECT_FALSE(out.GameOver);
  EXPECT_EQ(out.LayersCleared, 1);
  EXPECT_EQ(game.S.Score, 1);
  EXPECT_EQ(game.S.Block, game.Blocks[3]);
  EXPECT_EQ(game.S.BlockZ, 0);
  // The closing Move draws the new piece at depth 0 on the cleared well.
  EXPECT_EQ(out.Move.Result, MoveResult::Placed);
  EXPECT_EQ(OccupiedInterior(game.S.Pole),
            (std::vector<Cell3>{{4, 4, 1}, {4, 5, 1}, {5, 4, 1}, {5, 5, 1}}));
}

TEST(KeyDown, SpaceThatEndsTheGameEndsItOnce) {
  Game game = PlayingGame(kSquare, 3, 3, 0);
  Put(game.S.BasePole, {4, 5, 2});
  game.S.Pole = game.S.BasePole;
  const TPole pole = game.S.Pole;
  ScriptedRandom random;
  const KeyDownOutcome out = KeyDown(game, Key::Space, random);
  EXPECT_TRUE(out.Acted);
  EXPECT_TRUE(out.GameOver);
  EXPECT_EQ(out.Move.Result, MoveResult::GameOver);
  EXPECT_FALSE(game.Playing);
  EXPECT_EQ(game.S.BlockZ, 1);
  EXPECT_EQ(game.S.Pole, pole);
  // The game is over: the next key is not handled at all.
  EXPECT_FALSE(KeyDown(game, Key::Space, random).Acted);
}

TEST(KeyDown, AKeyThatEndsTheGameStartsNoView) {
  // A loaded state whose piece at depth 1 overlaps the landed cells.
  Game game = PlayingGame(kSquare, 3, 3, 1);
  Put(game.S.BasePole, {4, 4, 2});
  ScriptedRandom random;
  const KeyDownOutcome out = KeyDown(game, Key::A, random);
  EXPECT_TRUE(out.GameOver);
  EXPECT_FALSE(game.ViewShowing);
  EXPECT_FALSE(KeyUp(game, Key::A));
  EXPECT_FALSE(game.Playing);
}

TEST(KeyDown, ADepthZeroFailureOnlyWaits) {
  // The new piece has a cube in its top box layer, which lies on the lid at depth 0.
  Game game = PlayingGame(Cubes({{2, 2, 1}, {2, 2, 2}}), 3, 3, 0);
  ScriptedRandom random;
  const TGameState before = game.S;
  const KeyDownOutcome out = KeyDown(game, Key::Left, random);  // refused as well
  EXPECT_EQ(out.Move.Result, MoveResult::Waiting);
  EXPECT_FALSE(out.GameOver);
  EXPECT_TRUE(game.Playing);
  EXPECT_EQ(game.S, before);
  EXPECT_TRUE(random.Draws.empty());
}

TEST(HostileState, SidewaysStepsAtTheEdgesOfInt32AreRefused) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // An empty shape fits anywhere, so only the arithmetic can stop the step.
  Game game = PlayingGame(TBlock{}, kMin, kMax, 5);
  ScriptedRandom random;
  KeyDown(game, Key::Left, random);
  KeyDown(game, Key::Down, random);
  KeyDown(game, Key::Right, random);
  EXPECT_EQ(game.S.BlockX, kMin);
  EXPECT_EQ(game.S.BlockY, kMax);
  KeyDown(game, Key::Up, random);
  EXPECT_EQ(game.S.BlockX, kMin + 1);
}

// A loaded piece far outside the well is never composed: its key is refused and the
// closing Move lands it where it stands, which leaves the landed cells as they were.
TEST(HostileState, APieceFarOutsideTheWellLandsWithoutTouchingTheWell) {
  TBlock full;
  full.fill(1);
  for (std::int32_t v : {std::numeric_limits<std::int32_t>::min(), -3, 11,
                         std::numeric_limits<std::int32_t>::max()}) {
    for (Key key : {Key::Left, Key::Up, Key::Right, Key::Down, Key::Q, Key::W, Key::E,
                    Key::Space}) {
      SCOPED_TRACE(::testing::Message() << v << " key " << static_cast<int>(key));
      Game game = PlayingGame(full, v, v, v, 200);
      const TPole pole = game.S.Pole;
      ScriptedRandom random;
      const KeyDownOutcome out = KeyDown(game, key, random);
      EXPECT_FALSE(out.GameOver);
      EXPECT_EQ(game.S.BasePole, pole);
      EXPECT_EQ((std::array{game.S.BlockX, game.S.BlockY, game.S.BlockZ}), (std::array{3, 3, 0}));
      EXPECT_EQ(random.Draws.size(), 2u);
    }
  }
}

}  // namespace
}  // namespace zalmo::test
