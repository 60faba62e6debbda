// The delivered tunes and pictures are what their generators make today.
#include "platform/music.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zalmo::platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a generator into a fresh temporary folder and returns the folder.
fs::path Generate(const std::string& tool, const std::string& folderName) {
  const fs::path folder = fs::temp_directory_path() / folderName;
  // The folder's name is the same in each run, so old output is cleared lest it pass for new.
  fs::remove_all(folder);
  // The quotes keep a path with spaces one argument for the shell.
  const std::string command = "\"" + tool + "\" \"" + folder.string() + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return folder;
}

TEST(DeliveredMusic, EqualsTheGeneratorsOutputAndIsWholeMidi) {
  const fs::path fresh = Generate(ZALMO_MAKE_MUSIC, "zalmo_music_check");
  const fs::path delivered = fs::path(ZALMO_SOURCE_DIR) / "Data" / "Sounds";
  for (const char* name : {"music00.mid", "music01.mid", "music02.mid"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadAll(delivered / name);
    // Without this, a tune missing both here and in the fresh folder would compare equal as two
    // empty strings.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, ReadAll(fresh / name)) << "rerun the generator and commit its output";
    EXPECT_NO_THROW(CheckMidiFile(delivered / name));
  }
  fs::remove_all(fresh);
}

}  // namespace
}  // namespace zalmo::platform
