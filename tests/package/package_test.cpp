// The installed game: the package unpacked anywhere runs from a folder without Data/, keeps
// the player's files below their home, never writes into its own tree, and still plays when
// the player's folder cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"
#include "ui/mainlayout.h"
#include "xscreen.h"

namespace zalmo::package {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xscreen::Clock;
using xscreen::XServer;

using support::ReadAll;

// Every entry below `root`: its type and mode, its time of change and its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " " +
                        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
    if (entry.is_symlink()) {
      facts += " -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      facts += " " + ReadAll(entry.path());
    }
    entries[fs::relative(entry.path(), root).string()] = facts;
  }
  return entries;
}

// Places on an 800 x 600 screen: the command buttons, a point of the well's
// frame grid, and the options window's check box and OK button from its corner.
struct Point {
  int x, y;
};
constexpr Point OptionsButton{ui::OptionsPlace.CentreX(), ui::OptionsPlace.CentreY()};
constexpr Point ExitButton{ui::ExitPlace.CentreX(), ui::ExitPlace.CentreY()};
constexpr Point GridCorner{523, 182};
constexpr std::uint32_t GridLine = 0xFF651463;
constexpr Point MusicBox{8 + 16 + 8, 8 + 24 + 8};
constexpr Point OptionsOk{176 + 37, 144 + 12};

class InstalledGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* deb = std::getenv("ZALMO_DEB");
    if (deb == nullptr || *deb == '\0') return;
    scratch_ = std::make_unique<support::ScratchFolder>("zalmo-package", std::vector<fs::path>{});
    if (!xscreen::RunTool({"dpkg-deb", "-x", deb, (scratch_->Path() / "root").string()}, {}, 60s))
      return;
    unpacked_ = Snapshot(Root());
    server_ = std::make_unique<XServer>();
  }
  static void TearDownTestSuite() {
    server_.reset();
    scratch_.reset();
  }

  void SetUp() override {
    ASSERT_NE(std::getenv("ZALMO_DEB"), nullptr) << "ZALMO_DEB: the package file, as "
                                                    "./build.sh package prints it";
    ASSERT_TRUE(fs::exists(Root() / "usr" / "games" / "zalmo")) << "the package did not unpack";
    ASSERT_TRUE(server_ && server_->Started()) << "Xvfb did not start";
  }

  void TearDown() override {
    if (HasFailure() && program_) std::printf("program output:\n%s\n", ReadAll(Log()).c_str());
    program_.reset();
  }

  static fs::path Root() { return scratch_->Path() / "root"; }
  static fs::path Log() { return scratch_->Path() / "program.log"; }
  static fs::path Delivered() { return Root() / "usr" / "share" / "games" / "zalmo"; }

  // The unpacked program started as a player starts it from the menu: from a folder without
  // Data/, with `home` and nothing but a display. `prefix` goes before the program.
  void Start(const fs::path& home, xscreen::Environment extra = {},
             std::vector<std::string> prefix = {}) {
    const fs::path start = scratch_->Path() / "start";
    fs::create_directories(start);
    xscreen::StartOptions options = xscreen::AsAPlayer(server_->Name(), start, Log());
    options.set.emplace_back("HOME", home.string());
    options.set.insert(options.set.end(), extra.begin(), extra.end());
    options.unset.push_back("XDG_DATA_HOME");
    options.unset.push_back("WAYLAND_DISPLAY");
    prefix.push_back((Root() / "usr" / "games" / "zalmo").string());
    program_ = std::make_unique<xscreen::Process>();
    program_->Start(prefix, options);
  }

  static bool WaitUntil(const std::function<bool()>& done, Clock::duration limit = 20s) {
    return xscreen::WaitFor(done, limit, 20ms);
  }

  bool WellShown() {
    return WaitUntil([&] {
      return server_->FocusTitle() == "Zalmo" &&
             server_->Pixel(GridCorner.x, GridCorner.y) == GridLine;
    });
  }

  bool Click(Point at) {
    return xscreen::RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y),
                             "click", "1"},
                            {.set = {{"DISPLAY", server_->Name()}}}, 30s);
  }
  bool Key(const std::string& name) {
    return xscreen::RunTool({"xdotool", "key", name}, {.set = {{"DISPLAY", server_->Name()}}},
                            30s);
  }

  std::optional<XServer::Window> WindowOpens(const std::string& title) {
    std::optional<XServer::Window> found;
    WaitUntil([&] {
      const auto windows = server_->WindowsTitled(title);
      if (!windows.empty()) found = windows.front();
      return found.has_value() && server_->FocusTitle() == title;
    });
    return found;
  }

  // Opens the options window, clicks its music box when asked, then OK.
  ::testing::AssertionResult Options(bool toggleMusic) {
    if (!Click(OptionsButton)) return ::testing::AssertionFailure() << "xdotool failed";
    const std::optional<XServer::Window> window = WindowOpens("Опции");
    if (!window) return ::testing::AssertionFailure() << "the options window did not open";
    if (toggleMusic) Click({window->x + MusicBox.x, window->y + MusicBox.y});
    Click({window->x + OptionsOk.x, window->y + OptionsOk.y});
    if (!WaitUntil([&] { return server_->WindowsTitled("Опции").empty(); }))
      return ::testing::AssertionFailure() << "the options window did not close";
    return ::testing::AssertionSuccess();
  }

  // The Exit button: the program ends by itself, so what it does at exit is done.
  ::testing::AssertionResult Exit() {
    if (!WaitUntil([&] { return server_->FocusTitle() == "Zalmo"; }))
      return ::testing::AssertionFailure() << "the main window has not the focus";
    Click(ExitButton);
    if (!program_->WaitForExit(20s)) return ::testing::AssertionFailure() << "it did not end";
    if (program_->ExitStatus() != 0)
      return ::testing::AssertionFailure() << "exit status " << program_->ExitStatus().value_or(-1);
    return ::testing::AssertionSuccess();
  }

  static inline std::unique_ptr<support::ScratchFolder> scratch_;
  static inline std::unique_ptr<XServer> server_;
  static inline std::map<std::string, std::string> unpacked_;
  std::unique_ptr<xscreen::Process> program_;
};

