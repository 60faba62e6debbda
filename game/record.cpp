#include "game/record.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace zalmo {

namespace {

void PutU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutI32(std::uint8_t* at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int n = 0; n < 4; ++n) at[n] = static_cast<std::uint8_t>(u >> (8 * n));
}

std::uint16_t GetU16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::int32_t GetI32(const std::uint8_t* at) {
  std::uint32_t u = 0;
  for (int n = 0; n < 4; ++n) u |= static_cast<std::uint32_t>(at[n]) << (8 * n);
  return static_cast<std::int32_t>(u);
}

// The cells of a well lie in the file in the order of the array: Count, then Color. A cell
// is those two bytes in that order with nothing between, so the array is the file's bytes.
static_assert(sizeof(TCell) == 2 && offsetof(TCell, Count) == 0 && offsetof(TCell, Color) == 1);
static_assert(sizeof(TPole) == 2 * PoleCells);

void PutPole(std::uint8_t* at, const TPole& pole) {
  std::memcpy(at, pole.Cells.data(), sizeof pole.Cells);
}

void GetPole(const std::uint8_t* at, TPole& pole) {
  std::memcpy(pole.Cells.data(), at, sizeof pole.Cells);
}

std::string Quoted(const std::filesystem::path& path) { return "«" + path.string() + "»"; }

// Russian for the causes a player can act on; the system's own text for the rest.
std::string Cause(int error) {
  switch (error) {
    case ENOENT: return "не найден";
    case EACCES:
    case EPERM: return "нет доступа";
    case EISDIR: return "это папка, а не файл";
    case ENOSPC: return "на диске нет места";
    case EROFS: return "диск доступен только для чтения";
    case EDQUOT: return "превышена дисковая квота";
    default: return std::strerror(error);
  }
}

std::string Bytes(std::size_t n) {
  const std::size_t last = n % 10;
  const std::size_t lastTwo = n % 100;
  const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
  return std::to_string(n) + (few ? " байта" : " байт");
}

[[noreturn]] void ThrowReadError(const std::filesystem::path& path, int error) {
  if (error == ENOENT) throw FileError("Файл " + Quoted(path) + " не найден");
  throw FileError("Не удалось прочитать файл " + Quoted(path) + ": " + Cause(error));
}

[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, int error) {
  const std::string cause = error == ENOENT ? "папка не найдена" : Cause(error);
  throw FileError("Не удалось записать файл " + Quoted(path) + ": " + cause);
}

// A name beside the target that no other writer of ours picks at the same time.
std::filesystem::path TempPathFor(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) on the chained operator+.
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-";
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter++);
  temp.replace_filename(name);
  return temp;
}

}  // namespace

RecordBytes WriteRecord(const TGameState& state) {
  RecordBytes bytes{};
  std::uint8_t* b = bytes.data();
  PutPole(b + RecordOffset::BasePole, state.BasePole);
  PutPole(b + RecordOffset::Pole, state.Pole);
  std::memcpy(b + RecordOffset::Block, state.Block.data(), state.Block.size());
  b[RecordOffset::BlockColor] = state.BlockColor;
  std::memcpy(b + RecordOffset::Pad1, state.Pad1.data(), state.Pad1.size());
  PutI32(b + RecordOffset::BlockX, state.BlockX);
  PutI32(b + RecordOffset::BlockY, state.BlockY);
  PutI32(b + RecordOffset::BlockZ, state.BlockZ);
  PutU16(b + RecordOffset::Score, state.Score);
  std::memcpy(b + RecordOffset::Pad2, state.Pad2.data(), state.Pad2.size());
  return bytes;
}

TGameState ReadRecord(std::span<const std::uint8_t, RecordSize> bytes) {
  TGameState state;
  const std::uint8_t* b = bytes.data();
  GetPole(b + RecordOffset::BasePole, state.BasePole);
  GetPole(b + RecordOffset::Pole, state.Pole);
  std::memcpy(state.Block.data(), b + RecordOffset::Block, state.Block.size());
  state.BlockColor = b[RecordOffset::BlockColor];
  std::memcpy(state.Pad1.data(), b + RecordOffset::Pad1, state.Pad1.size());
  state.BlockX = GetI32(b + RecordOffset::BlockX);
  state.BlockY = GetI32(b + RecordOffset::BlockY);
  state.BlockZ = GetI32(b + RecordOffset::BlockZ);
  state.Score = GetU16(b + RecordOffset::Score);
  std::memcpy(state.Pad2.data(), b + RecordOffset::Pad2, state.Pad2.size());
  return state;
}

std::string ReadFilePrefix(const std::filesystem::path& path, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowReadError(path, errno);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    ThrowReadError(path, EISDIR);
  }
  std::string data(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data.data() + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ThrowReadError(path, error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < size) {
    throw FileError("Файл " + Quoted(path) + " короче, чем нужно: " + Bytes(got) + " вместо " +
                    std::to_string(size));
  }
  return data;
}

void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path temp = TempPathFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) ThrowWriteError(path, errno);

  auto fail = [&](int error, bool open) {
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    ThrowWriteError(path, error);
  };

  // The replacement keeps the permissions of the file it replaces.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, true);
    }
    done += static_cast<std::size_t>(n);
  }
  // On the disk before the rename, so a crash leaves the old file or the whole new one.
  if (::fsync(fd) != 0) fail(errno, true);
  if (::close(fd) != 0) fail(errno, false);
  if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno, false);
}

TGameState LoadGameFile(const std::filesystem::path& path) {
  const std::string data = ReadFilePrefix(path, RecordSize);
  return ReadRecord(std::span<const std::uint8_t, RecordSize>(
      reinterpret_cast<const std::uint8_t*>(data.data()), RecordSize));
}

void SaveGameFile(const std::filesystem::path& path, const TGameState& state) {
  WriteFileReplacing(path, WriteRecord(state));
}

TBlockLibrary LoadBlockLibrary(const std::filesystem::path& path) {
  const std::string data = ReadFilePrefix(path, LibrarySize);
  TBlockLibrary library{};
  for (std::size_t n = 0; n < LibrarySize; ++n) {
    library[n / BoxCells][n % BoxCells] = static_cast<std::uint8_t>(data[n]);
  }
  return library;
}

std::array<std::uint8_t, LibrarySize> WriteBlockLibrary(const TBlockLibrary& library) {
  std::array<std::uint8_t, LibrarySize> bytes{};
  for (std::size_t n = 0; n < LibrarySize; ++n) bytes[n] = library[n / BoxCells][n % BoxCells];
  return bytes;
}

}  // namespace zalmo
