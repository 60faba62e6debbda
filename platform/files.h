// Files on disk, as every part of the game reads and writes them: a whole prefix or a whole
// file read, the write that never leaves a torn file, the lock of an update, and what a player
// is told when one fails.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zalmo::platform {

// A file that cannot be read or written. The text is for the player: it names the file and
// the cause, in Russian like the rest of the interface.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& text, std::filesystem::path path = {}, int error = 0)
      : std::runtime_error(text), path_(std::move(path)), error_(error) {}
  // The file or folder the failed call named, and its errno; 0 when no call failed (a file
  // too short, or a text made elsewhere).
  const std::filesystem::path& Path() const { return path_; }
  int Error() const { return error_; }

 private:
  std::filesystem::path path_;
  int error_;
};

// A file's name as every message quotes it: «name».
std::string QuotedPath(const std::filesystem::path& path);

// The cause of a failed file operation (an errno value): Russian where the player can act on
// it, the system's own words for the rest.
std::string FileErrorCause(int error);

// Fills `into` from the start of the file; a missing, unreadable or shorter file is a
// FileError. Bytes past the buffer are never read.
void ReadFileStart(const std::filesystem::path& path, std::span<std::uint8_t> into);

template <std::size_t N>
std::array<std::uint8_t, N> ReadFileStart(const std::filesystem::path& path) {
  std::array<std::uint8_t, N> bytes{};
  ReadFileStart(path, bytes);
  return bytes;
}

// Every byte of the file. Throws FileError.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Writes the bytes to a new file beside the target and moves it over the target, so neither
// a failed write nor a killed program leaves a shortened file. A write-protected file refuses
// the write; a symbolic link is written through and stays; a hard link is split (the other
// names keep the old bytes whole); a writable file that cannot be replaced (in a read-only
// folder, or another user's in a sticky one) is written in place, after a check that the
// file-size limit and the disk leave room for all of it. Throws FileError; a failed write
// leaves the old file as it was and no new file beside it.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Makes the file with these bytes, whole, unless something already has its name (even a
// dangling link): then nothing is written and the answer is false. Throws FileError.
bool CreateFileOnce(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::filesystem::perms mode);

// Whether a name in a folder is one of the new files the writes above make for `target`. One
// left by a writer that died is removed by the next write to the same target.
bool IsTemporaryFor(const std::filesystem::path& target, const std::filesystem::path& name);

// An exclusive lock for a read-change-write of `file`, held until it is destroyed: flock on
// the file `.name.lock` beside it, made when missing. Where that cannot be made (a read-only
// folder, where the file can only be written in place) the file itself is locked. Waits at
// most `wait`; a lock still held by another process then is a FileError naming the file. A
// file system without locks leaves the update unlocked, as it was before locks.
class UpdateLock {
 public:
  UpdateLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

  // The name of the lock file for `file`.
  static std::filesystem::path LockFileFor(const std::filesystem::path& file);

 private:
  int fd_ = -1;
};

}  // namespace zalmo::platform
