#include "platform/datapaths.h"

namespace zalmo::platform {

DataPaths PortablePaths(const std::filesystem::path& root) {
  const std::filesystem::path data = root / "Data";
  return DataPaths{
      .Pieces = data / "Sys" / "blocks.dat",
      .Sounds = data / "Sounds",
      .Settings = data / "Sys" / "Opt.zdt",
      .BestResults = data / "Sys" / "Cham.zdt",
      .Saves = data / "Save",
  };
}

}  // namespace zalmo::platform
