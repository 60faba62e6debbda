// A pipe, a device or a folder where the game reads or writes a file: refused with a Russian
// cause that names the file, and nothing waits on it. Every case runs in a child process with
// an alarm, so a read that would wait for a writer ends as a failure, not as a hung test.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/fileread.h"
#include "platform/filewrite.h"
#include "platform/gamefiles.h"
#include "tests/platform/files_support.h"
#include "tests/support/russian_text.h"

namespace zalmo::test {
namespace {

namespace fs = std::filesystem;
using namespace zalmo::platform;
using ::testing::HasSubstr;

// The text of the FileError the body threw, "done" when it threw none, or "hung".
std::string Outcome(const std::function<void()>& body) {
  const ChildReport report = RunInChild([&] {
    ::alarm(10);  // far beyond any read of a few bytes; only a wait takes that long
    try {
      body();
      return std::string("done");
    } catch (const FileError& e) {
      return std::string(e.what());
    }
  });
  return WIFSIGNALED(report.Status) && WTERMSIG(report.Status) == SIGALRM ? "hung" : report.Text;
}

struct Special {
  const char* name;
  std::function<void(const fs::path&)> make;
};

void PrintTo(const Special& c, std::ostream* out) { *out << c.name; }

const Special kPipe{"Pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }};
const Special kLinkToAPipe{"LinkToAPipe", [](const fs::path& p) {
                             ASSERT_EQ(::mkfifo((p.string() + ".real").c_str(), 0600), 0);
                             fs::create_symlink(p.filename().string() + ".real", p);
                           }};
// Would give a saved game of zeros, or a settings file that is never short. Only read: a
// faulty save through the link would replace the system's device as root.
const Special kLinkToZeros{"LinkToZeros",
                           [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }};

class NotARegularFile : public ::testing::TestWithParam<Special> {};

TEST_P(NotARegularFile, EveryReadRefusesItWithoutWaiting) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> read;
  } reads[] = {
      {"saved game", [](const fs::path& p) { LoadGameFile(p); }},
      {"pieces", [](const fs::path& p) { LoadBlockLibrary(p); }},
      {"settings", [](const fs::path& p) { LoadOptions(p); }},
      {"best results", [](const fs::path& p) { LoadChamTable(p); }},
      {"a best-results update", [](const fs::path& p) { ChamAddToFile(p, "Igrok", 10); }},
      {"a default to copy", [](const fs::path& p) { ReadWholeFile(p); }},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.what);
    TempDir dir;
    const fs::path path = dir / "file";
    GetParam().make(path);
    EXPECT_EQ(Outcome([&] { read.read(path); }),
              "Не удалось прочитать файл «" + path.string() + "»: это не обычный файл");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile,
                         ::testing::Values(kPipe, kLinkToAPipe, kLinkToZeros),
                         [](const auto& p) { return std::string(p.param.name); });

class NotARegularSaveTarget : public ::testing::TestWithParam<Special> {};

TEST_P(NotARegularSaveTarget, ASaveRefusesItAndLeavesItAsItWas) {
  TempDir dir;
  const fs::path path = dir / "pipe.zlm";
  GetParam().make(path);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string refused = "Не удалось записать файл «" + path.string() + "»: это не обычный файл";
  EXPECT_EQ(Outcome([&] { SaveOptions(path, TOptRecord{}); }), refused);
  // With a reader at the other end a pipe opens for writing at once; it is refused all the same.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  EXPECT_EQ(Outcome([&] { SaveGameFile(path, TGameState{}); }), refused);
  if (reader >= 0) ::close(reader);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularSaveTarget, ::testing::Values(kPipe, kLinkToAPipe),
                         [](const auto& p) { return std::string(p.param.name); });

// The lock of a table update is a file of its own beside the table: one that is a pipe does not
// stop the update.
TEST(NotARegularFileLock, APipeInThePlaceOfTheLockFileDoesNotStopTheUpdate) {
  TempDir dir;
  const fs::path table = dir / "Cham.zdt";
  SaveChamTable(table, TChamTable{});
  ASSERT_EQ(::mkfifo((dir / ".Cham.zdt.lock").c_str(), 0600), 0);
  EXPECT_EQ(Outcome([&] { ChamAddToFile(table, "Igrok", 10); }), "done");
  EXPECT_EQ(LoadChamTable(table).Entries[0].Score, 10);
}

// Every error number a file call can meet is told in Russian, and one the table lacks still
// gets a Russian sentence with its number.
TEST(FileErrorCause, EveryErrorNumberIsToldInRussian) {
  for (int error = 1; error <= 133; ++error) {
    SCOPED_TRACE(error);
    const std::string cause = FileErrorCause(error);
    EXPECT_TRUE(IsRussianSentence("Не удалось записать файл «f»: " + cause)) << cause;
    EXPECT_THAT(cause, ::testing::Not(HasSubstr(std::strerror(error))));
  }
  EXPECT_EQ(FileErrorCause(4000), "системная ошибка номер 4000");
}

}  // namespace
}  // namespace zalmo::test
