// The real program on a real X screen, played with real key presses and clicks: the start-up
// picture, a piece moved, turned and dropped, a layer filled and cleared, a game saved and
// loaded through the dialogs, a game over with a name entered, and the options written.
// The well on the screen is compared pixel for pixel with the project's own drawing of the
// well that the rules give for the same keys; the panels, with the window as the project draws
// it off screen. Every wait is bounded, and every process the suite starts is ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_suite_reference.h"
#include "e2e_suite_support.h"
#include "game/record.h"
#include "tests/support/gone_process.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

// A key as xdotool names it and as the rules know it.
struct K {
  const char* name;
  zalmo::Key key;
};
const K Up{"Up", Key::Up}, Down{"Down", Key::Down}, Left{"Left", Key::Left},
    Right{"Right", Key::Right}, Space{"space", Key::Space}, Q{"q", Key::Q}, W{"w", Key::W},
    E{"e", Key::E};

// Centres of the command buttons on an 800 x 600 screen.
struct Point {
  int x, y;
};
constexpr Point Centre(ui::ButtonPlace place) { return {place.CentreX(), place.CentreY()}; }
constexpr Point NewGameButton = Centre(ui::NewGamePlace);
constexpr Point LoadButton = Centre(ui::LoadPlace);
constexpr Point SaveButton = Centre(ui::SavePlace);
constexpr Point OptionsButton = Centre(ui::OptionsPlace);
constexpr Point PauseButton = Centre(ui::PausePlace);

constexpr std::uint16_t NeverFalls = 65535;  // ms a tick: a fall step every 11 minutes

