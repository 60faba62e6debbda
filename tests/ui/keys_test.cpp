// The keyboard in the main window: real key events through the window's filter, with the
// fall timer's state after each, the turned view, landing and game over by Space, and keys
// that must do nothing.
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "keys_support.h"

namespace zalmo::ui::test {
namespace {

// The keys as a Latin layout on X11 reports them.
const KeyStroke SpaceKey{Qt::Key_Space, Scan::Space};
const KeyStroke LeftKey{Qt::Key_Left, Scan::Left};
const KeyStroke UpKey{Qt::Key_Up, Scan::Up};
const KeyStroke RightKey{Qt::Key_Right, Scan::Right};
const KeyStroke DownKey{Qt::Key_Down, Scan::Down};
const KeyStroke QKey{Qt::Key_Q, Scan::Q};
const KeyStroke AKey{Qt::Key_A, Scan::A};
const KeyStroke SKey{Qt::Key_S, Scan::S};

// Under a Russian layout Qt reports the Cyrillic letter's code point as the key.
constexpr int CyrillicShortI = 0x0419;  // on the Q key
constexpr int CyrillicTse = 0x0426;     // W
constexpr int CyrillicU = 0x0423;       // E
constexpr int CyrillicYeru = 0x042B;    // S

// --- which key an event is ---

struct KeyCase {
  const char* name;
  KeyStroke stroke;
  int dx, dy, dz;     // the box moves by
  int turn;           // 0, or the turn type the shape takes
  bool timerRunning;  // after the key-down
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyTable : public KeyboardWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, KeyDownActsAndHoldsTheFallUntilKeyUp) {
  const KeyCase& c = GetParam();
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 5);
  for (int tick = 0; tick < 4; ++tick) main.Timer1Timer();
  const TGameState before = main.State().S;

  Press(&main, c.stroke);
  const TGameState& s = main.State().S;
  EXPECT_EQ(s.BlockX, before.BlockX + c.dx);
  EXPECT_EQ(s.BlockY, before.BlockY + c.dy);
  EXPECT_EQ(s.BlockZ, before.BlockZ + c.dz);
  EXPECT_EQ(s.Block, c.turn ? TurnedBlock(Tripod(), static_cast<TurnType>(c.turn)) : Tripod());
  EXPECT_EQ(main.Timer1->Enabled(), c.timerRunning);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_EQ(main.State().TickCount, 4);
  // Shown where the rules put it.
  TPole expected;
  ASSERT_TRUE(
      ComposeBlock(s.BasePole, s.Block, s.BlockX, s.BlockY, s.BlockZ, s.BlockColor, expected));
  EXPECT_EQ(s.Pole, expected);
  EXPECT_TRUE(SamePicture(main.Widgets().OutPole->Image(), expected));

