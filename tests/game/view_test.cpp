// The turned view while A or S is held: the game stands still, and the well comes back.
#include "support.h"

namespace zalmo::test {
namespace {

// Checks the turned view, first through PolePovorot and EndPolePovorot, then through KeyDown and
// KeyUp. Starting a view saves Pole in PoleBackup, turns the interior of Pole, clears Playing and
// sets ViewShowing; ending it puts the saved well back and lets the game go on. The rest of the
// game state stays as it was throughout.
constexpr ViewType kS = ViewType::Clockwise;
constexpr ViewType kA = ViewType::CounterClockwise;

struct ViewCase {
  ViewType view;
  Cell3 from;
  Cell3 to;
};

class TurnedView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(TurnedView, ShowsACubeAtItsTurnedPlace) {
  const ViewCase& c = GetParam();
  Game game = PlayingGame(TBlock{});
  Put(game.S.Pole, c.from, 4);
  game.S.Pole.at(0, 5, 5).Color = 9;  // a wall cell: never moved
  PolePovorot(game, c.view);
  EXPECT_EQ(OccupiedInterior(game.S.Pole), std::vector<Cell3>{c.to});
  EXPECT_EQ(game.S.Pole.at(c.to.X, c.to.Y, c.to.Z).Color, 4);
  EXPECT_EQ(game.S.Pole.at(0, 5, 5).Color, 9);
}

// Within a layer, S takes (x, y) to (9 - y, x) and A takes it to (y, 9 - x), with z unchanged. So
// S moves (8, 3) to (6, 8), and A moves (3, 8) to (8, 6).
INSTANTIATE_TEST_SUITE_P(
    Corners, TurnedView,
    ::testing::Values(ViewCase{kS, {1, 1, 3}, {8, 1, 3}}, ViewCase{kA, {1, 1, 3}, {1, 8, 3}},
                      ViewCase{kS, {8, 8, 12}, {1, 8, 12}}, ViewCase{kA, {8, 8, 12}, {8, 1, 12}},
                      // S: +X comes to +Y; A: +Y comes to +X
                      ViewCase{kS, {8, 3, 1}, {6, 8, 1}}, ViewCase{kA, {3, 8, 1}, {8, 6, 1}}));

TEST(TurnedView, AKindOutsideTheTwoStartsNone) {
  for (const ViewType unknown : {ViewType{0}, ViewType{3}, ViewType{255}}) {
    Game game = PlayingGame(kSquare, 3, 3, 4);
    const Game before = game;
    PolePovorot(game, unknown);
    EXPECT_FALSE(game.ViewShowing) << int(unknown);
    EXPECT_TRUE(game.Playing);
    EXPECT_EQ(game.S, before.S);
    EXPECT_EQ(game.PoleBackup, before.PoleBackup);
  }
}

TEST(TurnedView, StopsTheGameAndTheEndBringsPoleBack) {
  Game game = PlayingGame(kSquare, 2, 5, 7);
  Put(game.S.BasePole, {1, 2, 12}, 3);
  // PlayingGame composed Pole before the landed cube was put in, so it is composed again to show
  // both cube and piece.
  ASSERT_TRUE(ComposeBlock(game.S.BasePole, kSquare, 2, 5, 7, 2, game.S.Pole));
  const TGameState before = game.S;

  PolePovorot(game, kA);
  EXPECT_FALSE(game.Playing);
  EXPECT_TRUE(game.ViewShowing);
  EXPECT_EQ(game.PoleBackup, before.Pole);
  EXPECT_NE(game.S.Pole, before.Pole);
  // Putting the old Pole into a copy lets one comparison cover all the other fields of the state.
  TGameState rest = game.S;
  rest.Pole = before.Pole;
  EXPECT_EQ(rest, before);  // nothing but Pole changes

  EXPECT_TRUE(EndPolePovorot(game));
  EXPECT_EQ(game.S, before);
  EXPECT_TRUE(game.Playing);
  EXPECT_FALSE(game.ViewShowing);
}

TEST(TurnedView, ViewsDoNotAccumulate) {
  Game game = PlayingGame(TBlock{});
  Put(game.S.BasePole, {1, 1, 4});
  Put(game.S.Pole, {1, 1, 4});
  const Game start = game;

  ScriptedRandom random;
  ASSERT_TRUE(KeyDown(game, Key::A, random).Acted);
  KeyUp(game, Key::A);
  KeyDown(game, Key::S, random);
  // If the view of A had stayed, the cube would be at (1, 8, 4) when S starts and S would bring it
  // back to (1, 1, 4). Seeing it at (8, 1, 4) shows that S began from the restored well.
  EXPECT_EQ(OccupiedInterior(game.S.Pole), (std::vector<Cell3>{{8, 1, 4}}));  // S of the start
  KeyUp(game, Key::S);
  EXPECT_EQ(game.S.Pole, start.S.Pole);
}

// Ending a view sets Playing, so a key-up must do nothing when no view shows; otherwise letting go
// of a key after a game over would set the game going again.
TEST(TurnedView, KeyUpWithoutAShowingViewChangesNothing) {
  Game over = PlayingGame(kSquare);
  over.Playing = false;  // after a game over
  const TGameState before = over.S;
  for (Key key : {Key::A, Key::S, Key::Space, Key::Up}) {
    EXPECT_FALSE(KeyUp(over, key));
    EXPECT_FALSE(over.Playing);
    EXPECT_EQ(over.S, before);
  }
}

TEST(TurnedView, HoldingAThenPressingAndReleasingS) {
  Game game = PlayingGame(kSquare, 3, 3, 4);
  const TGameState before = game.S;
  ScriptedRandom random;
  KeyDown(game, Key::A, random);
  const TPole turned = game.S.Pole;
  EXPECT_FALSE(KeyDown(game, Key::S, random).Acted);  // ignored while the view shows
  EXPECT_FALSE(KeyDown(game, Key::A, random).Acted);  // the held key's repeat, too
  EXPECT_EQ(game.S.Pole, turned);
  EXPECT_TRUE(KeyUp(game, Key::S));  // ends the view A started
  EXPECT_TRUE(game.Playing);
  EXPECT_EQ(game.S, before);
  EXPECT_FALSE(KeyUp(game, Key::A));  // the later key-up of A: nothing
  EXPECT_EQ(game.S, before);
}

TEST(TurnedView, ASecondStartWhileShowingKeepsTheBackup) {
  Game game = PlayingGame(kSquare, 3, 3, 4);
  const TPole original = game.S.Pole;
  PolePovorot(game, kS);
  PolePovorot(game, kS);
  // The backup is still the well from before the first start, so a single end undoes both starts.
  EXPECT_EQ(game.PoleBackup, original);
  EndPolePovorot(game);
  EXPECT_EQ(game.S.Pole, original);
}

// Both ways of starting a game must drop the showing view. If it stayed, the later key-up would
// copy the old game's PoleBackup over the new well.
TEST(TurnedView, ANewGameOrALoadDropsAShowingView) {
  Game game = PlayingGame(kSquare, 3, 3, 4);
  PolePovorot(game, kA);
  ScriptedRandom random;
  NewGame(game, random);
  const TPole fresh = game.S.Pole;
  EXPECT_FALSE(KeyUp(game, Key::A));
  EXPECT_EQ(game.S.Pole, fresh);

  PolePovorot(game, kS);
  TGameState loaded = PlayingGame(kSquare, 1, 1, 6).S;
  StartLoadedGame(game, loaded);
  EXPECT_TRUE(game.Playing);
  EXPECT_FALSE(KeyUp(game, Key::S));
  EXPECT_EQ(game.S, loaded);
}

}  // namespace
}  // namespace zalmo::test
