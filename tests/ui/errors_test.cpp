// The one error handler: whatever escapes a handler ends it and is shown once, with a full
// stop; and the real boxes are windows of their own that Return confirms.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "fixture.h"
#include "game/record.h"
#include "platform/fileerror.h"
#include "ui/application.h"

namespace zalmo::ui::test {
namespace {

// Checks the path from a thrown error to the box that shows it, one layer at a time. The text
// helper is tested by itself, then Guarded with a RecordingBoxes in place of real windows, then a
// handler of a running main window, and then the Application for errors thrown inside event
// delivery. Those tests read the recorded boxes after the call returns. The last two tests open
// real modal boxes, which block, so their checks and the closing key are queued on timers before
// the box is shown.
TEST(WithFullStopTest, AddsTheFullStopOnlyWhereItIsMissing) {
  // White space at the end goes before the stop is added: two spaces and a line feed after the
  // text still give one stop right after the last word. Empty text stays empty instead of becoming
  // a lone stop.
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

// The error is taken by value under its own type, so `throw thrown` throws exactly that type;
// through a reference to a base class it would be sliced.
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
  // Guards the [0] below. A failed ASSERT returns from this helper only, so the caller's other
  // kinds of error are still tried.
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_EQ(boxes.Boxes[0].Text, expected);
}

TEST(GuardedTest, EveryKindOfErrorEndsTheHandlerAndIsShown) {
  ExpectShownOnce(platform::FileError("Файл \"a\" не найден"), "Файл \"a\" не найден.");
  ExpectShownOnce(platform::MusicError("Нет синтезатора"), "Нет синтезатора.");
  ExpectShownOnce(platform::Error("Сбой."), "Сбой.");
  // What makes an error ours is its type, not its language.
  ExpectShownOnce(std::runtime_error("Сбой"), "Внутренняя ошибка программы (Сбой).");
  ExpectShownOnce(42, "Неизвестная ошибка.");
}

// A handler of the main window made to throw what a library throws (through the load's file
// dialog): the player reads a Russian sentence with the library's words after it, and the game
// goes on. The program's own errors stand as they are.
class ThrowingDialogs final : public FileDialogs {
 public:
  std::optional<QString> OpenGame(QWidget*, const QString&) override {
    Throw();
    return std::nullopt;
  }
  std::optional<QString> SaveGame(QWidget*, const QString&) override {
    Throw();
    return std::nullopt;
  }
  // Set before the dialog is asked for: calling an empty std::function would itself throw
  // std::bad_function_call.
  std::function<void()> Throw;
};

class ForeignErrorTest : public MainWindowTest {
 protected:
  // Done in the constructor so that the dialogs are in place before the test body calls Start.
  ForeignErrorTest() { fileDialogs = &dialogs; }
  ThrowingDialogs dialogs;
};

TEST_F(ForeignErrorTest, ExceptionFromOutsideIsToldInRussianAndTheGameGoesOn) {
  WriteGoodData();
  TMain& main = Start();
  boxes.Watch = main.Timer1;
  const std::system_error system(std::make_error_code(std::errc::resource_unavailable_try_again),
                                 "pthread_create");
  const struct {
    const char* name;
    std::function<void()> thrown;
    QString shown;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); },
       "Программе не хватило памяти (std::bad_alloc)."},
      {"a library's system error", [&] { throw system; },
       QStringLiteral("Системная функция сообщила об ошибке (%1).").arg(system.what())},
      {"the standard library's own", [] { throw std::out_of_range("vector::_M_range_check"); },
       "Внутренняя ошибка программы (vector::_M_range_check)."},
      {"a file error of ours", [] { throw platform::FileError("Файл «a.zlm» не найден"); },
       "Файл «a.zlm» не найден."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Boxes.clear();
    dialogs.Throw = c.thrown;
    main.Widgets().SpeedButton4->click();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Error);
    EXPECT_EQ(boxes.Boxes[0].Text.toStdString(), c.shown.toStdString());
    EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
    EXPECT_TRUE(main.State().Playing);
    EXPECT_TRUE(main.Timer1->Enabled());
    EXPECT_TRUE(main.isEnabled());
  }
}

// What escapes past the handlers' guard went through Qt's code: the player is told once, in
// the same words, and then the program ends.
class Thrower : public QObject {
 public:
  bool event(QEvent*) override {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "pthread_create");
  }
};

TEST(ApplicationTest, ErrorThatEscapesAHandlerIsToldOnceAndTheProgramEnds) {
  auto* app = dynamic_cast<Application*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  RecordingBoxes boxes;
  int ended = 0;
  // The second argument stands in for ending the program, so the test can count the calls and go
  // on.
  app->SetErrorBoxes(&boxes, [&] { ++ended; });
  Thrower thrower;
  QEvent event(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));  // a second one, while ending
  EXPECT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 5000));
  // Comes before the ASSERT below, which may return early: the application outlives this test,
  // while `boxes` and `ended` are locals.
  app->SetErrorBoxes(nullptr);
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  const std::system_error expected(std::make_error_code(std::errc::resource_unavailable_try_again),
                                   "pthread_create");
  EXPECT_EQ(boxes.Boxes[0].Text.toStdString(),
            QStringLiteral("Системная функция сообщила об ошибке (%1). Программа будет закрыта.")
                .arg(expected.what())
                .toStdString());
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
  // False when no message box was found; the other fields then keep their defaults and prove
  // nothing.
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
  // Fires inside the box's own event loop, since the call that shows the box returns only after it
  // is closed.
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
    // Sums the offsets across and down, leaving room for the rounding of odd sizes: 1 and 1 pass,
    // 2 and 1 do not.
    seen.centred = (middle - screenMiddle).manhattanLength() <= 2;
    // Set before the key, and taken back only if the box is later found still open.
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
  // NoIcon is also the default in SeenBox, so this check means something only after the ASSERT on
  // `seen`.
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.centred);
  EXPECT_TRUE(box.closedByReturn);
}

// Whichever window had the keyboard before a box has it again once the box is closed.
TEST(MessageBoxTest, TheWindowThatHadTheKeyboardHasItAgain) {
  QWidget main, side;
  for (QWidget* window : {&main, &side}) {
    window->resize(200, 100);
    window->show();
  }
  side.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&side));
  const SeenBox box = ShowAndPressReturn(&MessageBoxes::ShowError, "Файл не найден.");
  ASSERT_TRUE(box.seen);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&side));
  EXPECT_EQ(QApplication::activeWindow(), &side);
}

}  // namespace
}  // namespace zalmo::ui::test
