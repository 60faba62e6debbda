// What a player is told when a file cannot be read or written.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/error.h"

namespace zalmo::platform {

// A file that cannot be read or written. The text names the file and the cause.
class FileError : public Error {
 public:
  explicit FileError(const std::string& text, std::filesystem::path path = {}, int error = 0)
      : platform::Error(text), path_(std::move(path)), error_(error) {}
  // The file or folder the failed call named, and its errno; 0 when no call failed (a file
  // too short, or a text made elsewhere).
  const std::filesystem::path& Path() const { return path_; }
  int Errno() const { return error_; }

 private:
  std::filesystem::path path_;
  int error_;
};

// A file's name as every message quotes it: «name».
std::string QuotedPath(const std::filesystem::path& path);

// The cause of a failed file operation (an errno value), in Russian.
std::string FileErrorCause(int error);

// Why a path whose stat() gave `mode` is no regular file: a folder, or a pipe, a device or a
// socket.
std::string NotRegularCause(mode_t mode);

// «Не удалось записать файл «name»: cause».
std::string WriteFailure(const std::filesystem::path& path, const std::string& cause);

[[noreturn]] void ThrowReadError(const std::filesystem::path& path, int error);
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, int error);
// What stat() called `mode`, not a regular file, where a file was to be read or written:
// refused before anything waits on it. A folder carries EISDIR, the others no errno.
[[noreturn]] void ThrowNotRegular(const std::filesystem::path& path, mode_t mode, bool writing);
// The file ended after `got` of the `wanted` bytes.
[[noreturn]] void ThrowShortFile(const std::filesystem::path& path, std::size_t got,
                                 std::size_t wanted);

}  // namespace zalmo::platform
