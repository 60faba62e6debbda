// The end of a game through the windows: a score that enters the table asks for a name and
// the name lands in the file at its place; any other score only says the game is over.
#include <QApplication>
#include <QFontInfo>
#include <QTest>

#include <cstdlib>

#include "platform/codepage.h"

#include "keys_support.h"
#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

using Table = std::vector<std::pair<std::string, std::uint16_t>>;

const Table TenEightFiveFiveThree = {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}};

class BestResultsTest : public SideWindowTest {
 protected:
  void WriteTable(const Table& table) { folder.Write("Data/Sys/Cham.zdt", BestResults(table)); }
  void TypeName(const QString& text) {
    PName()->Edit1->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(PName()->Edit1, Qt::Key_Delete);
    } else {
      TypeText(PName()->Edit1, text);
    }
  }
};

TEST_F(BestResultsTest, QualifyingGameAsksForANameAndInsertsItAboveEqualScores) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(5);

  TPName& names = *PName();
  ASSERT_TRUE(names.isVisible());
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_FALSE(Main().isEnabled());
  EXPECT_FALSE(Main().Timer1->Enabled());
  EXPECT_EQ(names.focusWidget(), names.Edit1);
  EXPECT_EQ(names.Edit1->text(), QStringLiteral("Безымянный"));
  EXPECT_EQ(names.Edit1->selectedText(), QStringLiteral("Безымянный"));

  // Typing replaces the offered name; Enter presses OK.
  TypeText(names.Edit1, QStringLiteral("Вася"));
  QTest::keyClick(names.Edit1, Qt::Key_Return);

  EXPECT_FALSE(names.isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_FALSE(Main().Timer1->Enabled());
  EXPECT_EQ(Main().PlayerName, QStringLiteral("Вася"));
  const Bytes table = ReadBytes(Sys("Cham.zdt"));
  ASSERT_EQ(table.size(), 140u);
  const Table expected = {{"A", 10}, {"B", 8}, {"\xC2\xE0\xF1\xFF", 5}, {"C", 5}, {"D", 5}};
  for (int place = 1; place <= 5; ++place) {
    EXPECT_EQ(Place(table, place), expected[static_cast<std::size_t>(place - 1)]) << "place " << place;
  }
  EXPECT_TRUE(boxes.Boxes.empty());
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
       std::string("?").append(24, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTable(TenEightFiveFiveThree);
    EndGameWith(100);
    ASSERT_TRUE(PName()->isVisible());
    TypeName(c.typed);
    PName()->Button1->click();
    ASSERT_FALSE(PName()->isVisible());
    const Bytes table = ReadBytes(Sys("Cham.zdt"));
    EXPECT_EQ(Place(table, 1), std::make_pair(c.stored, std::uint16_t{100}));
    EXPECT_EQ(Place(table, 2), std::make_pair(std::string("A"), std::uint16_t{10}));
    EXPECT_EQ(Place(table, 5), std::make_pair(std::string("D"), std::uint16_t{5}));
  }
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(BestResultsTest, NameTypedLastIsOfferedToTheNextPlayer) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(4);
  TypeName(QStringLiteral("Петя"));
  PName()->Button1->click();
  EndGameWith(6);
  ASSERT_TRUE(PName()->isVisible());
  EXPECT_EQ(PName()->Edit1->text(), QStringLiteral("Петя"));
  EXPECT_EQ(PName()->Edit1->selectedText(), QStringLiteral("Петя"));
  PName()->Button1->click();
}

TEST_F(BestResultsTest, GameThatDoesNotQualifyOnlySaysItIsOver) {
  struct Case {
    const char* what;
    Table table;
    std::uint16_t score;
  };
  const Case cases[] = {
      {"equal to the lowest", {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 5}}, 5},
      {"zero", {}, 0},
      {"every place at the top",
       {{"A", 65535}, {"B", 65535}, {"C", 65535}, {"D", 65535}, {"E", 65535}}, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTable(c.table);
    const Bytes before = ReadBytes(Sys("Cham.zdt"));
    boxes.Boxes.clear();
    EndGameWith(c.score);
    EXPECT_FALSE(PName()->isVisible());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_FALSE(boxes.Boxes[0].Error);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Игра закончена."));
    EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
    EXPECT_TRUE(Main().isEnabled());
    EXPECT_FALSE(Main().Timer1->Enabled());
    EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), before);
  }
}

TEST_F(BestResultsTest, UnreadableTableAtTheEndOfAGameIsReportedAndNothingElseShows) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "short" : "missing");
    std::filesystem::remove(Sys("Cham.zdt"));
    if (present) folder.Write("Data/Sys/Cham.zdt", Bytes(139, 0));
    boxes.Boxes.clear();
    EndGameWith(7);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Error);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains("Cham.zdt")) << boxes.Boxes[0].Text.toStdString();
    EXPECT_FALSE(PName()->isVisible());
    EXPECT_TRUE(Main().isEnabled());
    EXPECT_FALSE(Main().Timer1->Enabled());
  }
}

