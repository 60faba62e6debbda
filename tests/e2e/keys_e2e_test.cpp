// The real program under Xvfb, played with real key presses through xdotool: the piece moves,
// turns and lands where the rules put it, and a game saved through the real dialog loads
// back. Every check compares the screen's well view with the well drawn by our own drawing.
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>

#include "game/game.h"
#include "game/random.h"
#include "game/record.h"
#include "render/well.h"
#include "tests/support/drawn_well.h"
#include "tests/support/game_data.h"
#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"
#include "xscreen.h"

namespace zalmo::e2e {
namespace {

using namespace xscreen;

constexpr auto Poll = 50ms;  // between looks at the screen

// Where the well view and two buttons sit on an 800 x 600 screen.
constexpr int WellLeft = 273, WellTop = 9;
constexpr int LoadX = 136, SaveX = 211, ButtonRowY = 389;
constexpr int PauseY = 539;  // below Load

// A bar of two cubes along x: each turn shows.
TBlock Bar() { return support::Cubes({{2, 2, 2}, {3, 2, 2}}); }

// A start-up folder: music off, an interval so long that only keys move the piece, the bar
// five times, an empty save folder.
class StartFolder : public support::ScratchFolder {
 public:
  StartFolder() : ScratchFolder("zalmo-keys", {"Data/Sys", "Data/Save"}) {
    Write("Data/Sys/Opt.zdt", support::Settings(0, 65535));
    Write("Data/Sys/blocks.dat", support::Pieces(support::Library(Bar())));
  }
};

using support::Drawn;

// The rules' own game, run beside the program with the same keys. Its colours are its own:
// the program draws each piece in a colour of chance.
class Model {
 public:
  Model() {
    game_.Blocks.fill(Bar());
    zalmo::NewGame(game_, random_);
  }
  explicit Model(const TGameState& loaded) {
    game_.Blocks.fill(Bar());
    StartLoadedGame(game_, loaded);
  }
  void Down(Key key) {
    if (key == Key::A) viewType_ = ViewType::CounterClockwise;
    if (key == Key::S) viewType_ = ViewType::Clockwise;
    KeyDown(game_, key, random_);
  }
  void Up(Key key) { KeyUp(game_, key); }
  const zalmo::Game& Game() const { return game_; }

  // The well as the program may show it: landed cubes in one colour, the piece in another;
  // in the turned view, that well turned.
  std::vector<TPole> Candidates() const {
    std::vector<TPole> poles;
    const TPole& unturned = game_.ViewShowing ? game_.PoleBackup : game_.S.Pole;
    for (std::uint8_t landed = 1; landed <= 5; ++landed) {
      for (std::uint8_t piece = 1; piece <= 5; ++piece) {
        zalmo::Game shown;
        shown.S.Pole = unturned;
        for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
          for (int y = InteriorFirst; y <= InteriorLastXY; ++y)
            for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
              TCell& cell = shown.S.Pole.at(x, y, z);
              if (cell.Count == 1)
                cell.Color = game_.S.BasePole.at(x, y, z).Count == 1 ? landed : piece;
            }
        if (game_.ViewShowing) PolePovorot(shown, viewType_);
        poles.push_back(shown.S.Pole);
      }
    }
    return poles;
  }

