// The help window shows its 23 lines exactly, in a casual italic hand that has every letter.
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

// Checks the help window against a hand-typed table: the table is first tested by its own counts,
// then the memo's plain text is compared with it line by line and as a whole. That comparison also
// ties HelpText() to the table, so later tests can use HelpText() as the expected text. The
// remaining tests look at the font really used, at wrapping, at the window's controls, and at
// closing and reopening. Those that need the window on screen open it as a player does, through
// the main window's SpeedButton5.
struct HelpLine {
  const char16_t* Text;
  int Characters;
  int Leading;
  int Trailing;
};

// Every line as it must read, with its counts: blanks at the ends are easy to lose unseen.
constexpr HelpLine Lines[] = {
    {u"Правила игры", 12, 0, 0},
    {u"      Дано поле игры, имеющее размер 8x8x12. Сверху спускаются детали с", 71, 6, 0},
    {u"  определённой скоростью. Их можно перемещать и поворачивать. Если ", 67, 2, 1},
    {u"  Вам удаётся собрать полный горизонтальный ряд - он исчезает и ", 64, 2, 1},
    {u"  увеличиваются ваши очки. Если поле будет заполнено и новые детали не", 70, 2, 0},
    {u"  смогут появится - игра заканчивается. Ваша задача - набрать, как можно ", 73, 2, 1},
    {u"  больше, очков. Лучшие результаты заносятся в таблицу.", 55, 2, 0},
    {u"", 0, 0, 0},
    {u"Меню", 4, 0, 0},
    {u"       Из меню игры возможно совершать следующие операции: начало ", 66, 7, 1},
    {u"  новой игры, загрузка, ранее сохранённой игры, сохранение игры, вызов", 70, 2, 0},
    {u"  справки, вызов информации о программе, настройка опций, вызов", 63, 2, 0},
    {u"  таблицы лучших результатов, пауза и выход. Все кнопки помечены ", 65, 2, 1},
    {u"  соответствующими значками и, при наведении, - всплывает подсказка. ", 69, 2, 1},
    {u"", 0, 0, 0},
    {u"Управление", 10, 0, 0},
    {u"  [Left] [Right] [Up] [Down] ..... Передвижение детали ", 55, 2, 1},
    {u"  [Q] [W] [E] ................................... Поворот детали по трём осям", 77, 2, 0},
    {u"  [Space] .......................................... Ускорение спуска детали", 76, 2, 0},
    {u"  [A] [S]............................................. Поворот поля", 67, 2, 0},
    {u"", 0, 0, 0},
    {u"Изменение опций", 15, 0, 0},
    {u"       Изменённые опции вступают в силу после перезапуска игры.  ", 65, 7, 2},
};

// Counts only plain spaces, so a tab or a no-break space that slipped into a literal ends the run
// and shows up as a wrong count.
int Leading(const QString& line) {
  int n = 0;
  while (n < line.size() && line[n] == u' ') ++n;
  return n;
}

int Trailing(const QString& line) {
  int n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == u' ') ++n;
  // A line made of blanks alone gives 0 here, because Leading has counted them: three spaces are 3
  // leading and 0 trailing, never 3 and 3.
  return line.size() == n ? 0 : n;
}

using HelpTest = SideWindowTest;

TEST_F(HelpTest, MemoHoldsTheTwentyThreeLinesWithTheirBlanks) {
  THelp& help = *Help();
  QStringList expected;
  for (const HelpLine& want : Lines) {
    const QString line = QString::fromUtf16(want.Text);
    // The line is appended only at the end of the pass, so size() + 1 is its number counted from
    // 1.
    SCOPED_TRACE("expected line " + std::to_string(expected.size() + 1));
    // The table's own counts: a blank lost from a literal here is caught, not copied.
    ASSERT_EQ(line.size(), want.Characters);
    ASSERT_EQ(Leading(line), want.Leading);
    ASSERT_EQ(Trailing(line), want.Trailing);
    expected.append(line);
  }
  const QString text = help.Memo1->toPlainText();
  const QStringList lines = text.split(u'\n');
  // Stops here on a wrong count, since the loop below indexes both lists by the same i.
  ASSERT_EQ(lines.size(), expected.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1 << ": \"" << lines[i].toStdString() << '"';
  }
  EXPECT_EQ(text, expected.join(u'\n'));
  EXPECT_EQ(HelpText(), text);
}

