// A bot that plays many games at the fastest pace with random keys, drawing every change, and
// checks that memory stays flat after the first hundred games: the heap in use at the end must
// be exactly what it was then, and the resident size may not exceed it by more than a few pages.
//   soak [games] [seed] [--grow bytes]
// --grow keeps that many more bytes per game after the hundredth, to show the check sees growth.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "game/game.h"
#include "game/record.h"
#include "render/well.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZALMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZALMO_ASAN 1
#endif
#endif
#ifdef ZALMO_ASAN
// The sanitizer's allocator replaces malloc; it counts what it has handed out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr long Baseline = 100;  // games played before memory is first measured
// A few pages for the odd page of stack; a leak of even a few bytes shows in the heap's count.
constexpr long ResidentSlackKiB = 16;

// Read without the heap, so that measuring does not change what it measures.
long ResidentKiB() {
  char text[128] = {};
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  long size = 0;
  long resident = 0;
  if (std::sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long long HeapInUse() {
#ifdef ZALMO_ASAN
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

constexpr zalmo::Key Keys[] = {zalmo::Key::Left, zalmo::Key::Up, zalmo::Key::Right,
                               zalmo::Key::Down, zalmo::Key::Q,  zalmo::Key::W,
                               zalmo::Key::E,    zalmo::Key::A,  zalmo::Key::S,
                               zalmo::Key::Other};

}  // namespace

int main(int argc, char** argv) {
  const long games = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  const long grow = argc > 4 && std::strcmp(argv[3], "--grow") == 0
                        ? std::strtol(argv[4], nullptr, 10)
                        : 0;
  if (games <= Baseline) {
    std::fprintf(stderr, "play more than %ld games: memory is compared with game %ld\n",
                 Baseline, Baseline);
    return 2;
  }

  zalmo::Game game;
  game.Blocks = zalmo::LoadBlockLibrary(ZALMO_DELIVERED_BLOCKS);
  zalmo::SeededRandom random(seed);
  std::mt19937 bot(seed + 1);
  const zalmo::render::Bitmap setka = zalmo::render::PaintSetka();
  zalmo::render::Bitmap back(zalmo::render::PoleBitmapWidth, zalmo::render::PoleBitmapHeight);
  zalmo::render::Canvas canvas(back);
  std::vector<std::unique_ptr<char[]>> grown;
  grown.reserve(static_cast<std::size_t>(games));

  // The first reading pulls in pages of its own (the C library's number parsing): not the game's.
  ResidentKiB();
  long residentBase = -1;
  long long heapBase = -1;
  long long draws = 0;
  long long layers = 0;
  auto draw = [&] {
    zalmo::render::DrawWell(canvas, setka, game.S.Pole);
    ++draws;
  };
  for (long g = 0; g < games; ++g) {
    zalmo::NewGame(game, random);
    draw();
    while (game.Playing) {
      // Mostly Space, so that a game ends after a few dozen pieces; the fall timer now and then.
      const unsigned roll = bot() % 16;
      if (roll < 12) {
        const zalmo::Key key = roll < 7 ? zalmo::Key::Space : Keys[bot() % std::size(Keys)];
        const zalmo::KeyDownOutcome down = zalmo::KeyDown(game, key, random);
        layers += down.LayersCleared;
        if (down.Redraw) draw();  // a turned view shows here
        if (zalmo::KeyUp(game, key)) draw();
      } else {
        for (int t = 0; t < 10 && game.Playing; ++t) {
          const zalmo::TickOutcome tick = zalmo::Tick(game, random);
          if (!tick.FallStep) continue;
          layers += tick.Move.LayersCleared;
          draw();
        }
      }
      // Saving and loading back is part of play too.
      if (bot() % 64 == 0) game.S = zalmo::ReadRecord(zalmo::WriteRecord(game.S));
    }
    if (g + 1 == Baseline) {
      residentBase = ResidentKiB();
      heapBase = HeapInUse();
    }
    if (grow > 0 && g + 1 > Baseline) {
      grown.emplace_back(new char[static_cast<std::size_t>(grow)]);
      std::memset(grown.back().get(), 1, static_cast<std::size_t>(grow));
    }
  }
  const long residentEnd = ResidentKiB();
  const long long heapEnd = HeapInUse();
  std::printf("games %ld, draws %lld, layers cleared %lld\n", games, draws, layers);
  std::printf("after %ld games: heap %lld B, RSS %ld KiB; at end: heap %lld B, RSS %ld KiB\n",
              Baseline, heapBase, residentBase, heapEnd, residentEnd);
  if (residentBase < 0 || residentEnd < 0) {
    std::fprintf(stderr, "cannot read the resident size from /proc/self/statm\n");
    return 2;
  }
  const bool heapGrew = heapEnd != heapBase;
  const bool residentGrew = residentEnd > residentBase + ResidentSlackKiB;
  if (heapGrew || residentGrew) {
    std::printf("memory grew:");
    if (heapGrew) std::printf(" heap grew by %lld B;", heapEnd - heapBase);
    if (residentGrew) std::printf(" resident size grew by %ld KiB;", residentEnd - residentBase);
    std::printf("\n");
    return 1;
  }
  return 0;
}
