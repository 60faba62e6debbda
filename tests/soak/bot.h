// A player that aims: for the piece that just entered, it tries every shape the turn keys can
// make and every place the sideways keys can reach, drops each straight down on the landed
// cells, and picks the landing that clears most layers, then sits lowest, then leaves fewest
// empty cells under it. It answers with the keys to press; Space then drops the piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game.h"

namespace zalmo::soak {

// Fixed-size lists: the bot plans every piece, and heap traffic there would only blur the
// soak's memory figures.
template <typename T, std::size_t N>
class SmallList {
 public:
  void push_back(const T& value) { items_.at(size_++) = value; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t n) { return items_[n]; }

 private:
  std::array<T, N> items_{};
  std::size_t size_ = 0;
};

struct Cube {
  int i, j, k;  // 0..3 inside the box
};
using Cubes = SmallList<Cube, BoxCells>;
// Turns (at most a few) and then sideways steps across the well.
using KeyList = SmallList<Key, 40>;

inline Cubes CubesOf(const TBlock& shape) {
  Cubes cubes;
  for (int i = 1; i <= BoxSize; ++i) {
    for (int j = 1; j <= BoxSize; ++j) {
      for (int k = 1; k <= BoxSize; ++k) {
        if (shape[static_cast<std::size_t>(BoxIndex(i, j, k))] != 0)
          cubes.push_back({i - 1, j - 1, k - 1});
      }
    }
  }
  return cubes;
}

// The rule the game applies, on the cubes alone: every cube inside the array on an empty cell.
inline bool FitsOn(const TPole& base, const Cubes& cubes, int x, int y, int z) {
  for (const Cube& c : cubes) {
    const int cx = x + c.i, cy = y + c.j, cz = z + c.k;
    if (!InPoleArray(cx, cy, cz) || base.at(cx, cy, cz).Count != 0) return false;
  }
  return true;
}

class Bot {
 public:
  // The keys that turn and move the piece, from where it stands, to the chosen landing.
  // Empty when nothing fits: Space alone then ends the game.
  KeyList Plan(const Game& game) {
    const TGameState& s = game.S;
    const int z = s.BlockZ;
    std::array<int, PoleSizeZ> filled{};
    for (int lz = InteriorFirst; lz <= InteriorLastZ; ++lz) {
      for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
        for (int y = InteriorFirst; y <= InteriorLastXY; ++y)
          filled[lz] += s.BasePole.at(x, y, lz).Count;
      }
    }

    // Every shape the turn keys reach in place, with the shortest key sequence to it.
    // A shape has at most 24 turned positions.
    SmallList<Option, 24> shapes;
    shapes.push_back({s.Block, {}});
    for (std::size_t n = 0; n < shapes.size(); ++n) {
      for (const Key key : {Key::Q, Key::W, Key::E}) {
        const TurnType type = key == Key::Q   ? TurnType::AboutY
                               : key == Key::W ? TurnType::AboutZ
                                               : TurnType::AboutX;
        const TBlock turned = TurnedBlock(shapes[n].shape, type);
        if (!FitsOn(s.BasePole, CubesOf(turned), s.BlockX, s.BlockY, z)) continue;
        bool known = false;
        for (const Option& o : shapes) known = known || o.shape == turned;
        if (known) continue;
        Option next = shapes[n];
        next.shape = turned;
        next.keys.push_back(key);
        shapes.push_back(next);
      }
    }

    best_ = {};
    for (const Option& option : shapes) {
      const Cubes cubes = CubesOf(option.shape);
      for (int x = -BoxSize + 1; x < PoleSizeX; ++x) {
        for (int y = -BoxSize + 1; y < PoleSizeY; ++y) {
          if (!Reachable(s.BasePole, cubes, s.BlockX, s.BlockY, x, y, z)) continue;
          int land = z;
          while (FitsOn(s.BasePole, cubes, x, y, land + 1)) ++land;
          Consider(s.BasePole, filled, cubes, option.keys, x, y, land, s.BlockX, s.BlockY);
        }
      }
    }
    return best_.keys;
  }

 private:
  struct Option {
    TBlock shape;
    KeyList keys;
  };
  struct Choice {
    long score = -1'000'000'000;
    KeyList keys;
  };

  // Sideways along x, then along y, every step on free cells, as the keys will move it.
  static bool Reachable(const TPole& base, const Cubes& cubes, int fromX, int fromY,
                        int x, int y, int z) {
    for (int cx = fromX; cx != x; cx += x > fromX ? 1 : -1) {
      if (!FitsOn(base, cubes, cx, fromY, z)) return false;
    }
    for (int cy = fromY; cy != y; cy += y > fromY ? 1 : -1) {
      if (!FitsOn(base, cubes, x, cy, z)) return false;
    }
    return FitsOn(base, cubes, x, y, z);
  }

  void Consider(const TPole& base, const std::array<int, PoleSizeZ>& filled,
                const Cubes& cubes, const KeyList& turns, int x, int y,
                int land, int fromX, int fromY) {
    std::array<int, PoleSizeZ> after = filled;
    long depth = 0;
    long holes = 0;
    for (const Cube& c : cubes) {
      const int cz = land + c.k;
      ++after[static_cast<std::size_t>(cz)];
      depth += cz;
      const int bx = x + c.i, by = y + c.j;
      bool under = false;  // the cell below is the piece's own
      for (const Cube& d : cubes) under = under || (d.i == c.i && d.j == c.j && d.k == c.k + 1);
      if (!under && cz + 1 <= InteriorLastZ && base.at(bx, by, cz + 1).Count == 0) ++holes;
    }
    long cleared = 0;
    for (int lz = InteriorFirst; lz <= InteriorLastZ; ++lz) cleared += after[lz] == LayerCells;
    const long score = cleared * 10'000 + depth * 10 - holes * 25;
    if (score <= best_.score) return;
    best_.score = score;
    best_.keys = turns;
    // Up is +x, Down -x, Right +y, Left -y.
    for (int cx = fromX; cx != x; cx += x > fromX ? 1 : -1)
      best_.keys.push_back(x > fromX ? Key::Up : Key::Down);
    for (int cy = fromY; cy != y; cy += y > fromY ? 1 : -1)
      best_.keys.push_back(y > fromY ? Key::Right : Key::Left);
  }

  Choice best_;
};

}  // namespace zalmo::soak