class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return;
    // Input::Type gives the Russian letters keys of their own before it types them.
    server_ = std::make_unique<XServer>();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(server_ && server_->Started()) << "Xvfb did not start";
    input_.emplace(*server_);
  }

  void TearDown() override {
    if (program_ && HasFailure()) {
      SaveScreen("failed");
      std::printf("program output:\n%s\n", program_->Log().c_str());
    }
    program_.reset();  // ends the program before the folder goes
  }

  std::string StepName(const std::string& step) const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->name()) + "_" + step;
  }

  void SaveScreen(const std::string& step) {
    SavePpm(server_->Grab(0, 0, 800, 600), ShotsFolder() / (StepName(step) + ".ppm"));
  }

  // Writes the start-up folder's data and starts the program; true once its main window has
  // the focus and shows the start-up well.
  ::testing::AssertionResult Start(const TBlock& shape, const Places& best = {}) {
    WriteData(shape, best);
    return Launch(shape);
  }

  void WriteData(const TBlock& shape, const Places& best = {}) {
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(shape)));
    folder_.Write("Data/Sys/Cham.zdt", BestResults(best));
  }

  // Starts the program on the data written; `runAs` in front of it.
  ::testing::AssertionResult Launch(const TBlock& shape,
                                    const std::vector<std::string>& runAs = {}) {
    program_.emplace(*server_, folder_, runAs);
    if (!WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }, 20s)) {
      return ::testing::AssertionFailure() << "the main window did not take the focus";
    }
    model_.emplace(shape);
    return WellShows("start");
  }

  static bool WaitUntil(const std::function<bool()>& done, Clock::duration limit) {
    return xscreen::WaitFor(done, limit, 20ms);
  }

  // The well on the screen is the model's, with the falling piece in one of its candidate
  // colours; the first match teaches the model the piece's colour.
  ::testing::AssertionResult WellShows(const std::string& step, Clock::duration limit = 5s) {
    std::vector<std::pair<int, Shot>> expected;
    for (int colour : model_->Colours())
      expected.emplace_back(colour, WellPicture(model_->Expected(colour)));
    for (auto& [colour, picture] : expected) Uncover(picture);
    Shot seen;
    for (const auto until = Clock::now() + limit;; std::this_thread::sleep_for(20ms)) {
      seen = server_->Grab(WellLeft, WellTop, expected[0].second.width, expected[0].second.height);
      Uncover(seen);
      for (const auto& [colour, picture] : expected) {
        if (Compare(seen, picture).count == 0) {
          model_->Learn(colour);
          if (std::getenv("E2E_SHOTS")) SaveScreen(step);
          return ::testing::AssertionSuccess();
        }
      }
      if (Clock::now() > until) break;
    }
    const Difference d = Compare(seen, expected[0].second);
    SavePpm(seen, ShotsFolder() / (StepName(step) + "_well_seen.ppm"));
    SavePpm(expected[0].second, ShotsFolder() / (StepName(step) + "_well_expected.ppm"));
    return ::testing::AssertionFailure()
           << "at '" << step << "' the well differs from the rules' picture in " << d.count
           << " pixels, first at (" << d.x << ", " << d.y << "); pictures in " << ShotsFolder();
  }

  // A window left open over the well: its pixels, in a picture of the well, are not compared.
  std::optional<XServer::Window> covering_;
  void Uncover(Shot& well) const {
    if (!covering_) return;
    for (int y = std::max(0, covering_->y - WellTop);
         y < std::min(well.height, covering_->y + covering_->height - WellTop); ++y) {
      for (int x = std::max(0, covering_->x - WellLeft);
           x < std::min(well.width, covering_->x + covering_->width - WellLeft); ++x) {
        well.pixels[static_cast<std::size_t>(y * well.width + x)] = 0;
      }
    }
  }

  // Presses the keys on the real keyboard and plays them in the model.
  ::testing::AssertionResult Press(const std::vector<K>& keys) {
    std::vector<std::string> names;
    for (const K& k : keys) {
      names.push_back(k.name);
      model_->Key(k.key);
    }
    if (!input_->Keys(names)) return ::testing::AssertionFailure() << "xdotool failed";
    return ::testing::AssertionSuccess();
  }

  // A region of the screen equals the same region of the window as the project draws it.
  ::testing::AssertionResult PanelShows(const Shot& drawn, int x, int y, int width, int height,
                                        const std::string& step, Clock::duration limit = 5s) {
    Shot seen, want{width, height, {}};
    for (int row = y; row < y + height; ++row)
      for (int col = x; col < x + width; ++col) want.pixels.push_back(drawn.At(col, row));
    if (WaitUntil(
            [&] { return Compare(seen = server_->Grab(x, y, width, height), want).count == 0; },
            limit)) {
      return ::testing::AssertionSuccess();
    }
    const Difference d = Compare(seen, want);
    SavePpm(seen, ShotsFolder() / (StepName(step) + "_seen.ppm"));
    SavePpm(want, ShotsFolder() / (StepName(step) + "_drawn.ppm"));
    return ::testing::AssertionFailure()
           << "at '" << step << "' the screen differs from the window as drawn in " << d.count
           << " pixels, first at (" << x + d.x << ", " << y + d.y << ")";
  }

  std::optional<XServer::Window> WindowOpens(const std::string& title,
                                             Clock::duration limit = 10s) {
    std::optional<XServer::Window> found;
    WaitUntil(
        [&] {
          const auto windows = server_->WindowsTitled(title);
          if (!windows.empty()) found = windows.front();
          return found.has_value() && server_->FocusTitle() == title;
        },
        limit);
    return found;
  }

  bool WindowCloses(const std::string& title, Clock::duration limit = 10s) {
    return WaitUntil([&] { return server_->WindowsTitled(title).empty(); }, limit);
  }

  // A message box has the program's title too: two windows of that name while it shows. It
  // shows, and Return closes it.
  ::testing::AssertionResult BoxShowsAndReturnClosesIt(const std::string& box) {
    if (!WaitUntil([&] { return server_->WindowsTitled("Zalmo").size() == 2; }, 10s))
      return ::testing::AssertionFailure() << "the " << box << " did not show";
    if (!input_->Keys({"Return"})) return ::testing::AssertionFailure() << "xdotool failed";
    if (!WaitUntil([&] { return server_->WindowsTitled("Zalmo").size() == 1; }, 10s))
      return ::testing::AssertionFailure() << "the " << box << " did not close";
    return ::testing::AssertionSuccess();
  }

  // Space presses that bring the falling piece down until it lands, as the rules count them.
  std::vector<K> SpacesToLand() {
    Game trial = model_->game();
    struct Zero : RandomSource {
      int Next(int) override { return 0; }
    } random;
    std::vector<K> keys;
    for (const TPole settled = trial.S.BasePole; trial.S.BasePole == settled && keys.size() < 20;) {
      KeyDown(trial, Key::Space, random);
      KeyUp(trial, Key::Space);
      keys.push_back(Space);
    }
    return keys;
  }

  // A file dialog opened by a button: waits for it to take the focus, types the name and
  // confirms, then waits for it to close.
  ::testing::AssertionResult ThroughFileDialog(Point button, const std::string& name) {
    if (!input_->Click(button.x, button.y)) return ::testing::AssertionFailure() << "click failed";
    std::string title;
    if (!WaitUntil([&] { return !(title = server_->FocusTitle()).empty() && title != "Zalmo"; },
                   10s)) {
      return ::testing::AssertionFailure() << "no dialog took the focus";
    }
    if (!input_->Type(name) || !input_->Keys({"Return"})) {
      return ::testing::AssertionFailure() << "xdotool failed";
    }
    if (!WindowCloses(title)) {
      return ::testing::AssertionFailure() << "the dialog '" << title << "' did not close";
    }
    // What follows a dialog is a key press: the picture then shows whether the keys still
    // reach the game (without a window manager nobody hands the focus back).
    return ::testing::AssertionSuccess();
  }

  // The score and name labels, with the panel's text beside them.
  ::testing::AssertionResult LabelsShow(std::uint16_t score, const std::string& name,
                                        const std::string& step) {
    return PanelShows(MainWindowAsDrawn(score, name), 8 + 2, 8 + 90, 255, 50, step);
  }

  static std::unique_ptr<XServer> server_;
  std::optional<Input> input_;
  StartFolder folder_;
  std::optional<Program> program_;
  std::optional<Model> model_;
};

