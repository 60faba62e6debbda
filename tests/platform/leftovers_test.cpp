// The new files of writers that were killed before their move: the next write in the folder
// removes them, and leaves alone what a running copy may still move into place.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/filenames.h"
#include "platform/filewrite.h"
#include "tests/platform/files_support.h"
#include "tests/support/gone_process.h"

namespace zalmo::test {
namespace {

namespace fs = std::filesystem;
using namespace zalmo::platform;

TEST(TemporaryWriter, ReadsTheProcessIdOfTheWritesOwnPatternOnly) {
  const struct {
    const char* name;
    pid_t writer;
  } cases[] = {
      {".k.zlm.tmp-19954-0", 19954},
      {".Opt.zdt.tmp-7-12", 7},
      {".a.tmp-1-2.tmp-3-4", 3},  // a target whose own name holds the marker
      {"k.zlm.tmp-19954-0", 0},   // not hidden
      {"..tmp-5-0", 0},           // no target name
      {".k.zlm.tmp-19954", 0},    // no counter
      {".k.zlm.tmp-19954-", 0},
      {".k.zlm.tmp--5-0", 0},
      {".k.zlm.tmp-0-0", 0},
      {".k.zlm.tmp-12x-0", 0},
      {".k.zlm.tmp-12-0~", 0},
      {".k.zlm.lock", 0},
      {".k.zlm", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TemporaryWriter(fs::path("/x") / c.name), c.writer) << c.name;
}

using support::GoneProcess;

// A process that runs until it is killed.
class LiveProcess {
 public:
  LiveProcess() : pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~LiveProcess() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
};

std::string TempName(const std::string& target, pid_t pid, int n = 0) {
  return "." + target + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

struct Folder {
  std::vector<std::string> removed;  // the killed writers' files
  std::vector<std::string> kept;     // everything else
};

// A folder as a kill during a save leaves it, beside another copy that is saving now.
Folder Littered(const ScratchFolder& dir, pid_t live) {
  const pid_t gone = GoneProcess();
  Folder f;
  f.removed = {TempName("k.zlm", gone), TempName("other.zlm", gone, 3), TempName("Opt.zdt", gone),
               TempName("Cham.zdt", gone, 1)};
  f.kept = {"k.zlm",
            "other.zlm",
            TempName("k.zlm", live),                // another copy's, being written
            TempName("other.zlm", 1),               // init's: there, even when not ours to signal
            TempName("k.zlm", ::getpid(), 99),      // this process's own
            ".k.zlm.lock",
            "k.zlm.tmp-" + std::to_string(gone) + "-0",  // the player's own file, not hidden
            "." + std::to_string(gone) + "-0"};
  for (const auto& name : f.removed) WriteBytes(dir / name, "part");
  for (const auto& name : f.kept) WriteBytes(dir / name, "mine");
  return f;
}

void ExpectCleaned(const ScratchFolder& dir, const Folder& f) {
  for (const auto& name : f.removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : f.kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

TEST(DeadWritersFiles, ANewSaveInTheFolderRemovesEveryKilledWritersFile) {
  ScratchFolder dir;
  const LiveProcess live;
  const Folder f = Littered(dir, live.Pid());
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  WriteFileReplacing(dir / "new.zlm", bytes);  // a name of its own, not one that was killed
  EXPECT_EQ(ReadAll(dir / "new.zlm"), "new");
  ExpectCleaned(dir, f);
}

TEST(DeadWritersFiles, AFileMadeOnceRemovesThemToo) {
  ScratchFolder dir;
  const LiveProcess live;
  const Folder f = Littered(dir, live.Pid());
  const std::uint8_t bytes[] = {'d'};
  EXPECT_TRUE(CreateFileOnce(dir / "Cham.zdt", bytes, fs::perms::owner_read | fs::perms::owner_write));
  ExpectCleaned(dir, f);
}

TEST(DeadWritersFiles, RemovedFromAFolderAlone) {
  ScratchFolder dir;
  const LiveProcess live;
  const Folder f = Littered(dir, live.Pid());
  RemoveDeadWritersFiles(dir.Path());
  ExpectCleaned(dir, f);
  RemoveDeadWritersFiles(dir / "none");  // a folder that is not there: nothing to do
}

}  // namespace
}  // namespace zalmo::test
