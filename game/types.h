// The data of a game: the well, a piece shape, the game-state record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zalmo {

// Extents of the well's array, walls included: x, y 0..9, z 0..13 (z grows downward).
inline constexpr int PoleSizeX = 10;
inline constexpr int PoleSizeY = 10;
inline constexpr int PoleSizeZ = 14;
inline constexpr int PoleCells = PoleSizeX * PoleSizeY * PoleSizeZ;  // 1400

// The playable interior: x, y 1..8, z 1..12 (layer 1 at the top).
inline constexpr int InteriorFirst = 1;
inline constexpr int InteriorLastXY = 8;
inline constexpr int InteriorLastZ = 12;
inline constexpr int InteriorSizeXY = InteriorLastXY - InteriorFirst + 1;  // 8
inline constexpr int InteriorSizeZ = InteriorLastZ - InteriorFirst + 1;    // 12
inline constexpr int LayerCells = InteriorSizeXY * InteriorSizeXY;         // 64

// A piece's box: 4 x 4 x 4, indices I, J, K 1..4 along x, y, z.
inline constexpr int BoxSize = 4;
inline constexpr int BoxCells = BoxSize * BoxSize * BoxSize;  // 64
inline constexpr int PieceCount = 5;
inline constexpr int ColorCount = 5;

// Where a new piece's box enters the well.
inline constexpr int EntryX = 3;
inline constexpr int EntryY = 3;
inline constexpr int EntryZ = 0;

struct TCell {
  std::uint8_t Count = 0;  // 0 empty, 1 occupied, 2+ only in a trial composition (overlap)
  std::uint8_t Color = 0;  // 1..5; kept when the cell empties
  bool operator==(const TCell&) const = default;
};

// Cell (x, y, z) sits at index 140x + 14y + z: z fastest, as in the file (byte 280x + 28y + 2z).
constexpr int PoleIndex(int x, int y, int z) {
  return (x * PoleSizeY + y) * PoleSizeZ + z;
}

// Wide enough for a piece's offset from a saved file plus its box index.
constexpr bool InPoleArray(std::int64_t x, std::int64_t y, std::int64_t z) {
  return x >= 0 && x < PoleSizeX && y >= 0 && y < PoleSizeY && z >= 0 && z < PoleSizeZ;
}

constexpr bool IsWallCell(int x, int y, int z) {
  return x == 0 || x == PoleSizeX - 1 || y == 0 || y == PoleSizeY - 1 || z == 0 ||
         z == PoleSizeZ - 1;
}

struct TPole {
  std::array<TCell, PoleCells> Cells{};

  // Callers pass indices inside the array; InPoleArray() tells.
  TCell& at(int x, int y, int z) { return Cells[static_cast<std::size_t>(PoleIndex(x, y, z))]; }
  const TCell& at(int x, int y, int z) const {
    return Cells[static_cast<std::size_t>(PoleIndex(x, y, z))];
  }
  bool operator==(const TPole&) const = default;
};

// Box cell (I, J, K), each 1..4, is byte 16(I-1) + 4(J-1) + (K-1): K fastest.
constexpr int BoxIndex(int i, int j, int k) {
  return ((i - 1) * BoxSize + (j - 1)) * BoxSize + (k - 1);
}

using TBlock = std::array<std::uint8_t, BoxCells>;

// The whole game; its bytes (see record.h) are also a saved-game file.
struct TGameState {
  TPole BasePole;   // walls and landed cubes
  TPole Pole;       // BasePole with the falling piece: the well that is drawn
  TBlock Block{};   // the falling piece's shape
  std::uint8_t BlockColor = 0;
  std::array<std::uint8_t, 3> Pad1{};  // alignment bytes of the file, kept as loaded
  std::int32_t BlockX = 0;
  std::int32_t BlockY = 0;
  std::int32_t BlockZ = 0;
  std::uint16_t Score = 0;
  std::array<std::uint8_t, 2> Pad2{};  // alignment bytes of the file, kept as loaded
  bool operator==(const TGameState&) const = default;
};

using TBlockLibrary = std::array<TBlock, PieceCount>;

}  // namespace zalmo
