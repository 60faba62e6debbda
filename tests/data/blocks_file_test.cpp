// The delivered piece library: made by its generator, and fit for play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/gamefiles.h"
#include "tests/support/game_data.h"
#include "tests/platform/files_support.h"

namespace zalmo::test {
namespace {

using support::Cell3;
using support::CubesOf;
using support::FreshPole;

// Compares the committed library byte for byte with a new run of its generator, then loads the
// committed copy and checks its pieces one by one and against each other. The tests share only
// this path, so either can run alone.
const std::filesystem::path kCommitted = std::filesystem::path(ZALMO_SOURCE_DIR) / "Data/Sys/blocks.dat";

TEST(DeliveredPieces, TheCommittedFileIsTheGeneratorsOutput) {
  ScratchFolder dir;
  // Both paths are quoted so that a space in a folder name does not split them in the shell.
  const std::string command =
      std::string("\"") + ZALMO_MAKE_BLOCKS + "\" \"" + (dir / "blocks.dat").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string generated = ReadAll(dir / "blocks.dat");
  EXPECT_EQ(generated.size(), LibrarySize);
  EXPECT_EQ(ReadAll(kCommitted), generated);
}

TEST(DeliveredPieces, FiveSmallShapesThatEnterAnEmptyWell) {
  const TBlockLibrary library = platform::LoadBlockLibrary(kCommitted);
  bool someNotFlat = false;
  std::set<TBlock> distinct;
  for (std::size_t r = 0; r < library.size(); ++r) {
    SCOPED_TRACE(r);
    const TBlock& shape = library[r];
    for (std::uint8_t b : shape) EXPECT_LE(b, 1);
    const std::vector<Cell3> cubes = CubesOf(shape);
    EXPECT_GE(cubes.size(), 1u);
    EXPECT_LE(cubes.size(), 4u);
    std::set<int> xs, ys, zs;
    for (const Cell3& c : cubes) {
      xs.insert(c.X);
      ys.insert(c.Y);
      zs.insert(c.Z);
      // The top box layer stays empty, so a new piece can be steered at depth 0.
      EXPECT_NE(c.Z, 1);
    }
    // A piece lying in one plane has a single value on that axis and fails here; cubes (0,0,0),
    // (1,0,0), (1,1,0), (1,1,2) would pass.
    someNotFlat |= xs.size() > 1 && ys.size() > 1 && zs.size() > 1;
    distinct.insert(shape);
    TPole trial;
    // Each depth gets its own fresh pole, so the first placement cannot block the second.
    EXPECT_TRUE(ComposeBlock(FreshPole(), shape, EntryX, EntryY, 0, 1, trial));
    EXPECT_TRUE(ComposeBlock(FreshPole(), shape, EntryX, EntryY, 1, 1, trial));
  }
  EXPECT_TRUE(someNotFlat);
  // The set drops equal pieces, so a duplicate makes it smaller than the library.
  EXPECT_EQ(distinct.size(), library.size());
}

}  // namespace
}  // namespace zalmo::test
