/*
 * Turns the game state and the piece library into fixed-size byte arrays and back. Each write
 * function has a read function that walks the same offsets, so a state written and read again
 * compares equal. Wells and shapes are copied as raw bytes, while the wider numbers go through the
 * little-endian helpers.
 */
#include "game/record.h"

#include <cstddef>
#include <cstring>

#include "game/bytes.h"

namespace zalmo {

namespace {

// The cells of a well lie in the file in the order of the array: Count, then Color. A cell
// is those two bytes in that order with nothing between, so the array is the file's bytes.
static_assert(sizeof(TCell) == 2 && offsetof(TCell, Count) == 0 && offsetof(TCell, Color) == 1);
// 2 * 1400 = 2800 bytes, exactly the distance from BasePole to Pole and from Pole to Block; a
// larger TPole would make the copies below overrun the next field.
static_assert(sizeof(TPole) == 2 * PoleCells);

void PutPole(std::uint8_t* at, const TPole& pole) {
  std::memcpy(at, pole.Cells.data(), sizeof pole.Cells);
}

void GetPole(const std::uint8_t* at, TPole& pole) {
  std::memcpy(pole.Cells.data(), at, sizeof pole.Cells);
}

}  // namespace

RecordBytes WriteRecord(const TGameState& state) {
  RecordBytes bytes{};
  std::uint8_t* b = bytes.data();
  PutPole(b + RecordOffset::BasePole, state.BasePole);
  PutPole(b + RecordOffset::Pole, state.Pole);
  std::memcpy(b + RecordOffset::Block, state.Block.data(), state.Block.size());
  b[RecordOffset::BlockColor] = state.BlockColor;
  // The padding is carried along, so a loaded record is written back byte for byte.
  std::memcpy(b + RecordOffset::Pad1, state.Pad1.data(), state.Pad1.size());
  PutLittleEndian(b + RecordOffset::BlockX, state.BlockX);
  PutLittleEndian(b + RecordOffset::BlockY, state.BlockY);
  PutLittleEndian(b + RecordOffset::BlockZ, state.BlockZ);
  PutLittleEndian(b + RecordOffset::Score, state.Score);
  std::memcpy(b + RecordOffset::Pad2, state.Pad2.data(), state.Pad2.size());
  return bytes;
}

// Fields are taken as stored, with no range check here: BlockX, for one, can be any 32-bit value.
TGameState ReadRecord(std::span<const std::uint8_t, RecordSize> bytes) {
  TGameState state;
  const std::uint8_t* b = bytes.data();
  GetPole(b + RecordOffset::BasePole, state.BasePole);
  GetPole(b + RecordOffset::Pole, state.Pole);
  std::memcpy(state.Block.data(), b + RecordOffset::Block, state.Block.size());
  state.BlockColor = b[RecordOffset::BlockColor];
  std::memcpy(state.Pad1.data(), b + RecordOffset::Pad1, state.Pad1.size());
  state.BlockX = GetLittleEndian<std::int32_t>(b + RecordOffset::BlockX);
  state.BlockY = GetLittleEndian<std::int32_t>(b + RecordOffset::BlockY);
  state.BlockZ = GetLittleEndian<std::int32_t>(b + RecordOffset::BlockZ);
  state.Score = GetLittleEndian<std::uint16_t>(b + RecordOffset::Score);
  std::memcpy(state.Pad2.data(), b + RecordOffset::Pad2, state.Pad2.size());
  return state;
}

TBlockLibrary ReadBlockLibrary(std::span<const std::uint8_t, LibrarySize> data) {
  TBlockLibrary library{};
  // Shapes follow each other without gaps: byte 70 is library[1][6], since 70 = 1 * 64 + 6.
  for (std::size_t n = 0; n < LibrarySize; ++n) library[n / BoxCells][n % BoxCells] = data[n];
  return library;
}

std::array<std::uint8_t, LibrarySize> WriteBlockLibrary(const TBlockLibrary& library) {
  std::array<std::uint8_t, LibrarySize> bytes{};
  for (std::size_t n = 0; n < LibrarySize; ++n) bytes[n] = library[n / BoxCells][n % BoxCells];
  return bytes;
}

}  // namespace zalmo
