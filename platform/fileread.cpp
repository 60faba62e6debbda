#include "platform/fileread.h"

#include <sys/stat.h>

#include "platform/fd.h"
#include "platform/fileerror.h"

namespace zalmo::platform {

namespace fs = std::filesystem;

namespace {

// A regular file, opened for reading. A pipe or a device is refused before it is opened, as
// opening one can wait for a writer or touch the hardware; O_NONBLOCK covers one put in its
// place meanwhile.
Fd OpenRegular(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowReadError(path, errno);
  if (!S_ISREG(info.st_mode)) ThrowNotRegular(path, info.st_mode, false);
  Fd fd = Open(path, O_RDONLY | O_NONBLOCK);
  if (!fd) ThrowReadError(path, errno);
  if (::fstat(fd.Get(), &info) != 0) ThrowReadError(path, errno);
  if (!S_ISREG(info.st_mode)) ThrowNotRegular(path, info.st_mode, false);
  return fd;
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

}  // namespace

void ReadFileStart(const fs::path& path, std::span<std::uint8_t> into) {
  const Fd fd = OpenRegular(path);
  const std::size_t got = ReadUpTo(fd.Get(), path, into);
  if (got < into.size()) ThrowShortFile(path, got, into.size());
}

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
  const Fd fd = OpenRegular(path);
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

}  // namespace zalmo::platform
