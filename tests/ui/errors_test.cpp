// The one error handler: whatever escapes a handler ends it and is shown once, with a full
// stop; and the real boxes are windows of their own that Return confirms.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture.h"
#include "game/record.h"
#include "platform/files.h"

namespace zalmo::ui::test {
namespace {

TEST(WithFullStopTest, AddsTheFullStopOnlyWhereItIsMissing) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Файл не найден", "Файл не найден."},
      {"Файл не найден.", "Файл не найден."},
      {"Файл не найден  \n", "Файл не найден."},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithFullStop(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
  }
}

template <class Thrown>
void ExpectShownOnce(Thrown thrown, const QString& expected) {
  RecordingBoxes boxes;
  bool reachedAfterThrow = false;
  const bool succeeded = Guarded(boxes, [&] {
    throw thrown;
    reachedAfterThrow = true;
  });
  EXPECT_FALSE(succeeded);
  EXPECT_FALSE(reachedAfterThrow);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_EQ(boxes.Boxes[0].Text, expected);
}

TEST(GuardedTest, EveryKindOfErrorEndsTheHandlerAndIsShown) {
  ExpectShownOnce(platform::FileError("Файл \"a\" не найден"), "Файл \"a\" не найден.");
  ExpectShownOnce(platform::MusicError("Нет синтезатора"), "Нет синтезатора.");
  ExpectShownOnce(std::runtime_error("Сбой."), "Сбой.");
  ExpectShownOnce(42, "Неизвестная ошибка.");
}

TEST(GuardedTest, AHandlerThatSucceedsShowsNothing) {
  RecordingBoxes boxes;
  int runs = 0;
  EXPECT_TRUE(Guarded(boxes, [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(boxes.Boxes.empty());
}

// The real boxes, looked at while they are open; a box that Return does not close is closed
// after a while so the test ends either way.
struct SeenBox {
  bool seen = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  bool centred = false;
  bool closedByReturn = false;
};

SeenBox ShowAndPressReturn(void (MessageBoxes::*show)(const QString&), const QString& text) {
  SeenBox seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.seen = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->buttons().size();
    const QPoint middle = box->frameGeometry().center();
    const QPoint screenMiddle = box->screen()->geometry().center();
    seen.centred = (middle - screenMiddle).manhattanLength() <= 2;
    seen.closedByReturn = true;
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTimer::singleShot(3000, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.closedByReturn = false;
      box->done(0);
    }
  });
  QtMessageBoxes boxes;
  (boxes.*show)(text);
  return seen;
}

TEST(MessageBoxTest, ErrorBoxHasTheTitleTheIconAndOneButton) {
  const SeenBox box = ShowAndPressReturn(&MessageBoxes::ShowError, "Файл не найден.");
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.caption, "Zalmo");
  EXPECT_EQ(box.text, "Файл не найден.");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.centred);
  EXPECT_TRUE(box.closedByReturn);
}

TEST(MessageBoxTest, SimpleMessageHasNoIcon) {
  const SeenBox box = ShowAndPressReturn(&MessageBoxes::ShowMessage, "Игра закончена.");
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.caption, "Zalmo");
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.centred);
  EXPECT_TRUE(box.closedByReturn);
}

}  // namespace
}  // namespace zalmo::ui::test
