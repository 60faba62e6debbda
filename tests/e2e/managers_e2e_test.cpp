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

// Last: its macros (None, KeyPress, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace zalmo::e2e {
namespace {

enum class Manager { Openbox, KWin };

void PrintTo(Manager m, std::ostream* out) { *out << (m == Manager::KWin ? "KWin" : "openbox"); }

using Stacked = XServer::Stacked;
using xscreen::Seen;

bool IsMain(const Stacked& w) { return w.title == "Zalmo" && w.width == 800 && w.height == 600; }
bool Contains(const std::vector<std::string>& atoms, const char* atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}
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
    ASSERT_TRUE(StartWindowManager(manager_, *server_, wm, folder_.Path() / "config"))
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
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    program_.emplace(*server_, folder_, runAs_);
    ASSERT_TRUE(Wait([&] { return server_->FocusTitle() == "Zalmo" && Main(); }))
        << "the main window did not come up with the focus; " << Described();
  }

  void TearDown() override {
    if (program_ && HasFailure()) {
      SavePpm(server_->Grab(0, 0, 800, 600), ShotOfThisTest());
      std::printf("program output:\n%s\n", program_->Log().c_str());
    }
    program_.reset();
    manager_.Stop();
  }

  // More in the start-up folder than the usual data, and what runs the program (runAs_).
  virtual void Prepare() {}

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
  std::vector<std::string> runAs_;
  std::optional<Program> program_;
};

bool IsName(const Stacked& w) { return Seen(w) && w.title == NameTitle; }

// Asks the window manager to close the window, as the close box on its frame does.
void AskToClose(const XServer& server, unsigned long window) {
  Display* display = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager: the user's own choice
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XCloseDisplay(display);
}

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

