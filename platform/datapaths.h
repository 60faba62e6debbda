// Where the game's files are: the delivered ones it reads and the player's own it writes.
// Made once at start-up and handed to whatever opens a file; no dialog changes it.
#pragma once

#include <filesystem>

namespace zalmo::platform {

struct DataPaths {
  std::filesystem::path Pieces;       // the piece library, read at start-up
  std::filesystem::path Sounds;       // the folder of the tunes
  std::filesystem::path Settings;     // the settings, read at start-up and by Options
  std::filesystem::path BestResults;  // the best-results table
  std::filesystem::path Saves;        // where Load and Save open
};

// Every file below `root` in the delivered layout: Data/Sys, Data/Sounds, Data/Save.
DataPaths PortablePaths(const std::filesystem::path& root);

}  // namespace zalmo::platform
