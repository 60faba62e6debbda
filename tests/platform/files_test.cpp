// The game's files on disk: reading a whole prefix and what a player is told when it fails;
// the replacing write, what it does to links, protected files and read-only folders, and a
// write stopped by a full disk or the file-size limit.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <sstream>

#include "platform/filenames.h"
#include "platform/fileread.h"
#include "platform/filewrite.h"
#include "platform/gamefiles.h"
#include "platform/updatelock.h"
#include "tests/support/game_data.h"
#include "tests/platform/files_support.h"

namespace zalmo::test {
namespace {

namespace fs = std::filesystem;
using namespace zalmo::platform;
using support::PatternBytes;
using support::TableOf;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Error texts put the path between guillemets, so a match on this form ties both ends of the name:
// «/a/save» isn't found in a message about /a/save.tmp.
std::string Quoted(const fs::path& path) { return "«" + path.string() + "»"; }

// --- reading ---

using LoadFn = void (*)(const fs::path&);
// A lambda without captures converts to the plain pointer LoadFn, and its body drops whatever the
// loader returns. That lets the four loaders share one column of the case table.
const LoadFn kSavedGame = [](const fs::path& p) { LoadGameFile(p); };
const LoadFn kPieces = [](const fs::path& p) { LoadBlockLibrary(p); };
const LoadFn kBestResults = [](const fs::path& p) { LoadChamTable(p); };
const LoadFn kSettings = [](const fs::path& p) { LoadOptions(p); };

// `have` has to stay below the size the loader needs, or nothing is thrown. `told` begins with ":
// " to pin the first digit of the count: a bare "0 байт вместо 5684" would also be found in "100
// байт вместо 5684".
struct ShortFileCase {
  const char* name;
  LoadFn load;
  std::size_t have;  // bytes in the file
  const char* told;  // how many it had and how many were needed
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct's bytes.
void PrintTo(const ShortFileCase& c, std::ostream* out) { *out << c.name; }

class ShortFile : public ::testing::TestWithParam<ShortFileCase> {};

// The load sits in a lambda because ThrowsMessage calls it itself and inspects what it throws.
// Path, wording and sizes are matched as separate parts, so the text between them may change.
TEST_P(ShortFile, IsAnErrorNamingTheFileAndBothSizes) {
  const ShortFileCase& c = GetParam();
  ScratchFolder dir;
  const fs::path path = dir / "file";
  WriteBytes(path, std::string(c.have, '\1'));
  EXPECT_THAT([&] { c.load(path); },
              ThrowsMessage<FileError>(AllOf(HasSubstr("Файл " + Quoted(path)),
                                             HasSubstr("короче, чем нужно"), HasSubstr(c.told))));
}

// The counts also cover Russian plurals. 1 and 319 take "байт", 3, 22 and 5683 take "байта", and
// 12 takes "байт" although it ends in 2. The OneShort cases stand at the boundary, one byte below
// the needed size.
INSTANTIATE_TEST_SUITE_P(
    Loaders, ShortFile,
    ::testing::Values(ShortFileCase{"SavedGameEmpty", kSavedGame, 0, ": 0 байт вместо 5684"},
                      ShortFileCase{"SavedGameHundred", kSavedGame, 100, ": 100 байт вместо 5684"},
                      ShortFileCase{"SavedGameOneShort", kSavedGame, 5683, ": 5683 байта вместо 5684"},
                      ShortFileCase{"PiecesEmpty", kPieces, 0, ": 0 байт вместо 320"},
                      ShortFileCase{"PiecesOneByte", kPieces, 1, ": 1 байт вместо 320"},
                      ShortFileCase{"PiecesFew", kPieces, 3, ": 3 байта вместо 320"},
                      ShortFileCase{"PiecesTwelve", kPieces, 12, ": 12 байт вместо 320"},
                      ShortFileCase{"PiecesOneShort", kPieces, 319, ": 319 байт вместо 320"},
                      ShortFileCase{"BestResultsEmpty", kBestResults, 0, ": 0 байт вместо 140"},
                      ShortFileCase{"BestResultsTwentyTwo", kBestResults, 22, ": 22 байта вместо 140"},
                      ShortFileCase{"BestResultsOneShort", kBestResults, 139, ": 139 байт вместо 140"},
                      ShortFileCase{"SettingsEmpty", kSettings, 0, ": 0 байт вместо 4"},
                      ShortFileCase{"SettingsOneByte", kSettings, 1, ": 1 байт вместо 4"},
                      ShortFileCase{"SettingsOneShort", kSettings, 3, ": 3 байта вместо 4"}),
    [](const auto& p) { return std::string(p.param.name); });

// An empty `file` writes nothing, while a named file with size 0 creates one of zero length. The
// two give different messages: "не найден" against "0 байт вместо 320".
struct ReadErrorCase {
  const char* name;
  std::string file;      // written with `size` bytes unless empty
  std::size_t size;
  std::string read;      // the name that is read
  std::string expected;  // part of the text
};

class ReadFileErrors : public ::testing::TestWithParam<ReadErrorCase> {};

// The message must carry the path as it was asked for, even where an earlier part of it is at
// fault, as in "blocks.dat/x". "folder" is made for each case but read by just one.
TEST_P(ReadFileErrors, NameTheFileAndTheCause) {
  const ReadErrorCase& c = GetParam();
  ScratchFolder dir;
  if (!c.file.empty()) WriteBytes(dir / c.file, std::string(c.size, '\1'));
  std::filesystem::create_directories(dir / "folder");
  const auto path = dir / c.read;
  EXPECT_THAT([&] { ReadFileStart<320>(path); },
              ThrowsMessage<FileError>(AllOf(HasSubstr(Quoted(path)), HasSubstr(c.expected))));
}

// ThroughAFile gives blocks.dat 400 bytes, more than the 320 asked for, so a short file can't be
// the reason for its error. A missing file and a missing parent folder are reported with the same
// words.
INSTANTIATE_TEST_SUITE_P(
    Causes, ReadFileErrors,
    ::testing::Values(ReadErrorCase{"Missing", "", 0, "blocks.dat", "не найден"},
                      ReadErrorCase{"MissingFolder", "", 0, "Sys/blocks.dat", "не найден"},
                      ReadErrorCase{"Empty", "blocks.dat", 0, "blocks.dat", "0 байт вместо 320"},
                      ReadErrorCase{"OneByte", "blocks.dat", 1, "blocks.dat", "1 байт вместо 320"},
                      ReadErrorCase{"Few", "blocks.dat", 3, "blocks.dat", "3 байта вместо 320"},
                      ReadErrorCase{"Twelve", "blocks.dat", 12, "blocks.dat", "12 байт вместо 320"},
                      ReadErrorCase{"OneShort", "blocks.dat", 319, "blocks.dat", "319 байт вместо 320"},
                      ReadErrorCase{"AFolder", "", 0, "folder", "это папка"},
                      ReadErrorCase{"ThroughAFile", "blocks.dat", 400, "blocks.dat/x",
                                    "в пути к нему файл, а не папка"}),
    [](const auto& p) { return std::string(p.param.name); });


// Reads a prefix of a longer file, then a length equal to the whole file. The second read is the
// upper boundary: 500 bytes of 500 must not count as too short.
TEST(ReadFileStart, GivesExactlyTheFirstBytes) {
  ScratchFolder dir;
  const std::string bytes = PatternBytes(500, 8);
  WriteBytes(dir / "f", bytes);
  const auto first = ReadFileStart<320>(dir / "f");
  EXPECT_EQ(std::string(first.begin(), first.end()), bytes.substr(0, 320));
  const auto all = ReadFileStart<500>(dir / "f");
  EXPECT_EQ(std::string(all.begin(), all.end()), bytes);
}

// --- writing ---

std::vector<fs::path> TemporaryFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  // The walk goes into subfolders because a write through a link may leave its temporary file
  // beside the link's target. Only names containing ".tmp-" count, so a check for an empty list
  // says nothing about leftovers named otherwise.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST(WriteFileReplacing, AFailedWriteNamesTheTargetAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const std::uint8_t bytes[] = {1, 2, 3};
  // The target is a folder.
  std::filesystem::create_directories(dir / "save.zlm");
  EXPECT_THAT([&] { WriteFileReplacing(dir / "save.zlm", bytes); },
              ThrowsMessage<FileError>(AllOf(HasSubstr(Quoted(dir / "save.zlm")),
                                             HasSubstr("это папка"))));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "save.zlm"));
  // The folder save.zlm is the one entry expected here. Counting entries catches a leftover
  // whatever its name, unlike a search for ".tmp-".
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // A folder that does not exist.
  EXPECT_THAT([&] { WriteFileReplacing(dir / "none" / "x.zlm", bytes); },
              ThrowsMessage<FileError>(HasSubstr("папка не найдена")));
}