 private:
  zalmo::Game game_;
  SeededRandom random_{1};
  ViewType viewType_ = ViewType::Clockwise;
};

class KeysOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    server_.emplace("800x600");
    ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
    // As a player starts it: from the folder that holds Data, with nothing but a display.
    StartOptions player = AsAPlayer(server_->Name(), folder_.Path());
    program_.Start({ZALMO_PROGRAM}, noLocale_ ? WithNoLocale(player) : player);
    TPole empty;
    MakeFreshPole(empty);
    ASSERT_TRUE(Shows({empty}, 30s)) << "the empty well never appeared";
  }

  void TearDown() override {
    if (server_ && server_->Started())
      Shot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
    program_.Stop();
  }

  // A picture of the whole screen, taken by the grab tool.
  QImage Grab(const std::filesystem::path& file) {
    GrabToFile(ZALMO_GRAB, server_->Name(), file);
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
  }

  QImage Well() {
    const QImage screen = Grab(folder_.Path() / "screen.png");
    if (screen.isNull()) return {};
    return screen.copy(WellLeft, WellTop, render::PoleBitmapWidth, render::PoleBitmapHeight);
  }

  // True once the well view shows one of the wells.
  bool Shows(const std::vector<TPole>& poles, std::chrono::milliseconds limit = 5s) {
    std::vector<QImage> pictures;
    for (const TPole& pole : poles) pictures.push_back(Drawn(pole));
    return WaitFor(
        [&] {
          const QImage well = Well();
          for (const QImage& picture : pictures)
            if (well == picture) return true;
          return false;
        },
        limit, Poll);
  }

  bool Xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Environment env = server_->Env();
    env.push_back(Utf8ForTool);
    return RunTool(argv, {.set = env});
  }

  // Text beyond ASCII, each character on a keycode of its own first (see BindCharacters).
  bool Type(const std::string& utf8) {
    return server_->BindCharacters(utf8) && Xdo({"type", "--delay", "30", utf8});
  }

  // Clicks the button at (x, the button row) and waits (bounded) for the window it opens.
  bool ClickAndWaitForWindow(int x, const char* title) {
    return Xdo({"mousemove", std::to_string(x), std::to_string(ButtonRowY), "click", "1"}) &&
           WaitFor([&] { return Xdo({"search", "--onlyvisible", "--name", title}); }, 10s, Poll);
  }

  // How many windows with a title matching `pattern` are shown.
  int VisibleWindows(const std::string& pattern) {
    const std::filesystem::path list = folder_.Path() / "windows.txt";
    Process search;
    search.Start(
        {"sh", "-c",
         "xdotool search --onlyvisible --name '" + pattern + "' > '" + list.string() + "'"},
        {.set = server_->Env()});
    if (!search.WaitForExit(10s)) return -1;
    std::ifstream in(list);
    int lines = 0;
    for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
    return lines;
  }

  // One key, in the program and in the model; then the screen must agree.
  void Key(const std::string& name, zalmo::Key key) {
    ASSERT_TRUE(Xdo({"key", name}));
    model_.Down(key);
    model_.Up(key);
    EXPECT_TRUE(Shows(model_.Candidates())) << "after " << name;
  }

  // A fresh server may drop the first synthetic key: Enter, which only composes the waiting
  // piece, until the program shows it.
  void FirstKeyArrives() {
    model_.Down(zalmo::Key::Other);
    model_.Up(zalmo::Key::Other);
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
      ASSERT_TRUE(Xdo({"key", "Return"}));
      shown = Shows(model_.Candidates(), 3s);
    }
    ASSERT_TRUE(shown) << "no key reached the program";
  }

  void Shot(const std::string& name) {
    std::filesystem::create_directories(ZALMO_E2E_SHOTS);
    Grab(std::filesystem::path(ZALMO_E2E_SHOTS) / name);
  }

  bool noLocale_ = false;  // the program starts with no locale at all, else in the player's
  StartFolder folder_;
  std::optional<XServer> server_;
  Process program_;
  Model model_;
};

TEST_F(KeysOnScreenTest, KeysMoveTurnAndDropThePieceWhereTheRulesPutIt) {
  FirstKeyArrives();
  // The pause box has the keyboard while it shows; after it the main window has it again,
  // though no window manager gives it back.
  ASSERT_TRUE(Xdo({"mousemove", std::to_string(LoadX), std::to_string(PauseY), "click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return VisibleWindows("^Zalmo$") == 2; }, 10s, Poll)) << "no pause box";
  ASSERT_TRUE(Xdo({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return VisibleWindows("^Zalmo$") == 1; }, 10s, Poll))
      << "the box stayed";
  Key("Up", Key::Up);
  Key("Right", Key::Right);
  Key("Right", Key::Right);
  Key("w", Key::W);
  Key("shift+e", Key::E);  // Shift changes nothing
  Key("ctrl+Down", Key::Down);
  // Space until the piece lands; the next one then waits at the top, drawn by the key.
  bool landed = false;
  for (int drop = 0; drop < 14 && !landed; ++drop) {
    Key("space", Key::Space);
    landed = model_.Game().S.BlockZ == 0;
  }
  ASSERT_TRUE(landed);
  int settled = 0;  // the bar's two cubes in the landed well
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y)
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z)
        settled += model_.Game().S.BasePole.at(x, y, z).Count;
  ASSERT_EQ(settled, 2);
  Key("Left", Key::Left);
  Key("space", Key::Space);

  // The turned view while A is held, and the well back at its release.
  ASSERT_TRUE(Xdo({"keydown", "a"}));
  model_.Down(Key::A);
  EXPECT_TRUE(Shows(model_.Candidates())) << "the turned view";
  ASSERT_TRUE(Xdo({"keyup", "a"}));
  model_.Up(Key::A);
  EXPECT_TRUE(Shows(model_.Candidates())) << "after the turned view";

  // Under a Russian layout the key in Q's place still turns the piece.
  if (OnPath("setxkbmap")) {
    ASSERT_TRUE(RunTool({"setxkbmap", "-layout", "ru"}, {.set = server_->Env()}));
    Key("Cyrillic_shorti", Key::Q);
    Key("Cyrillic_tse", Key::W);
    ASSERT_TRUE(RunTool({"setxkbmap", "-layout", "us"}, {.set = server_->Env()}));
  }
  EXPECT_TRUE(program_.Running());
}

std::optional<TGameState> ReadSaved(const std::filesystem::path& file) {
  const std::string bytes = support::ReadAll(file);
  if (bytes.size() != RecordSize) return std::nullopt;
  return ReadRecord(std::span<const std::uint8_t, RecordSize>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), RecordSize));
}

