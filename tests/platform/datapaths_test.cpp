// Where the files are found: portable below the start-up folder, or installed with each
// player's own files in their home.
#include "platform/datapaths.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"

namespace zalmo::platform {
namespace {

namespace fs = std::filesystem;

using support::ReadAll;

// Makes the missing parent folders first, since ofstream does not create them. An existing file is
// cut to the new bytes, and the temporary stream closes at the end of its statement, so a read
// right after sees them all.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file and folder below `root` with its bytes, mode and change time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // Keyed by the path relative to root and sorted by the map, so two snapshots compare equal
  // whatever order the directories are walked in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // The change time moves on any rewrite or chmod, even one that puts back the same bytes or
    // mode. A folder's moves when an entry is added or removed, so a file made and deleted in
    // between shows too.
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
                        std::to_string(st.st_ctim.tv_nsec);
    if (entry.is_regular_file()) facts += " " + ReadAll(entry.path());
    files[fs::relative(entry.path(), root).string()] = facts;
  }
  return files;
}

// Root passes every permission check; without these two capabilities this thread is held to
// a folder's mode like any player. Nothing changes for a player's own account.
class HeldToFileModes {
 public:
  // Capability version 3 passes the sets as two 32-bit words. Both capabilities have numbers below
  // 32 (1 and 2), so the mask clears bits in lowered[0] and lowered[1] goes back as it was read.
  HeldToFileModes() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Just the effective set is lowered. The permitted set keeps both capabilities, which is what
    // lets the destructor raise them again.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, lowered);
  }
  ~HeldToFileModes() { syscall(SYS_capset, &header_, saved_); }

 private:
  // Pid 0 means the calling thread, so the guard must be made and destroyed on the thread that
  // does the file work.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

// A prefix with the installed program and its delivered files, a start-up folder without
// Data/, and a home.
class LocateTest : public testing::Test {
 protected:
  void SetUp() override {
    installed = root / "prefix" / "share" / "games" / "zalmo";
    Write(installed / "Sys" / "blocks.dat", "pieces");
    Write(installed / "Sys" / "Opt.zdt", "default settings");
    Write(installed / "Sys" / "Cham.zdt", "default table");
    Write(installed / "Sounds" / "music00.mid", "tune");
    fs::create_directories(root / "start");
    fs::create_directories(root / "home");
    // Program is two levels below the prefix and `installed` is its share/games/zalmo, the layout
    // InstalledDataFolder expects. No program file is created: the tests use its path alone.
    place = {.StartDir = root / "start",
             .Program = root / "prefix" / "games" / "zalmo",
             .XdgDataHome = "",
             .Home = (root / "home").string()};
    player = root / "home" / ".local" / "share" / "zalmo";
  }
  // Gives the owner full access again so that the scratch folder can be deleted afterwards. The
  // iterator enters a folder when it advances, after the loop body has already opened that
  // folder's mode.
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  // Must stay above `root`, which is initialised from it: members are built in order of
  // declaration.
  support::ScratchFolder scratch_{"zalmo-paths"};
  const fs::path root = scratch_.Path();
  fs::path installed, player;
  StartPlace place;
};

// From /usr/games/zalmo the program's name and its games folder are dropped, leaving /usr, and
// share/games/zalmo is added. The second path shows that nothing is tied to /usr.
TEST(InstalledDataFolder, LiesBesideTheProgramsFolderWhateverThePrefix) {
  EXPECT_EQ(InstalledDataFolder("/usr/games/zalmo"), fs::path("/usr/share/games/zalmo"));
  EXPECT_EQ(InstalledDataFolder("/tmp/x/unpacked/usr/games/zalmo"),
            fs::path("/tmp/x/unpacked/usr/share/games/zalmo"));
}

// An absolute XDG folder gets zalmo added directly, without .local/share. The relative one is
// passed over in favour of the home folder.
TEST(PlayerFolder, FollowsXdgDataHomeWhenItIsAnAbsolutePath) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me/zalmo"},
      {"", "/home/me", "/home/me/.local/share/zalmo"},
      {"relative/dir", "/home/me", "/home/me/.local/share/zalmo"},
      {"", "", ""},
      {"", "home/me", ""},
      {"/data/me", "", "/data/me/zalmo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
    EXPECT_EQ(PlayerFolder(c.xdg, c.home), fs::path(c.folder));
  }
}

