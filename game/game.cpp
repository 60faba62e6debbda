#include "game/game.h"

#include <cstddef>
#include <limits>
#include <optional>

namespace zalmo {

namespace {

// Offsets come from saved files unchecked: adding 1 must wrap, never overflow.
std::int32_t WrappingIncrement(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

// A sideways step to an offset that int32 cannot hold is no step at all.
std::optional<std::int32_t> Step(std::int32_t value, int delta) {
  const std::int64_t next = static_cast<std::int64_t>(value) + delta;
  if (next < std::numeric_limits<std::int32_t>::min() ||
      next > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(next);
}

// A turn type read from anywhere but our own keys may be none of the three.
bool Known(TurnType type) {
  return type == TurnType::AboutY || type == TurnType::AboutZ || type == TurnType::AboutX;
}

}  // namespace

void MakeFreshPole(TPole& pole) {
  for (int x = 0; x < PoleSizeX; ++x) {
    for (int y = 0; y < PoleSizeY; ++y) {
      for (int z = 0; z < PoleSizeZ; ++z) {
        pole.at(x, y, z).Count = IsWallCell(x, y, z) ? 1 : 0;
      }
    }
  }
}

bool CheckPole(const TPole& pole) {
  for (const TCell& cell : pole.Cells) {
    if (cell.Count >= 2) return false;
  }
  return true;
}

bool ComposeBlock(const TPole& base, const TBlock& shape, std::int32_t x, std::int32_t y,
                  std::int32_t z, std::uint8_t color, TPole& trial) {
  trial = base;
  for (int i = 1; i <= BoxSize; ++i) {
    for (int j = 1; j <= BoxSize; ++j) {
      for (int k = 1; k <= BoxSize; ++k) {
        const std::uint8_t b = shape[static_cast<std::size_t>(BoxIndex(i, j, k))];
        if (b == 0) continue;  // empty box cells may stand anywhere, even past the array
        const std::int64_t cx = static_cast<std::int64_t>(x) + i - 1;
        const std::int64_t cy = static_cast<std::int64_t>(y) + j - 1;
        const std::int64_t cz = static_cast<std::int64_t>(z) + k - 1;
        if (!InPoleArray(cx, cy, cz)) return false;  // a cube past the array meets a wall
        TCell& cell = trial.at(static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(cz));
        cell.Count = static_cast<std::uint8_t>(cell.Count + b);
        cell.Color = color;
      }
    }
  }
  return CheckPole(trial);
}

MoveOutcome Move(Game& game, RandomSource& random) {
  TGameState& s = game.S;
  TPole trial;
  if (ComposeBlock(s.BasePole, s.Block, s.BlockX, s.BlockY, s.BlockZ, s.BlockColor, trial)) {
    s.Pole = trial;
    return {MoveResult::Placed, 0};
  }
  if (s.BlockZ == EntryZ + 1) {  // no room at the first fall step
    game.Playing = false;
    return {MoveResult::GameOver, 0};
  }
  if (s.BlockZ == EntryZ) {
    // A new piece that does not fit before its first fall step only waits: landing it here
    // would replace a piece that never entered the well and count cleared layers twice.
    return {MoveResult::Waiting, 0};
  }
  return {MoveResult::Landed, NewBlock(game, random)};
}

bool TestMove(const Game& game, std::int32_t x, std::int32_t y) {
  const TGameState& s = game.S;
  TPole trial;
  return ComposeBlock(s.BasePole, s.Block, x, y, s.BlockZ, s.BlockColor, trial);
}

int NewBlock(Game& game, RandomSource& random) {
  TGameState& s = game.S;
  // Two draws per piece, shape first, then colour.
  const int piece = random.Next(PieceCount);
  s.Block = game.Blocks.at(static_cast<std::size_t>(piece));
  s.BlockColor = static_cast<std::uint8_t>(random.Next(ColorCount) + 1);
  s.BlockX = EntryX;
  s.BlockY = EntryY;
  s.BlockZ = EntryZ;
  s.BasePole = s.Pole;  // the landing: the well as last composed
  return Level(s);
}

void NewGame(Game& game, RandomSource& random) {
  game.S.Score = 0;
  MakeFreshPole(game.S.BasePole);
  MakeFreshPole(game.S.Pole);
  game.Playing = true;
  game.ViewShowing = false;  // a view of the old game must not come back over the new one
  NewBlock(game, random);
}

void StartLoadedGame(Game& game, const TGameState& state) {
  game.S = state;
  game.Playing = true;
  game.ViewShowing = false;
}

bool FindFullLayer(const TPole& pole, std::int32_t& layer) {
  bool found = false;
  for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
    int sum = 0;
    for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y) sum += pole.at(x, y, z).Count;
    }
    if (sum == LayerCells) {
      layer = z;  // keep walking: the deepest full layer goes first
      found = true;
    }
  }
  return found;
}

int Level(TGameState& state) {
  TPole& pole = state.BasePole;
  int cleared = 0;
  std::int32_t n = 0;
  while (FindFullLayer(pole, n)) {
    for (int z = n; z > InteriorFirst; --z) {
      for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
        for (int y = InteriorFirst; y <= InteriorLastXY; ++y) pole.at(x, y, z) = pole.at(x, y, z - 1);
      }
    }
    for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
        pole.at(x, y, InteriorFirst).Count = 0;  // colour stays
      }
    }
    state.Score = static_cast<std::uint16_t>(state.Score + 1);
    ++cleared;
  }
  return cleared;
}

