// What window managers add of their own, under openbox and KDE's KWin on an X server of each
// test's own: a minimised game stands still, and the buttons they draw on a window's frame
// (minimise, maximise, close) neither lose a window nor change what a player entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_suite_support.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

enum class Manager { Openbox, KWin };

void PrintTo(Manager m, std::ostream* out) { *out << (m == Manager::KWin ? "KWin" : "openbox"); }

using Stacked = XServer::Stacked;
using xscreen::Seen;

bool IsMain(const Stacked& w) { return w.title == "Zalmo" && w.width == 800 && w.height == 600; }
bool IsBox(const Stacked& w) { return Seen(w) && w.title == "Zalmo" && !IsMain(w); }

constexpr const char* NameTitle = "Введите ваше имя:";

class ManagersTest : public ::testing::TestWithParam<Manager> {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const char* wm = GetParam() == Manager::KWin ? "kwin_x11" : "openbox";
    if (!OnPath(wm)) GTEST_SKIP() << "needs " << wm;
    server_ = std::make_unique<XServer>();
    ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
    input_.emplace(*server_);
    xscreen::StartOptions options{.set = server_->Env()};
    if (GetParam() == Manager::KWin) {
      // Its settings in the test's folder, no compositing (nothing here draws with it) and no
      // session bus to look for.
      options.set.push_back({"XDG_CONFIG_HOME", (folder_.Path() / "config").string()});
      options.set.push_back({"KWIN_COMPOSE", "N"});
      options.unset = {"DBUS_SESSION_BUS_ADDRESS"};
      manager_.Start({"kwin_x11"}, options);
    } else {
      manager_.Start({"openbox", "--sm-disable"}, options);
    }
    ASSERT_TRUE(Wait([&] { return !server_->Atoms(0, "_NET_SUPPORTED").empty(); }))
        << wm << " did not start";
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
    folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
    // The loaded games end at their first fall step, two seconds after the load (a tick of 200
    // ms): time enough to minimise the game before.
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, 200));
    for (const auto& [name, score] : {std::pair{"end", "0"}, std::pair{"best", "7"}}) {
      ASSERT_TRUE(xscreen::RunTool({ZALMO_ENDGAME,
                                    (folder_.Path() / "Data" / "Save" / (std::string(name) + ".zlm"))
                                        .string(),
                                    score}));
    }
    program_.emplace(*server_, folder_);
    ASSERT_TRUE(Wait([&] { return server_->FocusTitle() == "Zalmo" && Main(); }))
        << "the main window did not come up with the focus; " << Described();
  }

  void TearDown() override {
    if (program_ && HasFailure()) {
      SavePpm(server_->Grab(0, 0, 800, 600),
              ShotsFolder() / (std::string(::testing::UnitTest::GetInstance()
                                               ->current_test_info()
                                               ->name()) +
                               ".ppm"));
      std::printf("program output:\n%s\n", program_->Log().c_str());
    }
    program_.reset();
    manager_.Stop();
  }

  static bool Wait(const std::function<bool()>& done, Clock::duration limit = 20s) {
    return xscreen::WaitFor(done, limit, 50ms);
  }

  std::optional<Stacked> Main() {
    for (const Stacked& w : server_->Stacking())
      if (IsMain(w) && w.x == 0 && w.y == 0) return w;
    return std::nullopt;
  }
  std::optional<Stacked> Find(const std::function<bool(const Stacked&)>& which) {
    for (const Stacked& w : server_->Stacking())
      if (which(w)) return w;
    return std::nullopt;
  }
  // The topmost window a player sees, when `which` holds for it and it has the keyboard.
  std::optional<Stacked> OnTopWithFocus(const std::function<bool(const Stacked&)>& which) {
    const std::vector<Stacked> stack = server_->Stacking();
    auto top = std::find_if(stack.rbegin(), stack.rend(), Seen);
    if (top == stack.rend() || !which(*top) || server_->FocusWindow() != top->id)
      return std::nullopt;
    return *top;
  }
  std::string Described() { return xscreen::DescribeStacking(*server_); }

  // Loads the saved game of this name through the Load dialog; the dialog is gone on return.
  void Load(const std::string& name) {
    ASSERT_TRUE(input_->Click(ui::LoadPlace.CentreX(), ui::LoadPlace.CentreY()));
    ASSERT_TRUE(Wait([&] {
      const std::string focus = server_->FocusTitle();
      return !focus.empty() && focus != "Zalmo";
    })) << "the load dialog did not take the keyboard; " << Described();
    ASSERT_TRUE(input_->Type(name));
    ASSERT_TRUE(input_->Keys({"Return"}));
    ASSERT_TRUE(Wait([&] { return Main() && server_->FocusTitle() == "Zalmo"; }))
        << "the load dialog did not go; " << Described();
  }

  std::unique_ptr<XServer> server_;
  std::optional<Input> input_;
  Process manager_;
  StartFolder folder_;
  std::optional<Program> program_;
};

std::string ManagerName(const ::testing::TestParamInfo<Manager>& info) {
  return info.param == Manager::KWin ? "KWin" : "Openbox";
}

// The game minimised stands still: the loaded game, two seconds from its end, does not end
// while it stays minimised for longer; it ends once it is back, and the box says so.
TEST_P(ManagersTest, MinimisedGameStandsStillAndGoesOnWhenBack) {
  ASSERT_NO_FATAL_FAILURE(Load("end"));
  const std::optional<Stacked> main = Main();
  ASSERT_TRUE(main);
  server_->Minimise(main->id);
  ASSERT_TRUE(Wait([&] { return !Main(); }, 1s)) << "the main window was not minimised at once";
  // Twice the time to the game's end: no box comes.
  EXPECT_FALSE(Wait([&] { return Find(IsBox).has_value(); }, 4s))
      << "the game went on while minimised; " << Described();
  server_->Activate(main->id);
  ASSERT_TRUE(Wait([&] { return Main().has_value(); })) << "the main window did not come back";
  EXPECT_TRUE(Wait([&] { return OnTopWithFocus(IsBox).has_value(); }))
      << "the game did not go on to its end once back; " << Described();
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagersTest,
                         ::testing::Values(Manager::Openbox, Manager::KWin), ManagerName);

}  // namespace
}  // namespace zalmo::e2e
