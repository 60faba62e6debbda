// Small fixtures for the rules' tests: a scripted chance, shapes by their cubes, wells.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/game.h"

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

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    static std::atomic<int> counter{0};
    path_ = base / ("zalmo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a child process said: its wait status and the text it gave back.
struct ChildReport {
  int Status = 0;
  std::string Text;
  bool ExitedWith(int code) const { return WIFEXITED(Status) && WEXITSTATUS(Status) == code; }
};

// The unprivileged user a root test runs as where permissions must count.
inline const passwd* Nobody() { return ::getpwnam("nobody"); }

// Runs `body` in a child process and gives back the text it returns (exit status 0); the
// child exits with 3 when it could not become the player. As root with `asPlayer` set the
// child first becomes nobody, since root writes through any permission.
inline ChildReport RunInChild(const std::function<std::string()>& body, bool asPlayer = false) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, "pipe"};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return {-1, "fork"};
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (asPlayer && ::geteuid() == 0) {
      const passwd* nobody = Nobody();
      if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(nobody->pw_uid) != 0) {
        ::_exit(3);
      }
    }
    const std::string text = body();
    const ssize_t ignored = ::write(pipeFds[1], text.data(), text.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  ChildReport report;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    report.Text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  ::waitpid(pid, &report.Status, 0);
  return report;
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
