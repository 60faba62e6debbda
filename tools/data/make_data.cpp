// Writes the delivered settings and best-results files into a folder.
//   zalmo_make_data <folder>     (the delivered files are in Data/Sys)
#include <cstdio>
#include <filesystem>

#include "game/cham.h"
#include "game/options.h"
#include "game/record.h"
#include "platform/gamefiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    // Music on, a fall step every second.
    zalmo::platform::SaveOptions(folder / "Opt.zdt", zalmo::TOptRecord{1, 0, 100});
    // The best-results window's own texts on every place: "None" and 0.
    zalmo::TChamTable table;
    for (zalmo::TChamEntry& entry : table.Entries) {
      entry.SetName("None");
      entry.Score = 0;
    }
    zalmo::platform::SaveChamTable(folder / "Cham.zdt", table);
  } catch (const zalmo::platform::FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