std::unique_ptr<XServer> EndToEnd::server_;

// A flat piece of three cubes in the box's second layer: it fits at depth 0, so keys alone
// bring it in, and it looks different after every turn.
const TBlock Corner = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}});

TEST_F(EndToEnd, StartUpPicture) {
  ASSERT_TRUE(Start(Corner));
  // The whole screen: the panels, logo, labels "0" and "NONAME", buttons and the empty well.
  const Shot drawn = MainWindowAsDrawn(0);
  ASSERT_EQ(drawn.width, 800);
  ASSERT_EQ(drawn.height, 600);
  EXPECT_TRUE(PanelShows(drawn, 0, 0, 800, 600, "screen"));
  EXPECT_TRUE(program_->Running());
}

TEST_F(EndToEnd, PieceMovedTurnedAndDroppedWhereTheRulesPutIt) {
  ASSERT_TRUE(Start(Corner));
  // The first piece waits above the well, undrawn; the first key brings it in at depth 0.
  ASSERT_TRUE(Press({Up}));
  ASSERT_TRUE(WellShows("entered"));
  ASSERT_TRUE(Press({Right, Right}));
  ASSERT_TRUE(WellShows("moved"));
  ASSERT_TRUE(Press({Space, Space}));
  ASSERT_TRUE(WellShows("dropped_two"));
  for (const K& turn : {W, Q, E}) {
    const TBlock before = model_->game().S.Block;
    ASSERT_TRUE(Press({turn}));
    EXPECT_NE(model_->game().S.Block, before) << "the rules refused turn " << turn.name;
    ASSERT_TRUE(WellShows(std::string("turned_") + turn.name));
  }
  // Against the wall: the steps past it are refused and the piece stays where the rules stop it.
  ASSERT_TRUE(Press({Right, Right, Right, Right}));
  ASSERT_TRUE(WellShows("at_wall"));
  ASSERT_TRUE(Press(SpacesToLand()));
  ASSERT_TRUE(WellShows("landed"));
  // The next piece enters with the next key; the landed one stays where it lay.
  ASSERT_TRUE(Press({Left}));
  ASSERT_TRUE(WellShows("next_piece"));
}

