// Reading a file the game needs: its first bytes or all of them. Only a regular file is read,
// and no open waits: a pipe, a device or a folder is refused with the reason.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace zalmo::platform {

// Fills `into` from the start of the file; a missing, unreadable, irregular or shorter file
// is a FileError. Bytes past the buffer are never read.
void ReadFileStart(const std::filesystem::path& path, std::span<std::uint8_t> into);

template <std::size_t N>
std::array<std::uint8_t, N> ReadFileStart(const std::filesystem::path& path) {
  std::array<std::uint8_t, N> bytes{};
  ReadFileStart(path, bytes);
  return bytes;
}

// Every byte of the file. Throws FileError.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

}  // namespace zalmo::platform