TEST_F(KeysOnScreenTest, GameSavedThroughTheRealDialogLoadsBack) {
  FirstKeyArrives();
  Key("Up", Key::Up);
  Key("space", Key::Space);
  Key("space", Key::Space);

  // Save: the dialog opens in Data/Save; a typed name gets the suffix.
  ASSERT_TRUE(ClickAndWaitForWindow(SaveX, "Сохранить игру")) << "no save dialog";
  Shot("save-dialog.png");
  ASSERT_TRUE(Xdo({"type", "--delay", "30", "e2e"}));
  ASSERT_TRUE(Xdo({"key", "Return"}));
  const std::filesystem::path file = folder_.Path() / "Data/Save/e2e.zlm";
  std::optional<TGameState> saved;
  ASSERT_TRUE(WaitFor([&] { return (saved = ReadSaved(file)).has_value(); }, 10s, Poll))
      << "nothing saved";
  EXPECT_EQ(saved->BlockX, model_.Game().S.BlockX);
  EXPECT_EQ(saved->BlockY, model_.Game().S.BlockY);
  EXPECT_EQ(saved->BlockZ, model_.Game().S.BlockZ);
  EXPECT_EQ(saved->Block, Bar());
  EXPECT_TRUE(Shows({saved->Pole})) << "the game after the save";

  // The game goes on and changes.
  Key("Left", Key::Left);
  Key("Left", Key::Left);
  ASSERT_NE(model_.Game().S.BlockY, saved->BlockY);

  // Load it back through the open dialog.
  ASSERT_TRUE(ClickAndWaitForWindow(LoadX, "Загрузить игру")) << "no open dialog";
  ASSERT_TRUE(Xdo({"type", "--delay", "30", "e2e.zlm"}));
  ASSERT_TRUE(Xdo({"key", "Return"}));
  EXPECT_TRUE(Shows({saved->Pole}, 10s)) << "the loaded game is not shown";

  // It plays on from the saved place, with the keyboard back at the main window.
  Model loaded(*saved);
  loaded.Down(Key::Right);
  ASSERT_TRUE(Xdo({"key", "Right"}));
  EXPECT_TRUE(Shows({loaded.Game().S.Pole})) << "keys after the load";

  // A name of no file: the error box, and after it the same game, keys and all.
  ASSERT_TRUE(ClickAndWaitForWindow(LoadX, "Загрузить игру"));
  ASSERT_TRUE(Xdo({"type", "--delay", "30", "missing.zlm"}));
  ASSERT_TRUE(Xdo({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return VisibleWindows("^Zalmo$") == 2; }, 10s, Poll)) << "no error box";
  Shot("load-error.png");
  ASSERT_TRUE(Xdo({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return VisibleWindows("^Zalmo$") == 1; }, 10s, Poll))
      << "the box stayed";
  EXPECT_TRUE(Shows({loaded.Game().S.Pole})) << "the game after the failed load";
  loaded.Down(Key::Up);
  ASSERT_TRUE(Xdo({"key", "Up"}));
  EXPECT_TRUE(Shows({loaded.Game().S.Pole})) << "keys after the failed load";
  EXPECT_TRUE(program_.Running());
}

class NoLocaleKeysOnScreenTest : public KeysOnScreenTest {
 protected:
  NoLocaleKeysOnScreenTest() { noLocale_ = true; }
};

// With no locale, as on a fresh Debian: the dialogs have their Russian titles, a Cyrillic name
// is saved as its UTF-8 bytes, and the game loads back from it.
TEST_F(NoLocaleKeysOnScreenTest, GameSavedUnderACyrillicNameLoadsBack) {
  FirstKeyArrives();
  Key("Up", Key::Up);
  ASSERT_TRUE(ClickAndWaitForWindow(SaveX, "Сохранить игру")) << "no save dialog";
  ASSERT_TRUE(Type("Игра"));
  ASSERT_TRUE(Xdo({"key", "Return"}));
  const std::filesystem::path folder = folder_.Path() / "Data/Save";
  const std::string name = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.zlm";  // "Игра.zlm"
  std::optional<TGameState> saved;
  ASSERT_TRUE(WaitFor([&] { return (saved = ReadSaved(folder / name)).has_value(); }, 10s, Poll))
      << "nothing saved as " << name;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{name});
  EXPECT_EQ(saved->BlockY, model_.Game().S.BlockY);

  Key("Left", Key::Left);
  ASSERT_NE(model_.Game().S.BlockY, saved->BlockY);
  ASSERT_TRUE(ClickAndWaitForWindow(LoadX, "Загрузить игру")) << "no open dialog";
  ASSERT_TRUE(Type("Игра"));  // the dialog adds the suffix
  ASSERT_TRUE(Xdo({"key", "Return"}));
  EXPECT_TRUE(Shows({saved->Pole}, 10s)) << "the loaded game is not shown";
  EXPECT_TRUE(program_.Running());
}

}  // namespace
}  // namespace zalmo::e2e
