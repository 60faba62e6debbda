// The main window's start-up, the fall timer's work and the three commands that
// act on the game, each in a start-up folder of its own.
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "fixture.h"
#include "render/well.h"

namespace zalmo::ui::test {
namespace {

// Sums Count over the interior cells, both bounds included, so cells outside those bounds are left
// out. The sum equals the number of occupied cells as long as an occupied cell holds a Count of 1.
int CountOccupiedInterior(const TPole& pole) {
  int count = 0;
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y)
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) count += pole.at(x, y, z).Count;
  return count;
}

// The back corner of the frame grid, as drawn in the well view.
constexpr int GridCornerX = render::SetkaLeft + 152;
// qRgb() sets full opacity, so a comparison with QImage::pixel() also requires the pixel to be
// opaque.
const QRgb GridLine = qRgb(101, 20, 99);

// --- a good start ---

TEST_F(MainWindowTest, GoodStartRunsTheFirstGame) {
  // The first argument is the music byte, here off, and the second the timer interval that is read
  // back below.
  WriteGoodData(0, 100);
  TMain& main = Start();

  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.Timer1->Interval(), 100);
  EXPECT_EQ(main.Widgets().Label1->text(), "0");
  EXPECT_EQ(main.Widgets().Label4->text(), "NONAME");
  EXPECT_EQ(main.State().S.BlockZ, 0);
  // The empty well is on screen at once: the grid on black, drawn in the window's own pixels.
  const QImage shown = main.Widgets().OutPole->Image();
  // A fatal check, because the pixel reads that follow are defined only for points inside the
  // picture.
  ASSERT_EQ(shown.size(), QSize(render::PoleBitmapWidth, render::PoleBitmapHeight));
  EXPECT_EQ(shown.pixel(GridCornerX, render::SetkaTop + 100), GridLine);
  EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 0, 0));
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // repaint() paints before it returns, so the grab that follows reads a finished picture.
  main.repaint();
  const QImage onScreen = main.screen()->grabWindow(main.winId()).toImage();
  // The well's corner in window coordinates. It is used unscaled on the grabbed image, so the
  // comparison relies on one widget unit being one screen pixel.
  const QPoint at = main.Widgets().OutPole->mapTo(&main, QPoint(0, 0));
  EXPECT_EQ(onScreen.copy(QRect(at, shown.size())), shown);
}

TEST_F(MainWindowTest, DataFilesAreFoundThroughTheHandedPathsWhateverTheCurrentFolder) {
  WriteGoodData();
  // Put in place before Start(), so that the start-up reads its files under the foreign current
  // folder too, and not just the new game after it.
  CurrentFolder elsewhere;  // no data here, as after a file dialog changed the current folder
  TMain& main = Start();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
  main.Widgets().SpeedButton3->click();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
}