TEST_F(BestResultsTest, FailedUpdateKeepsTheNameWindowForAnotherTry) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(9);
  ASSERT_TRUE(PName()->isVisible());
  std::filesystem::rename(Sys("Cham.zdt"), folder.Path() / "kept");

  PName()->Button1->click();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].contains("Cham.zdt")) << Errors()[0].toStdString();
  EXPECT_TRUE(PName()->isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_FALSE(std::filesystem::exists(Sys("Cham.zdt")));

  // A new game meanwhile does not change the score that is entered.
  Main().SpeedButton3->click();
  Main().State().S.Score = 1;
  std::filesystem::rename(folder.Path() / "kept", Sys("Cham.zdt"));
  PName()->Button1->click();
  EXPECT_FALSE(PName()->isVisible());
  // The offered name, "Безымянный", in code page 1251, with the ended game's score.
  EXPECT_EQ(Place(ReadBytes(Sys("Cham.zdt")), 2),
            std::make_pair(std::string("\xC1\xE5\xE7\xFB\xEC\xFF\xED\xED\xFB\xE9"),
                           std::uint16_t{9}));
  EXPECT_TRUE(Main().State().Playing);
  EXPECT_TRUE(Main().Timer1->Enabled());
}

// A table that cannot be written never holds the player: the name window stays for another
// try, but the main window keeps the focus it is given and plays, and Escape gives the entry up.
TEST_F(BestResultsTest, AfterAFailedUpdateTheMainWindowPlaysOnAndEscapeGivesTheEntryUp) {
  TMain& main = Main();
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(9);
  TPName& names = *PName();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&names));
  std::filesystem::rename(Sys("Cham.zdt"), folder.Path() / "kept");
  names.Button1->click();
  ASSERT_EQ(Errors().size(), 1u);
  ASSERT_TRUE(names.isVisible());

  // The main window activated (a click): it keeps the focus, not handing it back.
  QApplication::processEvents();  // what the name window's showing left queued
  main.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
  QApplication::processEvents();  // a hand-back that the activation asked for
  EXPECT_EQ(QApplication::activeWindow(), &main);
  main.SpeedButton3->click();
  ASSERT_TRUE(main.State().Playing);
  const TGameState before = main.State().S;
  Press(&main, {Qt::Key_Space, Scan::Space});
  Release(&main, {Qt::Key_Space, Scan::Space});
  EXPECT_FALSE(main.State().S == before) << "Space did not reach the game";
  EXPECT_TRUE(names.isVisible());

  // Escape now gives the entry up: nothing is written, even to a table that could take it.
  std::filesystem::rename(folder.Path() / "kept", Sys("Cham.zdt"));
  const Bytes table = ReadBytes(Sys("Cham.zdt"));
  names.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&names));
  QTest::keyClick(names.Edit1, Qt::Key_Escape);
  EXPECT_FALSE(names.isVisible());
  EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), table);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(Errors().size(), 1u);

  // The next entry asked for has no failure behind it: Escape does nothing again.
  EndGameWith(20);
  ASSERT_TRUE(names.isVisible());
  QTest::keyClick(names.Edit1, Qt::Key_Escape);
  EXPECT_TRUE(names.isVisible());
  EXPECT_FALSE(main.isEnabled());
  names.Button1->click();
  EXPECT_FALSE(names.isVisible());
  EXPECT_EQ(Place(ReadBytes(Sys("Cham.zdt")), 1).second, 20);
}

TEST_F(BestResultsTest, TableThatFilledUpMeanwhileIsLeftAsItIs) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(4);
  ASSERT_TRUE(PName()->isVisible());
  WriteTable({{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"E", 6}});
  const Bytes before = ReadBytes(Sys("Cham.zdt"));
  PName()->Button1->click();
  EXPECT_FALSE(PName()->isVisible());
  EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), before);
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(BestResultsTest, OnlyOkClosesTheNameWindow) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(4);
  QTest::keyClick(PName()->Edit1, Qt::Key_Escape);
  EXPECT_TRUE(PName()->isVisible());
  EXPECT_FALSE(Main().isEnabled());
  EXPECT_FALSE(PName()->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(PName()->windowFlags() & Qt::WindowMinMaxButtonsHint);
  PName()->Button1->click();
  EXPECT_FALSE(PName()->isVisible());
}