TEST_F(InstalledGame, KeepsThePlayersFilesInTheirHomeFromOneStartToTheNext) {
  const fs::path home = scratch_->Path() / "home";
  fs::create_directories(home);
  const fs::path player = home / ".local" / "share" / "zalmo" / "Data";

  Start(home);
  ASSERT_TRUE(WellShown()) << "no well on the screen";
  EXPECT_EQ(ReadAll(player / "Sys" / "Opt.zdt"), ReadAll(Delivered() / "Sys" / "Opt.zdt"));
  EXPECT_EQ(ReadAll(player / "Sys" / "Cham.zdt"), ReadAll(Delivered() / "Sys" / "Cham.zdt"));
  EXPECT_TRUE(fs::is_directory(player / "Save"));
  // The delivered settings have the music on: the window turns it off.
  ASSERT_EQ(ReadAll(player / "Sys" / "Opt.zdt").substr(0, 1), std::string(1, '\1'));
  ASSERT_TRUE(Options(true));
  const std::string changed = ReadAll(player / "Sys" / "Opt.zdt");
  ASSERT_EQ(changed.substr(0, 1), std::string(1, '\0'));
  ASSERT_TRUE(Exit());

  // The next start reads the player's settings: OK stores what the window shows.
  Start(home);
  ASSERT_TRUE(WellShown()) << "no well on the second start";
  ASSERT_TRUE(Options(false));
  EXPECT_EQ(ReadAll(player / "Sys" / "Opt.zdt"), changed);
  ASSERT_TRUE(Exit());
}

