// Every side window freezes the game while it is open and gives the main window back however
// it is closed; the fall resumes only while a game is in progress.
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <tuple>

#include "tests/ui/side_fixture.h"
#include "ui/about.h"
#include "ui/chamform.h"
#include "ui/helpform.h"
#include "ui/optform.h"

namespace zalmo::ui::testing {
namespace {

struct WindowCase {
  const char* name;
  std::function<std::unique_ptr<SideWindow>(FakeHost&)> make;
};

const WindowCase Windows[] = {
    {"Help", [](FakeHost& h) { return std::make_unique<THelp>(h); }},
    {"About", [](FakeHost& h) { return std::make_unique<TForm2>(h); }},
    {"Options", [](FakeHost& h) { return std::make_unique<TOpt>(h); }},
    {"BestResults", [](FakeHost& h) { return std::make_unique<TCham>(h); }},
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

class ProtocolTest : public SideTest,
                     public ::testing::WithParamInterface<std::tuple<WindowCase, CloseBy, bool>> {
 protected:
  void SetUp() override {
    SideTest::SetUp();
    WriteBytes(Sys("Opt.zdt"), {1, 0, 100, 0});
    WriteTable({{"None", 0}, {"None", 0}, {"None", 0}, {"None", 0}, {"None", 0}});
  }
};

TEST_P(ProtocolTest, GameStandsStillWhileOpenAndResumesOnlyWhilePlaying) {
  const auto& [window_case, how, playing] = GetParam();
  host.playing = playing;
  host.timerRunning = playing;
  auto window = window_case.make(host);

  ASSERT_TRUE(window->Open());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(host.timerRunning);
  EXPECT_FALSE(host.MainEnabled());
  QTest::keyClick(&host.main, Qt::Key_Space);
  EXPECT_EQ(host.main.keys, 0) << "the disabled main window took a key";

  CloseWindow(*window, how);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(host.MainEnabled());
  EXPECT_EQ(host.timerRunning, playing);
  QTest::keyClick(&host.main, Qt::Key_Space);
  EXPECT_EQ(host.main.keys, 1);
  EXPECT_TRUE(host.errors.empty());

  // A second opening runs the same steps again.
  host.timerRunning = playing;
  ASSERT_TRUE(window->Open());
  EXPECT_FALSE(host.timerRunning);
  EXPECT_FALSE(host.MainEnabled());
  CloseWindow(*window, how);
  EXPECT_TRUE(host.MainEnabled());
  EXPECT_EQ(host.timerRunning, playing);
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

}  // namespace
}  // namespace zalmo::ui::testing
