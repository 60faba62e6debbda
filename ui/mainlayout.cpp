// The main window's layout table: where each panel, label and picture button stands.
#include "ui/mainlayout.h"

#include "platform/display.h"
#include "render/well.h"
#include "ui/application.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/pictures.h"

namespace zalmo::ui {
namespace {

// Builds the main window's 800 x 600 layout as one widget tree under Panel1, which joins the
// window only when it is complete. Panel2 on the left holds the logo, the labels and the picture
// buttons; Panel3 on the right holds the well view. One table ties each button to its picture,
// hint, place and TMain handler. A click runs that handler inside Guarded, so an exception ends in
// an error box and not in Qt's event loop.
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
  // Puts the right edge one text width past `left`, so the text starts at `left`: with left 40 and
  // a text 35 pixels wide, the edge is at 75.
  SetRightAlignedText(label, text, left + metrics.horizontalAdvance(text));
  return label;
}

}  // namespace

void TMain::BuildLayout() {
  Panel1 = new Panel(Panel1Color, Panel::Bevel::None);
  // Set before any label exists, because MakeValueLabel measures its text with the font the label
  // has at that moment.
  Panel1->setFont(FormFont());
  Panel1->setGeometry(0, 0, platform::LayoutWidth, platform::LayoutHeight);

  Panel2 = new Panel(Panel2Color, Panel::Bevel::Lowered, Panel1);
  Panel2->setGeometry(Panel2Left, Panel2Top, 257, 585);
  Image1 = new Picture(ProgramPicture("logo"), Panel2);
  Image1->setGeometry(5, 3, 244, 70);
  Label2 = MakeValueLabel(Panel2, "Label2", QStringLiteral("Очки:"), 40, 96);
  Label3 = MakeValueLabel(Panel2, "Label3", QStringLiteral("Имя:"), 40, 120);

  // The places are plain numbers kept apart from the widget class; a button size changed on one
  // side only would shift the computed centres, so it stops the build.
  static_assert(ButtonPlace::Side == PictureButton::Size);
  struct Button {
    // Address of the TMain member that receives the finished button.
    PictureButton** button;
    const char* picture;
    const char* hint;
    ButtonPlace place;
    void (TMain::*click)();
  };
  const Button grid[] = {
      {&SpeedButton3, "btn_new", "Новая игра", NewGamePlace, &TMain::SpeedButton3Click},
      {&SpeedButton4, "btn_load", "Загрузить игру", LoadPlace, &TMain::SpeedButton4Click},
      {&SpeedButton6, "btn_save", "Сохранить игру", SavePlace, &TMain::SpeedButton6Click},
      {&SpeedButton5, "btn_help", "Вызов справки", HelpPlace, &TMain::SpeedButton5Click},
      {&SpeedButton7, "btn_about", "О программе", AboutPlace, &TMain::SpeedButton7Click},
      {&SpeedButton8, "btn_options", "Опции", OptionsPlace, &TMain::SpeedButton8Click},
      {&SpeedButton9, "btn_best", "Лучшие результаты", BestResultsPlace, &TMain::SpeedButton9Click},
      {&SpeedButton10, "btn_pause", "Пауза", PausePlace, &TMain::SpeedButton10Click},
      {&ButExit, "btn_exit", "Выход из игры", ExitPlace, &TMain::ButExitClick},
  };
  for (const Button& place : grid) {
    auto* button = new PictureButton(ProgramPicture(place.picture),
                                     QString::fromUtf8(place.hint), Panel2);
    button->move(place.place.Left, place.place.Top);
    // The connection outlives the local table, so the lambda keeps its own copy of the member
    // pointer and no reference to `place`.
    const auto click = place.click;
    connect(button, &QAbstractButton::clicked, this, [this, click] {
      Guarded(boxes_, [this, click] { (this->*click)(); });
    });
    *place.button = button;
  }

  Label1 = MakeValueLabel(Panel2, "Label1", QStringLiteral("0"), 0, 96);
  // The left of 0 above is only provisional: this call fixes the right edge, which later scores
  // must keep.
  SetRightAlignedText(Label1, QStringLiteral("0"), ScoreRight);
  Label4 = MakeValueLabel(Panel2, "Label4", QStringLiteral("NONAME"), 0, 120);
  SetRightAlignedText(Label4, QStringLiteral("NONAME"), NameRight);

  Panel3 = new Panel(Panel3Color, Panel::Bevel::Lowered, Panel1);
  Panel3->setGeometry(272, 8, 521, 585);
  OutPole = new WellView(Panel3);
  OutPole->setGeometry(1, 1, render::PoleBitmapWidth, render::PoleBitmapHeight);

  // From here the window owns the whole tree. LayoutPresentation needs the layout to be a child of
  // the window.
  Panel1->setParent(this);
}

}  // namespace zalmo::ui
