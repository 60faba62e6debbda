#include "platform/filenames.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/fileerror.h"

namespace zalmo::platform {

namespace fs = std::filesystem;

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// As many links as Linux follows in one path (MAXSYMLINKS) before it says ELOOP.
constexpr int MaxLinksFollowed = 40;

fs::path FinalTarget(const fs::path& path) {
  fs::path target = path;
  for (int hops = 0; hops < MaxLinksFollowed; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return target;  // gone meanwhile: open() tells what is there now
    target = next.is_absolute() ? next : FolderOf(target) / next;
  }
  ThrowWriteError(path, ELOOP);
}

namespace {

// Appended piece by piece: gcc 12 warns falsely (-Wrestrict) at -O3 on "." + s + "...".
std::string DotName(const fs::path& file, std::string_view suffix) {
  std::string name(".");
  name += file.filename().string();
  name += suffix;
  return name;
}

std::string TempPrefix(const fs::path& target) { return DotName(target, ".tmp-"); }

}  // namespace

fs::path TempPathFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  std::string name = TempPrefix(target);
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter++);
  return FolderOf(target) / name;
}

pid_t TemporaryWriter(const fs::path& name) {
  const std::string file = name.filename().string();
  constexpr std::string_view marker = ".tmp-";
  // The last marker: the target's own name may hold one.
  const std::size_t at = file.rfind(marker);
  if (file.size() < 2 || file[0] != '.' || at == std::string::npos || at < 2) return 0;
  const char* const end = file.data() + file.size();
  pid_t pid = 0;
  const auto [dash, bad] = std::from_chars(file.data() + at + marker.size(), end, pid);
  if (bad != std::errc() || dash == end || *dash != '-' || pid <= 0) return 0;
  unsigned counter = 0;
  const auto [stop, badCounter] = std::from_chars(dash + 1, end, counter);
  return badCounter == std::errc() && stop == end ? pid : 0;
}

fs::path LockFileFor(const fs::path& file) { return FolderOf(file) / DotName(file, ".lock"); }

}  // namespace zalmo::platform
