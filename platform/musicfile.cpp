#include "platform/musicfile.h"

#include <system_error>

#include "platform/fileerror.h"
#include "platform/music.h"

namespace zalmo::platform {

void RequireMusicFile(const std::string& what, const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) throw MusicError(what + QuotedPath(file) + " не найден");
  if (std::filesystem::is_directory(status))
    throw MusicError(what + QuotedPath(file) + ": это папка, а не файл");
  if (!std::filesystem::is_regular_file(status))
    throw MusicError(what + QuotedPath(file) + ": это не обычный файл");
}

}  // namespace zalmo::platform