// Every file the windows open is the one the data paths name, wherever that is: nothing is
// looked for beside another file or in the delivered layout.
TEST_F(MainWindowTest, EveryDataFileIsTheOneItsPathNames) {
  const std::filesystem::path root = folder.Path();
  // The five paths lie in folders of their own, none of them below Data, so a file found by the
  // usual layout instead of by its path would be missed here. They are set before Start() because
  // the window reads its files while starting.
  paths = platform::DataPaths{
      .Pieces = root / "pieces" / "shapes.bin",
      .Sounds = root / "tunes",
      .Settings = root / "config" / "settings.bin",
      .BestResults = root / "scores" / "table.bin",
      .Saves = root / "games",
  };
  folder.Write("pieces/shapes.bin", Pieces(Library(Cubes({{2, 2, 2}}))));
  // Music is on so that the sounds path gets used, and the interval of 70 shows further down that
  // this settings file was the one read.
  folder.Write("config/settings.bin", Settings(1, 70));
  folder.Write("scores/table.bin", BestResults({{"Ann", 10}}));
  // The test does not fix which tune is picked, so all three must exist. One byte is enough
  // because the recording player does not decode them.
  for (const char* tune : {"music00.mid", "music01.mid", "music02.mid"}) {
    folder.Write(std::filesystem::path("tunes") / tune, {1});
  }
  // Notes the folder it is asked to open in and answers as a cancelled dialog, so neither Load nor
  // Save goes on to touch a game file.
  struct FolderOnly final : FileDialogs {
    std::optional<QString> OpenGame(QWidget*, const QString& in) override { return Asked(in); }
    std::optional<QString> SaveGame(QWidget*, const QString& in) override { return Asked(in); }
    std::optional<QString> Asked(const QString& in) {
      folders.push_back(in);
      return std::nullopt;
    }
    std::vector<QString> folders;
  } dialogs;
  // The dialogs are handed to the window when it is made, so this has to come before Start().
  fileDialogs = &dialogs;

  TMain& main = Start();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
  EXPECT_EQ(main.Timer1->Interval(), 70);
  ASSERT_EQ(music.Played.size(), 1u);
  // Compares the folder alone, since the name may be that of any of the three tunes.
  EXPECT_EQ(music.Played[0].parent_path(), root / "tunes");

  main.Widgets().SpeedButton8->click();  // Options: music off
  main.Sides().Opt()->CheckBox1->setChecked(false);
  main.Sides().Opt()->Button1->click();
  // Only the music byte may differ from the file written above: 1 becomes 0 and the interval stays
  // 70.
  EXPECT_EQ(ReadAll(root / "config/settings.bin"), Settings(0, 70));

  main.Widgets().SpeedButton9->click();  // Best results
  EXPECT_EQ(main.Sides().Cham()->PlayerNames[0]->text(), "Ann");
  main.Sides().Cham()->Button1->click();

  main.Widgets().SpeedButton4->click();  // Load and Save open in the saves folder
  main.Widgets().SpeedButton6->click();
  const QString games = QString::fromStdString((root / "games").string());
  // One entry comes from Load and one from Save, and both name the saves folder itself.
  EXPECT_EQ(dialogs.folders, (std::vector<QString>{games, games}));

  EXPECT_TRUE(boxes.Boxes.empty());
  // This test wrote nothing below Data, so a folder of that name could only have been made by the
  // windows.
  EXPECT_FALSE(std::filesystem::exists(root / "Data"));
}

// --- the interval from the settings ---

struct IntervalCase {
  const char* name;
  // The raw content of the settings file, so that a case can also give bytes beyond the usual
  // length.
  Bytes settings;
  int interval;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of a dump of its bytes.
void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class IntervalTest : public MainWindowTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalTest, TimerRunsAtTheSettingsInterval) {
  WriteGoodData();
  // Replaces the settings that WriteGoodData() has just written, so it must stand after that call
  // and before Start().
  folder.Write("Data/Sys/Opt.zdt", GetParam().settings);
  TMain& main = Start();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(main.Timer1->Interval(), GetParam().interval);
  EXPECT_TRUE(main.Timer1->Enabled());
}

// The interval is the third and fourth byte, low byte first: 0x2C, 0x01 gives 44 + 1 * 256 = 300,
// and the 7 before and the 9s behind do not count. An interval of 0 is raised to 5, while 65535,
// the most two bytes can hold, is used as it is.
INSTANTIATE_TEST_SUITE_P(
    Settings, IntervalTest,
    ::testing::Values(IntervalCase{"Fifty", Settings(0, 50), 50},
                      IntervalCase{"ZeroRunsFastest", Settings(0, 0), 5},
                      IntervalCase{"Largest", Settings(0, 65535), 65535},
                      IntervalCase{"LongerFileUsesFirstFourBytes", {0, 7, 0x2C, 0x01, 9, 9}, 300}),
    [](const auto& tested) { return std::string(tested.param.name); });

// --- music ---

TEST_F(MainWindowTest, MusicOffNeverMakesAPlayer) {
  WriteGoodData(0);
  Start();
  EXPECT_EQ(music.Created, 0);
  EXPECT_TRUE(music.Played.empty());
}

class MusicOnTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(MusicOnTest, PlaysOneOfTheThreeTunesOnce) {
  WriteGoodData(static_cast<std::uint8_t>(GetParam()));
  for (const char* tune : {"music00.mid", "music01.mid", "music02.mid"}) {
    folder.Write(std::filesystem::path("Data/Sounds") / tune, {1});
  }
  TMain& main = Start();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(music.Created, 1);
  // A fatal check, since Played[0] is read below.
  ASSERT_EQ(music.Played.size(), 1u);
  const std::set<std::filesystem::path> tunes = {folder.Path() / "Data/Sounds/music00.mid",
                                                 folder.Path() / "Data/Sounds/music01.mid",
                                                 folder.Path() / "Data/Sounds/music02.mid"};
  EXPECT_TRUE(tunes.count(music.Played[0])) << music.Played[0];
  EXPECT_TRUE(main.State().Playing);
}

// The values 2 and 255 show that music is on for more than a byte of exactly 1.
INSTANTIATE_TEST_SUITE_P(MusicByte, MusicOnTest, ::testing::Values(1, 2, 255));

TEST_F(MainWindowTest, MissingTuneIsReportedAndTheGameStillStarts) {
  WriteGoodData(1);
  TMain& main = Start();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  // "music0" is the part the three tune names share, so the check holds whichever tune was picked.
  EXPECT_TRUE(boxes.Boxes[0].Text.contains("music0")) << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_FALSE(main.Widgets().OutPole->Image().isNull());
}

TEST_F(MainWindowTest, NoSynthesizerIsReportedAndTheGameStillStarts) {
  WriteGoodData(1);
  music.NoSynthesizer = true;
  TMain& main = Start();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_TRUE(main.State().Playing);
}

// --- the fall timer's tick ---

TEST_F(MainWindowTest, TenthTickSinksThePieceAndRedraws) {
  WriteGoodData();
  TMain& main = Start();
  const QImage emptyWell = main.Widgets().OutPole->Image();
  // The slot is called directly, so the number of ticks is exact and the test neither waits nor
  // depends on the real timer. Nine ticks just count up; the tenth moves the piece one layer down
  // and sets the count back to 0.
  for (int tick = 1; tick <= 9; ++tick) main.Timer1Timer();
  EXPECT_EQ(main.State().S.BlockZ, 0);
  EXPECT_EQ(main.State().TickCount, 9);
  EXPECT_EQ(main.Widgets().OutPole->Image(), emptyWell);

  main.Timer1Timer();
  EXPECT_EQ(main.State().S.BlockZ, 1);
  EXPECT_EQ(main.State().TickCount, 0);
  // Nothing has landed yet, so the two occupied cells are the piece's own, entered into Pole once
  // it has sunk below the start.
  EXPECT_EQ(CountOccupiedInterior(main.State().S.Pole), 2);
  EXPECT_NE(main.Widgets().OutPole->Image(), emptyWell);  // the piece is drawn
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(MainWindowTest, LandingThatClearsALayerShowsTheScore) {
  WriteGoodData();
  folder.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{1, 1, 1}}))));
  TMain& main = Start();
  // Layer 12 full but for the cell the piece will fall into: (3, 3, 12).
  TPole& base = main.State().S.BasePole;
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) base.at(x, y, 12).Count = 1;
  base.at(EntryX, EntryY, 12).Count = 0;
  // One point below five digits, so that the single cleared layer makes the label wider. The same
  // value tells the loop below that nothing has been scored yet.
  main.State().S.Score = 9999;

  // Ten ticks make one step down, so the limit of 130 ticks allows 13 steps. A piece that does not
  // land ends the loop with a failed check instead of running on.
  for (int tick = 0; tick < 10 * 13 && main.State().S.Score == 9999; ++tick) main.Timer1Timer();
  EXPECT_EQ(main.State().S.Score, 10000);
  EXPECT_EQ(main.Widgets().Label1->text(), "10000");
  // QRect::right() is left + width - 1, hence the + 1: the label's right edge stays at 214 while
  // the longer number extends to the left.
  EXPECT_EQ(main.Widgets().Label1->geometry().right() + 1, 214);  // grew to the left
  EXPECT_TRUE(main.State().Playing);
}

