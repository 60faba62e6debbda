// Any bytes as the best-results file: read as the window and the game's end read it, a result
// checked and inserted, the file updated in place and read back.
//
// Input: the file. Past its first 140 bytes (which the reader ignores): the game's score
// (2 bytes, little-endian; 0 when missing) and the player's name in code page 1251 (the rest,
// any length; the table keeps 25 bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "game/cham.h"
#include "game/record.h"

namespace {

using namespace zalmo;

bool Ordered(const TChamTable& table) {
  for (std::size_t i = 1; i < ChamPlaces; ++i) {
    if (table.Entries[i - 1].Score < table.Entries[i].Score) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::PutFile("Cham.zdt", {data, size});
  const auto loaded = fuzz::LoadChecked(path, size, ChamTableSize, platform::LoadChamTable);
  if (!loaded) return 0;
  const TChamTable& table = *loaded;
  FUZZ_CHECK(std::memcmp(WriteChamTable(table).data(), data, ChamTableSize) == 0);
  for (const TChamEntry& e : table.Entries) {
    const std::string name = e.Name();
    FUZZ_CHECK(name.size() == std::min<std::size_t>(e.NameLength, ChamNameMax));
    FUZZ_CHECK(std::memcmp(name.data(), e.NameChars.data(), name.size()) == 0);
  }

  const std::uint8_t* tail = data + ChamTableSize;
  const std::size_t tailSize = size - ChamTableSize;
  const auto score = static_cast<std::uint16_t>((tailSize > 0 ? tail[0] : 0) |
                                                ((tailSize > 1 ? tail[1] : 0) << 8));
  const std::string_view name =
      tailSize > 2 ? std::string_view(reinterpret_cast<const char*>(tail + 2), tailSize - 2)
                   : std::string_view();
  const std::string_view kept = name.substr(0, ChamNameMax);

  // The game's end asks first; the name window then inserts.
  const bool qualifies = Qualifies(table, score);
  std::size_t below = 0;  // places whose score is under the game's
  for (const TChamEntry& e : table.Entries) below += e.Score < score;
  FUZZ_CHECK(qualifies == (below > 0));
  if (score == 0) FUZZ_CHECK(!qualifies);

  TChamTable after = table;
  const bool inserted = ChamInsert(after, name, score);
  if (qualifies) FUZZ_CHECK(inserted);
  if (!inserted) {
    FUZZ_CHECK(after == table);
    for (const TChamEntry& e : table.Entries) FUZZ_CHECK(e.Score > score);
  } else {
    // The first place whose score is at most the game's: above every equal score.
    std::size_t place = 0;
    while (table.Entries[place].Score > score) ++place;
    FUZZ_CHECK(place < ChamPlaces);
    for (std::size_t i = 0; i < place; ++i) FUZZ_CHECK(after.Entries[i] == table.Entries[i]);
    for (std::size_t i = place + 1; i < ChamPlaces; ++i) {
      FUZZ_CHECK(after.Entries[i] == table.Entries[i - 1]);
    }
    const TChamEntry& entry = after.Entries[place];
    FUZZ_CHECK(entry.Score == score && entry.Name() == kept);
    // The bytes past the name keep what the place held.
    FUZZ_CHECK(std::equal(entry.NameChars.begin() + kept.size(), entry.NameChars.end(),
                          table.Entries[place].NameChars.begin() + kept.size()));
    if (Ordered(table)) FUZZ_CHECK(Ordered(after));
  }
  FUZZ_CHECK(ReadChamTable(WriteChamTable(after)) == after);

  // The same through the file: replaced whole when the result went in, untouched otherwise.
  FUZZ_CHECK(platform::ChamAddToFile(path, name, score) == inserted);
  const std::string bytes = fuzz::GetFile(path);
  if (inserted) {
    FUZZ_CHECK(bytes.size() == ChamTableSize);
    FUZZ_CHECK(std::memcmp(bytes.data(), WriteChamTable(after).data(), ChamTableSize) == 0);
  } else {
    FUZZ_CHECK(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0);
  }
  FUZZ_CHECK(platform::LoadChamTable(path) == after);
  return 0;
}
