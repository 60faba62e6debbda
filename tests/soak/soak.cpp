// A bot that plays many games at the fastest pace with random keys, drawing every change, and
// checks that memory stays flat: the resident size at the end may not exceed the size after
// the first hundred games (plus a page-rounding margin).
//   soak [games] [seed]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "game/game.h"
#include "game/record.h"
#include "render/well.h"

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

constexpr zalmo::Key Keys[] = {zalmo::Key::Space, zalmo::Key::Left, zalmo::Key::Up,
                               zalmo::Key::Right, zalmo::Key::Down, zalmo::Key::Q,
                               zalmo::Key::W,     zalmo::Key::E,    zalmo::Key::A,
                               zalmo::Key::S,     zalmo::Key::Other};

}  // namespace

int main(int argc, char** argv) {
  const long games = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;

  zalmo::Game game;
  // Five shapes of the usual kind: a square, a bar, an L, a T and a corner.
  const int shapes[5][4][3] = {{{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}},
                               {{1, 2, 2}, {2, 2, 2}, {3, 2, 2}, {4, 2, 2}},
                               {{2, 2, 2}, {3, 2, 2}, {4, 2, 2}, {2, 3, 2}},
                               {{2, 2, 2}, {3, 2, 2}, {4, 2, 2}, {3, 3, 2}},
                               {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {2, 2, 3}}};
  for (int s = 0; s < 5; ++s) {
    for (const auto& c : shapes[s]) game.Blocks[s][zalmo::BoxIndex(c[0], c[1], c[2])] = 1;
  }

  zalmo::SeededRandom random(seed);
  std::mt19937 bot(seed + 1);
  const zalmo::render::Bitmap setka = zalmo::render::PaintSetka();
  zalmo::render::Bitmap back(zalmo::render::PoleBitmapWidth, zalmo::render::PoleBitmapHeight);
  zalmo::render::Canvas canvas(back);

  long afterHundred = -1;
  long long ticks = 0;
  long long layers = 0;
  for (long g = 0; g < games; ++g) {
    zalmo::NewGame(game, random);
    zalmo::render::DrawWell(canvas, setka, game.S.Pole);
    while (game.Playing || game.ViewShowing) {
      const unsigned roll = bot() % 8;
      if (roll < 3) {
        const zalmo::Key key = Keys[bot() % std::size(Keys)];
        const zalmo::KeyDownOutcome down = zalmo::KeyDown(game, key, random);
        if (down.Move.Result == zalmo::MoveResult::Landed) layers += down.Move.LayersCleared;
        zalmo::KeyUp(game, key);
      } else {
        const zalmo::TickOutcome tick = zalmo::Tick(game, random);
        ++ticks;
        if (!tick.FallStep) continue;
        if (tick.Move.Result == zalmo::MoveResult::Landed) layers += tick.Move.LayersCleared;
      }
      zalmo::render::DrawWell(canvas, setka, game.S.Pole);
      // Saving and loading back is part of play too.
      if (bot() % 64 == 0) game.S = zalmo::ReadRecord(zalmo::WriteRecord(game.S));
    }
    if (g + 1 == 100) afterHundred = ResidentKiB();
  }
  const long atEnd = ResidentKiB();
  std::printf("games %ld, ticks %lld, layers cleared %lld, RSS after 100 games %ld KiB, at end %ld KiB\n",
              games, ticks, layers, afterHundred, atEnd);
  // One page of slack for the allocator's rounding; real growth is many pages.
  if (afterHundred >= 0 && atEnd > afterHundred + 4) {
    std::printf("memory grew\n");
    return 1;
  }
  return 0;
}
