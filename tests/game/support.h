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
#include "tests/support/game_data.h"

namespace zalmo::test {

using support::Cell3;
using support::Cubes;
using support::CubesOf;
using support::FreshPole;
using support::PatternBytes;
using support::StateFrom;
using support::TableOf;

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

// A flat 2 x 2 square in box layer 2.
inline const TBlock kSquare = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}});
// Three arms from one corner: no quarter turn maps it onto itself.
inline const TBlock kTripod = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {2, 2, 3}});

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

}  // namespace zalmo::test
