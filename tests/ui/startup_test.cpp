// A start-up that stops at a faulty file, and what the player can do afterwards; the files
// that writers killed midway left in the game's folders, removed at the start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "fixture.h"
#include "game/options.h"
#include "tests/support/gone_process.h"

namespace zalmo::ui::test {
namespace {

void ExpectNoGame(const TMain& window) {
  EXPECT_FALSE(window.State().Playing);
  EXPECT_FALSE(window.Timer1->Enabled());
  EXPECT_EQ(window.Widgets().Label1->text(), "0");
  EXPECT_EQ(window.Widgets().Label4->text(), "NONAME");
}

struct FailureCase {
  const char* name;
  std::optional<Bytes> settings;
  std::optional<Bytes> pieces;
  const char* fileNamed;  // in the error text
  int interval;           // what the timer is left with
  bool settingsRead;
  const char* laterCause;  // what New game and Load say afterwards; none: they play
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class StartFailureTest : public MainWindowTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    const FailureCase& c = GetParam();
    if (c.settings) folder.Write("Data/Sys/Opt.zdt", *c.settings);
    if (c.pieces) folder.Write("Data/Sys/blocks.dat", *c.pieces);
    folder.Write("Data/Sys/Cham.zdt", BestResults({}));
    folder.Write("Data/Sounds/music00.mid", {1});
    folder.Write("Data/Sounds/music01.mid", {1});
    folder.Write("Data/Sounds/music02.mid", {1});
  }
};

const Bytes GoodPieces = Pieces(Library(Cubes({{2, 2, 2}})));

TEST_P(StartFailureTest, ReportsTheFileAndSkipsTheRest) {
  const FailureCase& c = GetParam();
  TMain& main = Start();

  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_TRUE(boxes.Boxes[0].Text.contains(QString::fromLatin1(c.fileNamed)))
      << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(boxes.Boxes[0].Text.endsWith('.'));
  EXPECT_EQ(main.Timer1->Interval(), c.interval);
  EXPECT_EQ(main.State().Blocks, TBlockLibrary{});  // no piece read
  EXPECT_TRUE(main.Widgets().OutPole->Image().isNull());  // nothing drawn
  ExpectNoGame(main);
  // Music comes after the settings: with them unread it is never tried.
  if (c.settingsRead) {
    EXPECT_EQ(music.Created, 1);
  } else {
    EXPECT_EQ(music.Created, 0);
  }
}

// The start stopped before the pieces: New game reads them now. Whole ones let the player play
// (at the interval the start left); a faulty piece file is named with its own fault, never
// blamed for a fault of the settings.
TEST_P(StartFailureTest, NewGameAfterwardsPlaysOrNamesTheRealCause) {
  const FailureCase& c = GetParam();
  TMain& main = Start();
  boxes.Boxes.clear();

  main.Widgets().SpeedButton3->click();  // New game
  if (c.laterCause == nullptr) {
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Boxes[0].Text.toStdString();
    EXPECT_TRUE(main.State().Playing);
    EXPECT_TRUE(main.Timer1->Enabled());
    EXPECT_EQ(main.Timer1->Interval(), c.interval);
    EXPECT_FALSE(main.Widgets().OutPole->Image().isNull());
    EXPECT_EQ(main.State().Blocks, Library(Cubes({{2, 2, 2}})));
    EXPECT_EQ(music.Created, 0);  // the settings that would say so are unread
    return;
  }
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const QString said = boxes.Boxes[0].Text;
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_TRUE(said.startsWith("Новая игра не может начаться: файл «")) << said.toStdString();
  EXPECT_TRUE(said.contains("blocks.dat")) << said.toStdString();
  EXPECT_TRUE(said.contains(QString::fromUtf8(c.laterCause))) << said.toStdString();
  EXPECT_FALSE(said.contains("Opt.zdt")) << said.toStdString();
  ExpectNoGame(main);

  main.Widgets().SpeedButton10->click();  // Pause: no game, no box
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(main.Timer1->Enabled());

  EXPECT_FALSE(Guarded(boxes, [&] { main.ShowPole(); }));
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_TRUE(boxes.Boxes[1].Error);
  EXPECT_TRUE(main.Widgets().OutPole->Image().isNull());
  main.Widgets().OutPole->grab();  // painting without a picture

  // Mended meanwhile: the next New game plays.
  folder.Write("Data/Sys/blocks.dat", GoodPieces);
  main.Widgets().SpeedButton3->click();
  EXPECT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_TRUE(main.State().Playing);

  main.show();
  main.Widgets().ButExit->click();
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(Guarded(boxes, [&] { main.ShowPole(); }));  // nothing left to draw with
  main.Widgets().SpeedButton3->click();
  ASSERT_EQ(boxes.Boxes.size(), 4u);
  EXPECT_TRUE(boxes.Boxes[3].Text.contains("сетка поля не создана"));
}

// Dialogs the player cancels.
class CancelledDialogs final : public FileDialogs {
 public:
  int Asked = 0;
  std::optional<QString> OpenGame(QWidget*, const QString&) override { return Cancel(); }
  std::optional<QString> SaveGame(QWidget*, const QString&) override { return Cancel(); }

