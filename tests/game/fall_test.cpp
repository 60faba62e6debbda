// The fall: a step that places, lands (next piece, layers cleared) or ends the game.
#include <limits>

#include "support.h"

namespace zalmo::test {
namespace {

// Runs ticks until the fall step and gives its outcome.
TickOutcome TickToFall(Game& game, RandomSource& random) {
  for (int n = 0; n < 10; ++n) {
    TickOutcome out = Tick(game, random);
    if (out.FallStep) return out;
  }
  ADD_FAILURE() << "no fall step in ten ticks";
  return {};
}

TEST(Tick, EveryTenthTickSinksThePieceOneLayer) {
  Game game = PlayingGame(kSquare, 3, 3, 2);
  ScriptedRandom random;
  game.TickCount = 6;  // left over from before: the fall comes four ticks later
  for (int n = 0; n < 3; ++n) {
    EXPECT_FALSE(Tick(game, random).FallStep);
    EXPECT_EQ(game.S.BlockZ, 2);
  }
  const TickOutcome out = Tick(game, random);
  EXPECT_TRUE(out.FallStep);
  EXPECT_EQ(out.Move.Result, MoveResult::Placed);
  EXPECT_EQ(game.TickCount, 0);
  EXPECT_EQ(game.S.BlockZ, 3);
  EXPECT_EQ(OccupiedInterior(game.S.Pole),
            (std::vector<Cell3>{{4, 4, 4}, {4, 5, 4}, {5, 4, 4}, {5, 5, 4}}));
  EXPECT_EQ(game.S.Pole.at(4, 4, 4).Color, 2);
  EXPECT_EQ(game.S.BasePole, FreshPole());
}

TEST(Move, LandingMakesPoleTheSettledWellAndBringsTheNextPiece) {
  Game game = PlayingGame(kSquare, 3, 3, 11);  // resting on the floor
  const TPole atLanding = game.S.Pole;
  ScriptedRandom random{4, 2};
  const TickOutcome out = TickToFall(game, random);
  EXPECT_EQ(out.Move.Result, MoveResult::Landed);
  EXPECT_EQ(out.Move.LayersCleared, 0);
  EXPECT_EQ(game.S.BasePole, atLanding);
  EXPECT_EQ(game.S.Pole, atLanding);  // the new piece is not drawn before it is composed
  EXPECT_EQ(game.S.Block, game.Blocks[4]);
  EXPECT_EQ(game.S.BlockColor, 3);
  EXPECT_EQ(game.S.BlockX, 3);
  EXPECT_EQ(game.S.BlockY, 3);
  EXPECT_EQ(game.S.BlockZ, 0);
  EXPECT_EQ(random.Draws, (std::vector<int>{5, 5}));  // shape, then colour
  EXPECT_TRUE(game.Playing);
}

TEST(Move, LandingThatFillsALayerCountsItButPoleStillShowsIt) {
  Game game = PlayingGame(kSquare, 3, 3, 11);
  FillLayer(game.S.BasePole, 12);
  for (int x = 4; x <= 5; ++x)
    for (int y = 4; y <= 5; ++y) game.S.BasePole.at(x, y, 12).Count = 0;  // the square's hole
  game.S.BasePole.at(1, 1, 11) = {1, 5};                                  // a cube above it
  ScriptedRandom random;
  ASSERT_EQ(Move(game, random).Result, MoveResult::Placed);
  const TPole atLanding = game.S.Pole;
  const MoveOutcome out = DownMove(game, random);
  EXPECT_EQ(out.Result, MoveResult::Landed);
  EXPECT_EQ(out.LayersCleared, 1);
  EXPECT_EQ(game.S.Score, 1);
  EXPECT_EQ(game.S.Pole, atLanding);
  EXPECT_EQ(OccupiedInterior(game.S.BasePole), (std::vector<Cell3>{{1, 1, 12}}));
  EXPECT_EQ(game.S.BasePole.at(1, 1, 12).Color, 5);
}

TEST(Move, APieceThatCannotEnterAtDepthOneEndsTheGame) {
  Game game = PlayingGame(kSquare, 3, 3, 0);
  Put(game.S.BasePole, {4, 4, 2});  // where the square would stand at depth 1
  game.S.Pole = game.S.BasePole;
  const Game before = game;
  ScriptedRandom random;
  const TickOutcome out = TickToFall(game, random);
  EXPECT_EQ(out.Move.Result, MoveResult::GameOver);
  EXPECT_FALSE(game.Playing);
  EXPECT_EQ(game.S.BlockZ, 1);
  EXPECT_EQ(game.S.Pole, before.S.Pole);  // the refused piece is never shown
  EXPECT_EQ(game.S.BasePole, before.S.BasePole);
  EXPECT_EQ(game.S.Block, before.S.Block);
  EXPECT_TRUE(random.Draws.empty());
}

// A failure before the first fall step: nothing lands, nothing is counted, the game goes on.
TEST(Move, ANewPieceThatDoesNotFitAtDepthZeroKeepsWaiting) {
  struct Case {
    const char* what;
    TBlock block;
    Cell3 landed;
  };
  const Case cases[] = {
      {"cube on the lid", Cubes({{2, 2, 1}, {2, 2, 2}}), {1, 1, 12}},
      {"cube on a landed cube in layer 1", kSquare, {4, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game = PlayingGame(c.block, 3, 3, 0);
    Put(game.S.BasePole, c.landed);
    FillLayer(game.S.Pole, 12);  // Pole as at the landing, its full layer already cleared below
    game.S.Score = 7;
    const Game before = game;
    ScriptedRandom random;
    const MoveOutcome out = Move(game, random);
    EXPECT_EQ(out.Result, MoveResult::Waiting);
    EXPECT_EQ(game.S, before.S);
    EXPECT_TRUE(game.Playing);
    EXPECT_TRUE(random.Draws.empty());
  }
}

TEST(Move, ANewPieceWithoutCubesInItsTopLayerIsDrawnAtDepthZero) {
  Game game = PlayingGame(kSquare, 3, 3, 0);
  game.S.Pole = game.S.BasePole;
  ScriptedRandom random;
  EXPECT_EQ(Move(game, random).Result, MoveResult::Placed);
  EXPECT_EQ(OccupiedInterior(game.S.Pole),
            (std::vector<Cell3>{{4, 4, 1}, {4, 5, 1}, {5, 4, 1}, {5, 5, 1}}));
}

TEST(DownMove, DropsOneLayerOrLandsAtOnceOrEndsTheGame) {
  ScriptedRandom random;
  Game falling = PlayingGame(kSquare, 3, 3, 4);
  EXPECT_EQ(DownMove(falling, random).Result, MoveResult::Placed);
  EXPECT_EQ(falling.S.BlockZ, 5);

  Game resting = PlayingGame(kSquare, 3, 3, 11);
  resting.TickCount = 7;
  EXPECT_EQ(DownMove(resting, random).Result, MoveResult::Landed);
  EXPECT_EQ(resting.S.BlockZ, 0);
  EXPECT_EQ(resting.TickCount, 7);  // the next fall step stays on schedule

  Game blocked = PlayingGame(kSquare, 3, 3, 0);
  Put(blocked.S.BasePole, {5, 5, 2});
  EXPECT_EQ(DownMove(blocked, random).Result, MoveResult::GameOver);
  EXPECT_FALSE(blocked.Playing);
}

TEST(NewGame, StartsOnFreshWellsWithTheFirstPieceWaitingAtTheEntry) {
  Game game = PlayingGame(kSquare, 1, 6, 9);
  FillLayer(game.S.BasePole, 12, 4);
  game.S.Pole = game.S.BasePole;
  game.S.Score = 321;
  game.Playing = false;
  game.TickCount = 8;
  game.PoleBackup.at(2, 2, 2) = {1, 3};
  const TPole backup = game.PoleBackup;
  ScriptedRandom random{1, 4};
  NewGame(game, random);
  EXPECT_EQ(game.S.Score, 0);
  EXPECT_TRUE(game.Playing);
  EXPECT_TRUE(OccupiedInterior(game.S.BasePole).empty());
  EXPECT_EQ(game.S.Pole, game.S.BasePole);  // the empty well is what is drawn
  EXPECT_EQ(game.S.BasePole.at(3, 3, 12).Color, 4);  // colours of the old game stay
  EXPECT_EQ(game.S.BasePole.at(0, 0, 0).Count, 1);
  EXPECT_EQ(game.S.Block, game.Blocks[1]);
  EXPECT_EQ(game.S.BlockColor, 5);
  EXPECT_EQ((std::array{game.S.BlockX, game.S.BlockY, game.S.BlockZ}), (std::array{3, 3, 0}));
  EXPECT_EQ(game.TickCount, 8);
  EXPECT_EQ(game.PoleBackup, backup);
  EXPECT_EQ(random.Draws.size(), 2u);
}

TEST(NewGame, EveryShapeOfTheLibraryEntersAndFallsToTheFloor) {
  for (int r = 0; r < PieceCount; ++r) {
    SCOPED_TRACE(r);
    Game game = PlayingGame(TBlock{});
    ScriptedRandom random{r, 0};
    NewGame(game, random);
    int steps = 0;
    MoveOutcome out;
    do {
      out = TickToFall(game, random).Move;
      ++steps;
    } while (out.Result == MoveResult::Placed && steps < 20);
    EXPECT_EQ(out.Result, MoveResult::Landed);
    bool onFloor = false;
    for (const Cell3& c : OccupiedInterior(game.S.BasePole)) onFloor |= c.Z == InteriorLastZ;
    EXPECT_TRUE(onFloor);
  }
}

TEST(HostileState, WrappedDepthNeverOverflowsAndNeverAddressesOutside) {
  Game game = PlayingGame(kSquare, 3, 3, std::numeric_limits<std::int32_t>::max());
  game.TickCount = 9;
  ScriptedRandom random;
  const TickOutcome out = Tick(game, random);
  EXPECT_TRUE(out.FallStep);
  // The depth wrapped to the lowest value, the piece did not fit there and landed.
  EXPECT_EQ(out.Move.Result, MoveResult::Landed);
  EXPECT_EQ(game.S.BlockZ, 0);
}

}  // namespace
}  // namespace zalmo::test
