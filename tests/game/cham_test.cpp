// The best-results table: who enters, where, and its bytes.
#include <algorithm>

#include "game/cham.h"
#include "game/record.h"
#include "support.h"

namespace zalmo::test {
namespace {

// One row of the insertion test: scores run from best to worst, and the two After arrays are read
// only when qualifies is true, so refused rows leave them empty.
struct ChamCase {
  const char* name;
  std::array<std::uint16_t, 5> scores;
  std::uint16_t game;
  bool qualifies;
  std::array<std::uint16_t, 5> scoresAfter;  // after the insertion, when it qualifies
  std::array<const char*, 5> namesAfter;
};

class BestResults : public ::testing::TestWithParam<ChamCase> {};

TEST_P(BestResults, QualifyingAndInsertion) {
  const ChamCase& c = GetParam();
  TChamTable table = TableOf(c.scores);
  EXPECT_EQ(Qualifies(table, c.game), c.qualifies);
  if (!c.qualifies) return;
  // The entry must go in exactly where Qualifies said yes. For 5 into 10, 8, 5, 5, 3 it takes
  // index 2, the older fives move down one and the 3 drops out.
  ASSERT_TRUE(ChamInsert(table, "New", c.game));
  for (std::size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(table.Entries[n].Score, c.scoresAfter[n]) << "place " << n + 1;
    // Equal scores look alike, so only the names show that the new entry stands above the older
    // ones.
    EXPECT_EQ(table.Entries[n].Name(), c.namesAfter[n]) << "place " << n + 1;
  }
}

// ComparedUnsigned uses scores above 32767: read as signed 16-bit, 50000 would be -15536 and lose
// to the last 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestResults,
    ::testing::Values(
        ChamCase{"AboveEqualScoresTheLastLost", {10, 8, 5, 5, 3}, 5, true,
                 {10, 8, 5, 5, 5}, {"P1", "P2", "New", "P3", "P4"}},
        ChamCase{"EqualToTheLowestDoesNotEnter", {10, 8, 5, 5, 5}, 5, false, {}, {}},
        ChamCase{"ZeroNeverEnters", {0, 0, 0, 0, 0}, 0, false, {}, {}},
        ChamCase{"AboveAll", {10, 8, 5, 5, 3}, 11, true,
                 {11, 10, 8, 5, 5}, {"New", "P1", "P2", "P3", "P4"}},
        ChamCase{"EqualToTheLeader", {10, 8, 5, 5, 3}, 10, true,
                 {10, 10, 8, 5, 5}, {"New", "P1", "P2", "P3", "P4"}},
        ChamCase{"LastPlace", {10, 8, 5, 5, 3}, 4, true,
                 {10, 8, 5, 5, 4}, {"P1", "P2", "P3", "P4", "New"}},
        ChamCase{"AllAtTheTop", {65535, 65535, 65535, 65535, 65535}, 65535, false, {}, {}},
        ChamCase{"ComparedUnsigned", {40000, 30000, 20000, 10000, 0}, 50000, true,
                 {50000, 40000, 30000, 20000, 10000}, {"New", "P1", "P2", "P3", "P4"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChamInsert, WhenNoPlaceFitsNothingIsInserted) {
  // The table changed between the check and the insertion: every score is now higher.
  TChamTable table = TableOf({9, 9, 8, 7, 6});
  const TChamTable before = table;
  // The lowest score is 6, so 5 finds no place; the call reports false and must leave no
  // half-shifted entries.
  EXPECT_FALSE(ChamInsert(table, "New", 5));
  EXPECT_EQ(table, before);
}

TEST(ChamEntry, NamesKeepTheirFirst25BytesAndTheBytesPastTheLength) {
  TChamEntry entry;
  entry.SetName(std::string(30, 'x'));
  EXPECT_EQ(entry.NameLength, 25);
  EXPECT_EQ(entry.Name(), std::string(25, 'x'));
  entry.SetName("\xC8\xE2\xE0\xED");  // "Иван" in code page 1251
  EXPECT_EQ(entry.NameLength, 4);
  EXPECT_EQ(entry.Name(), "\xC8\xE2\xE0\xED");
  // Index 4 is the first byte past the new length, so it still holds an x of the longer name set
  // before.
  EXPECT_EQ(entry.NameChars[4], 'x');  // meaningless, left as it was
  entry.SetName("");
  EXPECT_EQ(entry.NameLength, 0);
  EXPECT_EQ(entry.Name(), "");
  entry.NameLength = 200;  // a damaged file
  // Name() limits a stored length of 200 to the 25 bytes that exist, so it doesn't read past the
  // array.
  EXPECT_EQ(entry.Name().size(), 25u);
}

TEST(ChamEntry, AnEmptyNameWithoutStorageIsStoredEmpty) {
  // A view of no characters may point nowhere; copying from it must not be tried.
  TChamTable table = TableOf({9, 8, 7, 6, 5});
  // The new 7 takes index 2 above the older 7, which moves to index 3.
  ASSERT_TRUE(ChamInsert(table, std::string_view(), 7));
  EXPECT_EQ(table.Entries[2].NameLength, 0);
  EXPECT_EQ(table.Entries[2].Name(), "");
  EXPECT_EQ(table.Entries[2].Score, 7);
  EXPECT_EQ(table.Entries[3].Score, 7);
}

TEST(ChamTable, Is140BytesFiveEntriesOf28) {
  TChamTable table = TableOf({300, 8, 5, 5, 3});
  table.Entries[4].SetName("Last");
  const auto bytes = WriteChamTable(table);
  EXPECT_EQ(bytes.size(), 140u);
  EXPECT_EQ(bytes[0], 2);  // "P1"
  EXPECT_EQ(bytes[1], 'P');
  EXPECT_EQ(bytes[2], '1');
  // An entry is a length byte, 25 name bytes and the score, low byte first: 300 gives 44, then 1.
  EXPECT_EQ(bytes[26], 300 & 0xFF);
  EXPECT_EQ(bytes[27], 300 >> 8);
  // The fifth entry starts at 4 * 28 = 112, which puts its score at 138.
  EXPECT_EQ(bytes[112], 4);
  EXPECT_EQ(std::string(bytes.begin() + 113, bytes.begin() + 117), "Last");
  EXPECT_EQ(bytes[138], 3);

  // Every byte comes back, the meaningless ones too.
  std::array<std::uint8_t, 140> any{};
  // The step of 37 gives 140 different values, so a lost or swapped byte shows. The length bytes
  // at 56, 84 and 112 become 35, 47 and 59, so lengths over 25 must also survive unclamped.
  for (std::size_t n = 0; n < any.size(); ++n) any[n] = static_cast<std::uint8_t>(n * 37 + 11);
  EXPECT_EQ(WriteChamTable(ReadChamTable(any)), any);
}

}  // namespace
}  // namespace zalmo::test
