// Writing a file whole, so that neither a failed write nor a killed program leaves it torn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace zalmo::platform {

// Writes the bytes to a new file beside the target and moves it over the target. A
// write-protected file refuses the write; a symbolic link is written through and stays; a hard
// link is split (the other names keep the old bytes whole); a pipe or a device is refused
// without waiting on it; a writable file that cannot be replaced (in a read-only folder, or
// another user's in a sticky one) is written in place, after a check that the file-size limit
// and the disk leave room for all of it. Throws FileError; a failed write leaves the old file
// as it was and no new file beside it.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Removes the new files (`.name.tmp-PID-N`) that writers killed before their move left in
// the folder: those whose process is gone. Another running copy's are left alone. Every write
// below does this first in its folder; a failure to look or to remove is no error.
void RemoveDeadWritersFiles(const std::filesystem::path& folder);

// Makes the file with these bytes, whole, unless something already has its name (even a
// dangling link): then nothing is written and the answer is false. Throws FileError.
bool CreateFileOnce(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::filesystem::perms mode);

}  // namespace zalmo::platform
