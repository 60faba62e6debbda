// The table of the five best results, as stored: names as single bytes of code page 1251.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zalmo {

inline constexpr std::size_t ChamPlaces = 5;
inline constexpr std::size_t ChamNameMax = 25;  // bytes of a name; a longer one is cut

// An entry: the name's length, its 25 bytes, then the score, little-endian.
namespace ChamOffset {
inline constexpr std::size_t NameLength = 0;
inline constexpr std::size_t Name = 1;
inline constexpr std::size_t Score = Name + ChamNameMax;  // 26
}  // namespace ChamOffset

inline constexpr std::size_t ChamEntrySize = ChamOffset::Score + 2;        // 28
inline constexpr std::size_t ChamTableSize = ChamEntrySize * ChamPlaces;  // 140

struct TChamEntry {
  std::uint8_t NameLength = 0;                  // 0..25 in a good file
  std::array<std::uint8_t, ChamNameMax> NameChars{};  // bytes past the length mean nothing
  std::uint16_t Score = 0;
  bool operator==(const TChamEntry&) const = default;

  // The name's bytes in code page 1251; a length above 25 from a damaged file gives 25.
  std::string Name() const;
  // Stores the first 25 bytes; the bytes past the new length keep what they held.
  void SetName(std::string_view cp1251);
};

struct TChamTable {
  std::array<TChamEntry, ChamPlaces> Entries{};  // place 1 first
  bool operator==(const TChamTable&) const = default;
};

std::array<std::uint8_t, ChamTableSize> WriteChamTable(const TChamTable& table);
TChamTable ReadChamTable(std::span<const std::uint8_t, ChamTableSize> bytes);

// A game enters the table when some place holds a score strictly below its own.
bool Qualifies(const TChamTable& table, std::uint16_t score);

// The place (0 for place 1) a score takes: the first whose score is at most it.
std::optional<std::size_t> PlaceFor(const TChamTable& table, std::uint16_t score);

// Puts the result at its place, above equal scores; the places below move down one and the
// last is lost. False and no change when no place fits (the file changed since the check).
bool ChamInsert(TChamTable& table, std::string_view cp1251Name, std::uint16_t score);

}  // namespace zalmo