TEST_F(LocateTest, StartUpFolderWithThePiecesIsPortableAndCreatesNothingElsewhere) {
  // SetUp has also installed a blocks.dat, so this shows that the start-up folder wins when both
  // have the pieces. The settings and saves paths below are expected although neither exists
  // there.
  Write(root / "start" / "Data" / "Sys" / "blocks.dat", "local pieces");
  const LocatedPaths located = LocateDataPaths(place);
  EXPECT_FALSE(located.Installed);
  EXPECT_EQ(located.Error, "");
  EXPECT_EQ(located.Paths.Pieces, PortablePaths(root / "start").Pieces);
  EXPECT_EQ(located.Paths.Settings, root / "start" / "Data" / "Sys" / "Opt.zdt");
  EXPECT_EQ(located.Paths.Saves, root / "start" / "Data" / "Save");
  EXPECT_TRUE(fs::is_empty(root / "home"));
}

TEST_F(LocateTest, WithoutAnyPiecesItStaysPortableSoTheMissingFileIsReportedThere) {
  // The start-up folder has no Data/ in this fixture, so now neither place holds the pieces.
  fs::remove(installed / "Sys" / "blocks.dat");
  const LocatedPaths located = LocateDataPaths(place);
  EXPECT_FALSE(located.Installed);
  EXPECT_EQ(located.Paths.Pieces, root / "start" / "Data" / "Sys" / "blocks.dat");
  EXPECT_TRUE(fs::is_empty(root / "home"));
}

// The player's folder starts out missing and ends with five entries: Data, Data/Sys, its two
// copied files and Data/Save. The snapshot of the prefix includes change times, so even rewriting
// a delivered file with its own bytes would fail the test.
TEST_F(LocateTest, InstalledReadsDeliveredFilesAndKeepsThePlayersInTheirHome) {
  const auto before = Snapshot(root / "prefix");
  const LocatedPaths located = LocateDataPaths(place);
  EXPECT_TRUE(located.Installed);
  EXPECT_EQ(located.Error, "");
  EXPECT_EQ(located.TemporaryFolder, fs::path());
  EXPECT_EQ(located.Paths.Pieces, installed / "Sys" / "blocks.dat");
  EXPECT_EQ(located.Paths.Sounds, installed / "Sounds");
  EXPECT_EQ(located.Paths.Settings, player / "Data" / "Sys" / "Opt.zdt");
  EXPECT_EQ(located.Paths.BestResults, player / "Data" / "Sys" / "Cham.zdt");
  EXPECT_EQ(located.Paths.Saves, player / "Data" / "Save");
  EXPECT_EQ(ReadAll(located.Paths.Settings), "default settings");
  EXPECT_EQ(ReadAll(located.Paths.BestResults), "default table");
  EXPECT_TRUE(fs::is_directory(located.Paths.Saves));
  // Only the two files and the save folder: no leftovers of the copying.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(player), {}), 5);
  // New folders are the player's alone.
  for (const fs::path& folder : {root / "home" / ".local", player, player / "Data" / "Save"})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  EXPECT_EQ(Snapshot(root / "prefix"), before);
  EXPECT_TRUE(fs::is_empty(root / "start"));
}

TEST_F(LocateTest, XdgDataHomeHoldsThePlayersFiles) {
  // This folder does not exist yet, so it has to be created on the way. The home stays usable, and
  // the last check shows that nothing is put there as well.
  place.XdgDataHome = (root / "xdg").string();
  const LocatedPaths located = LocateDataPaths(place);
  EXPECT_EQ(located.Error, "");
  EXPECT_EQ(located.Paths.Settings, root / "xdg" / "zalmo" / "Data" / "Sys" / "Opt.zdt");
  EXPECT_EQ(ReadAll(root / "xdg" / "zalmo" / "Data" / "Sys" / "Opt.zdt"), "default settings");
  EXPECT_FALSE(fs::exists(root / "home" / ".local"));
}

TEST_F(LocateTest, APlayersFileIsNeverReplacedByADefault) {
  // Also makes Data/Sys, which create_symlink below needs, as it creates no parent folders.
  Write(player / "Data" / "Sys" / "Opt.zdt", "mine");
  // A dangling link: fs::exists follows it and answers false, so a test by that alone would take
  // the name as free, and a copy written through the link would create `nowhere`.
  fs::create_symlink(root / "nowhere", player / "Data" / "Sys" / "Cham.zdt");
  Write(player / "Data" / "Save" / "game.zlm", "saved");
  // The second round starts from whatever the first one left behind.
  for (int start = 0; start < 2; ++start) {
    const LocatedPaths located = LocateDataPaths(place);
    EXPECT_EQ(located.Error, "");
    EXPECT_EQ(ReadAll(player / "Data" / "Sys" / "Opt.zdt"), "mine");
    EXPECT_TRUE(fs::is_symlink(player / "Data" / "Sys" / "Cham.zdt"));
    EXPECT_FALSE(fs::exists(root / "nowhere"));
    EXPECT_EQ(ReadAll(player / "Data" / "Save" / "game.zlm"), "saved");
  }
  // A table the player lost is given back; the settings stay theirs.
  fs::remove(player / "Data" / "Sys" / "Cham.zdt");
  EXPECT_EQ(LocateDataPaths(place).Error, "");
  EXPECT_EQ(ReadAll(player / "Data" / "Sys" / "Cham.zdt"), "default table");
  EXPECT_EQ(ReadAll(player / "Data" / "Sys" / "Opt.zdt"), "mine");
}

