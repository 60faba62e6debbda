/*
 * Refuses a tune or soundfont path that does not lead to a regular file, and words the errors
 * around the quoted path.
 */
#include "platform/musicfile.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/fileerror.h"
#include "platform/music.h"

namespace zalmo::platform {

void RequireMusicFile(const std::string& what, const std::filesystem::path& file) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (::stat(file.c_str(), &info) != 0)
    throw MusicError(what + QuotedPath(file) + " " + FileErrorCause(ENOENT));
  if (!S_ISREG(info.st_mode))
    throw MusicError(what + QuotedPath(file) + ": " + NotRegularCause(info.st_mode));
}

std::string CannotOpenTune(const std::filesystem::path& midiFile) {
  return "Не удалось открыть файл музыки " + QuotedPath(midiFile);
}

}  // namespace zalmo::platform
