// The side windows as a player meets them: captions, client sizes, and the controls that a
// player reads or presses, at their places. The lines and frames between them are not typed
// again here.
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

// Compares the side windows with tables of expected captions, sizes, places and texts, all taken
// from the windows the fixture's main window has made. Controls are looked up by object name, so
// renaming one breaks its row even if it looks the same. What the tables can't hold, such as
// default buttons, the slider's range and the fonts in use, is checked member by member in the
// later tests. No window is opened here: the values must be right before the first showing.
struct Control {
  QWidget* window;
  const char* name;
  QRect geometry;  // an empty size: only the position counts (text that is read, not pressed)
  const char* text;
};

using LayoutTest = SideWindowTest;

// Gives a null string for a widget with no text, such as the slider; Qt compares it equal to the
// empty text in that row.
QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return {};
}

TEST_F(LayoutTest, WindowsHaveTheirCaptionsAndSizes) {
  const struct {
    QWidget* window;
    const char* caption;
    QSize size;
  } windows[] = {
      {Help(), "Справка", {528, 392}},
      {Form2(), "About", {263, 215}},
      {Opt(), "Опции", {257, 175}},
      {Cham(), "Лучшие результаты", {290, 165}},
      {PName(), "Введите ваше имя:", {336, 40}},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.caption);
    EXPECT_EQ(w.window->windowTitle(), QString::fromUtf8(w.caption));
    EXPECT_EQ(w.window->size(), w.size);
    // Minimum and maximum both equal to the size mean that the window can't be resized.
    EXPECT_EQ(w.window->minimumSize(), w.size);
    EXPECT_EQ(w.window->maximumSize(), w.size);
    // Only the name window goes without a close box.
    EXPECT_EQ(bool(w.window->windowFlags() & Qt::WindowCloseButtonHint), w.window != PName());
    EXPECT_FALSE(w.window->windowFlags() & Qt::WindowMinMaxButtonsHint);
  }
}

TEST_F(LayoutTest, ControlsSitWhereTheyWereDrawn) {
  const Control controls[] = {
      {Opt(), "GroupBox1", {8, 8, 0, 0}, "Фоновая музыка"},
      {Opt(), "CheckBox1", {16, 24, 97, 17}, "Включено"},
      {Opt(), "GroupBox2", {8, 64, 0, 0}, "Скорость игры"},
      {Opt(), "TrackBar1", {16, 24, 209, 45}, ""},
      {Opt(), "Button1", {176, 144, 75, 25}, "ОК"},
      {Opt(), "Button2", {96, 144, 75, 25}, "Отмена"},
      {Cham(), "Label1", {8, 8, 0, 0}, "Место"},
      {Cham(), "Label2", {64, 8, 0, 0}, "Имя игрока"},
      {Cham(), "Label3", {256, 8, 0, 0}, "Очки"},
      {Cham(), "Label4", {17, 40, 0, 0}, "1"},
      {Cham(), "Label8", {16, 104, 0, 0}, "5"},
      {Cham(), "PlayerName1", {64, 40, 0, 0}, "None"},
      {Cham(), "PlayerName5", {64, 104, 0, 0}, "None"},
      {Cham(), "Button1", {208, 136, 75, 25}, "Закрыть"},
      {PName(), "Edit1", {8, 8, 241, 21}, "Безымянный"},
      {PName(), "Button1", {256, 8, 75, 25}, "ОК"},
      {Form2(), "Label1", {64, 16, 0, 0}, "Zalmo 3D"},
      {Form2(), "Label2", {64, 48, 0, 0}, "Версия: 1.0"},
      {Form2(), "Button1", {96, 176, 75, 25}, "OK"},
  };
  for (const Control& c : controls) {
    // Names such as Button1 recur from window to window, so the trace needs the caption too.
    SCOPED_TRACE(std::string(c.window->windowTitle().toStdString()) + " " + c.name);
    // The search goes down through nested widgets, but positions are relative to the direct
    // parent, not always to the window.
    auto* widget = c.window->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(widget, nullptr);
    // A width and height of 0 make the rectangle empty while its corner stays usable: {8, 8, 0, 0}
    // checks only the position 8, 8, leaving the size to the font.
    if (c.geometry.isEmpty()) {
      EXPECT_EQ(widget->pos(), c.geometry.topLeft());
    } else {
      EXPECT_EQ(widget->geometry(), c.geometry);
    }
    EXPECT_EQ(TextOf(widget), QString::fromUtf8(c.text));
  }
}

TEST_F(LayoutTest, DefaultButtonsAndSliderAsDrawn) {
  EXPECT_TRUE(Opt()->Button1->isDefault());
  EXPECT_FALSE(Opt()->Button2->isDefault());
  EXPECT_TRUE(Cham()->Button1->isDefault());
  EXPECT_TRUE(PName()->Button1->isDefault());
  EXPECT_TRUE(Help()->Button1->isDefault());
  EXPECT_FALSE(Form2()->Button1->isDefault());
  // A push button in a dialog is auto-default unless told otherwise and could then become the
  // default on showing, so isDefault() alone is not enough.
  EXPECT_FALSE(Form2()->Button1->autoDefault());

  // The options tests pair position 1 with a stored interval of 190, 10 with 100 and 20 with 0;
  // another range would shift what a position means.
  EXPECT_EQ(Opt()->TrackBar1->minimum(), 1);
  EXPECT_EQ(Opt()->TrackBar1->maximum(), 20);
  EXPECT_EQ(Opt()->TrackBar1->tickInterval(), 1);
  EXPECT_EQ(Opt()->TrackBar1->tickPosition(), QSlider::TicksBelow);
}

TEST_F(LayoutTest, AboutShowsItsPictureAndTitleInBoldArial) {
  const QPixmap picture = Form2()->Image1->pixmap();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(32, 32));
  const QFontInfo title(Form2()->Label1->font());
  EXPECT_EQ(title.family(), QStringLiteral("Liberation Sans"));
  EXPECT_TRUE(title.bold());
  EXPECT_EQ(title.pixelSize(), 24);
  const QFontInfo version(Form2()->Label2->font());
  EXPECT_TRUE(version.bold());
  EXPECT_EQ(version.pixelSize(), 11);
}

}  // namespace
}  // namespace zalmo::ui::test