  Release(&main, c.stroke);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().TickCount, 4);
  EXPECT_TRUE(boxes.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"SpaceDrops", SpaceKey, 0, 0, 1, 0, true},
        KeyCase{"LeftIsMinusY", LeftKey, 0, -1, 0, 0, false},
        KeyCase{"UpIsPlusX", UpKey, 1, 0, 0, 0, false},
        KeyCase{"RightIsPlusY", RightKey, 0, 1, 0, 0, false},
        KeyCase{"DownIsMinusX", DownKey, -1, 0, 0, 0, false},
        KeyCase{"QTurnsType1", QKey, 0, 0, 0, 1, false},
        KeyCase{"WTurnsType2", {Qt::Key_W, Scan::W}, 0, 0, 0, 2, false},
        KeyCase{"ETurnsType3", {Qt::Key_E, Scan::E}, 0, 0, 0, 3, false},
        KeyCase{"EnterOnlyHoldsTheFall", {Qt::Key_Return, Scan::Enter}, 0, 0, 0, 0, false},
        KeyCase{"ShiftQTurnsLikeQ", {Qt::Key_Q, Scan::Q, Qt::ShiftModifier}, 0, 0, 0, 1, false},
        KeyCase{"CtrlLeftMovesLikeLeft", {Qt::Key_Left, Scan::Left, Qt::ControlModifier},
                0, -1, 0, 0, false},
        KeyCase{"AltUpMovesLikeUp", {Qt::Key_Up, Scan::Up, Qt::AltModifier}, 1, 0, 0, 0, false},
        KeyCase{
            "ShiftSpaceDrops", {Qt::Key_Space, Scan::Space, Qt::ShiftModifier}, 0, 0, 1, 0, true},
        // Under a Russian layout the Q key reports Й; its place makes it Q.
        KeyCase{"RussianLayoutQ", {CyrillicShortI, Scan::Q}, 0, 0, 0, 1, false},
        KeyCase{"RussianLayoutW", {CyrillicTse, Scan::W}, 0, 0, 0, 2, false},
        KeyCase{"RussianLayoutE", {CyrillicU, Scan::E}, 0, 0, 0, 3, false},
        // A Latin letter at another place is not the game's key.
        KeyCase{"QAtAnotherPlace", {Qt::Key_Q, 53}, 0, 0, 0, 0, false},
        // The keypad's arrows with NumLock off.
        KeyCase{"KeypadUp", {Qt::Key_Up, 80, Qt::KeypadModifier}, 1, 0, 0, 0, false},
        // Platforms without scan codes: Qt's key.
        KeyCase{"NoScanCodeE", {Qt::Key_E}, 0, 0, 0, 3, false},
        KeyCase{"NoScanCodeRight", {Qt::Key_Right}, 0, 1, 0, 0, false},
        KeyCase{"NoScanCodeCyrillic", {CyrillicShortI}, 0, 0, 0, 0, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(KeyboardWindowTest, TheThreeTurnsDifferSoTheTableTellsThemApart) {
  const TBlock q = TurnedBlock(Tripod(), TurnType::AboutY),
               w = TurnedBlock(Tripod(), TurnType::AboutZ),
               e = TurnedBlock(Tripod(), TurnType::AboutX);
  EXPECT_NE(q, w);
  EXPECT_NE(w, e);
  EXPECT_NE(q, e);
  EXPECT_NE(q, Tripod());
  EXPECT_NE(w, Tripod());
  EXPECT_NE(e, Tripod());
}

// --- walls, held keys ---

struct WallCase {
  const char* name;
  KeyStroke stroke;
  int x, y;  // the box against the wall
};

void PrintTo(const WallCase& c, std::ostream* out) { *out << c.name; }

class WallTest : public KeyboardWindowTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallTest, HeldKeyIsRefusedAtEveryRepeatAndThePieceDoesNotFall) {
  const WallCase& c = GetParam();
  TMain& main = StartWith(Tripod());
  PlacePiece(main, c.x, c.y, 5);
  for (int tick = 0; tick < 7; ++tick) main.Timer1Timer();
  const TGameState before = main.State().S;

  Press(&main, c.stroke);
  for (int repeat = 0; repeat < 5; ++repeat) {
    Release(&main, c.stroke, true);  // the repeat's release is not a key-up
    EXPECT_FALSE(main.Timer1->Enabled());
    Press(&main, c.stroke, true);
    EXPECT_FALSE(main.Timer1->Enabled());
  }
  EXPECT_EQ(main.State().S, before);
  EXPECT_TRUE(SamePicture(main.Widgets().OutPole->Image(), before.Pole));
  EXPECT_EQ(main.State().TickCount, 7);

  Release(&main, c.stroke);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().S, before);
}

