#include "platform/datapaths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fileerror.h"
#include "platform/filenames.h"
#include "platform/fileread.h"
#include "platform/filewrite.h"

namespace zalmo::platform {

namespace fs = std::filesystem;

DataPaths PortablePaths(const fs::path& root) {
  const fs::path data = root / "Data";
  return DataPaths{
      .Pieces = data / "Sys" / "blocks.dat",
      .Sounds = data / "Sounds",
      .Settings = data / "Sys" / "Opt.zdt",
      .BestResults = data / "Sys" / "Cham.zdt",
      .Saves = data / "Save",
  };
}

fs::path InstalledDataFolder(const fs::path& program) {
  // ZALMO_DATA_FROM_PROGRAM is the data folder relative to the program's folder, from the
  // install rules; so an unpacked package runs from any prefix.
  return (program.parent_path() / ZALMO_DATA_FROM_PROGRAM).lexically_normal();
}

fs::path PlayerFolder(const std::string& xdgDataHome, const std::string& home) {
  // A relative XDG_DATA_HOME is invalid and must be ignored, as an empty one is.
  if (!xdgDataHome.empty() && fs::path(xdgDataHome).is_absolute())
    return fs::path(xdgDataHome) / "zalmo";
  if (home.empty() || !fs::path(home).is_absolute()) return {};
  return fs::path(home) / ".local" / "share" / "zalmo";
}

namespace {

// Where a folder must be made, EEXIST and ENOTDIR mean a file stands in its place.
std::string FolderCause(int error) {
  if (error == EEXIST || error == ENOTDIR) return "на этом месте есть файл, а не папка";
  return FileErrorCause(error);
}

// A failed step: the folder or file it names and errno's cause.
struct Failure {
  fs::path Where;
  int Error = 0;
};

// Makes `folder` and any missing parent, each new one private to the player (0700), as
// the XDG base directory rules ask. An existing folder must be writable.
bool MakeFolder(const fs::path& folder, Failure& failure) {
  // Up to the nearest existing ancestor; a file there is named as what is in the way.
  std::vector<fs::path> missing;
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) break;
      failure = {at, ENOTDIR};
      return false;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      failure = {at, errno};
      return false;
    }
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      failure = {*it, errno};
      return false;
    }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    failure = {folder, errno};
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    failure = {folder, ENOTDIR};
    return false;
  }
  // As the writes will be made: with the effective user and its capabilities.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    failure = {folder, errno};
    return false;
  }
  return true;
}

// Copies a default to `target` unless something is there already, even a dangling link: a
// player's file is never replaced, and the copy is whole or absent.
bool CopyDefault(const fs::path& from, const fs::path& target, Failure& failure) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return true;
  try {
    CreateFileOnce(target, ReadWholeFile(from),
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::others_read);
    return true;
  } catch (const FileError& e) {
    failure = {e.Path(), e.Errno()};
    return false;
  }
}

// The player's Data/Sys with the defaults, and Data/Save.
bool PreparePlayerFolder(const fs::path& installed, const DataPaths& player, Failure& failure) {
  return MakeFolder(player.Settings.parent_path(), failure) && MakeFolder(player.Saves, failure) &&
         CopyDefault(installed / "Sys" / "Opt.zdt", player.Settings, failure) &&
         CopyDefault(installed / "Sys" / "Cham.zdt", player.BestResults, failure);
}

std::string FailureText(const fs::path& folder, const Failure& failure) {
  std::string text = "Не удалось подготовить папку игрока " + QuotedPath(folder);
  if (failure.Where != folder) text += ": " + QuotedPath(failure.Where);
  text += ": " + FolderCause(failure.Error);
  return text;
}

}  // namespace

LocatedPaths LocateDataPaths(const StartPlace& place) {
  LocatedPaths located;
  const DataPaths portable = PortablePaths(place.StartDir);
  const fs::path installed = InstalledDataFolder(place.Program);
  std::error_code ignored;
  if (fs::exists(portable.Pieces, ignored) || !fs::exists(installed / "Sys" / "blocks.dat", ignored)) {
    located.Paths = portable;
    return located;
  }
  located.Installed = true;
  const fs::path delivered = installed / "Sys";
  const auto withDelivered = [&](const fs::path& root) {
    DataPaths paths = PortablePaths(root);
    paths.Pieces = delivered / "blocks.dat";
    paths.Sounds = installed / "Sounds";
    return paths;
  };

  const fs::path player = PlayerFolder(place.XdgDataHome, place.Home);
  located.Paths = withDelivered(player);
  Failure failure;
  if (player.empty()) {
    located.Error = "Не удалось найти папку игрока: не задана домашняя папка (HOME)";
  } else if (PreparePlayerFolder(installed, located.Paths, failure)) {
    return located;
  } else {
    located.Error = FailureText(player, failure);
  }

  // The game still plays from a private folder of this run; nothing of it is kept.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp == '/' ? fs::path(tmp) : fs::path("/tmp")) / "zalmo-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return located;
  const DataPaths scratch = withDelivered(pattern);
  if (!PreparePlayerFolder(installed, scratch, failure)) {
    fs::remove_all(pattern, ignored);
    return located;
  }
  located.Paths = scratch;
  located.TemporaryFolder = pattern;
  located.Error += ". Игра идёт, но её настройки, лучшие результаты и сохранённые в её папке игры "
                   "будут удалены при выходе";
  return located;
}

LocatedPaths LocateDataPaths() {
  StartPlace place;
  std::error_code ignored;
  place.StartDir = fs::current_path(ignored);
  place.Program = fs::read_symlink("/proc/self/exe", ignored);
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) place.XdgDataHome = xdg;
  if (const char* home = std::getenv("HOME"); home && *home) {
    place.Home = home;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    place.Home = user->pw_dir;
  }
  return LocateDataPaths(place);
}

void RemoveDeadWritersFiles(const DataPaths& paths) {
  const fs::path folders[] = {FolderOf(paths.Settings), FolderOf(paths.BestResults), paths.Saves};
  for (std::size_t n = 0; n < std::size(folders); ++n) {
    if (std::find(folders, folders + n, folders[n]) == folders + n) RemoveDeadWritersFiles(folders[n]);
  }
}

}  // namespace zalmo::platform
