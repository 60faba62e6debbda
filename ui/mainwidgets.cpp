// The main window's layout built from its table.
#include "ui/mainwidgets.h"

#include "platform/display.h"
#include "render/well.h"
#include "ui/application.h"
#include "ui/pictures.h"

namespace zalmo::ui {
namespace {

// Builds the main window's widget tree in one pass and records its pointers in MainWidgets.
// BuildMainLayout makes Panel1 without a parent, fills it with the two inner panels and their
// children, and hangs it under the window last. MakeValueLabel makes the green labels, whose right
// edges are then what counts. Qt's parent links own the widgets; the struct only points at them.
const QColor Panel1Color(2, 0, 85);
const QColor Panel2Color(0, 0, 0);
const QColor Panel3Color(56, 63, 56);
const QColor LabelColor(0, 255, 0);

// Green on black, its right edge at the end of `text` until SetRightAlignedText moves it.
QLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  QLabel* label = MakeLabel(parent, name, text, left, top);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, LabelColor);
  label->setPalette(palette);
  label->setMargin(0);
  label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  label->setFocusPolicy(Qt::NoFocus);
  const QFontMetrics metrics(label->font());
  // A text 30 pixels wide at left 40 gets its right edge at 70.
  SetRightAlignedText(label, text, left + metrics.horizontalAdvance(text));
  return label;
}

}  // namespace

void BuildMainLayout(QWidget& window, MainWidgets& w) {
  w.Panel1 = new Panel(Panel1Color, Panel::Bevel::None);
  // Children inherit this font, so it is set before MakeValueLabel measures any text.
  w.Panel1->setFont(FormFont());
  w.Panel1->setGeometry(0, 0, platform::LayoutWidth, platform::LayoutHeight);

  w.Panel2 = new Panel(Panel2Color, Panel::Bevel::Lowered, w.Panel1);
  w.Panel2->setGeometry(Panel2Left, Panel2Top, 257, 585);
  w.Image1 = new Picture(ProgramPicture("logo"), w.Panel2);
  w.Image1->setGeometry(5, 3, 244, 70);
  w.Label2 = MakeValueLabel(w.Panel2, "Label2", QStringLiteral("Очки:"), 40, 96);
  w.Label3 = MakeValueLabel(w.Panel2, "Label3", QStringLiteral("Имя:"), 40, 120);

  // The pointer to member lets one loop fill a different field of MainWidgets for each row.
  struct Button {
    PictureButton* MainWidgets::*button;
    const char* picture;
    const char* hint;
    ButtonPlace place;
  };
  const Button grid[] = {
      {&MainWidgets::SpeedButton3, "btn_new", "Новая игра", NewGamePlace},
      {&MainWidgets::SpeedButton4, "btn_load", "Загрузить игру", LoadPlace},
      {&MainWidgets::SpeedButton6, "btn_save", "Сохранить игру", SavePlace},
      {&MainWidgets::SpeedButton5, "btn_help", "Вызов справки", HelpPlace},
      {&MainWidgets::SpeedButton7, "btn_about", "О программе", AboutPlace},
      {&MainWidgets::SpeedButton8, "btn_options", "Опции", OptionsPlace},
      {&MainWidgets::SpeedButton9, "btn_best", "Лучшие результаты", BestResultsPlace},
      {&MainWidgets::SpeedButton10, "btn_pause", "Пауза", PausePlace},
      {&MainWidgets::ButExit, "btn_exit", "Выход из игры", ExitPlace},
  };
  for (const Button& place : grid) {
    // ProgramPicture gives a null image for a name it does not know, so the names in the table
    // must match the embedded ones exactly.
    auto* button = new PictureButton(ProgramPicture(place.picture),
                                     QString::fromUtf8(place.hint), w.Panel2);
    // Places count from Panel2's corner: ExitPlace at 166, 494 stands at 174, 502 in the layout.
    button->move(place.place.Left, place.place.Top);
    w.*place.button = button;
  }

  w.Label1 = MakeValueLabel(w.Panel2, "Label1", QStringLiteral("0"), 0, 96);
  // The left of 0 above is provisional; this puts the right edge at 214.
  SetRightAlignedText(w.Label1, QStringLiteral("0"), ScoreRight);
  w.Label4 = MakeValueLabel(w.Panel2, "Label4", NoPlayerName, 0, 120);
  SetRightAlignedText(w.Label4, NoPlayerName, NameRight);

  w.Panel3 = new Panel(Panel3Color, Panel::Bevel::Lowered, w.Panel1);
  // Panel2 ends at 8 + 257 = 265, which leaves a gap of 7; this panel ends at 272 + 521 = 793, 7
  // short of 800.
  w.Panel3->setGeometry(272, 8, 521, 585);
  w.OutPole = new WellView(w.Panel3);
  w.OutPole->setGeometry(1, 1, render::PoleBitmapWidth, render::PoleBitmapHeight);

  // From here the window owns the whole tree. Qt leaves a reparented widget hidden, so with a
  // window already on screen Panel1 would need its own show().
  w.Panel1->setParent(&window);
}

}  // namespace zalmo::ui
