// The delivered settings and best-results files: made by their generator.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/cham.h"
#include "game/options.h"
#include "platform/gamefiles.h"
#include "tests/platform/files_support.h"

namespace zalmo::test {
namespace {

// Compares the committed settings and results files with what their generator writes now, then
// checks the committed content against fixed expected values, which a wrong generator could not
// satisfy by agreeing with itself.
const std::filesystem::path kSys = std::filesystem::path(ZALMO_SOURCE_DIR) / "Data/Sys";

TEST(DeliveredData, TheCommittedFilesAreTheGeneratorsOutput) {
  ScratchFolder dir;
  const std::string command = std::string("\"") + ZALMO_MAKE_DATA + "\" \"" + dir.Path().string() + "\"";
  // Stops here when the generator fails, since its output would then mean nothing to compare.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"Opt.zdt", "Cham.zdt"}) {
    EXPECT_EQ(ReadAll(kSys / name), ReadAll(dir / name)) << name;
  }
}

TEST(DeliveredData, MusicOnIntervalHundredAndNoneWithZeroOnEveryPlace) {
  // The explicit length keeps the zero bytes; without it the string would end after the first
  // byte.
  EXPECT_EQ(ReadAll(kSys / "Opt.zdt"), std::string("\1\0\x64\0", 4));
  const TChamTable table = platform::LoadChamTable(kSys / "Cham.zdt");
  EXPECT_EQ(std::filesystem::file_size(kSys / "Cham.zdt"), ChamTableSize);
  for (const TChamEntry& entry : table.Entries) {
    EXPECT_EQ(entry.Name(), "None");
    EXPECT_EQ(entry.Score, 0);
  }
}

}  // namespace
}  // namespace zalmo::test