// The tripod's cubes fill box cells 2..3 along x and y: its box goes from 0 to 6.
INSTANTIATE_TEST_SUITE_P(Walls, WallTest,
                         ::testing::Values(WallCase{"Left", LeftKey, 3, 0},
                                           WallCase{"Up", UpKey, 6, 3},
                                           WallCase{"Right", RightKey, 3, 6},
                                           WallCase{"Down", DownKey, 0, 3}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(KeyboardWindowTest, HeldUpMovesOneCellPerRepeatUntilTheWall) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 5);
  Press(&main, UpKey);
  std::vector<int> xs{main.State().S.BlockX};
  for (int repeat = 0; repeat < 5; ++repeat) {
    Repeat(&main, UpKey);
    xs.push_back(main.State().S.BlockX);
  }
  EXPECT_EQ(xs, (std::vector<int>{4, 5, 6, 6, 6, 6}));
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().S.BlockZ, 5);
  Release(&main, UpKey);
  EXPECT_TRUE(main.Timer1->Enabled());
}

TEST_F(KeyboardWindowTest, FallComesAfterTheTicksStillDueCountedFromTheKeyUp) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 5);
  for (int tick = 0; tick < 8; ++tick) main.Timer1Timer();
  Press(&main, LeftKey);
  Release(&main, LeftKey);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().TickCount, 8);
  main.Timer1Timer();
  EXPECT_EQ(main.State().S.BlockZ, 5);
  main.Timer1Timer();
  EXPECT_EQ(main.State().S.BlockZ, 6);
}

TEST_F(KeyboardWindowTest, HeldSpaceLetsTheTimerRunBetweenRepeats) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 2);
  Press(&main, SpaceKey);
  EXPECT_TRUE(main.Timer1->Enabled());
  Repeat(&main, SpaceKey);
  Repeat(&main, SpaceKey);
  EXPECT_EQ(main.State().S.BlockZ, 5);
  EXPECT_TRUE(main.Timer1->Enabled());
  Release(&main, SpaceKey);
  EXPECT_TRUE(main.Timer1->Enabled());
}

// --- no control takes a key for itself ---

TEST_F(KeyboardWindowTest, KeysSentToAButtonMoveThePieceAndDoNotPressIt) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 5);
  main.State().S.Score = 7;  // a new game would make it 0
  // Space would click a focused button; the New game button is the one that would show it.
  Press(main.Widgets().SpeedButton3, SpaceKey);
  Release(main.Widgets().SpeedButton3, SpaceKey);
  Press(main.Widgets().SpeedButton4, RightKey);
  Release(main.Widgets().SpeedButton4, RightKey);
  EXPECT_EQ(main.State().S.Score, 7);
  EXPECT_EQ(main.State().S.BlockZ, 6);
  EXPECT_EQ(main.State().S.BlockY, 4);
  EXPECT_FALSE(main.Widgets().SpeedButton3->isDown());
  EXPECT_TRUE(boxes.Boxes.empty());
}

// --- the turned view ---

struct Corner {
  int x, y;
};