// A flat 2 x 2 square: sixteen of them fill a layer.
const TBlock Square = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}});

TEST_F(EndToEnd, LayerFilledAndClearedWithTheScoreShown) {
  ASSERT_TRUE(Start(Square));
  // The square covers x and y BlockX + 1 .. + 2: boxes at 0, 2, 4 and 6 tile the layer.
  for (int tx = 0; tx < 8; tx += 2) {
    for (int ty = 0; ty < 8; ty += 2) {
      const std::string piece = "piece_" + std::to_string(tx) + std::to_string(ty);
      std::vector<K> moves;
      for (int x = EntryX; x != tx; x += tx > x ? 1 : -1) moves.push_back(tx > x ? Up : Down);
      for (int y = EntryY; y != ty; y += ty > y ? 1 : -1) moves.push_back(ty > y ? Right : Left);
      ASSERT_TRUE(Press(moves));
      ASSERT_TRUE(WellShows(piece + "_placed"));
      ASSERT_TRUE(Press(SpacesToLand()));
      ASSERT_TRUE(WellShows(piece + "_landed"));
    }
  }
  // The last landing filled the bottom layer: it is cleared and counted at once, and the same
  // Space brings the next piece in, drawn over the emptied well (checked as "piece_66_landed").
  ASSERT_EQ(model_->game().S.Score, 1);
  EXPECT_TRUE(LabelsShow(1, "NONAME", "score"));
  ASSERT_TRUE(Press({Up}));
  ASSERT_TRUE(WellShows("cleared"));
}

TEST_F(EndToEnd, GameSavedAndLoadedThroughTheDialogs) {
  ASSERT_TRUE(Start(Corner));
  ASSERT_TRUE(Press({Up, Space, Space, W}));
  ASSERT_TRUE(WellShows("before_save"));
  const TGameState saved = model_->game().S;

  // Saved without an extension: the dialog adds it.
  ASSERT_TRUE(ThroughFileDialog(SaveButton, "e2e_game"));
  const std::filesystem::path file = folder_.Path() / "Data" / "Save" / "e2e_game.zlm";
  Bytes bytes;
  ASSERT_TRUE(WaitUntil(
      [&] { return (bytes = folder_.Read("Data/Save/e2e_game.zlm")).size() == RecordSize; }, 5s))
      << "no saved game of 5684 bytes, " << bytes.size() << " bytes";
  const RecordBytes record = WriteRecord(saved);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), record.begin())) << "the saved record differs";
  const std::string path = std::filesystem::weakly_canonical(file).string();
  const std::string shortened = path.size() <= 20 ? path : "..." + path.substr(path.size() - 21);
  EXPECT_TRUE(LabelsShow(0, shortened, "saved_name"));

  // The game goes on, then the saved one comes back.
  ASSERT_TRUE(Press({Space, Left, Left}));
  ASSERT_TRUE(WellShows("after_save"));
  ASSERT_TRUE(ThroughFileDialog(LoadButton, "e2e_game.zlm"));
  model_.emplace(Corner, saved);
  ASSERT_TRUE(WellShows("loaded"));
  EXPECT_TRUE(LabelsShow(0, shortened, "loaded_name"));
  // The loaded game is live: keys play it.
  ASSERT_TRUE(Press({Right, Space}));
  ASSERT_TRUE(WellShows("played_after_load"));
}

