// The real program under GNOME's compositor, mutter, run headless on a 1024 x 768 screen,
// through XWayland, as the game starts wherever there is an X display. Clicks and keys go
// through the compositor itself (its remote-desktop interface), so the compositor sees them as
// a player's.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktops_e2e.h"

// Last: its macros (None, KeyPress, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace zalmo::e2e {
namespace {

using Stacked = XServer::Stacked;

// The key events X delivers to a window, as its program gets them: X hands them to every
// client that selects them there. The server's key state is no proof that a key arrived:
// XWayland marks the keys held when the compositor's keyboard enters its window, and such a
// press reaches no program. mutter enters a new window late on a cold start, so the first
// key sent can be lost that way.
class KeyEvents {
 public:
  explicit KeyEvents(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~KeyEvents() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  KeyEvents(const KeyEvents&) = delete;
  KeyEvents& operator=(const KeyEvents&) = delete;

  bool Open() const { return display_ != nullptr; }
  void Watch(unsigned long window) {
    XSelectInput(display_, window, KeyPressMask | KeyReleaseMask);
    XSync(display_, False);
  }
  // How many presses (or releases) of the X key code came to the windows watched.
  int Count(unsigned keycode, bool down) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress || event.type == KeyRelease)
        ++counts_[{event.xkey.keycode, event.type == KeyPress}];
    }
    const auto found = counts_.find({keycode, down});
    return found != counts_.end() ? found->second : 0;
  }

 private:
  Display* display_;
  std::map<std::pair<unsigned, bool>, int> counts_;
};

class XWaylandTest : public MutterSuite {
 protected:
  void SetUp() override {
    MutterSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
    folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
    // The test's own connection to XWayland, with its authorization.
    ::setenv("XAUTHORITY", mutter_->Env("XAUTHORITY").c_str(), 1);
    server_ = std::make_unique<XServer>(XServer::Existing{mutter_->Env("DISPLAY")});
    ASSERT_TRUE(server_->Started()) << "cannot reach mutter's XWayland";
    keys_ = std::make_unique<KeyEvents>(mutter_->Env("DISPLAY"));
    ASSERT_TRUE(keys_->Open()) << "cannot reach mutter's XWayland";
    StartProgram(true);
    ASSERT_TRUE(Wait([&] { return Main() && server_->FocusWindow() == Main()->id; }))
        << "the main window did not come up with the focus; " << Described() << "\n"
        << ProgramLog();
  }

  void TearDown() override {
    if (HasFailure() && server_ && server_->Started()) {
      std::printf("%s\nprogram output:\n%s\n", Described().c_str(), ProgramLog().c_str());
      if (const std::optional<Stacked> main = Main())
        SavePpm(server_->GrabWindow(main->id, 0, 0, main->width, main->height),
                ShotOfThisTest("_main"));
    }
    program_.Stop();
    keys_.reset();
    server_.reset();
  }

  // The program's full-screen window (its own title, the screen's size).
  std::optional<Stacked> Main() {
    for (const Stacked& w : server_->Stacking())
      if (w.title == "Zalmo" && w.width == ScreenWidth && w.height == ScreenHeight) return w;
    return std::nullopt;
  }

  static bool Seen(const Stacked& w) { return xscreen::Seen(w); }

  // The side window, when it is the topmost window a player sees and has the keyboard.
  std::optional<Stacked> OnTopWithFocus(const WindowCase& c) {
    const std::vector<Stacked> stack = server_->Stacking();
    auto top = std::find_if(stack.rbegin(), stack.rend(), Seen);
    if (top == stack.rend() || top->title != c.title || server_->FocusWindow() != top->id)
      return std::nullopt;
    return *top;
  }

