// Where a file's name leads: its folder, the file its links end at, and the names the writes
// and the locks make beside it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zalmo::platform {

// The folder a name is in; "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// The file a name leads to, following symbolic links as open() would, so that a link stays
// a link. A name that does not exist (yet) is its own target. Too many links: FileError.
std::filesystem::path FinalTarget(const std::filesystem::path& path);

// Every new file a write makes for `target` is named `.name.tmp-PID-N` beside it: a name that
// no other writer picks, our process id, then a counter.
std::filesystem::path TempPathFor(const std::filesystem::path& target);
// The process id in a name of that pattern, `.name.tmp-PID-N` for any name; 0 for any other.
pid_t TemporaryWriter(const std::filesystem::path& name);

// The lock file of an update of `file`: `.name.lock` beside it.
std::filesystem::path LockFileFor(const std::filesystem::path& file);

}  // namespace zalmo::platform
