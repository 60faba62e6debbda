// The game's own files on disk: each record saved and loaded through its file, a longer file
// read from its start, and the best-results update under its lock. A short file is refused
// alike by every loader (files_test.cpp).
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/filenames.h"
#include "platform/gamefiles.h"
#include "tests/game/support.h"
#include "tests/platform/files_support.h"

namespace zalmo::test {
namespace {

namespace fs = std::filesystem;
using namespace zalmo::platform;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TEST(SavedGameFile, SaveThenLoadGivesTheSameRecord) {
  TempDir dir;
  // The record comes from a byte pattern, so a field dropped or misplaced in the file is likely to
  // break the comparison below.
  TGameState s = StateFrom(PatternBytes(RecordSize, 9));
  SaveGameFile(dir / "a.zlm", s);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.zlm"), RecordSize);
  EXPECT_EQ(LoadGameFile(dir / "a.zlm"), s);
  // Saving again replaces the file whole, and leaves no temporary file beside it.
  s.Score = 3;
  SaveGameFile(dir / "a.zlm", s);
  EXPECT_EQ(LoadGameFile(dir / "a.zlm"), s);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SavedGameFile, ALongerFileLoadsFromItsFirstRecord) {
  TempDir dir;
  const std::string bytes = PatternBytes(RecordSize + 100, 5);
  WriteBytes(dir / "long.zlm", bytes);
  EXPECT_EQ(LoadGameFile(dir / "long.zlm"), StateFrom(bytes));
}

TEST(SavedGameFile, AShortFileIsAnErrorNamingTheFileAndLeavesTheGameAlone) {
  TempDir dir;
  WriteBytes(dir / "short.zlm", PatternBytes(100, 3));
  Game game = PlayingGame(TBlock{});
  game.S.Score = 12;
  // Copied before the load is tried, so the last check compares the whole state and not just the
  // score.
  const TGameState before = game.S;
  try {
    // LoadGameFile runs first, as an argument: when it throws, StartLoadedGame is never entered
    // and the game cannot be half replaced.
    StartLoadedGame(game, LoadGameFile(dir / "short.zlm"));
    FAIL() << "a short file loaded";
  } catch (const FileError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find((dir / "short.zlm").string()), std::string::npos) << text;
    EXPECT_NE(text.find("короче"), std::string::npos) << text;
    // 100 is the size written above; 5684 is spelled out, so a change of RecordSize has to be
    // repeated here.
    EXPECT_NE(text.find("100 байт вместо 5684"), std::string::npos) << text;
  }
  EXPECT_EQ(game.S, before);
}

TEST(PieceLibrary, LoadsTheFirst320BytesAsFiveShapes) {
  TempDir dir;
  const std::string bytes = PatternBytes(400, 4);
  WriteBytes(dir / "blocks.dat", bytes);
  const TBlockLibrary library = LoadBlockLibrary(dir / "blocks.dat");
  // 320 bytes are five shapes of 64: byte 130 lands in shape 2, cell 2. The cast keeps bytes of
  // 128 and more equal where char is signed.
  for (std::size_t n = 0; n < 320; ++n) {
    ASSERT_EQ(library[n / 64][n % 64], static_cast<std::uint8_t>(bytes[n])) << n;
  }
  // Writing gives back the 320 bytes that were read; the 80 after them are not part of the
  // library.
  const auto back = WriteBlockLibrary(library);
  EXPECT_EQ(std::string(back.begin(), back.end()), bytes.substr(0, 320));
}

TEST(OptionsFile, SaveThenLoadAndLongOrMissingFiles) {
  TempDir dir;
  SaveOptions(dir / "Opt.zdt", {0, 0, 40});
  // 40 is 0x28, stored low byte first in the last two bytes. The length 4 is given because a
  // string built from the bare literal would end at its first zero byte.
  EXPECT_EQ(ReadAll(dir / "Opt.zdt"), std::string("\0\0\x28\0", 4));
  EXPECT_EQ(LoadOptions(dir / "Opt.zdt"), (TOptRecord{0, 0, 40}));

  WriteBytes(dir / "long.zdt", std::string("\1\0\x64\0extra", 9));
  EXPECT_EQ(LoadOptions(dir / "long.zdt"), (TOptRecord{1, 0, 100}));

  EXPECT_THROW(LoadOptions(dir / "missing.zdt"), FileError);
}

TEST(ChamFile, AddingReadsTheFileAgainAndWritesItOnlyWhenAPlaceFits) {
  TempDir dir;
  const auto path = dir / "Cham.zdt";
  // A score of 6 belongs after 8, at index 2: both fives move down one place and the 3 drops off,
  // which leaves 5 at index 4.
  SaveChamTable(path, TableOf({10, 8, 5, 5, 3}));
  EXPECT_TRUE(ChamAddToFile(path, "New", 6));
  const TChamTable after = LoadChamTable(path);
  EXPECT_EQ(after.Entries[2].Name(), "New");
  EXPECT_EQ(after.Entries[2].Score, 6);
  EXPECT_EQ(after.Entries[4].Score, 5);

  // 6 is below all five scores, so there is no place for it and the file must keep its exact
  // bytes.
  SaveChamTable(path, TableOf({9, 9, 9, 9, 9}));
  const std::string bytes = ReadAll(path);
  EXPECT_FALSE(ChamAddToFile(path, "New", 6));
  EXPECT_EQ(ReadAll(path), bytes);
}

TEST(ChamFile, ReadsTheFirst140BytesAndAMissingFileIsNotMade) {
  TempDir dir;
  std::string bytes(150, '\0');
  // Offset 26 is the low byte of the first entry's score; its high byte stays 0, so the score
  // reads as 7.
  bytes[26] = 7;
  WriteBytes(dir / "long.zdt", bytes);
  EXPECT_EQ(LoadChamTable(dir / "long.zdt").Entries[0].Score, 7);

  EXPECT_THROW(ChamAddToFile(dir / "missing.zdt", "New", 6), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.zdt"));
}

// --- two copies of the game updating the table at once ---

// A lock on `path` held by this process until it goes out of scope.
class HeldLock {
 public:
  // Opened for reading, which is enough for flock; O_CREAT makes a lock file that is not there
  // yet.
  explicit HeldLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) {
    EXPECT_GE(fd_, 0) << path;
    // Without LOCK_NB this call blocks until another holder lets go.
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0) << path;
  }
  // Closing the descriptor releases the lock, provided no forked child still holds a copy of it.
  ~HeldLock() { ::close(fd_); }
  // A copy would close the same descriptor twice.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

struct LockCase {
  const char* name;
  bool readOnlyFolder;  // the lock file cannot be made: the table itself is locked
};

// GoogleTest finds this by its name and argument types, and prints the case's name instead of its
// raw bytes.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class ChamLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(ChamLock, AnUpdateWaitsForTheLockAndSaysSoWhenItIsNotFreed) {
  const LockCase& c = GetParam();
  // Root is not stopped by folder permissions, so under root this case needs another user to run
  // the update as.
  if (c.readOnlyFolder && ::geteuid() == 0 && Nobody() == nullptr) GTEST_SKIP() << "no user nobody";
  TempDir dir;
  const fs::path folder = dir / "Sys";
  const fs::path path = folder / "Cham.zdt";
  fs::create_directories(folder);
  SaveChamTable(path, TableOf({9, 7, 5, 3, 1}));
  const std::string before = ReadAll(path);
  if (c.readOnlyFolder) {
    // The owner's permission bits, set below, apply to the child only if it owns the folder and
    // the table.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(folder.c_str(), Nobody()->pw_uid, Nobody()->pw_gid), 0);
      ASSERT_EQ(::chown(path.c_str(), Nobody()->pw_uid, Nobody()->pw_gid), 0);
    }
    // Without write permission on the folder no new file can be made in it, while the existing
    // table can still be opened and locked.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  // An exception cannot cross from one process to another, so the child turns each outcome into
  // text for the parent to compare.
  auto add = [&](std::chrono::milliseconds wait) {
    return RunInChild(
        [&] {
          try {
            return std::string(ChamAddToFile(path, "New", 6, wait) ? "added" : "no place");
          } catch (const FileError& e) {
            return std::string(e.what());
          }
        },
        /*asPlayer=*/c.readOnlyFolder);
  };
  {
    // Must be the same file the update locks, or the child would not wait. The inner scope frees
    // the lock before the second attempt.
    const HeldLock held(c.readOnlyFolder ? path : LockFileFor(path));
    const ChildReport report = add(std::chrono::milliseconds(50));
    ASSERT_TRUE(report.ExitedWith(0)) << report.Status;
    EXPECT_EQ(report.Text, "Не удалось записать файл «" + path.string() +
                               "»: его сейчас обновляет другая копия игры");
    EXPECT_EQ(ReadAll(path), before);
  }
  // The same call with the lock free: 6 goes between 7 and 5, at index 2.
  const ChildReport report = add(std::chrono::milliseconds(50));
  ASSERT_TRUE(report.ExitedWith(0)) << report.Status;
  EXPECT_EQ(report.Text, "added");
  EXPECT_EQ(LoadChamTable(path).Entries[2].Name(), "New");
  // Deleting a folder's entries needs write permission on it, so this comes before TempDir goes
  // out of scope.
  fs::permissions(folder, fs::perms::owner_all);
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Places, ChamLock,
                         ::testing::Values(LockCase{"LockFileBesideTheTable", false},
                                           LockCase{"TableInAReadOnlyFolder", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each copy adds its own name with rising scores that interleave with the other's (copy 0 the
// odd ones, copy 1 the even ones), and before each add checks its previous entry: it is in
// the table, or five higher scores pushed it out. An update made from a stale read loses it.
constexpr int kAddsPerCopy = 300;

// Copy 0 gives 1, 3, ... 599 and copy 1 gives 2, 4, ... 600: no score occurs twice, and all fit in
// 16 bits.
std::uint16_t ScoreOf(int copy, int add) { return static_cast<std::uint16_t>(2 * add + 1 + copy); }

std::string NameOf(int copy) { return copy == 0 ? "First copy" : "Second copy"; }

std::string Describe(const TChamTable& table) {
  std::string text;
  for (const TChamEntry& e : table.Entries) text += " " + e.Name() + ":" + std::to_string(e.Score);
  return text;
}

// Empty when every add kept its entry; else what was lost.
std::string AddMany(const fs::path& path, int copy, int startFd) {
  char go = 0;
  // A read returns 0 once all write ends are closed, so each child must close its inherited one
  // too, or it would wait for itself.
  if (::read(startFd, &go, 1) != 0) return "no start";  // both start when the pipe closes
  for (int add = 0; add < kAddsPerCopy; ++add) {
    if (add > 0) {
      const std::uint16_t previous = ScoreOf(copy, add - 1);
      const TChamTable table = LoadChamTable(path);
      const bool there = std::any_of(table.Entries.begin(), table.Entries.end(), [&](const TChamEntry& e) {
        return e.Score == previous && e.Name() == NameOf(copy);
      });
      // Being absent is right when the other copy is ahead: after 6, 8, 10, 12 and 14 have gone
      // in, a 5 has no place left.
      const bool pushedOut = std::all_of(table.Entries.begin(), table.Entries.end(),
                                         [&](const TChamEntry& e) { return e.Score > previous; });
      if (!there && !pushedOut) {
        return NameOf(copy) + " lost its score " + std::to_string(previous) + ":" + Describe(table);
      }
    }
    // The result is not checked, since a copy that lags behind may find no place; the next pass
    // accepts that as pushed out.
    ChamAddToFile(path, NameOf(copy), ScoreOf(copy, add));
  }
  // The last add has no later pass to check it; the parent's look at the final table covers it.
  return "";
}

TEST(ChamFile, TwoCopiesAddingAtOnceBothKeepEveryEntry) {
  TempDir dir(FastFolder());
  const fs::path path = dir / "Cham.zdt";
  // The table must exist before the copies start, because adding to a missing file is an error.
  SaveChamTable(path, TChamTable{});
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> copies;
  std::vector<int> reports;
  for (int copy = 0; copy < 2; ++copy) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not return into the test: it catches FileError, reports through its pipe and
    // leaves by _exit, so the parent's folder is not cleaned up under the other copy.
    if (pid == 0) {
      ::close(start[1]);
      ::close(report[0]);
      std::string text;
      try {
        text = AddMany(path, copy, start[0]);
      } catch (const FileError& e) {
        text = e.what();
      }
      const ssize_t ignored = ::write(report[1], text.data(), text.size());
      (void)ignored;
      ::_exit(0);
    }
    ::close(report[1]);
    copies.push_back(pid);
    reports.push_back(report[0]);
  }
  ::close(start[0]);
  ::close(start[1]);  // go
  // Each report is read to its end before the wait, so a child can never be stuck writing to a
  // full pipe while the parent waits for it to exit.
  for (std::size_t n = 0; n < copies.size(); ++n) {
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(reports[n], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    ::close(reports[n]);
    int status = 0;
    ASSERT_EQ(::waitpid(copies[n], &status, 0), copies[n]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(text, "") << "copy " << n;
  }
  // The five highest scores of all, the last of each copy among them.
  const TChamTable table = LoadChamTable(path);
  for (std::size_t place = 0; place < ChamPlaces; ++place) {
    // Places 0 to 4 hold 600 down to 596, whichever copy ran faster. The next line undoes ScoreOf:
    // 600 gives copy 1, 599 gives copy 0.
    const int score = 2 * kAddsPerCopy - static_cast<int>(place);
    const int copy = (score - 1) % 2;
    EXPECT_EQ(table.Entries[place].Score, score) << Describe(table);
    EXPECT_EQ(table.Entries[place].Name(), NameOf(copy)) << place;
  }
}

}  // namespace
}  // namespace zalmo::test