// A save killed before its new file was moved into place leaves that hidden file beside the
// saved games. The next start removes it, and so does the next save in that folder; the file
// of a writer that still runs (here the test itself) stays.
TEST_F(EndToEnd, AKilledSavesFileGoesWithTheNextStartAndTheNextSave) {
  const auto left = [](pid_t writer, int n) {
    return "Data/Save/.k.zlm.tmp-" + std::to_string(writer) + "-" + std::to_string(n);
  };
  const auto there = [&](const std::string& file) {
    return std::filesystem::exists(folder_.Path() / file);
  };
  const Bytes half(RecordSize / 2, 0x5A);
  const std::string killed = left(support::GoneProcess(), 0), running = left(::getpid(), 0);
  folder_.Write(killed, half);
  folder_.Write(running, half);
  ASSERT_TRUE(Start(Corner));
  EXPECT_TRUE(WaitUntil([&] { return !there(killed); }, 5s)) << "the start left " << killed;

  const std::string killedLater = left(support::GoneProcess(), 1);
  folder_.Write(killedLater, half);
  ASSERT_TRUE(ThroughFileDialog(SaveButton, "e2e_game"));
  ASSERT_TRUE(
      WaitUntil([&] { return folder_.Read("Data/Save/e2e_game.zlm").size() == RecordSize; }, 5s))
      << "no saved game";
  EXPECT_FALSE(there(killedLater)) << "the save left " << killedLater;
  EXPECT_TRUE(there(running)) << "a running writer's file went";
}

// A saved game with a tower in the middle up to layer 2 and the square waiting above it, 7
// points: the first Space ends it.
TGameState TowerGame() {
  TGameState state;
  MakeFreshPole(state.BasePole);
  for (int x = 4; x <= 5; ++x)
    for (int y = 4; y <= 5; ++y)
      for (int z = 2; z <= 12; ++z)
        state.BasePole.at(x, y, z) = {1, static_cast<std::uint8_t>(1 + z % 5)};
  state.Block = Square;
  state.BlockColor = 2;
  state.BlockX = EntryX;
  state.BlockY = EntryY;
  state.BlockZ = EntryZ;
  state.Score = 7;
  if (!ComposeBlock(state.BasePole, state.Block, state.BlockX, state.BlockY, state.BlockZ,
                    state.BlockColor, state.Pole)) {
    ADD_FAILURE() << "the square does not fit above the tower";
  }
  return state;
}

TEST_F(EndToEnd, GameOverWithANameEntered) {
  const TGameState state = TowerGame();
  const RecordBytes record = WriteRecord(state);
  folder_.Write("Data/Save/tower.zlm", Bytes(record.begin(), record.end()));

  const Places best = {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}};
  ASSERT_TRUE(Start(Square, best));
  ASSERT_TRUE(ThroughFileDialog(LoadButton, "tower.zlm"));
  model_.emplace(Square, state);
  ASSERT_TRUE(WellShows("loaded"));

  // The piece cannot take its first step into the well: the game ends and asks for a name.
  ASSERT_TRUE(Press({Space}));
  ASSERT_FALSE(model_->game().Playing);
  ASSERT_TRUE(WindowOpens("Введите ваше имя:")) << "the name window did not open with the focus";
  ASSERT_TRUE(input_->Type("Тестер"));  // replaces the offered name, which is selected
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(WindowCloses("Введите ваше имя:"));
  ASSERT_TRUE(WellShows("over"));  // the name window stood over the well until now

  // Place 3, above the older 5s; the 3 drops out. The name in code page 1251.
  Bytes expected = BestResults({{"A", 10}, {"B", 8}, {"......", 7}, {"C", 5}, {"D", 5}});
  const std::uint8_t tester[] = {0xD2, 0xE5, 0xF1, 0xF2, 0xE5, 0xF0};
  std::copy(std::begin(tester), std::end(tester), expected.begin() + 2 * 28 + 1);
  Bytes table;
  EXPECT_TRUE(
      WaitUntil([&] { return (table = folder_.Read("Data/Sys/Cham.zdt")) == expected; }, 5s))
      << "the best results were not written as expected: place 3 holds \""
      << std::string(table.begin() + std::min<std::ptrdiff_t>(2 * 28 + 1, std::ssize(table)),
                     table.begin() + std::min<std::ptrdiff_t>(2 * 28 + 26, std::ssize(table)))
      << "\" (code page 1251)";
  // After the end, keys change nothing: the well that the program draws anew once it has
  // handled them is the same.
  ASSERT_TRUE(WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }, 5s));
  ASSERT_TRUE(Press({Up, Space}));
  const Shot well = WellPicture(model_->Expected(model_->Colours().front()));
  ASSERT_TRUE(server_->Cover(WellLeft, WellTop, well.width, well.height)) << "no cover showed";
  EXPECT_TRUE(WellShows("keys_after_over"));
}

