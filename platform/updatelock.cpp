#include "platform/updatelock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/fd.h"
#include "platform/fileerror.h"
#include "platform/filenames.h"

namespace zalmo::platform {

namespace fs = std::filesystem;

namespace {

// The pause between two tries at the lock doubles from 1 ms up to this.
constexpr std::chrono::milliseconds LongestPause(50);

}  // namespace

UpdateLock::UpdateLock(const fs::path& file, std::chrono::milliseconds wait) {
  // A file that cannot be read is not updated: its read says why, and no lock file is left.
  fs::path target;
  try {
    target = FinalTarget(file);
  } catch (const FileError&) {
    return;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Never waits on the open: a pipe put in the lock file's place must not stop the game.
  Fd fd = Open(LockFileFor(target), O_RDONLY | O_CREAT | O_NONBLOCK, 0666);
  if (!fd) {
    const int error = errno;
    if (error != EACCES && error != EPERM && error != EROFS) ThrowWriteError(file, error);
    // No file can be made in the folder, so the update can only write the file in place: its
    // own inode stays, and locking it is as good.
    fd = Open(target, O_RDONLY | O_NONBLOCK);
    if (!fd) ThrowWriteError(file, error);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Without locks on this file system the update goes on unlocked, as it did before.
    if (errno != EWOULDBLOCK) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      throw FileError(WriteFailure(file, "его сейчас обновляет другая копия игры"), file,
                      EWOULDBLOCK);
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, LongestPause);
  }
  fd_ = fd.Release();
}

UpdateLock::~UpdateLock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

}  // namespace zalmo::platform
