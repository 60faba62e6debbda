// The end of a game through the windows: a score that enters the table asks for a name and
// the name lands in the file at its place; any other score only says the game is over.
#include <QTest>

#include "tests/ui/side_fixture.h"
#include "ui/chamform.h"
#include "ui/pnform.h"

namespace zalmo::ui::testing {
namespace {

using Table = std::vector<std::pair<std::string, std::uint16_t>>;

class BestResultsTest : public SideTest {
 protected:
  // The end of a game as the main window runs it.
  void EndGame(std::uint16_t score) {
    host.playing = false;
    host.timerRunning = false;
    host.score = score;
    ConsultBestResults(host, names, score);
  }
  void TypeName(const QString& text) {
    names.Edit1->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(names.Edit1, Qt::Key_Delete);
    } else {
      TypeText(names.Edit1, text);
    }
  }

  TPName names{host};
};

TEST_F(BestResultsTest, QualifyingGameAsksForANameAndInsertsItAboveEqualScores) {
  WriteTable({{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
  EndGame(5);

  ASSERT_TRUE(names.isVisible());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(host.MainEnabled());
  EXPECT_EQ(names.focusWidget(), names.Edit1);
  EXPECT_EQ(names.Edit1->text(), QStringLiteral("Безымянный"));
  EXPECT_EQ(names.Edit1->selectedText(), QStringLiteral("Безымянный"));

  // Typing replaces the offered name; Enter presses OK.
  TypeText(names.Edit1, QStringLiteral("Вася"));
  QTest::keyClick(names.Edit1, Qt::Key_Return);

  EXPECT_FALSE(names.isVisible());
  EXPECT_TRUE(host.MainEnabled());
  EXPECT_FALSE(host.timerRunning);
  const auto table = ReadBytes(Sys("Cham.zdt"));
  ASSERT_EQ(table.size(), 140u);
  const Table expected = {{"A", 10}, {"B", 8}, {"\xC2\xE0\xF1\xFF", 5}, {"C", 5}, {"D", 5}};
  for (int place = 1; place <= 5; ++place) {
    EXPECT_EQ(Place(table, place), expected[place - 1]) << "place " << place;
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(BestResultsTest, TypedNameIsStoredInCodePage1251) {
  struct Case {
    const char* what;
    QString typed;
    std::string stored;
  };
  const Case cases[] = {
      {"thirty characters keep the first 25", QStringLiteral("abcdefghijklmnopqrstuvwxyz1234"),
       "abcdefghijklmnopqrstuvwxy"},
      {"empty", QString(), ""},
      {"Cyrillic", QStringLiteral("Ёлка"), "\xA8\xEB\xEA\xE0"},
      {"outside the code page", QStringLiteral("Zoë 中 😀!"), "Zo? ? ?!"},
      {"a letter beyond 16 bits is one character", QStringLiteral("😀") + QString(29, u'x'),
       "?" + std::string(24, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTable({{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
    EndGame(100);
    ASSERT_TRUE(names.isVisible());
    TypeName(c.typed);
    names.Button1->click();
    ASSERT_FALSE(names.isVisible());
    const auto table = ReadBytes(Sys("Cham.zdt"));
    EXPECT_EQ(Place(table, 1), std::make_pair(c.stored, std::uint16_t{100}));
    EXPECT_EQ(Place(table, 2), std::make_pair(std::string("A"), std::uint16_t{10}));
    EXPECT_EQ(Place(table, 5), std::make_pair(std::string("D"), std::uint16_t{5}));
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(BestResultsTest, NameTypedLastIsOfferedToTheNextPlayer) {
  WriteTable({{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
  EndGame(4);
  TypeName(QStringLiteral("Петя"));
  names.Button1->click();
  EndGame(6);
  ASSERT_TRUE(names.isVisible());
  EXPECT_EQ(names.Edit1->text(), QStringLiteral("Петя"));
  EXPECT_EQ(names.Edit1->selectedText(), QStringLiteral("Петя"));
  names.Button1->click();
}

TEST_F(BestResultsTest, GameThatDoesNotQualifyOnlySaysItIsOver) {
  struct Case {
    const char* what;
    Table table;
    std::uint16_t score;
  };
  const Case cases[] = {
      {"equal to the lowest", {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 5}}, 5},
      {"zero", {{"None", 0}, {"None", 0}, {"None", 0}, {"None", 0}, {"None", 0}}, 0},
      {"all places at the top", {{"A", 65535}, {"B", 65535}, {"C", 65535}, {"D", 65535}, {"E", 65535}},
       65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTable(c.table);
    const auto before = ReadBytes(Sys("Cham.zdt"));
    host.messages.clear();
    EndGame(c.score);
    EXPECT_FALSE(names.isVisible());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], QStringLiteral("Игра закончена."));
    EXPECT_TRUE(host.MainEnabled());
    EXPECT_FALSE(host.timerRunning);
    EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), before);
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(BestResultsTest, UnreadableTableAtTheEndOfAGameIsReportedAndNothingElseShows) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "short" : "missing");
    std::filesystem::remove(Sys("Cham.zdt"));
    if (present) WriteBytes(Sys("Cham.zdt"), std::vector<std::uint8_t>(139, 0));
    host.errors.clear();
    EndGame(7);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Cham.zdt"), std::string::npos) << host.errors[0];
    EXPECT_FALSE(names.isVisible());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.MainEnabled());
    EXPECT_FALSE(host.timerRunning);
  }
}

TEST_F(BestResultsTest, FailedUpdateKeepsTheNameWindowForAnotherTry) {
  WriteTable({{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
  EndGame(9);
  ASSERT_TRUE(names.isVisible());
  std::filesystem::rename(Sys("Cham.zdt"), host.dir / "kept");

  names.Button1->click();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("Cham.zdt"), std::string::npos) << host.errors[0];
  EXPECT_TRUE(names.isVisible());
  EXPECT_TRUE(host.MainEnabled());
  EXPECT_FALSE(std::filesystem::exists(Sys("Cham.zdt")));

  std::filesystem::rename(host.dir / "kept", Sys("Cham.zdt"));
  names.Button1->click();
  EXPECT_FALSE(names.isVisible());
  // The name offered, "Безымянный", in code page 1251.
  EXPECT_EQ(Place(ReadBytes(Sys("Cham.zdt")), 2),
            std::make_pair(std::string("\xC1\xE5\xE7\xFB\xEC\xFF\xED\xED\xFB\xE9"),
                           std::uint16_t{9}));
}

TEST_F(BestResultsTest, TableThatFilledUpMeanwhileIsLeftAsItIs) {
  WriteTable({{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
  EndGame(4);
  ASSERT_TRUE(names.isVisible());
  WriteTable({{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"E", 6}});
  const auto before = ReadBytes(Sys("Cham.zdt"));
  names.Button1->click();
  EXPECT_FALSE(names.isVisible());
  EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), before);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(BestResultsTest, EscapeDoesNotCloseTheNameWindow) {
  WriteTable({{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}});
  EndGame(4);
  QTest::keyClick(names.Edit1, Qt::Key_Escape);
  EXPECT_TRUE(names.isVisible());
  EXPECT_FALSE(host.MainEnabled());
  names.Button1->click();
}

TEST_F(BestResultsTest, TableWindowShowsTheFileAsItWasWhenOpened) {
  WriteTable({{"\xC2\xE0\xF1\xFF", 65535}, {"", 300}, {"abcdefghijklmnopqrstuvwxy", 12}, {"D", 1}, {"None", 0}});
  host.playing = true;
  TCham cham(host);
  ASSERT_TRUE(cham.Open());
  const QString names_shown[] = {QStringLiteral("Вася"), QString(),
                                 QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("D"),
                                 QStringLiteral("None")};
  const char* scores_shown[] = {"65535", "300", "12", "1", "0"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(cham.PlaceLabels[i]->text(), QString::number(i + 1));
    EXPECT_EQ(cham.PlayerNames[i]->text(), names_shown[i]);
    EXPECT_EQ(cham.PlayerNames[i]->x(), 64);
    EXPECT_EQ(cham.Scores[i]->text(), QString::fromLatin1(scores_shown[i]));
    // Right-aligned against x 278.
    EXPECT_EQ(cham.Scores[i]->geometry().right() + 1, 278);
    EXPECT_EQ(cham.Scores[i]->y(), 40 + 16 * i);
  }
  cham.Button1->click();
  EXPECT_FALSE(cham.isVisible());
  EXPECT_TRUE(host.timerRunning);

  // The next opening reads the file again.
  WriteTable({{"X", 7}, {"Y", 6}, {"Z", 5}, {"V", 4}, {"W", 3}});
  ASSERT_TRUE(cham.Open());
  EXPECT_EQ(cham.PlayerNames[0]->text(), QStringLiteral("X"));
  EXPECT_EQ(cham.Scores[4]->text(), QStringLiteral("3"));
  cham.close();
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(BestResultsTest, UnreadableTableKeepsTheTableWindowShutAndTheGameGoing) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "short" : "missing");
    std::filesystem::remove(Sys("Cham.zdt"));
    if (present) WriteBytes(Sys("Cham.zdt"), std::vector<std::uint8_t>(100, 0));
    host.errors.clear();
    host.playing = true;
    host.timerRunning = true;
    TCham cham(host);
    EXPECT_FALSE(cham.Open());
    EXPECT_FALSE(cham.isVisible());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Cham.zdt"), std::string::npos) << host.errors[0];
    EXPECT_TRUE(host.MainEnabled());
    EXPECT_TRUE(host.timerRunning);
  }
}

}  // namespace
}  // namespace zalmo::ui::testing
