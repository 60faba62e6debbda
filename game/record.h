// The bytes of the game's files: the saved-game record and the piece library.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/types.h"

namespace zalmo {

inline constexpr std::size_t RecordSize = 5684;
inline constexpr std::size_t LibrarySize = 320;

// Offsets of the saved-game record, little-endian.
namespace RecordOffset {
inline constexpr std::size_t BasePole = 0;
inline constexpr std::size_t Pole = 2800;
inline constexpr std::size_t Block = 5600;
inline constexpr std::size_t BlockColor = 5664;
inline constexpr std::size_t Pad1 = 5665;
inline constexpr std::size_t BlockX = 5668;
inline constexpr std::size_t BlockY = 5672;
inline constexpr std::size_t BlockZ = 5676;
inline constexpr std::size_t Score = 5680;
inline constexpr std::size_t Pad2 = 5682;
}  // namespace RecordOffset

using RecordBytes = std::array<std::uint8_t, RecordSize>;

RecordBytes WriteRecord(const TGameState& state);
TGameState ReadRecord(std::span<const std::uint8_t, RecordSize> bytes);

// The piece library: five shapes of 64 bytes each.
TBlockLibrary ReadBlockLibrary(std::span<const std::uint8_t, LibrarySize> bytes);
std::array<std::uint8_t, LibrarySize> WriteBlockLibrary(const TBlockLibrary& library);

}  // namespace zalmo
