// The game's data as the tests make it: shapes by their cubes, an empty well, records and
// tables, and the bytes of the settings, pieces and best-results files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/cham.h"
#include "game/game.h"
#include "game/record.h"
#include "game/types.h"

namespace zalmo::support {

using Bytes = std::vector<std::uint8_t>;

// --- shapes and wells ---

struct Cell3 {
  int X, Y, Z;
  bool operator==(const Cell3&) const = default;
};

// A shape of these box cells (I, J, K), 1..4.
inline TBlock Cubes(std::initializer_list<Cell3> boxCells) {
  TBlock block{};
  for (const Cell3& c : boxCells) block[static_cast<std::size_t>(BoxIndex(c.X, c.Y, c.Z))] = 1;
  return block;
}

// The filled box cells of a shape, I outermost.
inline std::vector<Cell3> CubesOf(const TBlock& block) {
  std::vector<Cell3> cubes;
  for (int i = 1; i <= BoxSize; ++i)
    for (int j = 1; j <= BoxSize; ++j)
      for (int k = 1; k <= BoxSize; ++k)
        if (block[static_cast<std::size_t>(BoxIndex(i, j, k))] != 0) cubes.push_back({i, j, k});
  return cubes;
}

inline TBlock FullBox() {
  TBlock shape;
  shape.fill(1);
  return shape;
}

// A library of one shape five times.
inline TBlockLibrary Library(const TBlock& shape) {
  TBlockLibrary library;
  library.fill(shape);
  return library;
}

inline TPole FreshPole() {
  TPole pole;
  MakeFreshPole(pole);
  return pole;
}

// --- records and tables ---

// A saved-game record from the first RecordSize bytes.
inline TGameState StateFrom(const std::string& bytes) {
  return ReadRecord(std::span<const std::uint8_t, RecordSize>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), RecordSize));
}

// A best-results table with the names P1 .. P5 and these scores.
inline TChamTable TableOf(std::array<std::uint16_t, 5> scores) {
  TChamTable table;
  for (std::size_t n = 0; n < 5; ++n) {
    table.Entries[n].SetName("P" + std::to_string(n + 1));
    table.Entries[n].Score = scores[n];
  }
  return table;
}

// Bytes that differ from run to run of `seed`, so a write of old bytes is told from new ones.
inline std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned v = seed;
  for (char& b : bytes) {
    v = v * 1103515245u + 12345u;
    b = static_cast<char>(v >> 16);
  }
  return bytes;
}

// --- the files' bytes ---

// The settings record: Music, a filler byte, Interval little-endian.
inline Bytes Settings(std::uint8_t music, std::uint16_t interval) {
  return {music, 0, static_cast<std::uint8_t>(interval & 0xFF),
          static_cast<std::uint8_t>(interval >> 8)};
}

// The piece library file: the five shapes in order.
inline Bytes Pieces(const TBlockLibrary& library) {
  Bytes bytes;
  for (const TBlock& shape : library) bytes.insert(bytes.end(), shape.begin(), shape.end());
  return bytes;
}

// Places of the best results: a name's bytes (code page 1251) and the score.
using Places = std::vector<std::pair<std::string, std::uint16_t>>;

// The best-results file: the given places, names cut at 25 bytes, then "None" and 0 for the
// rest.
inline Bytes BestResults(const Places& places) {
  Bytes bytes(140, 0);
  for (std::size_t place = 0; place < 5; ++place) {
    const bool given = place < places.size();
    const std::string name = given ? places[place].first.substr(0, 25) : std::string("None");
    const std::uint16_t score = given ? places[place].second : 0;
    const std::size_t at = place * 28;
    bytes[at] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    bytes[at + 26] = static_cast<std::uint8_t>(score & 0xFF);
    bytes[at + 27] = static_cast<std::uint8_t>(score >> 8);
  }
  return bytes;
}

}  // namespace zalmo::support
