// The main window's layout as drawn at scale 1, and the controls it is made of.
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "fixture.h"
#include "ui/pictures.h"
#include "ui/widgets.h"

namespace zalmo::ui::test {
namespace {

// One pair of bevel colours serves two checks, the edges of the panels in the layout and the edges
// of a button held down.
const QRgb Shadow = qRgb(128, 128, 128);
const QRgb Highlight = qRgb(255, 255, 255);

// Two sunken frames are probed on the background colour: one from (8, 8) to (264, 592), the other
// from (272, 8) to (792, 592). Shadow runs along the top and left, highlight along the bottom and
// right. Where they meet, highlight wins: (263, 8) is still shadow, but (264, 8) and (8, 592) are
// highlight. Points such as (265, 300) and (793, 593) lie one pixel outside a frame and must be
// background again.
TEST_F(MainWindowTest, LayoutPixelsAtScaleOne) {
  WriteGoodData();
  TMain& main = Start();
  const QImage layout = main.Widgets().Panel1->grab().toImage();
  // Fatal, because the points below reach (799, 599), the last pixel of an 800 x 600 image; in a
  // smaller one they would fall outside.
  ASSERT_EQ(layout.size(), QSize(800, 600));

  const struct {
    int x, y;
    QRgb color;
  } pixels[] = {
      {0, 0, qRgb(2, 0, 85)},      {7, 7, qRgb(2, 0, 85)},     {799, 599, qRgb(2, 0, 85)},
      {8, 8, Shadow},              {8, 592, Highlight},        {263, 8, Shadow},
      {264, 8, Highlight},         {264, 592, Highlight},      {9, 9, qRgb(0, 0, 0)},
      {265, 300, qRgb(2, 0, 85)},  {272, 8, Shadow},           {792, 592, Highlight},
      {792, 300, Highlight},       {272, 300, Shadow},         {273, 9, qRgb(0, 0, 0)},
      {793, 593, qRgb(2, 0, 85)},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(layout.pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  }
}

TEST_F(MainWindowTest, LabelsStandWhereTheyBelong) {
  WriteGoodData();
  TMain& main = Start();
  EXPECT_EQ(main.Widgets().Label2->text(), "Очки:");
  EXPECT_EQ(main.Widgets().Label2->pos(), QPoint(40, 96));
  EXPECT_EQ(main.Widgets().Label3->text(), "Имя:");
  EXPECT_EQ(main.Widgets().Label3->pos(), QPoint(40, 120));
  // QRect::right() is the last column inside the label, so adding 1 gives the edge just past it.
  // Checking the right edge keeps the expectation independent of the label's width.
  EXPECT_EQ(main.Widgets().Label1->geometry().right() + 1, 214);
  EXPECT_EQ(main.Widgets().Label1->y(), 96);
  EXPECT_EQ(main.Widgets().Label4->geometry().right() + 1, 215);
  EXPECT_EQ(main.Widgets().Label4->y(), 120);
  EXPECT_EQ(main.Widgets().Label1->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  // 8 points at 96 dots per inch, in a sans of this machine that has Cyrillic.
  EXPECT_EQ(QFontInfo(main.Widgets().Label2->font()).pixelSize(), 11);
  EXPECT_TRUE(QFontMetrics(main.Widgets().Label2->font()).inFont(QChar(0x041E)));  // О
}

TEST_F(MainWindowTest, ButtonGrid) {
  WriteGoodData();
  TMain& main = Start();
  // Nine 75 x 75 buttons in three columns (x 16, 91, 166) and three rows (y 344, 419, 494),
  // touching without gaps. The positions are relative to Panel2, the parent the loop requires.
  const struct {
    PictureButton* button;
    QPoint at;
    const char* hint;
  } grid[] = {
      {main.Widgets().SpeedButton3, {16, 344}, "Новая игра"},
      {main.Widgets().SpeedButton4, {91, 344}, "Загрузить игру"},
      {main.Widgets().SpeedButton6, {166, 344}, "Сохранить игру"},
      {main.Widgets().SpeedButton5, {16, 419}, "Вызов справки"},
      {main.Widgets().SpeedButton7, {91, 419}, "О программе"},
      {main.Widgets().SpeedButton8, {166, 419}, "Опции"},
      {main.Widgets().SpeedButton9, {16, 494}, "Лучшие результаты"},
      {main.Widgets().SpeedButton10, {91, 494}, "Пауза"},
      {main.Widgets().ButExit, {166, 494}, "Выход из игры"},
  };
  for (const auto& b : grid) {
    EXPECT_EQ(b.button->parentWidget(), main.Widgets().Panel2) << b.hint;
    EXPECT_EQ(b.button->geometry(), QRect(b.at, QSize(75, 75))) << b.hint;
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_EQ(b.button->cursor().shape(), Qt::PointingHandCursor) << b.hint;
    EXPECT_TRUE(b.button->text().isEmpty()) << b.hint;
  }
}

// Space or an arrow taken by a control would never reach the game.
TEST_F(MainWindowTest, NoControlTakesTheKeyboard) {
  WriteGoodData();
  TMain& main = Start();
  // findChildren searches the whole tree below Panel1, so controls nested in inner panels are
  // checked too.
  const QList<QWidget*> controls = main.Widgets().Panel1->findChildren<QWidget*>();
  // Guards the loop below: with an empty list it would pass without checking a single control.
  EXPECT_GE(controls.size(), 15);
  for (const QWidget* control : controls) {
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->metaObject()->className();
  }
  // Searches again from the main window, which also catches widgets that do not stand inside
  // Panel1.
  for (const QWidget* child : main.findChildren<QWidget*>()) {
    EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
  }
}

// Builds a button picture of two faces side by side, the normal one on the left. A new QImage has
// undefined contents, so the two fills together must cover its whole width.
QImage Strip(QColor normal, QColor disabled) {
  QImage strip(2 * PictureButton::FaceSize, PictureButton::FaceSize, QImage::Format_RGB32);
  QPainter painter(&strip);
  painter.fillRect(0, 0, PictureButton::FaceSize, PictureButton::FaceSize, normal);
  painter.fillRect(PictureButton::FaceSize, 0, PictureButton::FaceSize, PictureButton::FaceSize,
                   disabled);
  return strip;
}

// A drawing for SetDrawing: opaque black, with the alpha byte set, written row by row through
// Row(y).
void Black(render::PixelRows rows) {
  for (int y = 0; y < rows.Height(); ++y) std::fill_n(rows.Row(y), rows.Width(), 0xFF000000u);
}

// Every pixel its own colour, from its place: a picture shifted or cut by a row shows.
QRgb Marked(int x, int y) { return qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256); }

// Because 7 and 5 share no factor with 256, red differs in each of 256 neighbouring columns and
// green in each of 256 neighbouring rows. A 251 x 173 view therefore repeats no colour. For
// example, (40, 60) gives 280 % 256 = 24, 300 % 256 = 44 and 100.
void MarkedPicture(render::PixelRows rows) {
  for (int y = 0; y < rows.Height(); ++y)
    for (int x = 0; x < rows.Width(); ++x) rows.Row(y)[x] = Marked(x, y);
}

// The view draws its picture straight into the window's pixels: the window shows it at the
// view's place, pixel for pixel, as does a grab of the view (drawn through a picture of its
// own) and the copy Image() gives.
TEST(WellViewTest, DrawsItsPictureIntoTheWindowAtItsPlace) {
  Panel back(QColor(56, 63, 56), Panel::Bevel::None);
  back.resize(300, 200);
  // The holder and the view belong to their Qt parents, so both go when back leaves the scope.
  auto* holder = new Panel(QColor(0, 0, 255), Panel::Bevel::None, &back);
  holder->setGeometry(17, 9, 260, 180);
  auto* view = new WellView(holder);
  view->setGeometry(3, 2, 251, 173);
  view->SetDrawing(view->size(), MarkedPicture);
  back.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
  // repaint() paints at once, so the capture on the next line already holds the picture.
  back.repaint();
  const QImage window = back.screen()->grabWindow(back.winId()).toImage();
  const QImage grabbed = view->grab().toImage();
  const QImage copy = view->Image();
  ASSERT_EQ(grabbed.size(), view->size());
  ASSERT_EQ(copy.size(), view->size());
  // The offsets of both parents add up: 17 + 3 = 20 across and 9 + 2 = 11 down. The view must be
  // placed right before its pixels can be looked up in the window.
  const QPoint at = view->mapTo(&back, QPoint(0, 0));
  ASSERT_EQ(at, QPoint(20, 11));
  for (int y = 0; y < view->height(); ++y) {
    for (int x = 0; x < view->width(); ++x) {
      const QRgb want = Marked(x, y);
      // Fatal checks stop at the first wrong pixel; otherwise one shift could report tens of
      // thousands of failures.
      ASSERT_EQ(window.pixel(at.x() + x, at.y() + y), want) << x << ", " << y;
      ASSERT_EQ(grabbed.pixel(x, y), want) << x << ", " << y;
      ASSERT_EQ(copy.pixel(x, y), want) << x << ", " << y;
    }
  }
  // Just outside, the panel that holds it.
  EXPECT_EQ(window.pixel(at.x() - 1, at.y() - 1), qRgb(0, 0, 255));
  // This is (271, 184), still inside the holder, which reaches to (276, 188).
  EXPECT_EQ(window.pixel(at.x() + view->width(), at.y() + view->height()), qRgb(0, 0, 255));
}

// The well view on its panel, on screen: the panel shows wherever the view's picture does not
// reach, also after a larger picture was shown there.
TEST(WellViewTest, ThePanelShowsWhereThePictureDoesNotReach) {
  const QRgb panel = qRgb(56, 63, 56);
  Panel back(QColor(panel), Panel::Bevel::None);
  back.resize(40, 40);
  auto* view = new WellView(&back);
  view->setGeometry(5, 5, 30, 30);
  back.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
  const QSize picture(30, 30);  // black
  const QSize small(20, 20);
  struct Step {
    const char* what;
    std::function<void()> act;
    QRgb inside, outside;  // at view (2, 2) and view (25, 25)
  };
  // The order matters, as each step starts from what the one before left in the view. The smaller
  // picture can only show that old black is gone because a full-size one was there first.
  const Step steps[] = {
      {"no picture yet", [] {}, panel, panel},
      {"a picture the view's size", [&] { view->SetDrawing(picture, Black); }, qRgb(0, 0, 0),
       qRgb(0, 0, 0)},
      {"a smaller picture", [&] { view->SetDrawing(small, Black); }, qRgb(0, 0, 0), panel},
      {"the view grown past its picture",
       [&] {
         // Set while the view is still 30 x 30, then the view grows: the picture must keep its
         // size and not stretch.
         view->SetDrawing(picture, Black);
         view->resize(35, 35);
       },
       qRgb(0, 0, 0), qRgb(0, 0, 0)},
      {"cleared", [&] { view->Clear(); }, panel, panel},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    back.repaint();  // through the window's own backing store, as on screen
    const QImage shown = back.screen()->grabWindow(back.winId()).toImage();
    ASSERT_EQ(shown.size(), QSize(40, 40));
    // The view stands at (5, 5), so its point (2, 2) is (7, 7) in the window and its (25, 25) is
    // (30, 30).
    EXPECT_EQ(shown.pixel(7, 7), step.inside);
    EXPECT_EQ(shown.pixel(30, 30), step.outside);
    // Holds for the last two steps, as clearing leaves the view at 35 x 35. Window point (37, 37)
    // is (32, 32) in the view.
    if (view->width() > 30) {
      EXPECT_EQ(shown.pixel(37, 37), panel);  // beyond the 30 x 30 picture
    }
  }
}

TEST(PictureButtonTest, ShowsTheFirstHalfAndTheSecondWhenDisabled) {
  PictureButton button(Strip(Qt::red, Qt::blue), "Пауза");
  EXPECT_EQ(button.size(), QSize(75, 75));
  QImage face = button.grab().toImage();
  EXPECT_EQ(face.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(face.pixel(73, 73), qRgb(255, 0, 0));
  EXPECT_NE(face.pixel(74, 1), qRgb(0, 0, 255));  // nothing of the other face beside it

  button.setEnabled(false);
  face = button.grab().toImage();
  EXPECT_EQ(face.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(face.pixel(73, 73), qRgb(0, 0, 255));
  // The face stops short of the outermost pixels, so even the disabled button's corner is not the
  // face's blue.
  EXPECT_NE(face.pixel(0, 0), qRgb(0, 0, 255));
}

// Disabling a window disables its children; only a button disabled itself turns grey.
TEST(PictureButtonTest, InADisabledWindowItKeepsItsFace) {
  QWidget window;
  auto* button = new PictureButton(Strip(Qt::red, Qt::blue), "Пауза", &window);
  window.setEnabled(false);
  // Makes sure the button really counts as disabled through its parent; otherwise the red face
  // below would prove nothing.
  ASSERT_FALSE(button->isEnabled());
  EXPECT_EQ(button->grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
  // Disabled itself while the window is disabled too, then the window is enabled: Qt keeps a
  // child's own disabling, so the button must now show its second face.
  button->setEnabled(false);
  window.setEnabled(true);
  EXPECT_EQ(button->grab().toImage().pixel(1, 1), qRgb(0, 0, 255));
}

// The strip is only 75 pixels wide, so there is no second half to take the disabled face from.
TEST(PictureButtonTest, AStripOfOneFaceShowsItDisabledToo) {
  QImage strip(PictureButton::FaceSize, PictureButton::FaceSize, QImage::Format_RGB32);
  strip.fill(Qt::green);
  PictureButton button(strip, "Опции");
  button.setEnabled(false);
  const QImage face = button.grab().toImage();
  EXPECT_EQ(face.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(face.pixel(73, 73), qRgb(0, 255, 0));
}

TEST(PictureButtonTest, HeldDownItLooksPressed) {
  PictureButton button(Strip(Qt::red, Qt::blue), "Пауза");
  // setDown() gives the pressed state without a mouse event and without a click.
  button.setDown(true);
  const QImage face = button.grab().toImage();
  EXPECT_EQ(face.pixel(0, 0), Shadow);
  EXPECT_EQ(face.pixel(74, 74), Highlight);
  EXPECT_EQ(face.pixel(2, 2), qRgb(255, 0, 0));
}

TEST(PictureButtonTest, WithoutAPictureItStillWorks) {
  PictureButton button(ProgramPicture("no-such-picture"), "Выход из игры");
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
  // Makes the button paint itself once with no picture to draw.
  button.grab();
  // click() emits the signal before it returns, so the count can be read without running the event
  // loop.
  button.click();
  EXPECT_EQ(clicks, 1);
}

// The pictures compiled into the program are the delivered files, pixel for pixel.
TEST(ProgramPictureTest, EveryPictureIsItsDeliveredFile) {
  // The list is kept by hand: a picture added to the program is compared only once its name stands
  // here.
  const char* names[] = {"logo",     "about",       "btn_new",  "btn_load",
                         "btn_save", "btn_help",    "btn_about", "btn_options",
                         "btn_best", "btn_pause",   "btn_exit"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const QImage delivered =
        QImage(QStringLiteral(ZALMO_SOURCE_DIR "/ui/resources/") + QString::fromLatin1(name) +
               QStringLiteral(".png"))
            .convertToFormat(QImage::Format_RGB32);
    // Tells a file that could not be read apart from a picture that differs.
    ASSERT_FALSE(delivered.isNull());
    const QImage shown = ProgramPicture(name);
    EXPECT_EQ(shown.format(), QImage::Format_RGB32);
    EXPECT_EQ(shown, delivered);
  }
  // Names go without the extension: "logo" is found above, while "logo.png" gives a null image.
  EXPECT_TRUE(ProgramPicture("logo.png").isNull());
  EXPECT_TRUE(ProgramPicture("").isNull());
}

}  // namespace
}  // namespace zalmo::ui::test
