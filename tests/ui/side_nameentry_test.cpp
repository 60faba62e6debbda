// The end of a game past the name: a score that does not enter the table, a table that cannot
// be read or written, and the ways the name window ends (OK, Escape after a failed update, a
// window manager's close), with nothing started under it while it waits.
#include <QTest>

#include "keys_support.h"
#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

using Table = std::vector<std::pair<std::string, std::uint16_t>>;

const Table TenEightFiveFiveThree = {{"A", 10}, {"B", 8}, {"C", 5}, {"D", 5}, {"E", 3}};

class NameEntryTest : public SideWindowTest {
 protected:
  void WriteTable(const Table& table) { folder.Write("Data/Sys/Cham.zdt", BestResults(table)); }
};

TEST_F(NameEntryTest, GameThatDoesNotQualifyOnlySaysItIsOver) {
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

TEST_F(NameEntryTest, UnreadableTableAtTheEndOfAGameIsReportedAndNothingElseShows) {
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

TEST_F(NameEntryTest, FailedUpdateKeepsTheNameWindowForAnotherTry) {
  WriteTable(TenEightFiveFiveThree);
  EndGameWith(9);
  ASSERT_TRUE(PName()->isVisible());
  std::filesystem::rename(Sys("Cham.zdt"), folder.Path() / "kept");

  PName()->Button1->click();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].contains("Cham.zdt")) << Errors()[0].toStdString();
  // The box names both ways on, as the window shows none but OK.
  EXPECT_TRUE(Errors()[0].endsWith(QStringLiteral(
      ".\n\nЧтобы попробовать ещё раз, нажмите «ОК»; чтобы отказаться от записи результата, "
      "нажмите Esc.")))
      << Errors()[0].toStdString();
  EXPECT_TRUE(PName()->isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_FALSE(std::filesystem::exists(Sys("Cham.zdt")));

  // New game and Load start nothing under the open window (Load opens no dialog: the test's
  // dialogs would fail).
  Main().Widgets().SpeedButton3->click();
  Main().Widgets().SpeedButton4->click();
  EXPECT_FALSE(Main().State().Playing);
  EXPECT_EQ(Main().State().S.Score, 9);
  EXPECT_TRUE(PName()->isVisible());
  EXPECT_EQ(Errors().size(), 1u);
  std::filesystem::rename(folder.Path() / "kept", Sys("Cham.zdt"));
  PName()->Button1->click();
  EXPECT_FALSE(PName()->isVisible());
  // The offered name, "Безымянный", in code page 1251, with the ended game's score.
  EXPECT_EQ(Place(ReadBytes(Sys("Cham.zdt")), 2),
            std::make_pair(std::string("\xC1\xE5\xE7\xFB\xEC\xFF\xED\xED\xFB\xE9"),
                           std::uint16_t{9}));
  EXPECT_FALSE(Main().Timer1->Enabled());
  // Now a new game starts.
  Main().Widgets().SpeedButton3->click();
  EXPECT_TRUE(Main().State().Playing);
  EXPECT_TRUE(Main().Timer1->Enabled());
}

// A table that cannot be written never holds the player: the name window stays for another
// try, the main window keeps the focus it is given, a new game brings the name window back
// instead of starting under it, and Escape gives the entry up.
TEST_F(NameEntryTest, AfterAFailedUpdateNewGameBringsTheNameWindowBackAndEscapeGivesUp) {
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
  main.Widgets().SpeedButton3->click();
  EXPECT_FALSE(main.State().Playing);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&names)) << "New game did not bring the name back";
  EXPECT_TRUE(names.isVisible());

  // Escape now gives the entry up: nothing is written, even to a table that could take it.
  std::filesystem::rename(folder.Path() / "kept", Sys("Cham.zdt"));
  const Bytes table = ReadBytes(Sys("Cham.zdt"));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&names));
  QTest::keyClick(names.Edit1, Qt::Key_Escape);
  EXPECT_FALSE(names.isVisible());
  EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), table);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_EQ(Errors().size(), 1u);
  // Then a new game starts, and its keys reach it.
  main.Widgets().SpeedButton3->click();
  ASSERT_TRUE(main.State().Playing);
  const TGameState before = main.State().S;
  Press(&main, {Qt::Key_Space, Scan::Space});
  Release(&main, {Qt::Key_Space, Scan::Space});
  EXPECT_FALSE(main.State().S == before) << "Space did not reach the game";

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

TEST_F(NameEntryTest, TableThatFilledUpMeanwhileIsLeftAsItIs) {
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

// The window asks for no close box; a window manager's close all the same (openbox draws
// one) gives the entry up: the player never confirmed the name.
TEST_F(NameEntryTest, OnlyOkEntersTheNameAndAWindowManagersCloseGivesTheEntryUp) {
  WriteTable(TenEightFiveFiveThree);
  const Bytes table = ReadBytes(Sys("Cham.zdt"));
  EndGameWith(4);
  QTest::keyClick(PName()->Edit1, Qt::Key_Escape);
  EXPECT_TRUE(PName()->isVisible());
  EXPECT_FALSE(Main().isEnabled());
  EXPECT_FALSE(PName()->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(PName()->windowFlags() & Qt::WindowMinMaxButtonsHint);
  PName()->Button1->click();
  EXPECT_FALSE(PName()->isVisible());
  EXPECT_NE(ReadBytes(Sys("Cham.zdt")), table);

  WriteTable(TenEightFiveFiveThree);
  EndGameWith(4);
  ASSERT_TRUE(PName()->isVisible());
  PName()->close();  // as a window manager's close box asks
  EXPECT_FALSE(PName()->isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_EQ(ReadBytes(Sys("Cham.zdt")), table);
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(NameEntryTest, TableWindowShowsTheFileAsItWasWhenOpened) {
  WriteTable({{"\xC2\xE0\xF1\xFF", 65535}, {"", 300}, {"abcdefghijklmnopqrstuvwxy", 12}, {"D", 1}});
  Main().Widgets().SpeedButton9->click();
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
  Main().Widgets().SpeedButton9->click();
  EXPECT_EQ(cham.PlayerNames[0]->text(), QStringLiteral("X"));
  EXPECT_EQ(cham.Scores[4]->text(), QStringLiteral("3"));
  cham.close();
  EXPECT_TRUE(boxes.Boxes.empty());
}

}  // namespace
}  // namespace zalmo::ui::test