// The player's folder cannot be made or written: a Russian error naming it and the cause,
// and the game plays from a scratch folder of this run, with the defaults.
TEST_F(LocateTest, UnusablePlayersFolderIsReportedAndTheRunUsesAScratchFolder) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& player)> spoil;
    const char* culprit;  // below the player's folder's parent; "" names the folder alone
    const char* cause;
  } cases[] = {
      {"a file in the folder's place",
       [](const fs::path& p) { Write(p, "not a folder"); },
       "zalmo", "на этом месте есть файл, а не папка"},
      {"a file in a parent's place",
       [](const fs::path& p) { Write(p.parent_path(), "not a folder"); },
       "", "на этом месте есть файл, а не папка"},
      {"a read-only folder",
       [](const fs::path& p) {
         // Read and search stay allowed, so looking inside works and the failure comes when Data
         // is to be created. That is why the culprit is zalmo/Data and not the folder itself.
         fs::create_directories(p);
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec);
       },
       "zalmo/Data", "нет доступа"},
      {"a read-only settings folder",
       [](const fs::path& p) {
         fs::create_directories(p / "Data" / "Sys");
         fs::permissions(p / "Data" / "Sys", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "zalmo/Data/Sys", "нет доступа"},
  };
  const fs::path scratch = root / "tmp";
  // Must exist before TMPDIR names it, because the run's scratch folder is made directly inside.
  fs::create_directories(scratch);
  ::setenv("TMPDIR", scratch.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder a round made read-only is still empty, so removing it takes write access to its
    // parent alone.
    fs::remove_all(root / "home");
    fs::create_directories(root / "home");
    c.spoil(player);
    LocatedPaths located;
    {
      // Covers this one call: spoiling, reading back and cleaning up run with the full rights
      // again.
      HeldToFileModes asAPlayer;
      located = LocateDataPaths(place);
    }
    EXPECT_TRUE(located.Installed);
    EXPECT_NE(located.Error.find("Не удалось подготовить папку игрока «" + player.string() + "»"),
              std::string::npos)
        << located.Error;
    // Appending an empty name with / would leave a trailing slash, and the text would no longer
    // match the message, so that case takes the parent path as it is.
    const fs::path culprit = *c.culprit ? player.parent_path() / c.culprit : player.parent_path();
    // Path and cause are matched as one string, so the right cause beside the wrong path fails.
    EXPECT_NE(located.Error.find("«" + culprit.string() + "»: " + c.cause), std::string::npos)
        << located.Error;
    EXPECT_NE(located.Error.find("будут удалены при выходе"), std::string::npos);
    // An assertion that ends the test, because remove_all below deletes this folder: it has to lie
    // directly in the test's own scratch.
    ASSERT_EQ(located.TemporaryFolder.parent_path(), scratch);
    EXPECT_EQ(located.Paths.Pieces, installed / "Sys" / "blocks.dat");
    EXPECT_EQ(located.Paths.Settings, located.TemporaryFolder / "Data" / "Sys" / "Opt.zdt");
    EXPECT_EQ(ReadAll(located.Paths.Settings), "default settings");
    EXPECT_EQ(ReadAll(located.Paths.BestResults), "default table");
    EXPECT_TRUE(fs::is_directory(located.Paths.Saves));
    // LocateDataPaths leaves the folder in place for its caller to delete.
    fs::remove_all(located.TemporaryFolder);
  }
  ::unsetenv("TMPDIR");
}

TEST_F(LocateTest, NoHomeAtAllIsReported) {
  place.Home = "";
  ::setenv("TMPDIR", root.c_str(), 1);
  // TMPDIR points into the fixture's root for this call, so the fallback folder is made there.
  const LocatedPaths located = LocateDataPaths(place);
  ::unsetenv("TMPDIR");
  EXPECT_NE(located.Error.find("не задана домашняя папка"), std::string::npos) << located.Error;
  // Even without a home the run gets a settings file filled with the defaults.
  EXPECT_EQ(ReadAll(located.Paths.Settings), "default settings");
  fs::remove_all(located.TemporaryFolder);
}

}  // namespace
}  // namespace zalmo::platform