 private:
  std::optional<QString> Cancel() {
    ++Asked;
    return std::nullopt;
  }
};

// Load, like New game, reads the pieces the start left unread: whole ones let it ask for a
// file; a faulty piece file is named with its own fault, before any dialog.
TEST_P(StartFailureTest, LoadAfterwardsAsksForAFileOrNamesTheRealCause) {
  const FailureCase& c = GetParam();
  CancelledDialogs dialogs;
  fileDialogs = &dialogs;
  TMain& main = Start();
  boxes.Boxes.clear();
  main.Widgets().SpeedButton4->click();
  if (c.laterCause == nullptr) {
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Boxes[0].Text.toStdString();
    EXPECT_EQ(dialogs.Asked, 1);
    EXPECT_EQ(main.State().Blocks, Library(Cubes({{2, 2, 2}})));
    return;
  }
  EXPECT_EQ(dialogs.Asked, 0);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const QString said = boxes.Boxes[0].Text;
  EXPECT_TRUE(said.startsWith("Игра не может быть загружена: файл «")) << said.toStdString();
  EXPECT_TRUE(said.contains(QString::fromUtf8(c.laterCause))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartFailureTest,
    ::testing::Values(
        FailureCase{"SettingsMissing", std::nullopt, GoodPieces, "Opt.zdt", 100, false, nullptr},
        FailureCase{"SettingsShort", Bytes{0, 0, 50}, GoodPieces, "Opt.zdt", 100, false, nullptr},
        FailureCase{"SettingsOneByte", Bytes{1}, GoodPieces, "Opt.zdt", 100, false, nullptr},
        FailureCase{"SettingsAndPiecesShort", Bytes{1}, Bytes(10, 0), "Opt.zdt", 100, false,
                    "короче, чем нужно: 10 байт вместо 320"},
        FailureCase{"PiecesMissing", Settings(1, 50), std::nullopt, "blocks.dat", 50, true,
                    "не найден"},
        FailureCase{"PiecesShort", Settings(1, 50), Bytes(319, 0), "blocks.dat", 50, true,
                    "короче, чем нужно: 319 байт вместо 320"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A damaged settings file is mended in the game: Options opens on the design's values after
// saying why, and its OK writes a whole file that the next start reads.
TEST_F(MainWindowTest, ADamagedSettingsFileIsMendedThroughOptions) {
  WriteGoodData();
  folder.Write("Data/Sys/Opt.zdt", Bytes{0});
  TMain& main = Start();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  boxes.Boxes.clear();

  main.Widgets().SpeedButton8->click();
  TOpt& opt = *main.Sides().Opt();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_TRUE(boxes.Boxes[0].Text.contains("Opt.zdt")) << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(boxes.Boxes[0].Text.contains("короче, чем нужно: 1 байт вместо 4"));
  EXPECT_TRUE(opt.isVisible());
  EXPECT_TRUE(opt.CheckBox1->isChecked());
  EXPECT_EQ(IntervalFromSliderPosition(opt.TrackBar1->value()), 100);
  EXPECT_FALSE(main.isEnabled());

  opt.CheckBox1->setChecked(false);
  opt.Button1->click();
  EXPECT_FALSE(opt.isVisible());
  EXPECT_EQ(ReadAll(folder.Path() / "Data/Sys/Opt.zdt"), Settings(0, 100));

  boxes.Boxes.clear();
  TMain& next = StartAlone();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(next.State().Playing);
  EXPECT_EQ(next.Timer1->Interval(), 100);
}

// --- what killed writers left ---

using support::GoneProcess;

std::string TempName(const std::string& target, pid_t pid) {
  return "." + target + ".tmp-" + std::to_string(pid) + "-0";
}

TEST_F(MainWindowTest, StartRemovesWhatKilledWritersLeftInTheGamesFolders) {
  WriteGoodData();
  const pid_t gone = GoneProcess();
  const pid_t live = ::fork();  // another copy of the game, saving now
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::filesystem::path removed[] = {"Data/Save/" + TempName("k.zlm", gone),
                                           "Data/Sys/" + TempName("Opt.zdt", gone),
                                           "Data/Sys/" + TempName("Cham.zdt", gone)};
  const std::filesystem::path kept[] = {"Data/Save/" + TempName("k.zlm", live),
                                        "Data/Sys/" + TempName("Opt.zdt", live),
                                        "Data/Save/k.zlm"};
  for (const auto& name : removed) folder.Write(name, Bytes{1, 2});
  for (const auto& name : kept) folder.Write(name, Bytes{1, 2});

  StartAlone();
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  EXPECT_TRUE(boxes.Boxes.empty());
  for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(folder.Path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder.Path() / name)) << name;
}

}  // namespace
}  // namespace zalmo::ui::test