// The close box that openbox draws on the name window all the same gives the entry up: the
// offered name, never confirmed, is not stored.
TEST_P(ManagersTest, NameWindowsCloseBoxGivesTheEntryUp) {
  const support::Bytes table = folder_.Read("Data/Sys/Cham.zdt");
  ASSERT_NO_FATAL_FAILURE(Load("best"));
  std::optional<Stacked> name;
  ASSERT_TRUE(Wait([&] { return (name = OnTopWithFocus(IsName)).has_value(); }))
      << "the name window did not open with the keyboard; " << Described();
  const bool closable =
      Contains(server_->Atoms(name->id, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_CLOSE");
  if (GetParam() == Manager::KWin) {
    // KWin keeps to the window's own hints: no close box.
    EXPECT_FALSE(closable) << "KWin offers to close the name window";
    return;
  }
  ASSERT_TRUE(closable) << "openbox no longer offers to close the name window: nothing to try";
  AskToClose(*server_, name->id);
  EXPECT_TRUE(Wait([&] {
    const std::optional<Stacked> main = Main();
    return !Find(IsName) && main && server_->FocusWindow() == main->id;
  })) << "the name window did not go, or the main window has not the keyboard; " << Described();
  EXPECT_EQ(folder_.Read("Data/Sys/Cham.zdt"), table) << "the entry was stored";
  EXPECT_TRUE(program_->Running());
}

// Each window a player can minimise through the frame (KWin offers it on every one, openbox on
// every dialog) comes back at once, exactly where it was, with the keyboard; then it closes as
// ever.
TEST_P(ManagersTest, MinimisedWindowComesBackWhereItWas) {
  const auto titled = [](const char* title) {
    return [title](const Stacked& w) { return Seen(w) && w.title == title; };
  };
  const auto click = [&](const ui::ButtonPlace& place) {
    return [&, place] { ASSERT_TRUE(input_->Click(place.CentreX(), place.CentreY())); };
  };
  struct Step {
    const char* window;
    std::function<void()> open;
    std::function<bool(const Stacked&)> which;
    const char* close;  // the key that closes it
  };
  const Step steps[] = {
      {"Options", click(ui::OptionsPlace), titled("Опции"), "Escape"},
      {"the pause box", click(ui::PausePlace), IsBox, "Return"},
      {"the Load dialog", click(ui::LoadPlace), titled("Загрузить игру"), "Escape"},
      {"the name window",
       [&] {
         ASSERT_NO_FATAL_FAILURE(Load("best"));
       },
       IsName, "Return"},
      {"an error box",
       [&] {
         std::filesystem::remove(folder_.Path() / "Data" / "Sys" / "Cham.zdt");
         ASSERT_TRUE(input_->Click(ui::BestResultsPlace.CentreX(), ui::BestResultsPlace.CentreY()));
       },
       IsBox, "Return"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.window);
    ASSERT_NO_FATAL_FAILURE(step.open());
    // Where it stands once the window manager has framed and placed it: the same on ten looks
    // in a row.
    std::optional<Stacked> opened;
    int same = 0;
    ASSERT_TRUE(Wait([&] {
      const std::optional<Stacked> now = OnTopWithFocus(step.which);
      same = now && opened && now->x == opened->x && now->y == opened->y &&
                     now->clientX == opened->clientX && now->clientY == opened->clientY
                 ? same + 1
                 : 0;
      opened = now;
      return same >= 10;
    })) << step.window << " did not settle on top with the keyboard; " << Described();

    server_->Minimise(opened->id);
    ASSERT_TRUE(Wait([&] { return server_->WmStateChanged(opened->id); }))
        << "the window manager did not minimise " << step.window;
    std::optional<Stacked> back;
    EXPECT_TRUE(Wait([&] { return Main() && (back = OnTopWithFocus(step.which)).has_value(); }))
        << step.window << " did not come back with the keyboard; " << Described();
    ASSERT_TRUE(back);
    EXPECT_EQ(std::make_pair(back->clientX, back->clientY),
              std::make_pair(opened->clientX, opened->clientY))
        << step.window << " came back elsewhere; " << Described();
    EXPECT_EQ(std::make_pair(back->x, back->y), std::make_pair(opened->x, opened->y));

    ASSERT_TRUE(input_->Keys({step.close}));
    ASSERT_TRUE(Wait([&] {
      const std::optional<Stacked> main = Main();
      return !Find(step.which) && main && server_->FocusWindow() == main->id;
    })) << step.window << " did not close and give the keyboard back; " << Described();
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagersTest,
                         ::testing::Values(Manager::Openbox, Manager::KWin), ManagerName);

}  // namespace
}  // namespace zalmo::e2e

namespace zalmo::e2e {
namespace {

// A best-results table the program may not write: the name window stays after each OK, and a
// new game cannot start under it.
class UnwritableTableTest : public ManagersTest {
 protected:
  void Prepare() override {
    unwritable_.emplace(folder_);
    if (!unwritable_->Made()) GTEST_SKIP() << unwritable_->WhyNot();
    runAs_ = unwritable_->RunAs();
  }
  std::optional<UnwritableTable> unwritable_;
};

TEST_P(UnwritableTableTest, NewGameBringsTheNameWindowBackInsteadOfStartingUnderIt) {
  ASSERT_NO_FATAL_FAILURE(Load("best"));
  ASSERT_TRUE(Wait([&] { return OnTopWithFocus(IsName).has_value(); }))
      << "the name window did not open with the keyboard; " << Described();
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(Wait([&] { return OnTopWithFocus(IsBox).has_value(); }))
      << "no error box with the keyboard after OK; " << Described();
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(Wait([&] { return !Find(IsBox) && OnTopWithFocus(IsName).has_value(); }))
      << "the name window did not get the keyboard back; " << Described();

  // The main window clicked, then New game: the name window comes back with the keyboard.
  const std::optional<Stacked> main = Main();
  ASSERT_TRUE(main);
  server_->Focus(main->id);
  ASSERT_TRUE(input_->Click(ui::NewGamePlace.CentreX(), ui::NewGamePlace.CentreY()));
  EXPECT_TRUE(Wait([&] { return OnTopWithFocus(IsName).has_value(); }))
      << "New game left the name window without the keyboard; " << Described();
  // Escape gives the entry up.
  ASSERT_TRUE(input_->Keys({"Escape"}));
  ASSERT_TRUE(Wait([&] { return !Find(IsName) && server_->FocusWindow() == main->id; }))
      << "Escape did not give the entry up; " << Described();
  EXPECT_TRUE(program_->Running());
}

INSTANTIATE_TEST_SUITE_P(Managers, UnwritableTableTest,
                         ::testing::Values(Manager::Openbox, Manager::KWin), ManagerName);

}  // namespace
}  // namespace zalmo::e2e
