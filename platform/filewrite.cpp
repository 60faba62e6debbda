#include "platform/filewrite.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

#include "platform/fd.h"
#include "platform/fileerror.h"
#include "platform/filenames.h"

namespace zalmo::platform {

namespace fs = std::filesystem;

namespace {

bool IsSpecial(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

// A write past the file-size limit stops the process with SIGXFSZ unless the signal is
// ignored; ignored, the write fails with EFBIG, which the player is told about. A handler
// that someone installed is left alone.
void IgnoreFileSizeSignal() {
  static const bool done = [] {
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
        now.sa_handler == SIG_DFL) {
      std::signal(SIGXFSZ, SIG_IGN);
    }
    return true;
  }();
  (void)done;
}

// 0, or the errno of the failed write.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int SyncFd(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// Fsyncs the folder, so that a move in it survives a power cut. Some file systems cannot
// sync a folder (EINVAL): their moves are as safe as they get.
int SyncFolder(const fs::path& folder) {
  Fd dir = Open(folder, O_RDONLY | O_DIRECTORY);
  if (!dir) return errno;
  const int error = SyncFd(dir.Get());
  return error == EINVAL ? 0 : error;
}

// 0 when `size` bytes fit the file: within the file-size limit, and its blocks on the disk
// (reserved up front where the file grows). Else the errno the write would have met midway.
int RoomFor(int fd, std::size_t size) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size > limit.rlim_cur) {
    return EFBIG;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  const auto have = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  if (size <= have) return 0;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(have),
                  static_cast<off_t>(size - have)) == 0) {
    return 0;
  }
  // A file system that cannot reserve space: the write is as safe as it gets there.
  return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : errno;
}

// The only way to save a writable file that cannot be replaced: its bytes overwritten, then
// cut to length, so it is never shorter than the new bytes meanwhile. Nothing is overwritten
// when the limit or the disk would stop the write midway.
void WriteInPlace(const fs::path& path, Fd& file, std::span<const std::uint8_t> bytes) {
  if (const int error = RoomFor(file.Get(), bytes.size())) ThrowWriteError(path, error);
  int error = WriteAll(file.Get(), bytes);
  if (error == 0 && ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0) error = SyncFd(file.Get());
  if (error == 0) error = file.Close();
  if (error != 0) ThrowWriteError(path, error);
}

// Makes `temp` beside the target with the bytes on the disk, ready to be moved or linked into
// place. On a failure nothing is left of it, and the error names the target `path`.
void WriteTemporary(const fs::path& path, const fs::path& temp, Fd& out,
                    std::span<const std::uint8_t> bytes) {
  int error = WriteAll(out.Get(), bytes);
  if (error == 0) error = SyncFd(out.Get());  // on the disk before the move
  if (const int closed = out.Close(); error == 0) error = closed;
  if (error == 0) return;
  ::unlink(temp.c_str());
  ThrowWriteError(path, error);
}

// What a save finds at its target before anything is made: nothing, or a regular file opened
// for writing.
struct Existing {
  Fd File = Fd();
  mode_t Mode = 0;
  bool Regular() const { return File && S_ISREG(Mode); }
};

// Refuses what a write in place would be refused (a protected file, a read-only disk, a
// folder), before anything is made; a pipe or a device is never opened: that could wait for
// a reader or touch the hardware.
Existing OpenExisting(const fs::path& path, const fs::path& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && IsSpecial(old.st_mode)) {
    ThrowNotRegular(path, old.st_mode, true);
  }
  Fd file = Open(target, O_WRONLY | O_NONBLOCK);
  if (!file) {
    if (errno != ENOENT) ThrowWriteError(path, errno);
    return {};
  }
  if (::fstat(file.Get(), &old) != 0) ThrowWriteError(path, errno);
  if (IsSpecial(old.st_mode)) ThrowNotRegular(path, old.st_mode, true);  // put there meanwhile
  return {std::move(file), old.st_mode};
}

// A folder's refusal to make or move a file there: read-only to us, or sticky with another
// user's file at the target. Such a folder may still let that file be written in place.
int Refusal(const fs::path& path, int error) {
  if (error != EACCES && error != EPERM) ThrowWriteError(path, error);
  return error;
}

// Writes the bytes to a new file beside `target` and moves it over `target`; 0, or the
// folder's refusal when it lets no file be made or moved there. Nothing is left of the new
// file on a failure.
int Replace(const fs::path& path, const fs::path& target, const Existing& existing,
            std::span<const std::uint8_t> bytes) {
  RemoveDeadWritersFiles(FolderOf(target));
  const fs::path temp = TempPathFor(target);
  Fd out = Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!out) return Refusal(path, errno);
  // The new file keeps the permissions of the one it replaces.
  if (existing.Regular()) ::fchmod(out.Get(), existing.Mode & 07777);
  // Whole on the disk before the move, so a crash leaves the old file or the whole new one.
  WriteTemporary(path, temp, out, bytes);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Refusal(path, error);
  }
  if (const int error = SyncFolder(FolderOf(target))) ThrowWriteError(path, error);
  return 0;
}

}  // namespace

void RemoveDeadWritersFiles(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t pid = TemporaryWriter(it->path());
    // Our own may be in progress on another thread; a process that is there (even another
    // user's, EPERM) may still move its file into place.
    if (pid == 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

// How a save is written, by what it finds at its path (a symbolic link is followed to its
// final target first, and the link stays):
//   nothing                                  a new file, moved into place
//   a writable file                          a new file with its permissions, moved over it
//   a file with other hard links             the same: the other names keep the old bytes
//   a write-protected file                   refused, as a write in place would be
//   a pipe, a device, a socket               refused before it is opened
//   a folder                                 refused
//   a writable file in a read-only folder    written in place
//   another user's writable file in a sticky folder: written in place
void WriteFileReplacing(const fs::path& path, std::span<const std::uint8_t> bytes) {
  IgnoreFileSizeSignal();
  const fs::path target = FinalTarget(path);
  Existing existing = OpenExisting(path, target);
  const int refused = Replace(path, target, existing, bytes);
  if (refused == 0) return;
  if (!existing.Regular()) ThrowWriteError(path, refused);
  WriteInPlace(path, existing.File, bytes);
}

bool CreateFileOnce(const fs::path& path, std::span<const std::uint8_t> bytes, fs::perms mode) {
  IgnoreFileSizeSignal();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return false;
  RemoveDeadWritersFiles(FolderOf(path));
  const fs::path temp = TempPathFor(path);
  Fd out = Open(temp, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(mode));
  if (!out) ThrowWriteError(path, errno);
  WriteTemporary(path, temp, out, bytes);
  // A link, unlike a move, fails rather than replace a file made meanwhile.
  const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
  const int error = errno;
  ::unlink(temp.c_str());
  if (!linked && error != EEXIST) ThrowWriteError(path, error);
  return linked;
}

}  // namespace zalmo::platform