  // The same, once centred by its frame: a side window may first show where the compositor
  // put it, and move when its frame comes. The frame is the one a player sees, the title bar
  // and borders that mutter names around the window (_NET_FRAME_EXTENTS): from mutter 44 on,
  // the frame's own window also holds a shadow and resizing edges, wider below than above.
  std::optional<Stacked> CentredOnTopWithFocus(const WindowCase& c) {
    const std::optional<Stacked> opened = OnTopWithFocus(c);
    if (!opened) return std::nullopt;
    const std::vector<long> frame = server_->Cardinals(opened->id, "_NET_FRAME_EXTENTS");
    if (frame.size() != 4) return std::nullopt;  // not framed yet
    const long left = opened->clientX - frame[0], top = opened->clientY - frame[2];
    const long width = frame[0] + opened->clientWidth + frame[1];
    const long height = frame[2] + opened->clientHeight + frame[3];
    if (std::abs(2 * left + width - ScreenWidth) > 1 || std::abs(2 * top + height - ScreenHeight) > 1)
      return std::nullopt;
    return opened;
  }

  std::string Described() {
    return xscreen::DescribeStacking(*server_);
  }

  // The main window's picture of the well panel (the layout's (272, 8), 521 x 585).
  Shot Well() {
    const std::optional<Stacked> main = Main();
    if (!main) return {};
    return server_->GrabWindow(main->id, LayoutLeft + 272, LayoutTop + 8, 521, 585);
  }

  std::optional<std::pair<int, int>> Pointer() override { return server_->Pointer(); }
  std::function<bool()> KeyArrives(int code, bool down) override {
    // X numbers a key by its Linux code plus 8.
    const unsigned keycode = unsigned(code) + 8;
    // A press counts once the game's focused window has it: one sent while mutter still sets
    // up the keyboard is held by XWayland and given to no window. A release counts once the
    // server has the key up: it may go to a popup that holds the keyboard (a name's completion
    // list) or to no window at all (a box that its press closed).
    if (!down) return [this, keycode] { return !server_->KeyDown(keycode); };
    if (const unsigned long focus = server_->FocusWindow()) keys_->Watch(focus);
    const int before = keys_->Count(keycode, true);
    return [this, keycode, before] { return keys_->Count(keycode, true) > before; };
  }

  std::unique_ptr<XServer> server_;
  std::unique_ptr<KeyEvents> keys_;
};

// The main window covers the screen with the layout centred on black; keys move the piece;
// the exit door ends the program with status 0.
TEST_F(XWaylandTest, FullScreenLayoutCentredKeysActAndTheDoorExits) {
  const std::optional<Stacked> main = Main();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->x, 0);
  EXPECT_EQ(main->y, 0);
  const std::uint32_t black = 0xFF000000u;
  // The window can be on screen before its first picture is: wait for the layout's panel.
  Shot whole;
  EXPECT_TRUE(Wait([&] {
    whole = server_->GrabWindow(main->id, 0, 0, ScreenWidth, ScreenHeight);
    return whole.width == ScreenWidth && whole.At(LayoutLeft + 400, LayoutTop) != black;
  })) << "the layout did not show";
  ASSERT_EQ(whole.width, ScreenWidth) << "cannot read the main window's picture";
  if (const char* shots = std::getenv("E2E_SHOTS"))
    SavePpm(whole, std::filesystem::path(shots) / "mutter_xwayland_main.ppm");
  // Black up to the layout's edge on every side, not black on it.
  for (int y : {LayoutTop + 10, ScreenHeight / 2, LayoutTop + 590}) {
    EXPECT_EQ(whole.At(0, y), black);
    EXPECT_EQ(whole.At(LayoutLeft - 1, y), black) << "row " << y;
    EXPECT_NE(whole.At(LayoutLeft, y), black) << "row " << y;
    EXPECT_NE(whole.At(LayoutLeft + 799, y), black) << "row " << y;
    EXPECT_EQ(whole.At(LayoutLeft + 800, y), black) << "row " << y;
  }
  for (int x : {LayoutLeft + 10, ScreenWidth / 2, LayoutLeft + 790}) {
    EXPECT_EQ(whole.At(x, LayoutTop - 1), black) << "column " << x;
    EXPECT_NE(whole.At(x, LayoutTop), black) << "column " << x;
    EXPECT_NE(whole.At(x, LayoutTop + 599), black) << "column " << x;
    EXPECT_EQ(whole.At(x, LayoutTop + 600), black) << "column " << x;
  }

  // The piece never falls by itself: whatever changes in the well, the drop key did.
  const Shot before = Well();
  ASSERT_FALSE(before.pixels.empty());
  ASSERT_TRUE(Keys({KEY_SPACE}));
  EXPECT_TRUE(Wait([&] { return Compare(Well(), before).count > 0; }))
      << "the piece was not dropped; " << Described();

  ASSERT_TRUE(Click(LayoutLeft + ExitX, LayoutTop + ExitY));
  ASSERT_TRUE(program_.WaitForExit(20s)) << "the door did not end the program";
  ASSERT_TRUE(program_.ExitStatus());
  EXPECT_TRUE(WIFEXITED(*program_.ExitStatus()));
  EXPECT_EQ(WEXITSTATUS(*program_.ExitStatus()), 0);
}

