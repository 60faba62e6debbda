// The saved-game record and the piece library as bytes on disk.
#include "game/record.h"
#include "support.h"

namespace zalmo::test {
namespace {


TGameState StateFrom(const std::string& bytes) {
  return ReadRecord(std::span<const std::uint8_t, RecordSize>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), RecordSize));
}

TEST(Record, EveryByteSurvivesARoundTripAlignmentBytesIncluded) {
  for (unsigned seed : {1u, 2u, 77u}) {
    const std::string bytes = PatternBytes(RecordSize, seed);
    const RecordBytes back = WriteRecord(StateFrom(bytes));
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes) << seed;
  }
}

TEST(Record, FieldsLieAtTheirOffsetsLittleEndian) {
  TGameState s;
  s.BasePole.at(9, 9, 13) = {1, 2};
  s.Pole.at(3, 4, 5) = {1, 5};
  s.Block[63] = 1;
  s.BlockColor = 4;
  s.BlockX = -2;
  s.BlockY = 0x01020304;
  s.BlockZ = 12;
  s.Score = 0xBEEF;
  const RecordBytes b = WriteRecord(s);
  EXPECT_EQ(b.size(), 5684u);
  EXPECT_EQ(b[280 * 9 + 28 * 9 + 2 * 13], 1);
  EXPECT_EQ(b[280 * 9 + 28 * 9 + 2 * 13 + 1], 2);
  EXPECT_EQ(b[2800 + 280 * 3 + 28 * 4 + 2 * 5], 1);
  EXPECT_EQ(b[2800 + 280 * 3 + 28 * 4 + 2 * 5 + 1], 5);
  EXPECT_EQ(b[5600 + 63], 1);
  EXPECT_EQ(b[5664], 4);
  EXPECT_EQ((std::array{b[5668], b[5669], b[5670], b[5671]}), (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ((std::array{b[5672], b[5673], b[5674], b[5675]}), (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(b[5676], 12);
  EXPECT_EQ(b[5680], 0xEF);
  EXPECT_EQ(b[5681], 0xBE);
  // A fresh state's alignment bytes are zero.
  EXPECT_EQ((std::array{b[5665], b[5666], b[5667], b[5682], b[5683]}), (std::array<std::uint8_t, 5>{}));
  EXPECT_EQ(StateFrom(std::string(b.begin(), b.end())), s);
}

TEST(SavedGameFile, SaveThenLoadGivesTheSameRecord) {
  TempDir dir;
  TGameState s = StateFrom(PatternBytes(RecordSize, 9));
  SaveGameFile(dir / "a.zlm", s);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.zlm"), RecordSize);
  EXPECT_EQ(LoadGameFile(dir / "a.zlm"), s);
  // Saving again replaces the file whole, and leaves no temporary file beside it.
  s.Score = 3;
  SaveGameFile(dir / "a.zlm", s);
  EXPECT_EQ(LoadGameFile(dir / "a.zlm"), s);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SavedGameFile, ALongerFileLoadsFromItsFirstRecord) {
  TempDir dir;
  const std::string bytes = PatternBytes(RecordSize + 100, 5);
  WriteBytes(dir / "long.zlm", bytes);
  EXPECT_EQ(LoadGameFile(dir / "long.zlm"), StateFrom(bytes));
}

TEST(SavedGameFile, AShortFileIsAnErrorNamingTheFileAndLeavesTheGameAlone) {
  TempDir dir;
  WriteBytes(dir / "short.zlm", PatternBytes(100, 3));
  Game game = PlayingGame(TBlock{});
  game.S.Score = 12;
  const TGameState before = game.S;
  try {
    StartLoadedGame(game, LoadGameFile(dir / "short.zlm"));
    FAIL() << "a short file loaded";
  } catch (const FileError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find((dir / "short.zlm").string()), std::string::npos) << text;
    EXPECT_NE(text.find("короче"), std::string::npos) << text;
    EXPECT_NE(text.find("100 байт вместо 5684"), std::string::npos) << text;
  }
  EXPECT_EQ(game.S, before);
}

TEST(PieceLibrary, LoadsTheFirst320BytesAsFiveShapes) {
  TempDir dir;
  const std::string bytes = PatternBytes(400, 4);
  WriteBytes(dir / "blocks.dat", bytes);
  const TBlockLibrary library = LoadBlockLibrary(dir / "blocks.dat");
  for (std::size_t n = 0; n < 320; ++n) {
    ASSERT_EQ(library[n / 64][n % 64], static_cast<std::uint8_t>(bytes[n])) << n;
  }
  const auto back = WriteBlockLibrary(library);
  EXPECT_EQ(std::string(back.begin(), back.end()), bytes.substr(0, 320));
}

}  // namespace
}  // namespace zalmo::test
