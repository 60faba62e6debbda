// A writer killed at any moment: the saved game, the settings and the best results written
// over and over by a child process that is killed with SIGKILL, a thousand times.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <numeric>
#include <chrono>
#include <optional>
#include <cstdio>
#include <random>
#include <thread>

#include "game/bytes.h"
#include "platform/gamefiles.h"
#include "tests/platform/files_support.h"

namespace zalmo::test {
namespace {

namespace fs = std::filesystem;
using namespace zalmo::platform;

// Each generation's bytes are told apart whole: every byte of the record depends on it, and
// it can be read back from the file.
std::string SavedGameBytes(std::uint32_t g) {
  TGameState s;
  for (std::size_t n = 0; n < s.Pole.Cells.size(); ++n) {
    s.BasePole.Cells[n] = {static_cast<std::uint8_t>(g + n), static_cast<std::uint8_t>(g * 7 + n)};
    s.Pole.Cells[n] = {static_cast<std::uint8_t>(g ^ n), static_cast<std::uint8_t>(g * 3 - n)};
  }
  for (std::size_t n = 0; n < s.Block.size(); ++n) s.Block[n] = static_cast<std::uint8_t>(g + 5 * n);
  s.BlockX = static_cast<std::int32_t>(g);
  s.BlockY = static_cast<std::int32_t>(~g);
  s.Score = static_cast<std::uint16_t>(g);
  const RecordBytes bytes = WriteRecord(s);
  return {bytes.begin(), bytes.end()};
}

std::string SettingsBytes(std::uint32_t g) {  // 24 bits of the generation
  const auto bytes = WriteOptRecord({static_cast<std::uint8_t>(g >> 16), 0,
                                     static_cast<std::uint16_t>(g)});
  return {bytes.begin(), bytes.end()};
}

std::string BestResultsBytes(std::uint32_t g) {
  TChamTable table;
  for (std::size_t n = 0; n < ChamPlaces; ++n) {
    table.Entries[n].SetName(std::string(1 + (g + n) % ChamNameMax, static_cast<char>('a' + n)));
    table.Entries[n].Score = static_cast<std::uint16_t>(g >> (16 * (n % 2)));
  }
  const auto bytes = WriteChamTable(table);
  return {bytes.begin(), bytes.end()};
}

struct Kind {
  const char* file;
  std::string (*bytes)(std::uint32_t);
  std::uint32_t (*generation)(const std::string&);  // of bytes made by `bytes`
  void (*write)(const fs::path&, const std::string&);
};

const std::uint8_t* Data(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Written through each file's own saving function.
const Kind kKinds[] = {
    {"save.zlm", SavedGameBytes,
     [](const std::string& b) {
       return static_cast<std::uint32_t>(GetLittleEndian<std::int32_t>(Data(b) + RecordOffset::BlockX));
     },
     [](const fs::path& p, const std::string& b) {
       SaveGameFile(p, ReadRecord(std::span<const std::uint8_t, RecordSize>(Data(b), RecordSize)));
     }},
    {"Opt.zdt", SettingsBytes,
     [](const std::string& b) {
       return std::uint32_t{Data(b)[0]} << 16 | GetLittleEndian<std::uint16_t>(Data(b) + 2);
     },
     [](const fs::path& p, const std::string& b) {
       SaveOptions(p, ReadOptRecord(std::span<const std::uint8_t, OptRecordSize>(Data(b), OptRecordSize)));
     }},
    {"Cham.zdt", BestResultsBytes,
     [](const std::string& b) {
       return std::uint32_t{GetLittleEndian<std::uint16_t>(Data(b) + ChamOffset::Score)} |
              std::uint32_t{GetLittleEndian<std::uint16_t>(Data(b) + ChamEntrySize + ChamOffset::Score)}
                  << 16;
     },
     [](const fs::path& p, const std::string& b) {
       SaveChamTable(p, ReadChamTable(std::span<const std::uint8_t, ChamTableSize>(Data(b), ChamTableSize)));
     }},
};
constexpr std::size_t kKindCount = std::size(kKinds);

// The generation a file holds, checked whole; nullopt when its bytes are no generation's.
std::optional<std::uint32_t> GenerationIn(const Kind& kind, const std::string& bytes) {
  if (bytes.size() != kind.bytes(0).size()) return std::nullopt;
  const std::uint32_t g = kind.generation(bytes);
  if (kind.bytes(g) != bytes) return std::nullopt;
  return g;
}

// Writes generation `from`, then the next, ... to the three files in turn, and reports each
// write done with a byte on `done`; never returns.
[[noreturn]] void WriteForever(const fs::path& dir, std::uint32_t from, int done) {
  for (std::uint32_t g = from;; ++g) {
    for (const Kind& kind : kKinds) {
      try {
        kind.write(dir / kind.file, kind.bytes(g));
      } catch (const FileError&) {
        ::_exit(2);
      }
      const char byte = 1;
      if (::write(done, &byte, 1) != 1) ::_exit(3);
    }
  }
}

TEST(KilledWriter, EachFileHoldsTheOldOrTheNewBytesWholeAndNoTemporaryFilePilesUp) {
  ScratchFolder dir("zalmo-test", {}, FastFolder());
  std::array<std::uint32_t, kKindCount> held{};  // the generation each file holds
  for (std::size_t k = 0; k < kKindCount; ++k) kKinds[k].write(dir / kKinds[k].file, kKinds[k].bytes(0));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::array<int, kKindCount> sawNew{};
  int tornOrLost = 0;
  constexpr int kRounds = 1000;
  for (int round = 0; round < kRounds && tornOrLost == 0; ++round) {
    const std::uint32_t from = *std::max_element(held.begin(), held.end()) + 1;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      WriteForever(dir.Path(), from, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Killed after a random number of finished writes (0 to two rounds of three) and a random
    // moment more, so that kills fall before, inside and between writes.
    const int waitFor = std::uniform_int_distribution<int>(0, 6)(random);
    int finished = 0;
    char byte = 0;
    while (finished < waitFor && ::read(pipeFds[0], &byte, 1) == 1) ++finished;
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    while (::read(pipeFds[0], &byte, 1) == 1) ++finished;  // those done before the kill
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed: exit " << WEXITSTATUS(status);

    for (std::size_t k = 0; k < kKindCount; ++k) {
      const Kind& kind = kKinds[k];
      SCOPED_TRACE(::testing::Message() << "round " << round << ", " << kind.file);
      const std::optional<std::uint32_t> g = GenerationIn(kind, ReadAll(dir / kind.file));
      if (!g) {
        ++tornOrLost;
        ADD_FAILURE() << "neither old nor new bytes, or no file";
        continue;
      }
      // Writes of this file that finished: each one's bytes are there, or a later one's.
      const int writesDone = finished / 3 + (static_cast<int>(k) < finished % 3 ? 1 : 0);
      const bool old = *g == held[k];
      const bool fresh = *g >= from && *g <= from + static_cast<std::uint32_t>(writesDone);
      EXPECT_TRUE(fresh || (old && writesDone == 0))
          << "holds " << *g << ", held " << held[k] << ", this writer began at " << from
          << " and finished " << writesDone;
      if (writesDone > 0) {
        EXPECT_GE(*g, from + static_cast<std::uint32_t>(writesDone) - 1);
      }
      sawNew[k] += *g != held[k] ? 1 : 0;
      held[k] = *g;
    }
    // The killed writer's new file may stay until the next write in the folder.
    std::array<int, kKindCount> temporaries{};
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      bool known = false;
      for (std::size_t k = 0; k < kKindCount; ++k) {
        if (entry.path().filename() == kKinds[k].file) known = true;
        // A writer's new file: `.name.tmp-PID-N` beside its target.
        const std::string newFile = std::string(".") + kKinds[k].file + ".tmp-";
        if (entry.path().filename().string().starts_with(newFile)) {
          known = true;
          ++temporaries[k];
        }
      }
      EXPECT_TRUE(known) << entry.path();
    }
    ASSERT_LE(std::accumulate(temporaries.begin(), temporaries.end(), 0), 1) << "after round " << round;
  }
  // Rounds that waited for finished writes saw new bytes in every file.
  for (std::size_t k = 0; k < kKindCount; ++k) {
    EXPECT_GT(sawNew[k], 0) << kKinds[k].file;
    std::printf("%s: new bytes after %d of %d kills\n", kKinds[k].file, sawNew[k], kRounds);
  }

  // One more write of each clears what the last killed writer left.
  for (std::size_t k = 0; k < kKindCount; ++k) {
    kKinds[k].write(dir / kKinds[k].file, kKinds[k].bytes(held[k] + 1));
    EXPECT_EQ(GenerationIn(kKinds[k], ReadAll(dir / kKinds[k].file)), held[k] + 1);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 3);
}

}  // namespace
}  // namespace zalmo::test