// A game that ends with no place in the table: the game-over box, closed by Return, leaves the
// keyboard with the main window, with no click.
TEST_F(EndToEnd, GameOverBoxGivesTheKeysBack) {
  TGameState state = TowerGame();
  state.Score = 0;
  const RecordBytes record = WriteRecord(state);
  folder_.Write("Data/Save/tower.zlm", Bytes(record.begin(), record.end()));
  ASSERT_TRUE(Start(Square));
  ASSERT_TRUE(ThroughFileDialog(LoadButton, "tower.zlm"));
  model_.emplace(Square, state);
  ASSERT_TRUE(WellShows("loaded"));
  ASSERT_TRUE(Press({Space}));
  ASSERT_FALSE(model_->game().Playing);
  ASSERT_TRUE(WaitUntil([&] { return server_->WindowsTitled("Zalmo").size() == 2; }, 10s))
      << "no game-over box";
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return server_->WindowsTitled("Zalmo").size() == 1; }, 10s))
      << "the game-over box did not close";
  EXPECT_TRUE(WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }, 10s))
      << "the keyboard is on \"" << server_->FocusTitle() << "\", not the main window";
}

// A best-results table the program may not write: OK reports it and the name window stays
// for another try; New game brings it back rather than start under it, Escape on it gives the
// entry up, and then a new game plays with the keys.
TEST_F(EndToEnd, UnwritableTableLeavesTheGamePlayable) {
  const TGameState state = TowerGame();
  const RecordBytes record = WriteRecord(state);
  folder_.Write("Data/Save/tower.zlm", Bytes(record.begin(), record.end()));
  WriteData(Square, {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
  const Bytes table = folder_.Read("Data/Sys/Cham.zdt");
  const UnwritableTable unwritable(folder_);
  if (!unwritable.Made()) GTEST_SKIP() << unwritable.WhyNot();
  ASSERT_TRUE(Launch(Square, unwritable.RunAs()));
  ASSERT_TRUE(ThroughFileDialog(LoadButton, "tower.zlm"));
  model_.emplace(Square, state);
  ASSERT_TRUE(WellShows("loaded"));
  ASSERT_TRUE(Press({Space}));
  ASSERT_FALSE(model_->game().Playing);
  const std::string nameTitle = "Введите ваше имя:";
  ASSERT_TRUE(WindowOpens(nameTitle)) << "the name window did not open with the focus";

  // OK: the error box (the program's title, a second window of it), closed by Return.
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return server_->WindowsTitled("Zalmo").size() == 2; }, 10s))
      << "no error box";
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return server_->WindowsTitled("Zalmo").size() == 1; }, 10s))
      << "the error box did not close";
  EXPECT_EQ(folder_.Read("Data/Sys/Cham.zdt"), table);
  ASSERT_FALSE(server_->WindowsTitled(nameTitle).empty()) << "the name window did not stay";

  // New game while the name window waits: no game starts under it, the name window has the
  // keyboard again and the finished well stays.
  ASSERT_TRUE(input_->Click(NewGameButton.x, NewGameButton.y));
  ASSERT_TRUE(WaitUntil([&] { return server_->FocusTitle() == nameTitle; }, 10s))
      << "New game did not bring the name window back";
  const std::vector<XServer::Window> names = server_->WindowsTitled(nameTitle);
  ASSERT_FALSE(names.empty());
  covering_ = names[0];
  ASSERT_TRUE(WellShows("kept_under_the_name_window"));

  // Escape on the name window gives the entry up; the keys are the game's again.
  ASSERT_TRUE(input_->Keys({"Escape"}));
  ASSERT_TRUE(WindowCloses(nameTitle)) << "Escape did not give the entry up";
  ASSERT_TRUE(WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }, 10s))
      << "the main window did not get the focus back";
  EXPECT_EQ(folder_.Read("Data/Sys/Cham.zdt"), table);
  covering_.reset();
  // Then New game starts a game that the keys play.
  ASSERT_TRUE(input_->Click(NewGameButton.x, NewGameButton.y));
  model_.emplace(Square);
  ASSERT_TRUE(WellShows("new_game"));
  ASSERT_TRUE(Press({Space}));
  ASSERT_TRUE(WellShows("played_after_escape"));
  EXPECT_TRUE(program_->Running());
}

