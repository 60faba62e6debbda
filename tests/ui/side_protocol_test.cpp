// Every side window freezes the game while it is open and gives the main window back however
// it is closed; the fall resumes only while a game is in progress.
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <tuple>

#include "keys_support.h"
#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

struct WindowCase {
  const char* name;
  PictureButton* MainWidgets::*button;
  SideWindow* (*window)(const SideWindows&);
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

const WindowCase Windows[] = {
    {"Help", &MainWidgets::SpeedButton5, [](const SideWindows& s) -> SideWindow* { return s.Help(); }},
    {"About", &MainWidgets::SpeedButton7, [](const SideWindows& s) -> SideWindow* { return s.Form2(); }},
    {"Options", &MainWidgets::SpeedButton8, [](const SideWindows& s) -> SideWindow* { return s.Opt(); }},
    {"BestResults", &MainWidgets::SpeedButton9, [](const SideWindows& s) -> SideWindow* { return s.Cham(); }},
};

enum class CloseBy { Button, CloseBox, Escape };

void CloseWindow(SideWindow& window, CloseBy how) {
  switch (how) {
    case CloseBy::Button:
      // The button that ends the window: "Закрыть", "OK" or "Отмена".
      for (const char* name : {"Button2", "Button1"}) {
        if (auto* button = window.findChild<QPushButton*>(name)) {
          button->click();
          return;
        }
      }
      FAIL() << "no closing button";
      break;
    case CloseBy::CloseBox:
      window.close();
      break;
    case CloseBy::Escape:
      QTest::keyClick(&window, Qt::Key_Escape);
      break;
  }
}

// A click on the main window: the window system gives it the focus. QWidget::activateWindow()
// would do nothing here, as a window counts as active while its transient child has the focus.
void ClickOnMain(TMain& main) {
  QWindow* window = main.windowHandle();
  ASSERT_NE(window, nullptr);
  QSignalSpy focus(qApp, &QGuiApplication::focusWindowChanged);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return std::any_of(focus.cbegin(), focus.cend(),
                       [&](const QList<QVariant>& args) { return args.at(0).value<QWindow*>() == window; });
  })) << "the main window never had the focus";
}

// On screen and active, as in play: the main window has the keyboard.
class ShownMainTest : public SideWindowTest {
 protected:
  void SetUp() override {
    SideWindowTest::SetUp();
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
  }
};

class ProtocolTest : public ShownMainTest,
                     public ::testing::WithParamInterface<std::tuple<WindowCase, CloseBy, bool>> {};

TEST_P(ProtocolTest, GameStandsStillWhileOpenAndResumesOnlyWhilePlaying) {
  const auto& [windowCase, how, playing] = GetParam();
  TMain& main = Main();
  if (!playing) EndGameWith(0);
  for (int tick = 0; tick < 3; ++tick) main.Timer1Timer();
  const Game before = main.State();
  SideWindow* side = windowCase.window(main.Sides());
  ASSERT_NE(side, nullptr);

  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening + 1);
    (main.Widgets().*windowCase.button)->click();
    ASSERT_TRUE(side->isVisible());
    EXPECT_FALSE(main.Timer1->Enabled());
    EXPECT_FALSE(main.isEnabled());
    // Even when the player clicks the main window meanwhile, the game keys do nothing.
    ClickOnMain(main);
    for (const KeyStroke key : {KeyStroke{Qt::Key_Left, Scan::Left}, KeyStroke{Qt::Key_Down, Scan::Down},
                                KeyStroke{Qt::Key_Space, Scan::Space}, KeyStroke{Qt::Key_Q, Scan::Q}}) {
      Press(&main, key);
      Release(&main, key);
    }
    EXPECT_EQ(main.State().S, before.S);
    EXPECT_FALSE(main.Timer1->Enabled());

    CloseWindow(*side, how);
    EXPECT_FALSE(side->isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(main.Timer1->Enabled(), playing);
    EXPECT_EQ(main.State().Playing, playing);
    EXPECT_EQ(main.State().TickCount, before.TickCount);
  }
  EXPECT_TRUE(Errors().empty());
}

std::string CaseName(const ::testing::TestParamInfo<ProtocolTest::ParamType>& info) {
  static const char* const ways[] = {"Button", "CloseBox", "Escape"};
  return std::string(std::get<0>(info.param).name) + "_" +
         ways[static_cast<int>(std::get<1>(info.param))] +
         (std::get<2>(info.param) ? "_Playing" : "_AfterGameOver");
}

INSTANTIATE_TEST_SUITE_P(
    AllWindows, ProtocolTest,
    ::testing::Combine(::testing::ValuesIn(Windows),
                       ::testing::Values(CloseBy::Button, CloseBy::CloseBox, CloseBy::Escape),
                       ::testing::Bool()),
    CaseName);

