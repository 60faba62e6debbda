// The end of a game through the windows: a score that enters the table asks for a name and
// the name lands in the file at its place; any other score only says the game is over.
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTest>

#include <cstdlib>

#include "platform/codepage.h"

#include "keys_support.h"
#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

using Table = std::vector<std::pair<std::string, std::uint16_t>>;

// Ties and gaps are picked so that one table serves many scores: 4 takes only the last place, 5
// lands at place 3 above two equal scores, 9 goes between 10 and 8, and 100 goes to the top.
const Table TenEightFiveFiveThree = {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}};

class BestResultsTest : public SideWindowTest {
 protected:
  // Must run before EndGameWith or a click on SpeedButton9, since both read the file as it is at
  // that moment.
  void WriteTable(const Table& table) { folder.Write("Data/Sys/Cham.zdt", BestResults(table)); }
  // Selecting everything first makes the typed text replace the offered name instead of adding to
  // it. An empty name needs the Delete key, because typing nothing would leave the offered name in
  // the field.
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
  // A score that enters the table brings up the name window in place of the message that the game
  // is over, not after it.
  EXPECT_TRUE(boxes.Boxes.empty());
  // While the name is asked for, the main window takes no input; OK enables it again.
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
  // The insert pushes the last place out, so the file keeps its full size of 140 bytes. One byte
  // less already counts as unreadable in the tests below.
  ASSERT_EQ(table.size(), 140u);
  // The new 5 goes above C and D, who have 5 as well, and E with 3 drops out. The four escaped
  // bytes are the typed name in code page 1251, one byte a letter.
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
  // The table is not rewritten here: the first entry left 10, 8, 5, 5, 4, so 6 still qualifies and
  // the name window opens again.
  EndGameWith(6);
  ASSERT_TRUE(PName()->isVisible());
  EXPECT_EQ(PName()->Edit1->text(), QStringLiteral("Петя"));
  EXPECT_EQ(PName()->Edit1->selectedText(), QStringLiteral("Петя"));
  PName()->Button1->click();
}

// The key that ended the game is still down when the window opens: its repeats type nothing
// into the name, also those Qt does not mark (X sends a repeat as a release and a press at
// the same time); once released and pressed anew it types, and repeats, as any key.
TEST_F(BestResultsTest, KeyHeldThroughTheGameOverTypesNothingUntilReleased) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(7);
  TPName& names = *PName();
  ASSERT_TRUE(names.isVisible());
  const auto send = [&names](QEvent::Type type, int key, bool repeat, quint64 time) {
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_7 ? "7" : " ", repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(names.Edit1, &event);
  };
  for (quint64 time = 1000; time < 1300; time += 100) {
    send(QEvent::KeyRelease, Qt::Key_Space, true, time);
    send(QEvent::KeyPress, Qt::Key_Space, true, time);
  }
  send(QEvent::KeyRelease, Qt::Key_Space, false, 1300);  // a pair Qt did not mark
  send(QEvent::KeyPress, Qt::Key_Space, false, 1300);
  EXPECT_TRUE(names.isVisible());
  EXPECT_EQ(names.Edit1->text(), QStringLiteral("Безымянный"));
  EXPECT_EQ(names.Edit1->selectedText(), QStringLiteral("Безымянный"));

  send(QEvent::KeyRelease, Qt::Key_Space, false, 1350);
  send(QEvent::KeyPress, Qt::Key_Space, false, 1400);
  send(QEvent::KeyRelease, Qt::Key_Space, true, 1500);
  send(QEvent::KeyPress, Qt::Key_Space, true, 1500);
  send(QEvent::KeyRelease, Qt::Key_Space, false, 1550);
  send(QEvent::KeyPress, Qt::Key_7, false, 1600);
  EXPECT_EQ(names.Edit1->text(), QStringLiteral("  7"));
  names.Button1->click();
  EXPECT_EQ(Main().PlayerName, QStringLiteral("  7"));
}

TEST_F(BestResultsTest, UnreadableTableKeepsTheTableWindowShutAndTheGameGoing) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "short" : "missing");
    std::filesystem::remove(Sys("Cham.zdt"));
    if (present) folder.Write("Data/Sys/Cham.zdt", Bytes(100, 0));
    boxes.Boxes.clear();
    Main().Widgets().SpeedButton9->click();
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
    Main().Widgets().SpeedButton9->click();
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