// A named pipe where the game reads a file: a Russian error box, and the game goes on. Opening a
// pipe for reading waits for a writer, so a read that opened it would freeze the window.
TEST_F(EndToEnd, APipeInThePlaceOfAFileStopsNothing) {
  // In the settings' place at start: the box comes before the main window, which then shows.
  WriteData(Corner);
  const std::filesystem::path settings = folder_.Path() / "Data/Sys/Opt.zdt";
  std::filesystem::remove(settings);
  ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
  program_.emplace(*server_, folder_);
  ASSERT_TRUE(WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }, 20s)) << "no error box";
  const auto windows = server_->WindowsTitled("Zalmo");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_LT(windows[0].width, 800) << "the main window came before the error box";
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto shown = server_->WindowsTitled("Zalmo");
        return shown.size() == 1 && shown[0].width >= 800 && server_->FocusTitle() == "Zalmo";
      },
      10s))
      << "the main window did not follow the box";
  EXPECT_TRUE(program_->Running());
  program_.reset();
  std::filesystem::remove(settings);

  // Loaded: the box, then the same game, keys and all.
  ASSERT_TRUE(Start(Corner));
  const std::filesystem::path pipe = folder_.Path() / "Data/Save/pipe.zlm";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(ThroughFileDialog(LoadButton, "pipe.zlm"));
  ASSERT_TRUE(BoxShowsAndReturnClosesIt("error box"));
  ASSERT_TRUE(Press({Up}));
  ASSERT_TRUE(WellShows("played_after_the_pipe"));
  EXPECT_TRUE(program_->Running());
}

TEST_F(EndToEnd, PauseBoxGivesTheKeysBack) {
  ASSERT_TRUE(Start(Corner));
  ASSERT_TRUE(Press({Up}));
  ASSERT_TRUE(WellShows("entered"));
  ASSERT_TRUE(input_->Click(PauseButton.x, PauseButton.y));
  ASSERT_TRUE(BoxShowsAndReturnClosesIt("pause box"));
  // The keys play the game again.
  ASSERT_TRUE(Press({Right}));
  ASSERT_TRUE(WellShows("played_after_pause"));
}

TEST_F(EndToEnd, OptionsWrittenByTheOptionsWindow) {
  ASSERT_TRUE(Start(Corner));
  ASSERT_TRUE(input_->Click(OptionsButton.x, OptionsButton.y));
  const std::optional<XServer::Window> options = WindowOpens("Опции");
  ASSERT_TRUE(options) << "the options window did not open with the focus";
  // Music was off: tick the box. The stored interval of 65535 opens the slider at its slowest
  // end, which OK stores as 190.
  ASSERT_TRUE(input_->Click(options->x + 8 + 16 + 8, options->y + 8 + 24 + 8));
  ASSERT_TRUE(input_->Click(options->x + 176 + 37, options->y + 144 + 12));
  ASSERT_TRUE(WindowCloses("Опции"));
  Bytes written;
  EXPECT_TRUE(WaitUntil(
      [&] { return (written = folder_.Read("Data/Sys/Opt.zdt")).size() == 4 && written[0] == 1; },
      5s));
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(written[2] | written[3] << 8, 190);
  // The main window has the keys again.
  EXPECT_TRUE(WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }, 5s));
}

}  // namespace
}  // namespace zalmo::e2e
