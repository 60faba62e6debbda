// The game's fixed-size files on disk: their little-endian fields, the read of a whole
// prefix, the write that never leaves a torn file, and what a player is told when one fails.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace zalmo {

// A file that cannot be read or written. The text is for the player: it names the file and
// the cause, in Russian like the rest of the interface.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file's name as every message quotes it: «name».
std::string QuotedPath(const std::filesystem::path& path);

// The cause of a failed file operation (an errno value): Russian where the player can act on
// it, the system's own words for the rest.
std::string FileErrorCause(int error);

// An integer stored low byte first, as every record of the game keeps it.
template <std::integral T>
constexpr void PutLittleEndian(std::uint8_t* at, T value) {
  const auto u = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t n = 0; n < sizeof(T); ++n) at[n] = static_cast<std::uint8_t>(u >> (8 * n));
}

template <std::integral T>
constexpr T GetLittleEndian(const std::uint8_t* at) {
  std::uint64_t u = 0;
  for (std::size_t n = 0; n < sizeof(T); ++n) u |= std::uint64_t{at[n]} << (8 * n);
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(u));
}

// Fills `into` from the start of the file; a missing, unreadable or shorter file is a
// FileError. Bytes past the buffer are never read.
void ReadFileStart(const std::filesystem::path& path, std::span<std::uint8_t> into);

template <std::size_t N>
std::array<std::uint8_t, N> ReadFileStart(const std::filesystem::path& path) {
  std::array<std::uint8_t, N> bytes{};
  ReadFileStart(path, bytes);
  return bytes;
}

// Writes the bytes to a new file beside the target and moves it over the target, so neither
// a failed write nor a killed program leaves a shortened file. A write-protected file refuses
// the write; a symbolic link is written through and stays; a hard link is split (the other
// names keep the old bytes whole); a writable file that cannot be replaced (in a read-only
// folder, or another user's in a sticky one) is written in place. Throws FileError; a failed
// replacing write leaves the old file as it was.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Whether a name in a folder is one of WriteFileReplacing's new files for `target`. One left
// by a writer that died is removed by the next write to the same target.
bool IsTemporaryFor(const std::filesystem::path& target, const std::filesystem::path& name);

}  // namespace zalmo
