// A bot that plays many games at the fastest pace, drawing every change, saving and loading
// back now and then, and checks that memory stays flat: the heap in use at the end must be
// exactly what it was after the first hundred games. A long run (6000 games or more) also
// holds the resident size at the end to its reading halfway through, within a few pages. The
// bot aims (bot.h) for a while in each game, so layers are
// cleared, then lets the well fill with random keys so that the game ends.
//   soak [games] [seed] [--grow bytes]
// --grow keeps that many more bytes per game after the hundredth, to show the check sees growth.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "game/game.h"
#include "game/record.h"
#include "platform/fileread.h"
#include "platform/gamefiles.h"
#include "render/well.h"
#include "tests/soak/bot.h"
#include "tests/support/scratch_folder.h"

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
// Freed memory waits in the sanitizer's quarantine (256 MB by default) before it is handed out
// again, so each save's buffers would take fresh pages and read as growth of the resident
// size. A small quarantine is full long before the hundredth game and still catches a use
// soon after a free.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=1"; }
#endif

namespace {

constexpr long Baseline = 100;  // games played before the heap is first measured
// The resident size settles much later than the heap: the allocator's free lists and the
// sanitizer's quarantine and shadow pages go on filling for the first few thousand games (seen:
// +176 KiB up to game 3,000, then flat to the KiB through game 10,000; a 150-game run under the
// sanitizer grew 20 KiB after game 100 now and then). A leak shows in the heap's exact count
// from game 100; the resident size is compared only where it has settled, from game 3,000.
constexpr long ResidentSettledGame = 3000;
long ResidentBaseGame(long games) { return games / 2; }
bool ChecksResident(long games) { return ResidentBaseGame(games) >= ResidentSettledGame; }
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

struct Counts {
  long long pieces = 0;
  long long layers = 0;
  long long draws = 0;
  long long saves = 0;
  long gamesWithClear = 0;
};

class Soak {
 public:
  Soak(unsigned seed, std::filesystem::path savePath)
      : random_(seed), bot_(seed + 1), savePath_(std::move(savePath)),
        setka_(zalmo::render::TraceSetka()),
        back_(zalmo::render::PoleBitmapWidth, zalmo::render::PoleBitmapHeight), canvas_(back_) {
    game_.Blocks = zalmo::platform::LoadBlockLibrary(ZALMO_DELIVERED_BLOCKS);
  }

  const Counts& counts() const { return counts_; }

  // One game to its end; false when a saved game did not read back as written.
  bool PlayGame() {
    zalmo::NewGame(game_, random_);
    ++counts_.pieces;
    Draw();
    const long layersBefore = counts_.layers;
    // Aimed pieces, then the well fills up; some games end while the bot still aims.
    const long aimed = 20 + static_cast<long>(bot_() % 30);
    long played = 0;
    while (game_.Playing) {
      if (played < aimed) {
        AimOnePiece();
        ++played;
      } else {
        RandomStep();
      }
      MaybeSave(64);
      if (broken_) return false;
    }
    if (counts_.layers > layersBefore) ++counts_.gamesWithClear;
    return true;
  }

 private:
  void Draw() {
    zalmo::render::DrawWell(canvas_, setka_, game_.S.Pole);
    ++counts_.draws;
  }

  // A key pressed and let go as the window sees it; counts a piece when one landed. The well
  // is drawn after the key, or with `always` false only where a piece landed: drawing every
  // step of every drop made the long soak many times longer for no new kind of picture.
  void Press(zalmo::Key key, bool always = true) {
    const std::int32_t depth = game_.S.BlockZ;
    const zalmo::KeyDownOutcome down = zalmo::KeyDown(game_, key, random_);
    counts_.layers += down.LayersCleared;
    const bool landed = down.Acted && depth != zalmo::EntryZ && game_.S.BlockZ == zalmo::EntryZ;
    if (landed) ++counts_.pieces;
    if (down.Acted && (always || landed)) Draw();  // a turned view shows here
    if (zalmo::KeyUp(game_, key)) Draw();
  }

  void Ticks(int n) {
    for (int t = 0; t < n && game_.Playing; ++t) {
      const zalmo::TickOutcome tick = zalmo::Tick(game_, random_);
      if (!tick.FallStep) continue;
      counts_.layers += tick.Move.LayersCleared;
      if (tick.Move.Result != zalmo::MoveResult::Landed) continue;
      ++counts_.pieces;
      Draw();
    }
  }

  // Into the well, turned and moved where the bot aims, with a look at the turned view or a
  // few timer ticks now and then, then dropped with Space until the next piece comes.
  void AimOnePiece() {
    if (game_.S.BlockZ == zalmo::EntryZ) Press(zalmo::Key::Space, false);
    if (!game_.Playing) return;
    for (const zalmo::Key key : aim_.Plan(game_)) {
      Press(key, false);
      if (bot_() % 16 == 0) Press(bot_() % 2 ? zalmo::Key::A : zalmo::Key::S);
      if (bot_() % 16 == 0) Ticks(static_cast<int>(bot_() % 12));
    }
    while (game_.Playing && game_.S.BlockZ != zalmo::EntryZ) {
      Press(zalmo::Key::Space, false);
      MaybeSave(256);  // in the middle of a drop too
    }
  }

  // Saving and loading back is part of play too: once in `odds` calls, during a game.
  void MaybeSave(unsigned odds) {
    if (game_.Playing && !broken_ && bot_() % odds == 0) broken_ = !SaveAndLoad();
  }