TEST_F(BestResultsTest, TableWindowShowsTheFileAsItWasWhenOpened) {
  WriteTable({{"\xC2\xE0\xF1\xFF", 65535}, {"", 300}, {"abcdefghijklmnopqrstuvwxy", 12}, {"D", 1}});
  Main().SpeedButton9->click();
  TCham& cham = *Cham();
  ASSERT_TRUE(cham.isVisible());
  const QString names[] = {QStringLiteral("Вася"), QString(),
                           QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("D"),
                           QStringLiteral("None")};
  const char* scores[] = {"65535", "300", "12", "1", "0"};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(cham.PlaceLabels[i]->text(), QString::number(i + 1));
    EXPECT_EQ(cham.PlayerNames[i]->text(), names[i]);
    EXPECT_EQ(cham.PlayerNames[i]->x(), 64);
    EXPECT_EQ(cham.Scores[i]->text(), QString::fromLatin1(scores[i]));
    EXPECT_EQ(cham.Scores[i]->geometry().right() + 1, 278);  // right-aligned against x 278
    EXPECT_EQ(cham.Scores[i]->y(), 40 + 16 * static_cast<int>(i));
  }
  cham.Button1->click();

  // The next opening reads the file again.
  WriteTable({{"X", 7}, {"Y", 6}, {"Z", 5}, {"V", 4}, {"W", 3}});
  Main().SpeedButton9->click();
  EXPECT_EQ(cham.PlayerNames[0]->text(), QStringLiteral("X"));
  EXPECT_EQ(cham.Scores[4]->text(), QStringLiteral("3"));
  cham.close();
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(BestResultsTest, UnreadableTableKeepsTheTableWindowShutAndTheGameGoing) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "short" : "missing");
    std::filesystem::remove(Sys("Cham.zdt"));
    if (present) folder.Write("Data/Sys/Cham.zdt", Bytes(100, 0));
    boxes.Boxes.clear();
    Main().SpeedButton9->click();
    EXPECT_FALSE(Cham()->isVisible());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Error);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains("Cham.zdt")) << boxes.Boxes[0].Text.toStdString();
    EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
    EXPECT_TRUE(Main().isEnabled());
    EXPECT_TRUE(Main().Timer1->Enabled());
  }
}

// Where a label's text leaves ink, in its parent's columns: first and last.
std::pair<int, int> InkColumns(QLabel* label) {
  const QImage image = label->grab().toImage();
  const int background = qGray(label->palette().color(label->backgroundRole()).rgb());
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (std::abs(qGray(image.pixel(x, y)) - background) > 60) {
        if (first < 0) first = x;
        last = x;
      }
  return {label->x() + first, label->x() + last};
}

// A name never runs into its score: 25 of the code page's widest character beside the widest
// scores, in the font the program sets and each font the substitution may give, at every
// pixel size whose line fits the table's rows of 16 pixels.
TEST_F(BestResultsTest, NamesNeverTouchTheirScores) {
  std::vector<QFont> fonts = {QApplication::font()};
  for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
    for (int pixels = 8;; ++pixels) {
      QFont font(QString::fromLatin1(family));
      font.setPixelSize(pixels);
      if (QFontMetrics(font).height() > 16) break;
      EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(family)) << "not installed";
      fonts.push_back(font);
    }
  }
  TCham& cham = *Cham();
  for (const QFont& font : fonts) {
    SCOPED_TRACE(font.family().toStdString() + " " + std::to_string(font.pixelSize()) + " px");
    const QFontMetrics metrics(font);
    char widest = 'W';
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      const QString shown = QString::fromStdU16String(platform::FromCp1251(one));
      if (metrics.horizontalAdvance(shown) >
          metrics.horizontalAdvance(QString::fromStdU16String(platform::FromCp1251({widest})))) {
        widest = one[0];
      }
    }
    const std::string name(ChamNameMax, widest);
    WriteTable({{name, 65535}, {name, 11962}, {name, 44444}, {name, 100}, {name, 0}});
    cham.setFont(font);
    Main().SpeedButton9->click();
    ASSERT_TRUE(cham.isVisible());
    for (std::size_t i = 0; i < ChamPlaces; ++i) {
      SCOPED_TRACE(i + 1);
      const auto [nameLeft, nameRight] = InkColumns(cham.PlayerNames[i]);
      const auto [scoreLeft, scoreRight] = InkColumns(cham.Scores[i]);
      EXPECT_GE(nameLeft, 64);
      EXPECT_LE(scoreRight, TCham::ScoreRight - 1);
      EXPECT_GE(scoreLeft - nameRight - 1, 2) << "name ink ends at " << nameRight
                                              << ", score ink begins at " << scoreLeft;
      // Cut where it must be, and the whole name at hand.
      EXPECT_TRUE(cham.PlayerNames[i]->text().endsWith(QChar(0x2026)));
      EXPECT_EQ(cham.PlayerNames[i]->toolTip().size(), int{ChamNameMax});
    }
    cham.Button1->click();
  }
}

}  // namespace
}  // namespace zalmo::ui::test