TEST_F(HelpTest, TextIsInAnItalicCasualHandWithEveryLetter) {
  THelp& help = *Help();
  const QFont font = help.Memo1->font();
  // QFontInfo tells which font was matched, while QFont only repeats what was asked for; a missing
  // font would therefore show in the family name.
  const QFontInfo info(font);
  EXPECT_EQ(info.family(), QStringLiteral("Steve"));
  EXPECT_TRUE(font.italic());
  EXPECT_EQ(info.pixelSize(), 13);
  const QFontMetrics metrics(font);
  // Line breaks are skipped because they separate lines and are not drawn.
  for (const QChar c : HelpText()) {
    if (c != u'\n') {
      EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << static_cast<int>(c.unicode());
    }
  }
}

// Each of the 23 lines reads as written: none is broken by the box's word wrap.
TEST_F(HelpTest, EveryLineFitsTheMemoWhole) {
  THelp& help = *Help();
  Main().Widgets().SpeedButton5->click();
  const QFontMetrics metrics(help.Memo1->font());
  const qreal margin = help.Memo1->document()->documentMargin();
  // The viewport's width already leaves out the scroll bar; the document's margin lies on both
  // sides, so a margin of 4 takes 8 pixels off the room.
  const int room = help.Memo1->viewport()->width() - static_cast<int>(2 * margin);
  int number = 0;
  for (QTextBlock block = help.Memo1->document()->begin(); block.isValid(); block = block.next()) {
    ++number;
    SCOPED_TRACE("line " + std::to_string(number) + ": \"" + block.text().toStdString() + "\"");
    // The advance includes blanks at the end of the line, which word wrap alone might let hang
    // over the edge without a break; the line count below checks the wrapping itself.
    EXPECT_LE(metrics.horizontalAdvance(block.text()), room);
    help.Memo1->document()->documentLayout()->blockBoundingRect(block);  // lays the line out
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_EQ(block.layout()->lineCount(), 1);
  }
  // Empty lines are blocks of their own and count towards the 23.
  EXPECT_EQ(number, 23);
  help.close();
}

TEST_F(HelpTest, IsAReadOnlyWrappingMemoWithAScrollBar) {
  THelp& help = *Help();
  EXPECT_EQ(help.windowTitle(), QStringLiteral("Справка"));
  EXPECT_EQ(help.size(), QSize(528, 392));
  EXPECT_EQ(help.Memo1->geometry(), QRect(8, 8, 513, 345));
  EXPECT_TRUE(help.Memo1->isReadOnly());
  EXPECT_EQ(help.Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(help.Memo1->wordWrapMode(), QTextOption::WordWrap);
  EXPECT_EQ(help.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(help.Button1->text(), QStringLiteral("Закрыть"));
  EXPECT_EQ(help.Button1->geometry(), QRect(448, 360, 75, 25));
  EXPECT_TRUE(help.Button1->isDefault());

  // Typing into the memo changes nothing.
  Main().Widgets().SpeedButton5->click();
  // The focus is put on the memo so that the keys are refused for being read-only, not for going
  // elsewhere.
  help.Memo1->setFocus();
  QTest::keyClicks(help.Memo1, QStringLiteral("abc"));
  EXPECT_EQ(help.Memo1->toPlainText(), HelpText());
  help.close();
}

TEST_F(HelpTest, EnterClosesTheWindowThroughTheDefaultButton) {
  THelp& help = *Help();
  Main().Widgets().SpeedButton5->click();
  help.Memo1->setFocus();
  // The key is sent to the memo, not the button: a read-only memo leaves Return unused, so it
  // travels up to the window, which presses its default button.
  QTest::keyClick(help.Memo1, Qt::Key_Return);
  EXPECT_FALSE(help.isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_TRUE(Main().Timer1->Enabled());
}

TEST_F(HelpTest, ScrollPositionIsKeptBetweenOpenings) {
  THelp& help = *Help();
  Main().Widgets().SpeedButton5->click();
  QScrollBar* bar = help.Memo1->verticalScrollBar();
  // With a maximum of 0 the value would be 0 before and after, and the last comparison would pass
  // without proving anything.
  ASSERT_GT(bar->maximum(), 0) << "the text fits without scrolling; nothing to keep";
  bar->setValue(bar->maximum());
  help.Button1->click();
  // The window is the same object at both openings, so bar stays valid and must still stand at its
  // end.
  Main().Widgets().SpeedButton5->click();
  EXPECT_EQ(bar->value(), bar->maximum());
  help.close();
}

}  // namespace
}  // namespace zalmo::ui::test