class XWaylandSideWindowTest : public XWaylandTest,
                               public ::testing::WithParamInterface<WindowCase> {};

// Each side window opens centred by its frame, stays above the main window and keeps the
// keyboard after a click on the main window, and closes with its button.
TEST_P(XWaylandSideWindowTest, CentredStaysAboveAndClosesWithItsButton) {
  const WindowCase& c = GetParam();
  ASSERT_TRUE(Click(LayoutLeft + c.openX, LayoutTop + c.openY));
  std::optional<Stacked> opened;
  EXPECT_TRUE(Wait([&] { return (opened = CentredOnTopWithFocus(c)).has_value(); }))
      << c.name << " is not on top, centred, with the focus; " << Described();
  ASSERT_TRUE(opened);
  EXPECT_GT(opened->clientY, opened->y) << "mutter gave it no title bar";
  if (const char* shots = std::getenv("E2E_SHOTS")) {
    // The window without its frame, once it has painted more than its background.
    Shot shot;
    (void)Wait([&] {
      shot = server_->GrabWindow(opened->id, 0, 0, opened->clientWidth, opened->clientHeight);
      return !shot.pixels.empty() &&
             std::count(shot.pixels.begin(), shot.pixels.end(), shot.pixels[0]) <
                 std::ssize(shot.pixels) * 99 / 100;
    });
    SavePpm(shot, std::filesystem::path(shots) / (std::string("mutter_xwayland_") + c.name + ".ppm"));
  }

  ASSERT_TRUE(Click(MainX, MainY));
  std::optional<Stacked> after;
  EXPECT_TRUE(Wait([&] { return (after = OnTopWithFocus(c)).has_value(); }))
      << c.name << " was buried or lost the focus; " << Described();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->x, opened->x);
  EXPECT_EQ(after->y, opened->y);

  ASSERT_TRUE(Click(after->clientX + c.closeX, after->clientY + c.closeY));
  EXPECT_TRUE(Wait([&] {
    for (const Stacked& w : server_->Stacking())
      if (w.title == c.title) return false;
    return Main() && server_->FocusWindow() == Main()->id;
  })) << c.name << " did not close, or the main window did not get the focus back; "
      << Described();
  EXPECT_TRUE(program_.Running()) << ProgramLog();
}

