// An exclusive lock for a read-change-write of a file, so that two copies of the game
// updating it at once both keep their changes.
#pragma once

#include <chrono>
#include <filesystem>

namespace zalmo::platform {

// Held until it is destroyed: flock on the file `.name.lock` beside it (LockFileFor), made
// when missing. Where that cannot be made (a read-only folder, where the file can only be
// written in place) the file itself is locked. Waits at most `wait`; a lock still held by
// another process then is a FileError naming the file. A file system without locks, or a file
// that cannot be read (its read says why), leaves the update unlocked.
class UpdateLock {
 public:
  UpdateLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace zalmo::platform