TBlock TurnedBlock(const TBlock& shape, TurnType turnType) {
  if (!Known(turnType)) return shape;
  TBlock turned{};
  constexpr int boxMirror = BoxSize + 1;  // boxMirror - k mirrors the box's 1..4
  for (int i = 1; i <= BoxSize; ++i) {
    for (int j = 1; j <= BoxSize; ++j) {
      for (int k = 1; k <= BoxSize; ++k) {
        int from = 0;
        switch (turnType) {
          case TurnType::AboutY: from = BoxIndex(boxMirror - k, j, i); break;
          case TurnType::AboutZ: from = BoxIndex(j, boxMirror - i, k); break;
          case TurnType::AboutX: from = BoxIndex(i, k, boxMirror - j); break;
        }
        turned[static_cast<std::size_t>(BoxIndex(i, j, k))] = shape[static_cast<std::size_t>(from)];
      }
    }
  }
  return turned;
}

bool Povorot(Game& game, TurnType turnType) {
  if (!Known(turnType)) return false;
  TGameState& s = game.S;
  const TBlock turned = TurnedBlock(s.Block, turnType);
  // Tried against the landed cells alone: Pole still holds the piece in its old shape.
  TPole trial;
  if (!ComposeBlock(s.BasePole, turned, s.BlockX, s.BlockY, s.BlockZ, s.BlockColor, trial)) {
    return false;
  }
  s.Pole = trial;
  s.Block = turned;
  return true;
}

void PolePovorot(Game& game, ViewType viewType) {
  // A second view over a showing one would overwrite the backup with a turned well.
  const bool clockwise = viewType == ViewType::Clockwise;
  if (game.ViewShowing || (!clockwise && viewType != ViewType::CounterClockwise)) return;
  game.Playing = false;
  game.PoleBackup = game.S.Pole;
  const TPole& work = game.PoleBackup;
  constexpr int interiorMirror = InteriorLastXY + 1;  // interiorMirror - x mirrors 1..8
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
        game.S.Pole.at(x, y, z) = clockwise ? work.at(y, interiorMirror - x, z)
                                            : work.at(interiorMirror - y, x, z);
      }
    }
  }
  game.ViewShowing = true;
}

bool EndPolePovorot(Game& game) {
  if (!game.ViewShowing) return false;
  game.S.Pole = game.PoleBackup;
  game.Playing = true;
  game.ViewShowing = false;
  return true;
}

TickOutcome Tick(Game& game, RandomSource& random) {
  game.TickCount = static_cast<std::uint16_t>(game.TickCount + 1);
  if (game.TickCount != TicksPerFallStep) return {};
  game.TickCount = 0;
  game.S.BlockZ = WrappingIncrement(game.S.BlockZ);
  return {true, Move(game, random)};
}

MoveOutcome DownMove(Game& game, RandomSource& random) {
  game.S.BlockZ = WrappingIncrement(game.S.BlockZ);
  return Move(game, random);
}

KeyDownOutcome KeyDown(Game& game, Key key, RandomSource& random) {
  KeyDownOutcome out;
  if (!game.Playing) return out;
  out.Acted = true;
  TGameState& s = game.S;

  // Tries a sideways step and takes it only when the piece fits there.
  auto slide = [&](int dx, int dy) {
    const auto x = Step(s.BlockX, dx);
    const auto y = Step(s.BlockY, dy);
    if (x && y && TestMove(game, *x, *y)) {
      s.BlockX = *x;
      s.BlockY = *y;
    }
  };

  switch (key) {
    case Key::Space:
      out.Move = DownMove(game, random);
      out.LayersCleared += out.Move.LayersCleared;
      if (out.Move.Result == MoveResult::GameOver) {
        // One game over per game: the closing Move would end it a second time.
        out.GameOver = true;
        return out;
      }
      break;
    case Key::Left: slide(0, -1); break;
    case Key::Up: slide(+1, 0); break;
    case Key::Right: slide(0, +1); break;
    case Key::Down: slide(-1, 0); break;
    case Key::Q: Povorot(game, TurnType::AboutY); break;
    case Key::W: Povorot(game, TurnType::AboutZ); break;
    case Key::E: Povorot(game, TurnType::AboutX); break;
    case Key::A:
    case Key::S:
    case Key::Other: break;
  }

  out.Move = Move(game, random);
  out.LayersCleared += out.Move.LayersCleared;
  if (out.Move.Result == MoveResult::GameOver) {
    // No view after the end: its key-up would set Playing again.
    out.GameOver = true;
    return out;
  }
  if (key == Key::A) PolePovorot(game, ViewType::CounterClockwise);
  if (key == Key::S) PolePovorot(game, ViewType::Clockwise);
  return out;
}

bool KeyUp(Game& game, Key key) {
  if (key != Key::A && key != Key::S) return false;
  return EndPolePovorot(game);
}

}  // namespace zalmo