std::string CaseName(const ::testing::TestParamInfo<WindowCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(Mutter, XWaylandSideWindowTest, ::testing::ValuesIn(Windows), CaseName);

// No side window offers minimise, maximise or resizing.
TEST_F(XWaylandTest, SideWindowsCanBeNeitherMinimisedNorMaximised) {
  for (const WindowCase& c : Windows) {
    ASSERT_TRUE(Click(LayoutLeft + c.openX, LayoutTop + c.openY));
    std::optional<Stacked> opened;
    // Its close button is clicked where the window stands once centred.
    ASSERT_TRUE(Wait([&] { return (opened = CentredOnTopWithFocus(c)).has_value(); }))
        << c.name << " did not open centred on top with the focus; " << Described();
    const std::vector<std::string> actions = server_->Atoms(opened->id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(actions.empty()) << c.name << ": mutter named no allowed actions";
    for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
      EXPECT_EQ(std::find(actions.begin(), actions.end(), refused), actions.end())
          << c.name << " offers " << refused;
    }
    ASSERT_TRUE(Click(opened->clientX + c.closeX, opened->clientY + c.closeY));
    ASSERT_TRUE(Wait([&] { return Main() && server_->FocusWindow() == Main()->id; }))
        << c.name << " did not give the keyboard back; " << Described();
  }
}

// After the pause box, an error box and the game-over box, the main window has the keyboard
// again with no click.
TEST_F(XWaylandTest, KeysComeBackAfterEveryBox) {
  // A box: the program's title on a window that is not the full-screen one.
  const auto boxOnTopWithFocus = [&] {
    const std::vector<Stacked> stack = server_->Stacking();
    auto top = std::find_if(stack.rbegin(), stack.rend(), Seen);
    const std::optional<Stacked> main = Main();
    return top != stack.rend() && main && top->title == "Zalmo" && top->id != main->id &&
           server_->FocusWindow() == top->id;
  };
  const auto mainHasTheKeys = [&] {
    const std::vector<Stacked> stack = server_->Stacking();
    const std::optional<Stacked> main = Main();
    return main && server_->FocusWindow() == main->id &&
           std::count_if(stack.begin(), stack.end(),
                         [](const Stacked& w) { return Seen(w) && w.title == "Zalmo"; }) == 1;
  };
  std::filesystem::create_directories(folder_.Path() / "Data" / "Save");
  // A game with no points whose next piece cannot enter the full well: loaded, it ends at the
  // next fall step, a second later (ten ticks), and no place in the table is for no points.
  ASSERT_TRUE(xscreen::RunTool(
      {ZALMO_ENDGAME, (folder_.Path() / "Data" / "Save" / "end.zlm").string(), "0"}));
  program_.Stop();
  folder_.Write("Data/Sys/Opt.zdt", Settings(0, 100));
  StartProgram(true);
  ASSERT_TRUE(Wait(mainHasTheKeys)) << "the main window did not come up with the keyboard; "
                                    << Described();
  struct Step {
    const char* box;
    std::function<::testing::AssertionResult()> open;
  };
  const Step steps[] = {
      {"pause", [&] { return Click(LayoutLeft + 8 + 91 + 37, LayoutTop + 8 + 494 + 37); }},
      {"game over",
       [&] {
         if (auto clicked = Click(LayoutLeft + 8 + 91 + 37, LayoutTop + 8 + 344 + 37); !clicked)
           return clicked;
         if (!Wait([&] { return !mainHasTheKeys() && !server_->FocusTitle().empty(); }))
           return ::testing::AssertionFailure() << "the load dialog did not take the keyboard";
         return Keys({KEY_E, KEY_N, KEY_D, KEY_ENTER});
       }},
      {"error",
       [&] {
         // Best results cannot read the table.
         std::filesystem::remove(folder_.Path() / "Data" / "Sys" / "Cham.zdt");
         return Click(LayoutLeft + 8 + 16 + 37, LayoutTop + 8 + 494 + 37);
       }},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(step.open()) << step.box;
    ASSERT_TRUE(Wait(boxOnTopWithFocus)) << "no " << step.box << " box with the keyboard; "
                                         << Described();
    ASSERT_TRUE(Keys({KEY_ENTER}));
    EXPECT_TRUE(Wait(mainHasTheKeys))
        << "after the " << step.box << " box the main window has not the keyboard; "
        << Described();
  }
}

}  // namespace
}  // namespace zalmo::e2e
