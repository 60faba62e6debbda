#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace zalmo::platform {

std::string QuotedPath(const std::filesystem::path& path) {
  std::string quoted("«");  // appended: gcc 12 warns falsely (-Wrestrict) on "«" + s
  quoted += path.string();
  quoted += "»";
  return quoted;
}

std::string FileErrorCause(int error) {
  switch (error) {
    case ENOENT: return "не найден";
    case EACCES:
    case EPERM: return "нет доступа";
    case EISDIR: return "это папка, а не файл";
    case ENOTDIR: return "в пути к нему файл, а не папка";
    case ENOSPC: return "на диске нет места";
    case EDQUOT: return "превышена дисковая квота";
    case EFBIG: return "превышен допустимый размер файла";
    case EROFS: return "диск доступен только для чтения";
    case EIO: return "ошибка ввода-вывода";
    case ELOOP: return "слишком много символических ссылок";
    default: return std::strerror(error);
  }
}

namespace {

namespace fs = std::filesystem;

// A descriptor that closes itself. Close() is for the one place where its error matters.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }
  // 0, or the errno of a close that failed (a late write error on some file systems).
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

Fd Open(const fs::path& path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return Fd(fd);
}

std::string Bytes(std::size_t n) {
  const std::size_t last = n % 10;
  const std::size_t lastTwo = n % 100;
  const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
  return std::to_string(n) + (few ? " байта" : " байт");
}

[[noreturn]] void ThrowReadError(const fs::path& path, int error) {
  if (error == ENOENT) throw FileError("Файл " + QuotedPath(path) + " не найден", path, error);
  throw FileError("Не удалось прочитать файл " + QuotedPath(path) + ": " + FileErrorCause(error),
                  path, error);
}

[[noreturn]] void ThrowWriteError(const fs::path& path, int error) {
  const std::string cause = error == ENOENT ? "папка не найдена" : FileErrorCause(error);
  throw FileError("Не удалось записать файл " + QuotedPath(path) + ": " + cause, path, error);
}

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

// Reads until `into` is full or the file ends; gives how many bytes came.
std::size_t ReadUpTo(int fd, const fs::path& path, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(path, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int SyncFd(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The file a name leads to, following symbolic links as open() would, so that a link stays
// a link. A name that does not exist (yet) is its own target.
fs::path FinalTarget(const fs::path& path) {
  fs::path target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return target;  // gone meanwhile: open() tells what is there now
    target = next.is_absolute() ? next : FolderOf(target) / next;
  }
  ThrowWriteError(path, ELOOP);
}

constexpr std::string_view kTempMark = ".tmp-";

std::string TempPrefix(const fs::path& target) {
  return "." + target.filename().string() + std::string(kTempMark);
}

// A name beside the target that no other writer picks: our process id, then a counter.
fs::path TempPathFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  std::string name = TempPrefix(target);
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter++);
  return FolderOf(target) / name;
}

// New files of writers that were killed before their move: their process is gone. Another
// process's file in progress is left alone, and so is one of ours (its writer may be busy).
void RemoveLeftovers(const fs::path& target) {
  const std::string prefix = TempPrefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc() || stop != rest.data() + dash || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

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

}  // namespace

void ReadFileStart(const fs::path& path, std::span<std::uint8_t> into) {
  Fd fd = Open(path, O_RDONLY);
  if (!fd) ThrowReadError(path, errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0 && S_ISDIR(info.st_mode)) ThrowReadError(path, EISDIR);
  const std::size_t got = ReadUpTo(fd.Get(), path, into);
  if (got < into.size()) {
    throw FileError("Файл " + QuotedPath(path) + " короче, чем нужно: " + Bytes(got) + " вместо " +
                        std::to_string(into.size()),
                    path);
  }
}

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
  Fd fd = Open(path, O_RDONLY);
  if (!fd) ThrowReadError(path, errno);
  constexpr std::size_t kStep = 4096;
  std::vector<std::uint8_t> bytes;
  for (std::size_t got = kStep; got == kStep;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kStep);
    got = ReadUpTo(fd.Get(), path, std::span(bytes).subspan(had));
    bytes.resize(had + got);
  }
  return bytes;
}

bool IsTemporaryFor(const fs::path& target, const fs::path& name) {
  return name.filename().string().rfind(TempPrefix(target), 0) == 0;
}

void WriteFileReplacing(const fs::path& path, std::span<const std::uint8_t> bytes) {
  IgnoreFileSizeSignal();
  const fs::path target = FinalTarget(path);

  // Opened for writing only to ask what a write in place would be told: a protected file,
  // a read-only disk or a folder refuse here, before anything is made.
  Fd existing = Open(target, O_WRONLY | O_NONBLOCK);
  struct stat old {};
  if (existing) {
    if (::fstat(existing.Get(), &old) != 0) ThrowWriteError(path, errno);
  } else if (errno != ENOENT) {
    ThrowWriteError(path, errno);
  }

  RemoveLeftovers(target);
  const fs::path temp = TempPathFor(target);
  Fd out = Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!out) {
    const int error = errno;
    if (existing && S_ISREG(old.st_mode) && (error == EACCES || error == EPERM)) {
      WriteInPlace(path, existing, bytes);
      return;
    }
    ThrowWriteError(path, error);
  }

  // The new file keeps the permissions of the one it replaces.
  if (existing && S_ISREG(old.st_mode)) ::fchmod(out.Get(), old.st_mode & 07777);
  // Whole on the disk before the move, so a crash leaves the old file or the whole new one.
  WriteTemporary(path, temp, out, bytes);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    // A sticky folder lets only a file's owner replace it; another may still write it.
    if (existing && S_ISREG(old.st_mode) && (error == EPERM || error == EACCES)) {
      WriteInPlace(path, existing, bytes);
      return;
    }
    ThrowWriteError(path, error);
  }
  if (const int error = SyncFolder(FolderOf(target))) ThrowWriteError(path, error);
}

bool CreateFileOnce(const fs::path& path, std::span<const std::uint8_t> bytes, fs::perms mode) {
  IgnoreFileSizeSignal();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return false;
  RemoveLeftovers(path);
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

fs::path UpdateLock::LockFileFor(const fs::path& file) {
  return FolderOf(file) / ("." + file.filename().string() + ".lock");
}

UpdateLock::UpdateLock(const fs::path& file, std::chrono::milliseconds wait) {
  // A file that cannot be read is not updated: its read says why, and no lock file is left.
  fs::path target;
  try {
    target = FinalTarget(file);
  } catch (const FileError&) {
    return;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;
  Fd fd = Open(LockFileFor(target), O_RDONLY | O_CREAT, 0666);
  if (!fd) {
    const int error = errno;
    if (error != EACCES && error != EPERM && error != EROFS) ThrowWriteError(file, error);
    // No file can be made in the folder, so the update can only write the file in place: its
    // own inode stays, and locking it is as good.
    fd = Open(target, O_RDONLY);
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
      throw FileError("Не удалось записать файл " + QuotedPath(file) +
                          ": его сейчас обновляет другая копия игры",
                      file, EWOULDBLOCK);
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  fd_ = fd.Release();
}

UpdateLock::~UpdateLock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

}  // namespace zalmo::platform