struct ViewCase {
  const char* name;
  KeyStroke stroke;
  Corner shows11, shows88;  // where the cubes at [1][1] and [8][8] are shown
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class ViewTest : public KeyboardWindowTest, public ::testing::WithParamInterface<ViewCase> {
 protected:
  // Two landed cubes in the bottom layer, the piece falling above them.
  TMain& StartWithCorners() {
    TMain& main = StartWith(Tripod());
    TPole& base = main.State().S.BasePole;
    base.at(1, 1, 12) = {1, 2};
    base.at(8, 8, 12) = {1, 4};
    PlacePiece(main, 3, 3, 5);
    return main;
  }
};

TEST_P(ViewTest, HeldKeyShowsTheWellTurnedAndTheGameStandsStill) {
  const ViewCase& c = GetParam();
  TMain& main = StartWithCorners();
  for (int tick = 0; tick < 6; ++tick) main.Timer1Timer();
  const TGameState before = main.State().S;

  Press(&main, c.stroke);
  const TPole& shown = main.State().S.Pole;
  EXPECT_EQ(shown.at(c.shows11.x, c.shows11.y, 12), (TCell{1, 2}));
  EXPECT_EQ(shown.at(c.shows88.x, c.shows88.y, 12), (TCell{1, 4}));
  EXPECT_EQ(shown.at(1, 1, 12).Count + shown.at(8, 8, 12).Count, 0);
  EXPECT_FALSE(main.State().Playing);
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_TRUE(SamePicture(main.Widgets().OutPole->Image(), shown));
  const TPole turned = shown;

  // Repeats and every other key are ignored while it shows.
  Release(&main, c.stroke, true);
  EXPECT_EQ(main.State().S.Pole, turned);
  EXPECT_FALSE(main.State().Playing);
  Press(&main, c.stroke, true);
  Press(&main, LeftKey);
  Press(&main, SpaceKey);
  EXPECT_EQ(main.State().S.Pole, turned);
  EXPECT_EQ(main.State().S.BlockY, before.BlockY);
  EXPECT_EQ(main.State().S.BlockZ, before.BlockZ);
  EXPECT_FALSE(main.Timer1->Enabled());
  Release(&main, LeftKey);  // not A or S: the view stays
  EXPECT_EQ(main.State().S.Pole, turned);
  EXPECT_FALSE(main.Timer1->Enabled());

  Release(&main, c.stroke);
  EXPECT_EQ(main.State().S, before);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().TickCount, 6);
  EXPECT_TRUE(SamePicture(main.Widgets().OutPole->Image(), before.Pole));
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewTest,
    ::testing::Values(ViewCase{"S", SKey, {8, 1}, {1, 8}}, ViewCase{"A", AKey, {1, 8}, {8, 1}},
                      ViewCase{"RussianLayoutS", {CyrillicYeru, Scan::S}, {8, 1}, {1, 8}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ViewTest, SPressedWhileAIsHeldIsIgnoredAndItsKeyUpEndsTheView) {
  TMain& main = StartWithCorners();
  const TPole unturned = main.State().S.Pole;
  Press(&main, AKey);
  const TPole turnedByA = main.State().S.Pole;
  Press(&main, SKey);
  EXPECT_EQ(main.State().S.Pole, turnedByA);

  Release(&main, SKey);
  EXPECT_EQ(main.State().S.Pole, unturned);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());

  Press(&main, RightKey);  // the game goes on
  Release(&main, RightKey);
  EXPECT_EQ(main.State().S.BlockY, 4);
  const TGameState after = main.State().S;
  Release(&main, AKey);  // changes nothing
  EXPECT_EQ(main.State().S, after);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
}

TEST_F(ViewTest, EachViewStartsFromTheWellOfItsMoment) {
  TMain& main = StartWithCorners();
  Press(&main, AKey);
  Release(&main, AKey);
  Press(&main, SKey);
  // S alone: [1][1] is shown at [8][1]; a half turn would show it at [8][8].
  EXPECT_EQ(main.State().S.Pole.at(8, 1, 12), (TCell{1, 2}));
  EXPECT_EQ(main.State().S.Pole.at(8, 8, 12).Count, 0);
  Release(&main, SKey);
  EXPECT_EQ(main.State().S.Pole.at(1, 1, 12), (TCell{1, 2}));
}

TEST_F(ViewTest, KeyUpWithoutAViewChangesNothing) {
  TMain& main = StartWithCorners();
  const TGameState before = main.State().S;
  Release(&main, AKey);
  Release(&main, SKey);
  EXPECT_EQ(main.State().S, before);
  EXPECT_TRUE(main.State().Playing);
}

// --- landing and game over by Space ---

TEST_F(KeyboardWindowTest, SpaceAtTheBottomLandsAndBringsTheNextPiece) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 10);  // its lowest cube on the floor
  const TPole resting = main.State().S.Pole;

  Press(&main, SpaceKey);
  const TGameState& s = main.State().S;
  EXPECT_EQ(s.BasePole, resting);
  EXPECT_EQ(s.BlockX, EntryX);
  EXPECT_EQ(s.BlockY, EntryY);
  EXPECT_EQ(s.BlockZ, EntryZ);
  // The key's closing step shows the next piece at once, at depth 0.
  TPole next;
  ASSERT_TRUE(ComposeBlock(s.BasePole, Tripod(), EntryX, EntryY, EntryZ, s.BlockColor, next));
  EXPECT_EQ(s.Pole, next);
  EXPECT_TRUE(SamePicture(main.Widgets().OutPole->Image(), next));
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.Widgets().Label1->text(), "0");
  Release(&main, SpaceKey);
  EXPECT_TRUE(main.Timer1->Enabled());
}