TEST_F(MainWindowTest, GameOverStopsTheTimerAndSaysSo) {
  WriteGoodData();
  folder.Write("Data/Sys/blocks.dat", Pieces(Library(FullBox())));
  TMain& main = Start();
  // The limit of 1000 ticks, or 100 steps down, keeps the test from hanging if the game does not
  // end.
  for (int tick = 0; tick < 1000 && main.State().Playing; ++tick) main.Timer1Timer();

  EXPECT_FALSE(main.State().Playing);
  EXPECT_FALSE(main.Timer1->Enabled());
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(boxes.Boxes[0].Error);
  EXPECT_EQ(boxes.Boxes[0].Text, "Игра закончена.");
  // Recorded at the moment the box came up, so it proves that the timer was stopped before the
  // message and not after it was closed.
  EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
  EXPECT_EQ(main.State().S.BlockZ, 1);

  main.Widgets().SpeedButton10->click();  // Pause after the game: nothing
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(main.Timer1->Enabled());

  main.Widgets().SpeedButton3->click();  // a new game starts the timer again
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
}

// --- the commands ---

TEST_F(MainWindowTest, PauseStopsTheFallWhileTheMessageShows) {
  WriteGoodData();
  TMain& main = Start();
  for (int tick = 0; tick < 3; ++tick) main.Timer1Timer();

  main.Widgets().SpeedButton10->click();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(boxes.Boxes[0].Error);
  EXPECT_EQ(boxes.Boxes[0].Text, "Нажмите ОК, для продолжения игры.");
  EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
  EXPECT_TRUE(main.Timer1->Enabled());
  // The ticks already counted survive the pause, so the piece needs seven more to sink, not ten.
  EXPECT_EQ(main.State().TickCount, 3);
  EXPECT_TRUE(main.State().Playing);
}

TEST_F(MainWindowTest, NewGameDuringAGameDropsIt) {
  WriteGoodData();
  TMain& main = Start();
  const QImage emptyWell = main.Widgets().OutPole->Image();
  for (int tick = 0; tick < 25; ++tick) main.Timer1Timer();
  // 25 ticks are two full tens and five over: two steps down with 5 left in TickCount, which the
  // new game below does not reset.
  ASSERT_EQ(main.State().S.BlockZ, 2);
  main.State().S.Score = 7;
  // Gives the label a text unlike the default, so that the check for NONAME can fail if the new
  // game leaves it alone.
  main.Widgets().Label4->setText("Saved game");

  main.Widgets().SpeedButton3->click();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().S.Score, 0);
  EXPECT_EQ(main.State().S.BlockZ, 0);
  EXPECT_EQ(main.State().TickCount, 5);  // left as it was
  EXPECT_EQ(CountOccupiedInterior(main.State().S.Pole), 0);
  EXPECT_EQ(main.Widgets().Label1->text(), "0");
  EXPECT_EQ(main.Widgets().Label4->text(), "NONAME");
  EXPECT_EQ(main.Widgets().OutPole->Image(), emptyWell);
}

TEST_F(MainWindowTest, ExitClosesAndDropsTheWellPicture) {
  WriteGoodData();
  TMain& main = Start();
  main.show();
  ASSERT_FALSE(main.Widgets().OutPole->Image().isNull());
  main.Widgets().ButExit->click();
  EXPECT_FALSE(main.isVisible());
  EXPECT_TRUE(main.Widgets().OutPole->Image().isNull());  // nothing left to draw it with
  // grab() makes the well widget paint itself although its picture is now null, which it has to
  // survive.
  main.Widgets().OutPole->grab();
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_FALSE(Guarded(boxes, [&] { main.ShowPole(); }));
}

}  // namespace
}  // namespace zalmo::ui::test
