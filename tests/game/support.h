// Small fixtures for the rules' tests: a scripted chance, shapes by their cubes, wells.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/cham.h"
#include "game/game.h"
#include "game/record.h"

namespace zalmo::test {

// Gives the scripted values in order, then 0; remembers the n of every draw.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<int> values) : values_(values) {}
  int Next(int n) override {
    Draws.push_back(n);
    const int v = next_ < values_.size() ? values_[next_++] : 0;
    EXPECT_TRUE(v >= 0 && v < n) << "scripted value " << v << " for Next(" << n << ")";
    return v;
  }
  std::vector<int> Draws;

 private:
  std::vector<int> values_;
  std::size_t next_ = 0;
};

struct Cell3 {
  int X, Y, Z;
  bool operator==(const Cell3&) const = default;
};

inline TBlock Cubes(std::initializer_list<Cell3> boxCells) {
  TBlock block{};
  for (const Cell3& c : boxCells) block[static_cast<std::size_t>(BoxIndex(c.X, c.Y, c.Z))] = 1;
  return block;
}

// A flat 2 x 2 square in box layer 2.
inline const TBlock kSquare = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}});
// Three arms from one corner: no quarter turn maps it onto itself.
inline const TBlock kTripod = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {2, 2, 3}});

// The filled box cells of a shape, I outermost.
inline std::vector<Cell3> CubesOf(const TBlock& block) {
  std::vector<Cell3> cubes;
  for (int i = 1; i <= BoxSize; ++i)
    for (int j = 1; j <= BoxSize; ++j)
      for (int k = 1; k <= BoxSize; ++k)
        if (block[static_cast<std::size_t>(BoxIndex(i, j, k))] != 0) cubes.push_back({i, j, k});
  return cubes;
}

// Occupied interior cells, x outermost.
inline std::vector<Cell3> OccupiedInterior(const TPole& pole) {
  std::vector<Cell3> cells;
  for (int x = 1; x <= InteriorLastXY; ++x)
    for (int y = 1; y <= InteriorLastXY; ++y)
      for (int z = 1; z <= InteriorLastZ; ++z)
        if (pole.at(x, y, z).Count != 0) cells.push_back({x, y, z});
  return cells;
}

inline void Put(TPole& pole, Cell3 c, std::uint8_t color = 1) {
  pole.at(c.X, c.Y, c.Z) = {1, color};
}

inline void FillLayer(TPole& pole, int z, std::uint8_t color = 1) {
  for (int x = 1; x <= InteriorLastXY; ++x)
    for (int y = 1; y <= InteriorLastXY; ++y) Put(pole, {x, y, z}, color);
}

inline TPole FreshPole() {
  TPole pole;
  MakeFreshPole(pole);
  return pole;
}

// A game in progress on an empty well: the piece at (x, y, z), Pole composed if it fits.
inline Game PlayingGame(const TBlock& block, std::int32_t x = EntryX, std::int32_t y = EntryY,
                        std::int32_t z = 1, std::uint8_t color = 2) {
  Game game;
  game.S.BasePole = FreshPole();
  game.S.Pole = game.S.BasePole;
  game.S.Block = block;
  game.S.BlockColor = color;
  game.S.BlockX = x;
  game.S.BlockY = y;
  game.S.BlockZ = z;
  TPole trial;
  if (ComposeBlock(game.S.BasePole, block, x, y, z, color, trial)) game.S.Pole = trial;
  game.Playing = true;
  // Library shapes told apart by their cube count: shape r has r + 1 cubes in box layer 2.
  for (int r = 0; r < PieceCount; ++r) {
    TBlock shape{};
    for (int n = 0; n <= r; ++n) shape[static_cast<std::size_t>(BoxIndex(2 + n % 2, 2 + n / 2 % 2, 2 + n / 4))] = 1;
    game.Blocks[static_cast<std::size_t>(r)] = shape;
  }
  return game;
}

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

}  // namespace zalmo::test