TEST_F(KeyboardWindowTest, SpaceLandingThatFillsALayerShowsTheScore) {
  TMain& main = StartWith(Tripod());
  // The bottom layer full but for the cell of the tripod's lowest cube.
  TPole& base = main.State().S.BasePole;
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) base.at(x, y, 12) = {1, 1};
  base.at(4, 4, 12).Count = 0;
  PlacePiece(main, 3, 3, 10);

  Press(&main, SpaceKey);
  EXPECT_EQ(main.State().S.Score, 1);
  EXPECT_EQ(main.Widgets().Label1->text(), "1");
  Release(&main, SpaceKey);
}

TEST_F(KeyboardWindowTest, SpaceThatEndsTheGameEndsItOnceAndLaterKeysDoNothing) {
  TMain& main = StartWith(Tripod());
  // A landed cube where the waiting piece's corner would enter.
  main.State().S.BasePole.at(4, 4, 2) = {1, 3};
  ASSERT_EQ(main.State().S.BlockZ, 0);

  Press(&main, SpaceKey);
  EXPECT_FALSE(main.State().Playing);
  EXPECT_FALSE(main.Timer1->Enabled());
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, "Игра закончена.");
  EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
  EXPECT_EQ(main.State().S.BlockZ, 1);
  Release(&main, SpaceKey);
  EXPECT_FALSE(main.Timer1->Enabled());

  const TGameState over = main.State().S;
  const QImage picture = main.Widgets().OutPole->Image();
  for (const KeyStroke& key : {SpaceKey, LeftKey, UpKey, QKey, AKey, SKey}) {
    Press(&main, key);
    Repeat(&main, key);
    Release(&main, key);
  }
  EXPECT_EQ(main.State().S, over);
  EXPECT_EQ(main.Widgets().OutPole->Image(), picture);
  EXPECT_FALSE(main.State().Playing);
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_EQ(boxes.Boxes.size(), 1u);
}

// --- when the main window has no keyboard ---

TEST_F(KeyboardWindowTest, DisabledMainWindowTakesNoKey) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 5);
  const TGameState before = main.State().S;
  main.setEnabled(false);  // as while a side window is open
  main.Timer1->SetEnabled(false);
  for (const KeyStroke& key : {SpaceKey, LeftKey, QKey, AKey}) {
    Press(&main, key);
    Release(&main, key);
  }
  EXPECT_EQ(main.State().S, before);
  EXPECT_FALSE(main.Timer1->Enabled());  // no key-up started it

  main.setEnabled(true);
  Press(&main, LeftKey);
  EXPECT_EQ(main.State().S.BlockY, before.BlockY - 1);
  Release(&main, LeftKey);
  EXPECT_TRUE(main.Timer1->Enabled());
}

TEST_F(KeyboardWindowTest, KeysOfAnotherActiveWindowAreLeftToIt) {
  TMain& main = StartWith(Tripod());
  PlacePiece(main, 3, 3, 5);
  const TGameState before = main.State().S;
  QWidget other;
  auto* box = new QCheckBox(QStringLiteral("x"), &other);
  box->setFocus();
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  Press(box, {Qt::Key_Space, Scan::Space});
  Release(box, {Qt::Key_Space, Scan::Space});
  EXPECT_TRUE(box->isChecked());  // the other window's control had its key
  Press(&main, LeftKey);
  Release(&main, LeftKey);
  EXPECT_EQ(main.State().S, before);
  EXPECT_TRUE(main.Timer1->Enabled());
}

}  // namespace
}  // namespace zalmo::ui::test