TEST_F(InstalledGame, UnwritablePlayersFolderIsReportedAndTheGameStillPlays) {
  const fs::path home = scratch_->Path() / "locked-home";
  const fs::path player = home / ".local" / "share" / "zalmo";
  fs::create_directories(player);
  fs::permissions(player, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path tmp = scratch_->Path() / "tmp";
  fs::create_directories(tmp);
  // Root writes anywhere; without these capabilities it is held to the folder's mode.
  std::vector<std::string> prefix;
  if (::geteuid() == 0) prefix = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search"};

  Start(home, {{"TMPDIR", tmp.string()}}, prefix);
  // The error box comes before the main window.
  ASSERT_TRUE(WaitUntil([&] {
    const auto boxes = server_->WindowsTitled("Zalmo");
    return boxes.size() == 1 && boxes[0].width < 800 && server_->FocusTitle() == "Zalmo";
  })) << "no error box";
  ASSERT_TRUE(Key("Return"));
  ASSERT_TRUE(WellShown()) << "no well after the error";
  // It plays: Space sinks the piece, and the well's picture changes.
  const xscreen::Shot before = server_->Grab(273, 9, 519, 583);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Key("space"));
  EXPECT_TRUE(WaitUntil([&] { return server_->Grab(273, 9, 519, 583).pixels != before.pixels; },
                        5s));
  ASSERT_TRUE(Exit());
  EXPECT_TRUE(fs::is_empty(player));
  // The run's scratch folder is gone (Qt keeps a runtime folder of its own there).
  for (const auto& entry : fs::directory_iterator(tmp))
    EXPECT_NE(entry.path().filename().string().rfind("zalmo-", 0), 0u) << entry.path();
  fs::permissions(player, fs::perms::owner_all);
}

// The delivered settings have the music on: the unpacked program opens the music module
// beside it (through its run path, from wherever it is unpacked) and FluidSynth with it.
TEST_F(InstalledGame, FindsItsMusicModuleWhereverItIsUnpacked) {
  const fs::path home = scratch_->Path() / "music-home";
  fs::create_directories(home);
  const fs::path delivered = Root() / "usr" / "lib" / "games" / "zalmo" / "zalmo-fluidsynth.so";
  ASSERT_TRUE(fs::exists(delivered)) << "no music module in the package";
  const std::string module = fs::canonical(delivered).string();
  Start(home);
  ASSERT_TRUE(WellShown()) << "no well on the screen";
  const fs::path maps = fs::path("/proc") / std::to_string(program_->Pid()) / "maps";
  EXPECT_TRUE(WaitUntil([&] {
    const std::string mapped = ReadAll(maps);
    return mapped.find(module) != std::string::npos &&
           mapped.find("/libfluidsynth.so") != std::string::npos;
  })) << "the music module was not opened";
  EXPECT_EQ(server_->WindowsTitled("Zalmo").size(), 1u) << "an error box beside the window";
  ASSERT_TRUE(Exit());
}

// The menu entry, the icons and the metainfo are found by one id: a menu or a software centre
// that reads the entry starts the packaged program and shows its icon.
TEST_F(InstalledGame, MenuEntryStartsThePackagedProgramAndShowsItsIcon) {
  const std::string id = ZALMO_APP_ID;
  const fs::path share = Root() / "usr" / "share";
  const std::string entry = ReadAll(share / "applications" / (id + ".desktop"));
  ASSERT_FALSE(entry.empty()) << "no menu entry " << id << ".desktop";
  const auto value = [&entry](const std::string& key) {
    const std::size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + key.size() + 2;
    return entry.substr(from, entry.find('\n', from) - from);
  };
  const std::string exec = value("Exec");
  EXPECT_EQ(exec, "/usr/games/zalmo");
  EXPECT_EQ(::access((Root().string() + exec).c_str(), X_OK), 0) << exec << " is not in the package";
  EXPECT_EQ(value("Icon"), id);
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
    EXPECT_TRUE(fs::exists(share / "icons" / "hicolor" / size / "apps" / (id + ".png"))) << size;
  const std::string metainfo = ReadAll(share / "metainfo" / (id + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(metainfo.find("<icon type=\"stock\">" + id + "</icon>"), std::string::npos);
}

// Last: whatever ran above, the unpacked tree is as the package delivered it.
TEST_F(InstalledGame, UnpackedTreeIsUnchangedByteForByte) {
  ASSERT_FALSE(unpacked_.empty());
  EXPECT_EQ(Snapshot(Root()), unpacked_);
}

}  // namespace
}  // namespace zalmo::package
