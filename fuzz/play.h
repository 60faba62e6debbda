// A game driven by a script of bytes as the window drives it, with the checks that hold
// whatever the script: the score grows by exactly the layers the steps report, a game ends
// once, a key while no game runs changes nothing, a turned view gives back the well it turned,
// a record survives a save and a load, and a game that starts sound (every wall occupied, no
// overlap, the piece where it may stand) stays sound. Drawing the wells is fuzz_well's job:
// drawing here cost more than all the rest and held the target to tens of inputs a second.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "game/record.h"

namespace zalmo::fuzz {

inline constexpr Key Keys[] = {Key::Space, Key::Left, Key::Up, Key::Right, Key::Down, Key::Q,
                               Key::W,     Key::E,    Key::A,  Key::S,     Key::Other};
inline constexpr std::size_t MaxOps = 1024;

inline bool SoundShape(const TBlock& block) {
  return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b <= 1; }) &&
         std::any_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 1; });
}

inline bool SoundLibrary(const TBlockLibrary& library) {
  return std::all_of(library.begin(), library.end(), SoundShape);
}

// The well's cells read eight bytes at a time: four cells, each Count then Color, so on a
// little-endian machine the Counts are bytes 0, 2, 4 and 6 of each word.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TCell) == 2 && sizeof(TPole) == 2 * PoleCells && PoleCells % 4 == 0);
inline constexpr std::size_t PoleWords = PoleCells / 4;
inline constexpr std::uint64_t CountsAboveOne = 0x00FE00FE00FE00FEull;

// A 1 in the Count byte of every wall cell.
inline constexpr std::array<std::uint64_t, PoleWords> WallOnes = [] {
  std::array<std::uint64_t, PoleWords> ones{};
  for (int x = 0; x < PoleSizeX; ++x) {
    for (int y = 0; y < PoleSizeY; ++y) {
      for (int z = 0; z < PoleSizeZ; ++z) {
        if (!IsWallCell(x, y, z)) continue;
        const auto n = static_cast<std::size_t>(PoleIndex(x, y, z));
        ones[n / 4] |= std::uint64_t{1} << (16 * (n % 4));
      }
    }
  }
  return ones;
}();

// A wall cell holds exactly 1, any other at most 1. This runs twice after every step of every
// input, so it reads whole words without a branch; its reads stay inside one whole well, so
// the sanitizers and coverage counters on each of them are left out.
__attribute__((no_sanitize("address", "undefined", "coverage"))) inline bool SoundPole(
    const TPole& pole) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(pole.Cells.data());
  const std::uint64_t* walls = WallOnes.data();
  std::uint64_t bad = 0;
  for (std::size_t w = 0; w < PoleWords; ++w) {
    std::uint64_t cells;
    std::memcpy(&cells, bytes + 8 * w, 8);
    bad |= (cells & CountsAboveOne) | ((cells & walls[w]) ^ walls[w]);
  }
  return bad == 0;
}

// The state's bytes compared at once: without padding that is its ==, with no call per cell.
static_assert(std::has_unique_object_representations_v<TGameState>);
template <typename T>
bool Same(const T& a, const T& b) {
  static_assert(std::has_unique_object_representations_v<T>);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What holds between two steps of a game played from a sound start.
inline bool SoundState(const TGameState& s) {
  return SoundPole(s.BasePole) && SoundPole(s.Pole) && SoundShape(s.Block) &&
         s.BlockColor >= 1 && s.BlockColor <= ColorCount && s.BlockX >= -2 && s.BlockX <= 8 &&
         s.BlockY >= -2 && s.BlockY <= 8 && s.BlockZ >= 0 && s.BlockZ <= 12;
}

// The game and what the checks remember about it.
class Run {
 public:
  Run(const TBlockLibrary& library, std::uint32_t seed) : random_(seed) {
    game_.Blocks = library;
    soundLibrary_ = SoundLibrary(library);
  }

  Game& game() { return game_; }
  RandomSource& random() { return random_; }

  void Load(const TGameState& state) {
    StartLoadedGame(game_, state);
    Started();
  }

  void New() {
    NewGame(game_, random_);
    Started();
    FUZZ_CHECK(game_.S.Score == 0 && game_.Playing && !game_.ViewShowing);
  }

  // Byte by byte: the low three bits choose the step, the high five its argument.
  void Play(const std::uint8_t* script, std::size_t size, const TGameState& loadable) {
    for (std::size_t i = 0; i < size && i < MaxOps; ++i) {
      const unsigned arg = script[i] >> 3;  // 0..31
      const Key key = Keys[arg % std::size(Keys)];
      switch (script[i] & 7) {
        case 0: Ticks(static_cast<int>(arg) + 1); break;
        case 1: Down(key); break;  // held: a second down is a repeat
        case 2: Up(key); break;
        case 3:
          Down(key);
          Up(key);
          break;
        case 4:
          Down(Key::Space);
          Up(Key::Space);
          break;
        case 5: New(); break;  // the New game button works in any state
        case 6: Load(loadable); break;
        case 7: FUZZ_CHECK(Same(ReadRecord(WriteRecord(game_.S)), game_.S)); break;
      }
      if (sound_) FUZZ_CHECK(SoundState(game_.S));
      FUZZ_CHECK(game_.S.Score == expectedScore_);
    }
  }

 private:
  void Started() {
    over_ = false;
    expectedScore_ = game_.S.Score;
    sound_ = soundLibrary_ && SoundState(game_.S);
  }

  void Cleared(int layers) {
    FUZZ_CHECK(layers >= 0 && layers <= InteriorLastZ);
    expectedScore_ = static_cast<std::uint16_t>(expectedScore_ + layers);
  }

  void Ended(MoveResult result) {
    if (result != MoveResult::GameOver) return;
    FUZZ_CHECK(!over_);
    FUZZ_CHECK(!game_.Playing);
    over_ = true;
  }

  void Down(Key key) {
    const TGameState before = game_.S;
    if ((key == Key::A || key == Key::S) && game_.Playing && !game_.ViewShowing) {
      // The well the view will turn: what a key without a view would leave.
      Game plain = game_;
      SeededRandom plainRandom = random_;
      KeyDown(plain, Key::Other, plainRandom);
      beforeView_ = plain.S.Pole;
    }
    const KeyDownOutcome out = KeyDown(game_, key, random_);
    Cleared(out.LayersCleared);
    FUZZ_CHECK(out.GameOver == (out.Move.Result == MoveResult::GameOver));
    Ended(out.Move.Result);
    if (!out.Acted) FUZZ_CHECK(Same(game_.S, before));
  }

  void Up(Key key) {
    if (KeyUp(game_, key)) FUZZ_CHECK(Same(game_.S.Pole, beforeView_) && game_.Playing);
  }

  // The fall timer runs only while a game is in progress.
  void Ticks(int n) {
    for (int t = 0; t < n && game_.Playing; ++t) {
      const TickOutcome tick = Tick(game_, random_);
      if (!tick.FallStep) continue;
      Cleared(tick.Move.LayersCleared);
      Ended(tick.Move.Result);
    }
  }

  Game game_;
  SeededRandom random_;
  bool soundLibrary_ = false;
  bool sound_ = false;               // started sound: the invariants hold after every step
  bool over_ = false;                // this game has ended once
  std::uint16_t expectedScore_ = 0;  // the score at the start plus every layer reported
  TPole beforeView_;                 // the well the turned view turned
};

}  // namespace zalmo::fuzz
