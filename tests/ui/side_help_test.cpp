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

struct LineCount {
  int characters;
  int leading;
  int trailing;
};

// Characters, leading blanks and trailing blanks of each line, in order.
constexpr LineCount Lines[] = {
    {12, 0, 0}, {71, 6, 0}, {67, 2, 1}, {64, 2, 1}, {70, 2, 0}, {73, 2, 1}, {55, 2, 0},
    {0, 0, 0},  {4, 0, 0},  {66, 7, 1}, {70, 2, 0}, {63, 2, 0}, {65, 2, 1}, {69, 2, 1},
    {0, 0, 0},  {10, 0, 0}, {55, 2, 1}, {77, 2, 0}, {76, 2, 0}, {67, 2, 0}, {0, 0, 0},
    {15, 0, 0}, {65, 7, 2},
};

int Leading(const QString& line) {
  int n = 0;
  while (n < line.size() && line[n] == u' ') ++n;
  return n;
}

int Trailing(const QString& line) {
  int n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == u' ') ++n;
  return line.size() == n ? 0 : n;
}

using HelpTest = SideWindowTest;

TEST_F(HelpTest, MemoHoldsTheTwentyThreeLinesWithTheirBlanks) {
  THelp& help = *Help;
  const QStringList lines = help.Memo1->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(Lines)));
  for (std::size_t i = 0; i < std::size(Lines); ++i) {
    const QString& line = lines[static_cast<qsizetype>(i)];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + line.toStdString() + "\"");
    EXPECT_EQ(line.size(), Lines[i].characters);
    EXPECT_EQ(Leading(line), Lines[i].leading);
    EXPECT_EQ(Trailing(line), Lines[i].trailing);
  }
  EXPECT_EQ(lines[0], QStringLiteral("Правила игры"));
  EXPECT_EQ(lines[8], QStringLiteral("Меню"));
  EXPECT_EQ(lines[15], QStringLiteral("Управление"));
  EXPECT_EQ(lines[21], QStringLiteral("Изменение опций"));
}

TEST_F(HelpTest, TextIsInAnItalicCasualHandWithEveryLetter) {
  THelp& help = *Help;
  const QFont font = help.Memo1->font();
  const QFontInfo info(font);
  EXPECT_EQ(info.family(), QStringLiteral("Steve"));
  EXPECT_TRUE(font.italic());
  EXPECT_EQ(info.pixelSize(), 13);
  const QFontMetrics metrics(font);
  for (const QChar c : HelpText()) {
    if (c != u'\n') {
      EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << static_cast<int>(c.unicode());
    }
  }
}

// Each of the 23 lines reads as written: none is broken by the box's word wrap.
TEST_F(HelpTest, EveryLineFitsTheMemoWhole) {
  THelp& help = *Help;
  Main().SpeedButton5->click();
  const QFontMetrics metrics(help.Memo1->font());
  const qreal margin = help.Memo1->document()->documentMargin();
  const int room = help.Memo1->viewport()->width() - static_cast<int>(2 * margin);
  int number = 0;
  for (QTextBlock block = help.Memo1->document()->begin(); block.isValid(); block = block.next()) {
    ++number;
    SCOPED_TRACE("line " + std::to_string(number) + ": \"" + block.text().toStdString() + "\"");
    EXPECT_LE(metrics.horizontalAdvance(block.text()), room);
    help.Memo1->document()->documentLayout()->blockBoundingRect(block);  // lays the line out
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_EQ(block.layout()->lineCount(), 1);
  }
  EXPECT_EQ(number, 23);
  help.close();
}

TEST_F(HelpTest, IsAReadOnlyWrappingMemoWithAScrollBar) {
  THelp& help = *Help;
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
  Main().SpeedButton5->click();
  help.Memo1->setFocus();
  QTest::keyClicks(help.Memo1, QStringLiteral("abc"));
  EXPECT_EQ(help.Memo1->toPlainText(), HelpText());
  help.close();
}

TEST_F(HelpTest, EnterClosesTheWindowThroughTheDefaultButton) {
  THelp& help = *Help;
  Main().SpeedButton5->click();
  help.Memo1->setFocus();
  QTest::keyClick(help.Memo1, Qt::Key_Return);
  EXPECT_FALSE(help.isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_TRUE(Main().Timer1->Enabled());
}

TEST_F(HelpTest, ScrollPositionIsKeptBetweenOpenings) {
  THelp& help = *Help;
  Main().SpeedButton5->click();
  QScrollBar* bar = help.Memo1->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the text fits without scrolling; nothing to keep";
  bar->setValue(bar->maximum());
  help.Button1->click();
  Main().SpeedButton5->click();
  EXPECT_EQ(bar->value(), bar->maximum());
  help.close();
}

}  // namespace
}  // namespace zalmo::ui::test
