// Where the game's files are: the delivered ones it reads and the player's own it writes.
// Made once at start-up and handed to whatever opens a file; no dialog changes it.
#pragma once

#include <filesystem>
#include <string>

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

// What the choice depends on, read from the process by the overload without arguments.
struct StartPlace {
  std::filesystem::path StartDir;  // the folder the program was started from
  std::filesystem::path Program;   // the program's own file
  std::string XdgDataHome;         // the environment's values; empty when unset
  std::string Home;
};

struct LocatedPaths {
  DataPaths Paths;
  bool Installed = false;
  // Empty when the player's folder is ready. Otherwise the Russian text for the error box:
  // the player's files then live in TemporaryFolder for this run only.
  std::string Error;
  std::filesystem::path TemporaryFolder;  // removed by the caller at exit
};

// Portable when the start-up folder holds Data/Sys/blocks.dat, as in the source tree. Else
// installed, when the installed data folder (found from the program's own file) holds the
// pieces: the delivered files are read there and the player's files kept below
// PlayerFolder(), the default settings and table copied there first (never over the player's
// own). Neither: portable, so the missing files are reported below the start-up folder.
// Nothing is ever written below the start-up or the installed folder here.
LocatedPaths LocateDataPaths(const StartPlace& place);
LocatedPaths LocateDataPaths();

// A save, the settings or the table written by a copy that was killed midway left its new
// file hidden beside the old one: removed from the folders the game writes (see filewrite.h).
void RemoveDeadWritersFiles(const DataPaths& paths);

// The delivered files of an installed program: its data folder beside its program folder.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& program);

// $XDG_DATA_HOME/zalmo, or ~/.local/share/zalmo when XDG_DATA_HOME is empty or relative.
std::filesystem::path PlayerFolder(const std::string& xdgDataHome, const std::string& home);

}  // namespace zalmo::platform
