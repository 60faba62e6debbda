/*
 * Converts the results table to and from its stored bytes and finds where a new score belongs.
 * ChamInsert gets the place from PlaceFor, shifts the entries below it and fills the gap. Nothing
 * sorts, so the table must already run from highest score to lowest.
 */
#include "game/cham.h"

#include <algorithm>
#include <cstring>

#include "game/bytes.h"

namespace zalmo {

std::string TChamEntry::Name() const {
  const std::size_t length = std::min<std::size_t>(NameLength, ChamNameMax);
  return {reinterpret_cast<const char*>(NameChars.data()), length};
}

void TChamEntry::SetName(std::string_view cp1251) {
  const std::size_t length = std::min(cp1251.size(), ChamNameMax);
  NameLength = static_cast<std::uint8_t>(length);
  // An empty view may hold no pointer at all, and memcpy may not be given one.
  if (length != 0) std::memcpy(NameChars.data(), cp1251.data(), length);
}

std::array<std::uint8_t, ChamTableSize> WriteChamTable(const TChamTable& table) {
  std::array<std::uint8_t, ChamTableSize> bytes{};
  std::uint8_t* at = bytes.data();
  for (const TChamEntry& e : table.Entries) {
    at[ChamOffset::NameLength] = e.NameLength;
    std::memcpy(at + ChamOffset::Name, e.NameChars.data(), ChamNameMax);
    PutLittleEndian(at + ChamOffset::Score, e.Score);
    at += ChamEntrySize;
  }
  return bytes;
}

TChamTable ReadChamTable(std::span<const std::uint8_t, ChamTableSize> bytes) {
  TChamTable table;
  const std::uint8_t* at = bytes.data();
  for (TChamEntry& e : table.Entries) {
    // Kept as read, even above 25, so writing the table back gives the same bytes; Name does the
    // clamping.
    e.NameLength = at[ChamOffset::NameLength];
    std::memcpy(e.NameChars.data(), at + ChamOffset::Name, ChamNameMax);
    e.Score = GetLittleEndian<std::uint16_t>(at + ChamOffset::Score);
    at += ChamEntrySize;
  }
  return table;
}

bool Qualifies(const TChamTable& table, std::uint16_t score) {
  return std::any_of(table.Entries.begin(), table.Entries.end(),
                     [score](const TChamEntry& e) { return e.Score < score; });
}

// A tie is enough here, unlike in Qualifies: against 10, 8, 5, 5, 3 a score of 3 gets index 4
// without qualifying.
std::optional<std::size_t> PlaceFor(const TChamTable& table, std::uint16_t score) {
  for (std::size_t i = 0; i < ChamPlaces; ++i) {
    if (table.Entries[i].Score <= score) return i;
  }
  return std::nullopt;
}

bool ChamInsert(TChamTable& table, std::string_view cp1251Name, std::uint16_t score) {
  const std::optional<std::size_t> place = PlaceFor(table, score);
  if (!place) return false;
  // Bottom up, so each entry is copied before it is overwritten: 5 into 10, 8, 5, 5, 3 takes index
  // 2 and leaves 10, 8, 5, 5, 5.
  for (std::size_t n = ChamPlaces - 1; n > *place; --n) table.Entries[n] = table.Entries[n - 1];
  table.Entries[*place].SetName(cp1251Name);
  table.Entries[*place].Score = score;
  return true;
}

}  // namespace zalmo