// The old file gets mode 0640. A replacement is a new file with a mode of its own, so the old mode
// has to be carried over to it.
TEST(WriteFileReplacing, KeepsThePermissionsOfTheFileItReplaces) {
  ScratchFolder dir;
  WriteBytes(dir / "opt", "abcd");
  std::filesystem::permissions(dir / "opt", std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_read);
  // Two bytes of value 9 are two tabs, the "\t\t" read back below. They are fewer than the four of
  // "abcd", so a tail of the old content would show.
  const std::uint8_t bytes[] = {9, 9};
  WriteFileReplacing(dir / "opt", bytes);
  EXPECT_EQ(ReadAll(dir / "opt"), "\t\t");
  // The mask perms::all is 0777: the comparison covers read, write and execute bits and leaves out
  // set-id and sticky bits.
  EXPECT_EQ(std::filesystem::status(dir / "opt").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// What the replacing write does where a write in place would have done otherwise. The folder
// holds "save" unless said; the write puts kNew at `written`.
const std::string kOld = "the old bytes, longer than the new";
// Shorter than kOld on purpose: 9 bytes against 34. A write in place that didn't cut the file to
// length would leave 25 old bytes at the end and fail the content check.
const std::string kNew = "new bytes";

// New means another file has taken the name, Kept means the same file was overwritten. Any skips
// the comparison and is needed where no file could be reached before the write.
enum class Inode { Any, Kept, New };  // the written file's, through links

// `make` builds the scene below a fresh folder, and all names in the case are relative to that
// folder. `after` gives the content expected under each name, and `links` guards against a link
// being replaced by a regular file.
struct WriteRuleCase {
  const char* name;
  void (*make)(const fs::path& dir);
  const char* written;
  const char* error;  // part of the error text; nullptr: saved
  std::vector<std::pair<const char*, std::optional<std::string>>> after;  // nullopt: absent
  Inode inode;
  std::vector<const char*> links;  // names that are still symbolic links
};

// Removes the write bits of owner, group and others, for example 0644 to 0444 or 0755 to 0555. On
// a folder this forbids adding, renaming and removing entries, while files inside can still be
// reached and, if their own mode allows, written.
void Protect(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

void MakeOld(const fs::path& path) {
  fs::create_directories(path.parent_path());
  WriteBytes(path, kOld);
}

// Owned by the player who writes, as the player's own files are.
void GiveToPlayer(const fs::path& dir) {
  // Without root the files already belong to the user who will write, and chown would be refused.
  if (::geteuid() != 0) return;
  const passwd* nobody = Nobody();
  ASSERT_NE(nobody, nullptr);
  // lchown changes a link itself and not its target, so dangling and looping links can be given
  // away too. The top folder is included because the writer has to enter it and make new files
  // there.
  ASSERT_EQ(::lchown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry.path();
  }
}

void PrintTo(const WriteRuleCase& c, std::ostream* out) { *out << c.name; }

class WriteRules : public ::testing::TestWithParam<WriteRuleCase> {};

// The scene is built and its inode noted as the test's own user, then handed to the player, and
// the write runs in a child as that player. The parent afterwards checks the message, contents,
// links, inode and leftovers.
TEST_P(WriteRules, ReplaceOnlyWhereAWriteInPlaceWouldHaveWritten) {
  const WriteRuleCase& c = GetParam();
  if (::geteuid() == 0 && Nobody() == nullptr) GTEST_SKIP() << "no user nobody to write as";
  ScratchFolder dir;
  c.make(dir.Path());
  const fs::path written = dir / c.written;
  struct stat before {};
  // stat follows links, so `before` describes the file at the end of the chain. It fails for an
  // absent file, a dangling link or a loop, and then `existed` is false.
  const bool existed = ::stat(written.c_str(), &before) == 0;
  // Comes after `make`, so that whatever the case created changes owner as well.
  GiveToPlayer(dir.Path());

  const ChildReport report = RunInChild(
      [&] {
        // An exception can't cross from the child to the parent, so its text is returned in place
        // of "saved" and the parent compares strings.
        try {
          WriteFileReplacing(written, std::span(reinterpret_cast<const std::uint8_t*>(kNew.data()),
                                                kNew.size()));
          return std::string("saved");
        } catch (const FileError& e) {
          return std::string(e.what());
        }
      },
      /*asPlayer=*/true);
  // Stops here if the child could not become nobody (exit code 3), was killed by a signal, or was
  // never started. Its text would mean nothing then.
  ASSERT_TRUE(report.ExitedWith(0)) << report.Status;

  if (c.error == nullptr) {
    EXPECT_EQ(report.Text, "saved");
  } else {
    // The error names the path the caller gave and not the file a link leads to: for a link "save"
    // to "real/file" it has to say "save".
    EXPECT_THAT(report.Text,
                AllOf(HasSubstr("Не удалось записать файл " + Quoted(written)), HasSubstr(c.error)));
  }
  for (const auto& [name, content] : c.after) {
    if (content) {
      EXPECT_EQ(ReadAll(dir / name), *content) << name;
    } else {
      // symlink_status looks at the name itself. Plain exists would follow a dangling link and
      // call it absent.
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    }
  }
  for (const char* link : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
  struct stat now {};
  if (c.inode != Inode::Any) {
    // Without an earlier file `before` is all zeros and the comparison would prove nothing, so a
    // case that asks for Kept or New must start with a reachable file.
    ASSERT_TRUE(existed);
    ASSERT_EQ(::stat(written.c_str(), &now), 0);
    // A file created while the old one still exists gets a different inode number, so equality
    // tells overwriting from replacing.
    EXPECT_EQ(now.st_ino == before.st_ino, c.inode == Inode::Kept);
  }
  EXPECT_THAT(TemporaryFiles(dir.Path()), ::testing::IsEmpty());
  // An ordinary user can't remove entries from a folder without write permission, so the owner's
  // rights are put back before the scratch folder goes. Links are skipped because the change would
  // apply to their targets.
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (!entry.is_symlink() && entry.is_directory()) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRules,
    ::testing::Values(
        // A new file moved over the old one: a crash never leaves a torn file.
        WriteRuleCase{"Replaced", [](const fs::path& d) { MakeOld(d / "save"); }, "save",
                      nullptr, {{"save", kNew}}, Inode::New, {}},
        WriteRuleCase{"Created", [](const fs::path&) {}, "save", nullptr, {{"save", kNew}},
                      Inode::Any, {}},
        WriteRuleCase{"WriteProtectedRefuses",
                      [](const fs::path& d) {
                        MakeOld(d / "save");
                        // The folder stays writable, so a rename over the file would succeed. The
                        // refusal has to come from the file's own mode.
                        Protect(d / "save");
                      },
                      "save", "нет доступа", {{"save", kOld}}, Inode::Any, {}},
        WriteRuleCase{"WriteProtectedInAReadOnlyFolderRefuses",
                      [](const fs::path& d) {
                        MakeOld(d / "ro/save");
                        Protect(d / "ro/save");
                        // The folder is protected last, since an ordinary user could no longer
                        // create the file in it. Here neither replacing nor overwriting is
                        // possible.
                        Protect(d / "ro");
                      },
                      "ro/save", "нет доступа", {{"ro/save", kOld}}, Inode::Any, {}},
        WriteRuleCase{"SymbolicLinkWrittenThrough",
                      [](const fs::path& d) {
                        MakeOld(d / "real/file");
                        // A relative link target is resolved from the folder that holds the link,
                        // not from the working directory.
                        fs::create_symlink("real/file", d / "save");
                      },
                      "save", nullptr, {{"real/file", kNew}}, Inode::New, {"save"}},
        WriteRuleCase{"ChainOfLinksWrittenThrough",
                      [](const fs::path& d) {
                        MakeOld(d / "real/file");
                        // One link holds an absolute path and the other a relative one, so the
                        // chain covers both ways of resolving a step.
                        fs::create_symlink(d / "real/file", d / "next");
                        fs::create_symlink("next", d / "save");
                      },
                      "save", nullptr, {{"real/file", kNew}}, Inode::New, {"save", "next"}},
        WriteRuleCase{"DanglingLinkCreatesItsTarget",
                      [](const fs::path& d) {
                        // The target's folder exists but the file doesn't. The write must create
                        // real/file and leave the link in place.
                        fs::create_directories(d / "real");
                        fs::create_symlink("real/file", d / "save");
                      },
                      "save", nullptr, {{"real/file", kNew}}, Inode::Any, {"save"}},
        WriteRuleCase{"LinkToAWriteProtectedFileRefuses",
                      [](const fs::path& d) {
                        MakeOld(d / "real/file");
                        Protect(d / "real/file");
                        fs::create_symlink("real/file", d / "save");
                      },
                      "save", "нет доступа", {{"real/file", kOld}}, Inode::Any, {"save"}},
        // The other name keeps the old bytes whole, as with any replacing save.
        WriteRuleCase{"HardLinkSplit",
                      [](const fs::path& d) {
                        MakeOld(d / "save");
                        // Both names share one inode at first. Replacing "save" moves that name to
                        // a new file, while "copy" stays on the old one.
                        fs::create_hard_link(d / "save", d / "copy");
                      },
                      "save", nullptr, {{"save", kNew}, {"copy", kOld}}, Inode::New, {}},
        // No new file can be made there: the file itself is written, and cut to length.
        WriteRuleCase{"ReadOnlyFolderWritableFileInPlace",
                      [](const fs::path& d) {
                        MakeOld(d / "ro/save");
                        // The file keeps its own write permission, so it can be opened for writing
                        // although no temporary file can be made beside it.
                        Protect(d / "ro");
                      },
                      "ro/save", nullptr, {{"ro/save", kNew}}, Inode::Kept, {}},
        WriteRuleCase{"LinkIntoAReadOnlyFolderInPlace",
                      [](const fs::path& d) {
                        MakeOld(d / "ro/file");
                        // The link's own folder is writable and the target's is not. The inode
                        // must be kept, which shows that the target's folder decides between
                        // replacing and overwriting.
                        Protect(d / "ro");
                        fs::create_symlink("ro/file", d / "save");
                      },
                      "save", nullptr, {{"ro/file", kNew}}, Inode::Kept, {"save"}},
        WriteRuleCase{"ReadOnlyFolderNoFileRefuses",
                      [](const fs::path& d) {
                        fs::create_directories(d / "ro");
                        Protect(d / "ro");
                      },
                      "ro/save", "нет доступа", {{"ro/save", std::nullopt}}, Inode::Any, {}},
        WriteRuleCase{"LinkLoopRefuses",
                      [](const fs::path& d) {
                        fs::create_symlink("other", d / "save");
                        // save leads to other and other back to save, so resolving the name never
                        // reaches a file and the system reports too many links.
                        fs::create_symlink("save", d / "other");
                      },
                      "save", "слишком много символических ссылок", {}, Inode::Any,
                      {"save", "other"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The player may create a file in this folder but may not rename it over a file of root's. The
// write has to fall back to overwriting and remove any temporary file it made.
TEST(WriteFileReplacing, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace) {
  if (::geteuid() != 0 || Nobody() == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  ScratchFolder dir;
  // Ownership isn't handed over in this test, since the file must stay root's. The child therefore
  // needs the scratch folder opened to others to get in.
  LetOthersEnter(dir);
  // Like /tmp: anyone makes files there, only a file's owner may replace or remove it.
  fs::create_directories(dir / "shared");
  fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
  MakeOld(dir / "shared/save");
  // Leaves 0666, so the player may write the file without owning it.
  fs::permissions(dir / "shared/save", fs::perms::all & ~(fs::perms::owner_exec |
                                                          fs::perms::group_exec |
                                                          fs::perms::others_exec));
  struct stat before {};
  ASSERT_EQ(::stat((dir / "shared/save").c_str(), &before), 0);

  const ChildReport report = RunInChild(
      [&] {
        try {
          WriteFileReplacing(dir / "shared/save",
                             std::span(reinterpret_cast<const std::uint8_t*>(kNew.data()), kNew.size()));
          return std::string("saved");
        } catch (const FileError& e) {
          return std::string(e.what());
        }
      },
      /*asPlayer=*/true);
  ASSERT_TRUE(report.ExitedWith(0)) << report.Status;
  EXPECT_EQ(report.Text, "saved");
  EXPECT_EQ(ReadAll(dir / "shared/save"), kNew);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "shared/save").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // A replacement made by the player would belong to nobody, so the unchanged owner confirms the
  // overwrite along with the inode.
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_THAT(TemporaryFiles(dir.Path()), ::testing::IsEmpty());
}

// A save stopped midway by the file-size limit or a full disk: the old file stays whole, the
// player is told which file and why, and nothing is left beside it. The signal of the limit is
// left as a player's shell leaves it: the write must fail with EFBIG, not end the game.
enum class Stop { FileSizeLimit, FullDisk };

// `save` is called with generation 1 to make the old file and with 2 for the write that is
// stopped. The two must give different bytes, or "kept" would prove nothing.
struct StopCase {
  const char* name;
  void (*save)(const fs::path&, int generation);  // through the player's own route
  Stop stop;
  bool inPlace;  // in a read-only folder, where the file can only be overwritten
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// Generations differ in their first bytes too, where a write cut short would change them.
void SaveGeneration(const fs::path& p, int g) {
  TGameState s;
  s.BasePole.Cells[0] = {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g)};
  s.Score = static_cast<std::uint16_t>(g);
  SaveGameFile(p, s);
}

void SettingsGeneration(const fs::path& p, int g) {
  // The settings loader needs 4 bytes, so a limit of 2 stops this record halfway.
  SaveOptions(p, {static_cast<std::uint8_t>(g), 0, static_cast<std::uint16_t>(g)});
}

// The first generation is the table, the next ones enter it as a game's result does.
void BestResultsGeneration(const fs::path& p, int g) {
  if (g == 1) {
    SaveChamTable(p, TableOf({5, 4, 3, 2, 1}));
  } else {
    // Generation 2 enters 102, far above the 5 to 1 of the first table, so the entry earns a place
    // and the file has to be rewritten.
    ChamAddToFile(p, "New", static_cast<std::uint16_t>(100 + g));
  }
}

// A small file system of this process's own at `folder`, in a mount namespace of its own (as
// root, or as the user of a new user namespace). Empty, or why it cannot be had.
std::string MountSmallDisk(const fs::path& folder) {
  // Both ids are read before unshare: in a new user namespace without a mapping they would come
  // back as the overflow id.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid != 0) {
    // An ordinary user may mount only inside a user namespace of their own. The call changes the
    // whole process and is refused to one with several threads, so it belongs in a forked child.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "no user namespace: " + std::string(std::strerror(errno));
    auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      // The stream buffers the text, and the kernel accepts or rejects a mapping only when it is
      // written. flush forces that write, so its result can be returned.
      out << text;
      return static_cast<bool>(out.flush());
    };
    // The order matters: without privileges the kernel refuses gid_map until setgroups is denied.
    // Each map line covers one id, so for user 1000 "0 1000 1" makes that user root inside the
    // namespace.
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
      return "no user mapping";
    }
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return "no mount namespace: " + std::string(std::strerror(errno));
  }
  // Mounts are made private first, otherwise the tmpfs could spread to the system's own mount
  // tree. The disk holds 64 KiB, enough for the small records and quick to fill.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
    return "no tmpfs mount: " + std::string(std::strerror(errno));
  }
  return "";
}

// Fills the disk that holds `folder` up to its last byte.
void FillDisk(const fs::path& folder) {
  // The name has no ".tmp-" in it, so TemporaryFiles doesn't take the filler for a leftover of the
  // save.
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const std::string block(4096, 'f');
  std::size_t size = block.size();
  while (size > 0) {
    // The size is halved only after a failed write, from 4096 down to 1. When a single byte no
    // longer fits, 1 / 2 gives 0 and the loop ends. A partial write counts as success and the same
    // size is tried again.
    if (::write(fd, block.data(), size) < 0) size /= 2;  // the last blocks, then the last bytes
  }
  ::close(fd);
}

class StoppedSave : public ::testing::TestWithParam<StopCase> {};

// The old file is generation 1, and the save of generation 2 is stopped in a child, so the limit
// or the small disk ends with that process. The child also compares the files, since the parent
// can't see the child's mount.
TEST_P(StoppedSave, LeavesTheOldFileWholeNamesTheFileAndTheCauseAndNothingBeside) {
  const StopCase& c = GetParam();
  if (c.inPlace && ::geteuid() == 0 && Nobody() == nullptr) GTEST_SKIP() << "no user nobody";
  ScratchFolder dir;
  const fs::path folder = dir / "disk";
  fs::create_directories(folder);
  const fs::path path = folder / "file";
  // For the limit the old file is made here, before the child restricts itself. For a full disk it
  // would be hidden by the mount, so the child makes it afterwards.
  if (c.stop == Stop::FileSizeLimit) {
    c.save(path, 1);
    if (c.inPlace) {
      GiveToPlayer(dir.Path());
      // Follows the first save, which needs a writable folder to create the file.
      Protect(folder);
    }
  }

  // The child reports four lines: what the save said, the old file (kept or not), what lies
  // beside it, and why it could not be tried at all.
  const ChildReport report = RunInChild(
      [&] {
        std::string old;
        if (c.stop == Stop::FullDisk) {
          // Three line breaks leave the first three report lines empty and put the reason on the
          // fourth, where the parent looks for it.
          if (const std::string why = MountSmallDisk(folder); !why.empty()) return "\n\n\n" + why;
          c.save(path, 1);
          old = ReadAll(path);
          // The disk is filled only after the old file is saved and read, as the first save needs
          // room.
          FillDisk(folder);
        } else {
          old = ReadAll(path);
          // The limit applies to regular files and not to pipes, so the child can still send its
          // report. It is set after reading the old file and holds until the child ends.
          const rlimit limit{2, 2};  // every record is longer: the first write stops after 2
          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("\n\n\nno limit");
        }
        std::string said = "saved";
        try {
          c.save(path, 2);
        } catch (const FileError& e) {
          said = e.what();
        }
        std::string beside;
        for (const fs::path& temp : TemporaryFiles(folder)) beside += temp.filename().string() + " ";
        // The parent splits this by lines, so the error text has to be a single line, or the later
        // answers would shift.
        return said + "\n" + (ReadAll(path) == old ? "kept" : "changed") + "\n" + beside + "\n";
      },
      /*asPlayer=*/c.inPlace);
  // A child ended by the limit's signal has no exit code and fails here, which is how a game
  // killed by SIGXFSZ would show.
  ASSERT_TRUE(report.ExitedWith(0)) << "status " << report.Status;
  std::vector<std::string> lines;
  std::stringstream text(report.Text);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // A normal report such as "text\nkept\n\n" yields three lines, as getline adds none after the
  // last break. The fourth is filled in empty, so lines[3] can be read in either case.
  lines.resize(4);
  // Systems that forbid namespaces or mounts skip the case, since the save was never tried there.
  if (!lines[3].empty()) GTEST_SKIP() << lines[3];

  const char* cause = c.stop == Stop::FullDisk ? "на диске нет места" : "превышен допустимый размер файла";
  // The player must be told the name of the file being saved, not that of a temporary one.
  EXPECT_THAT(lines[0], AllOf(HasSubstr("Не удалось записать файл " + Quoted(path)), HasSubstr(cause)));
  EXPECT_EQ(lines[1], "kept");
  EXPECT_EQ(lines[2], "");
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

// The in-place cases are the strictest: there is no second copy, and the first 2 bytes may already
// be overwritten when the write stops, yet the file must read as before. The full-disk cases don't
// switch user, because a root test needs its rights to mount.
INSTANTIATE_TEST_SUITE_P(
    Writers, StoppedSave,
    ::testing::Values(
        StopCase{"SavedGameOverTheLimit", SaveGeneration, Stop::FileSizeLimit, false},
        StopCase{"SettingsOverTheLimit", SettingsGeneration, Stop::FileSizeLimit, false},
        StopCase{"BestResultsOverTheLimit", BestResultsGeneration, Stop::FileSizeLimit, false},
        StopCase{"SavedGameOverTheLimitInPlace", SaveGeneration, Stop::FileSizeLimit, true},
        StopCase{"SettingsOverTheLimitInPlace", SettingsGeneration, Stop::FileSizeLimit, true},
        StopCase{"BestResultsOverTheLimitInPlace", BestResultsGeneration, Stop::FileSizeLimit, true},
        StopCase{"SavedGameOnAFullDisk", SaveGeneration, Stop::FullDisk, false},
        StopCase{"SettingsOnAFullDisk", SettingsGeneration, Stop::FullDisk, false},
        StopCase{"BestResultsOnAFullDisk", BestResultsGeneration, Stop::FullDisk, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zalmo::test