// Activating the main window while a side window is open (a click, the focus moved to it)
// brings the side window back on top with the focus: the player is never left with a
// disabled main window in front.
class ActivationTest : public ShownMainTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ActivationTest, MainWindowActivatedGivesTheFocusBackToTheOpenWindow) {
  TMain& main = Main();
  SideWindow* side = GetParam().window(Main().Sides());
  (main.Widgets().*GetParam().button)->click();
  ASSERT_TRUE(QTest::qWaitForWindowActive(side));
  ClickOnMain(main);
  EXPECT_TRUE(QTest::qWaitForWindowActive(side));
  EXPECT_TRUE(side->isVisible());
  CloseWindow(*side, CloseBy::Button);
  // Closed, it gives the focus to the main window, which keeps it.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

INSTANTIATE_TEST_SUITE_P(AllWindows, ActivationTest, ::testing::ValuesIn(Windows),
                         [](const auto& window) { return std::string(window.param.name); });

// A window manager that offers minimise on every dialog (openbox) minimises the main window
// with the side window: both come back at once, the main window still full screen, and the
// side window keeps the keyboard.
TEST_P(ActivationTest, MinimisedWithTheMainWindowBothComeBack) {
  TMain& main = Main();
  SideWindow* side = GetParam().window(Main().Sides());
  (main.Widgets().*GetParam().button)->click();
  ASSERT_TRUE(QTest::qWaitForWindowActive(side));
  const Qt::WindowStates mainState = main.windowState();
  main.setWindowState(mainState | Qt::WindowMinimized);
  side->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !side->isMinimized() && !main.isMinimized(); }))
      << "still minimised: side window " << side->isMinimized() << ", main window "
      << main.isMinimized();
  EXPECT_EQ(main.windowState(), mainState);
  EXPECT_TRUE(side->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(side));
  CloseWindow(*side, CloseBy::Button);
}

// A disabled main window disables its buttons too; they must keep their coloured faces. The
// grid is 225 x 225 from (16, 344) in Panel2.
QImage ButtonGrid(TMain& main) {
  return main.Widgets().Panel2->grab(QRect(16, 344, 225, 225)).toImage();
}

class GridTest : public SideWindowTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(GridTest, ButtonsKeepTheirFacesWhileTheWindowIsOpen) {
  TMain& main = Main();
  const QImage before = ButtonGrid(main);
  (main.Widgets().*GetParam().button)->click();
  ASSERT_TRUE(GetParam().window(main.Sides())->isVisible());
  ASSERT_FALSE(main.isEnabled());
  EXPECT_EQ(ButtonGrid(main), before);
  CloseWindow(*GetParam().window(main.Sides()), CloseBy::CloseBox);
  EXPECT_EQ(ButtonGrid(main), before);
}

INSTANTIATE_TEST_SUITE_P(AllWindows, GridTest, ::testing::ValuesIn(Windows),
                         [](const auto& window) { return std::string(window.param.name); });

TEST_F(SideWindowTest, ButtonsKeepTheirFacesWhileTheNameIsAsked) {
  folder.Write("Data/Sys/Cham.zdt", BestResults({{"A", 10}}));
  const QImage before = ButtonGrid(Main());
  EndGameWith(5);
  ASSERT_TRUE(PName()->isVisible());
  EXPECT_EQ(ButtonGrid(Main()), before);
  PName()->Button1->click();
}

// As the program starts: the main window alone; it makes its side windows when first needed.
class OnDemandTest : public SideWindowTest, public ::testing::WithParamInterface<WindowCase> {
 protected:
  void SetUp() override {
    WriteGoodData();
    StartAlone();
  }

  std::vector<QWidget*> All() const { return {Help(), Opt(), Cham(), PName(), Form2()}; }
};

TEST_P(OnDemandTest, FirstOpeningMakesTheWindowsAndTheyGoWithTheMainWindow) {
  TMain& main = Main();
  for (QWidget* side : All()) EXPECT_EQ(side, nullptr);

  (main.Widgets().*GetParam().button)->click();
  for (QWidget* side : All()) EXPECT_NE(side, nullptr);
  SideWindow* side = GetParam().window(main.Sides());
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(side->isVisible());
  EXPECT_FALSE(main.isEnabled());
  EXPECT_FALSE(main.Timer1->Enabled());
  CloseWindow(*side, CloseBy::CloseBox);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(main.Timer1->Enabled());

  // The same windows the second time.
  const std::vector<QWidget*> made = All();
  (main.Widgets().*GetParam().button)->click();
  EXPECT_EQ(All(), made);
  EXPECT_TRUE(side->isVisible());
  CloseWindow(*side, CloseBy::CloseBox);

  std::vector<QPointer<QWidget>> watched(made.begin(), made.end());
  window.reset();
  for (const QPointer<QWidget>& gone : watched) EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(Errors().empty());
}

std::string WindowName(const ::testing::TestParamInfo<WindowCase>& window) {
  return window.param.name;
}

INSTANTIATE_TEST_SUITE_P(AllWindows, OnDemandTest, ::testing::ValuesIn(Windows), WindowName);

TEST_F(OnDemandTest, GameOverMakesTheNameWindow) {
  folder.Write("Data/Sys/Cham.zdt", BestResults({{"A", 10}}));
  EndGameWith(5);
  ASSERT_NE(PName(), nullptr);
  EXPECT_TRUE(PName()->isVisible());
  EXPECT_FALSE(Main().isEnabled());
  PName()->Button1->click();
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_EQ(Main().PlayerName, QStringLiteral("Безымянный"));
  EXPECT_EQ(Place(ReadBytes(Sys("Cham.zdt")), 2).second, 5);
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace zalmo::ui::test
