/*
 * Joins the game's record formats to the disk: a load decodes a fixed-size start of the file, and
 * a save encodes the whole record in memory before the file is replaced.
 */
#include "platform/gamefiles.h"

#include "platform/fileread.h"
#include "platform/filewrite.h"
#include "platform/updatelock.h"

namespace zalmo::platform {

TGameState LoadGameFile(const std::filesystem::path& path) {
  return ReadRecord(ReadFileStart<RecordSize>(path));
}

void SaveGameFile(const std::filesystem::path& path, const TGameState& state) {
  WriteFileReplacing(path, WriteRecord(state));
}

TBlockLibrary LoadBlockLibrary(const std::filesystem::path& path) {
  return ReadBlockLibrary(ReadFileStart<LibrarySize>(path));
}

TOptRecord LoadOptions(const std::filesystem::path& path) {
  return ReadOptRecord(ReadFileStart<OptRecordSize>(path));
}

void SaveOptions(const std::filesystem::path& path, const TOptRecord& record) {
  WriteFileReplacing(path, WriteOptRecord(record));
}

TChamTable LoadChamTable(const std::filesystem::path& path) {
  return ReadChamTable(ReadFileStart<ChamTableSize>(path));
}

// Takes no lock itself, so a load, change and save is only one step under an UpdateLock, as in
// ChamAddToFile.
void SaveChamTable(const std::filesystem::path& path, const TChamTable& table) {
  WriteFileReplacing(path, WriteChamTable(table));
}

bool ChamAddToFile(const std::filesystem::path& path, std::string_view cp1251Name,
                   std::uint16_t score, std::chrono::milliseconds wait) {
  // Named, so it lives until the return, past the save. Taken before the load: a table read
  // earlier could lack another copy's new entry, and saving it would erase that entry.
  const UpdateLock lock(path, wait);
  TChamTable table = LoadChamTable(path);
  if (!ChamInsert(table, cp1251Name, score)) return false;
  SaveChamTable(path, table);
  return true;
}

}  // namespace zalmo::platform