  // Mostly Space, so that the well fills within a few dozen pieces; the fall timer now and then.
  void RandomStep() {
    const unsigned roll = bot_() % 16;
    if (roll < 12) {
      if (roll < 7) {
        Press(zalmo::Key::Space, false);
      } else {
        Press(Keys[bot_() % std::size(Keys)]);
      }
    } else {
      Ticks(10);
    }
  }

  // Through a real file, as the Save and Load buttons do; the bytes must come back unchanged.
  bool SaveAndLoad() {
    const zalmo::RecordBytes bytes = zalmo::WriteRecord(game_.S);
    zalmo::platform::SaveGameFile(savePath_, game_.S);
    const auto onDisk = zalmo::platform::ReadFileStart<zalmo::RecordSize>(savePath_);
    const zalmo::TGameState loaded = zalmo::platform::LoadGameFile(savePath_);
    ++counts_.saves;
    if (std::memcmp(onDisk.data(), bytes.data(), bytes.size()) != 0 ||
        zalmo::WriteRecord(loaded) != bytes || !(loaded == game_.S)) {
      std::fprintf(stderr, "a saved game did not read back as written (save %lld)\n", counts_.saves);
      return false;
    }
    zalmo::StartLoadedGame(game_, loaded);
    Draw();
    return true;
  }

  zalmo::Game game_;
  zalmo::SeededRandom random_;
  zalmo::soak::Bot aim_;
  std::mt19937 bot_;
  std::filesystem::path savePath_;
  const zalmo::render::Stencil setka_;
  zalmo::render::Bitmap back_;
  zalmo::render::Canvas canvas_;
  Counts counts_;
  bool broken_ = false;  // a saved game did not read back
};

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

  // Lines go out as they are printed, from a buffer that is not on the heap it measures.
  static char lineBuffer[4096];
  std::setvbuf(stdout, lineBuffer, _IOLBF, sizeof lineBuffer);
  // The saved game's folder in memory where there is one: saving syncs.
  const zalmo::support::ScratchFolder scratch("zalmo-soak", {}, zalmo::support::FastFolder());
  std::vector<std::unique_ptr<char[]>> grown;
  grown.reserve(static_cast<std::size_t>(games));
  int status = 0;
  long residentAtBaseline = -1;
  long residentBase = -1;
  long long heapBase = -1;
  const long residentBaseGame = ResidentBaseGame(games);
  long played = 0;
  {
    Soak soak(seed, scratch / "soak.zlm");
    // The first reading pulls in pages of its own (the C library's number parsing): not the game's.
    ResidentKiB();
    for (; played < games; ++played) {
      if (!soak.PlayGame()) {
        status = 1;
        break;
      }
      if (played + 1 == Baseline) {
        residentAtBaseline = ResidentKiB();
        heapBase = HeapInUse();
      }
      if (played + 1 == residentBaseGame) residentBase = ResidentKiB();
      // A line every thousand games: a long soak stopped early still tells how far it stayed flat.
      if ((played + 1) % 1000 == 0) {
        const Counts& now = soak.counts();
        std::printf("game %ld: pieces %lld, layers cleared %lld, drawings %lld, heap %lld B, "
                    "RSS %ld KiB\n",
                    played + 1, now.pieces, now.layers, now.draws, HeapInUse(), ResidentKiB());
      }
      if (grow > 0 && played + 1 > Baseline) {
        grown.emplace_back(new char[static_cast<std::size_t>(grow)]);
        std::memset(grown.back().get(), 1, static_cast<std::size_t>(grow));
      }
    }
    const long residentEnd = ResidentKiB();
    const long long heapEnd = HeapInUse();
    const Counts& end = soak.counts();

    // A saved game that did not read back has been said already.
    if (status == 0 && (residentAtBaseline < 0 || residentBase < 0 || residentEnd < 0)) {
      std::fprintf(stderr, "cannot read the resident size from /proc/self/statm\n");
      status = 2;
    } else if (status == 0) {
      const bool heapGrew = heapEnd != heapBase;
      const bool residentGrew =
          ChecksResident(games) && residentEnd > residentBase + ResidentSlackKiB;
      if (heapGrew || residentGrew) {
        std::printf("memory grew:");
        if (heapGrew) std::printf(" heap grew by %lld B;", heapEnd - heapBase);
        if (residentGrew) {
          std::printf(" resident size grew by %ld KiB after game %ld;", residentEnd - residentBase,
                      residentBaseGame);
        }
        std::printf("\n");
        status = 1;
      }
      // The bot must really clear layers, or clearing is not soaked at all.
      if (end.gamesWithClear * 2 <= played) {
        std::printf("only %ld of %ld games cleared a layer\n", end.gamesWithClear, played);
        status = 1;
      }
    }
    std::printf("games %ld (%ld cleared a layer), pieces %lld, layers cleared %lld, drawings %lld, "
                "saves %lld; after %ld games: heap %lld B, RSS %ld KiB; after %ld games: RSS %ld "
                "KiB; at end: heap %lld B, RSS %ld KiB\n",
                played, end.gamesWithClear, end.pieces, end.layers, end.draws, end.saves, Baseline,
                heapBase, residentAtBaseline, residentBaseGame, residentBase, heapEnd,
                residentEnd);
  }
  return status;
}
