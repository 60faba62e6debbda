// The game's own files on disk: saved games, the piece library, the settings and the
// best-results table, each read from its first bytes and written whole (see fileread.h and filewrite.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "game/cham.h"
#include "game/options.h"
#include "game/record.h"
#include "platform/fileerror.h"

namespace zalmo::platform {

// A saved game: the first 5684 bytes. Throws FileError; nothing is changed on failure.
TGameState LoadGameFile(const std::filesystem::path& path);
void SaveGameFile(const std::filesystem::path& path, const TGameState& state);

// The piece library: the first 320 bytes, five shapes. Throws FileError.
TBlockLibrary LoadBlockLibrary(const std::filesystem::path& path);

// The first 4 bytes of the file; a missing or shorter file is a FileError.
TOptRecord LoadOptions(const std::filesystem::path& path);
// Replaces the file whole (see WriteFileReplacing); the last write wins. Throws FileError.
void SaveOptions(const std::filesystem::path& path, const TOptRecord& record);

// The first 140 bytes of the file; a missing or shorter file is a FileError.
TChamTable LoadChamTable(const std::filesystem::path& path);
// Replaces the file whole (see WriteFileReplacing). Throws FileError.
void SaveChamTable(const std::filesystem::path& path, const TChamTable& table);

// Long enough for any other copy's update (a read and a synced write), short enough that a
// player waits for the answer.
inline constexpr std::chrono::milliseconds ChamLockWait{5000};

// Reads the table again, inserts the result and writes the table back, all under an
// UpdateLock, so that two copies of the game finishing at once both keep their entries. When
// no place fits, the file is left as it is and the answer is false. Throws FileError, also
// when another copy holds the lock longer than `wait`.
bool ChamAddToFile(const std::filesystem::path& path, std::string_view cp1251Name,
                   std::uint16_t score, std::chrono::milliseconds wait = ChamLockWait);

}  // namespace zalmo::platform
