// The help window and its text.
#include "ui/helpform.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QStringList>

#include <array>
#include <string_view>

namespace zalmo::ui {

namespace {

constexpr int HandPixels = 13;  // the hand's size: 10 points at 96 dots per inch
constexpr int LineHeight = 17;  // pixels, for that hand
constexpr int HandStretch = 85;  // per cent of the hand's own width

// Blanks at the ends of lines are part of the text as it was written.
constexpr std::array<std::u16string_view, 23> HelpLines = {
    u"Правила игры",
    u"      Дано поле игры, имеющее размер 8x8x12. Сверху спускаются детали с",
    u"  определённой скоростью. Их можно перемещать и поворачивать. Если ",
    u"  Вам удаётся собрать полный горизонтальный ряд - он исчезает и ",
    u"  увеличиваются ваши очки. Если поле будет заполнено и новые детали не",
    u"  смогут появится - игра заканчивается. Ваша задача - набрать, как можно ",
    u"  больше, очков. Лучшие результаты заносятся в таблицу.",
    u"",
    u"Меню",
    u"       Из меню игры возможно совершать следующие операции: начало ",
    u"  новой игры, загрузка, ранее сохранённой игры, сохранение игры, вызов",
    u"  справки, вызов информации о программе, настройка опций, вызов",
    u"  таблицы лучших результатов, пауза и выход. Все кнопки помечены ",
    u"  соответствующими значками и, при наведении, - всплывает подсказка. ",
    u"",
    u"Управление",
    u"  [Left] [Right] [Up] [Down] ..... Передвижение детали ",
    u"  [Q] [W] [E] ................................... Поворот детали по трём осям",
    u"  [Space] .......................................... Ускорение спуска детали",
    u"  [A] [S]............................................. Поворот поля",
    u"",
    u"Изменение опций",
    u"       Изменённые опции вступают в силу после перезапуска игры.  ",
};

}  // namespace

QString HelpText() {
  QStringList lines;
  for (std::u16string_view line : HelpLines) {
    lines.append(QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size())));
  }
  return lines.join(u'\n');
}

THelp::THelp(SideWindowHost& host)
    : SideWindow(host), Memo1(new QTextEdit(this)), Button1(new QPushButton(this)) {
  setWindowTitle(QStringLiteral("Справка"));
  setFixedSize(528, 392);

  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 513, 345);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WordWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A casual hand with Cyrillic letters; "Comic Sans MS" itself is rarely installed on Linux.
  QFont font;
  font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Steve")});
  font.setItalic(true);
  font.setPixelSize(HandPixels);
  // Steve is wider than the hand the box was laid out for: condensed, every line fits whole.
  font.setStretch(HandStretch);
  Memo1->setFont(font);
  Memo1->setAcceptRichText(false);
  Memo1->setPlainText(HelpText());
  // The hand's own line gap is wide; keep the lines as close as the box was laid out for.
  QTextCursor all(Memo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat lines;
  lines.setLineHeight(LineHeight, QTextBlockFormat::FixedHeight);
  all.mergeBlockFormat(lines);

  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setText(QStringLiteral("Закрыть"));
  Button1->setGeometry(448, 360, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void THelp::Button1Click() { close(); }

}  // namespace zalmo::ui
