// On Wayland alone Qt draws every window's frame itself, with minimise and maximise on each
// whatever the window asks, and the compositor never tells a program that a window is
// minimised. The real game, its frame's buttons clicked through mutter's pointer as a player
// clicks them: a box or file dialog minimised comes back at once with the keyboard, so the game
// is never left frozen behind a window nobody can see; Options maximised stays where it was.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktops_wayland_e2e.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

// A window's frame on the screen, as mutter placed it. Qt's frame (its bradient decoration) is
// 3 px at the sides and bottom with a title bar of 30 above; at its right close, maximise and
// minimise, 18 px square, 5 apart, 8 from the edge.
struct Frame {
  int left, top, width;
  // The centre of a title-bar button, counted from the right: 0 close, 1 maximise, 2 minimise.
  std::pair<int, int> Button(int fromRight) const {
    return {left + width - 8 - 9 - fromRight * (18 + 5), top + 6 + 9};
  }
  std::pair<int, int> Inside(int x, int y) const { return {left + 3 + x, top + 30 + y}; }
};

class WaylandFrameTest : public WaylandTest {
 protected:
  void SetUp() override {
    WaylandTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
    folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
    folder_.Write("Data/Save/bad.zlm", std::string("short"));
    StartWayland();
    ASSERT_TRUE(FocusOn("Zalmo")) << "the main window did not take the keyboard\n"
                                  << ProgramLog().substr(0, 4000);
  }

  // mutter's log from this offset on: what it says of placements, minimises and maximises.
  static std::string LogSince(std::size_t from) {
    const std::string log = mutter_->Log();
    return from < log.size() ? log.substr(from) : std::string();
  }
  // Where mutter put the frame of the window it placed last since `from`: it logs the rectangle
  // each of its constraints leaves, the first after the placement being where it goes.
  static std::optional<std::pair<int, int>> PlacedSince(std::size_t from) {
    const std::string log = LogSince(from);
    const std::size_t placing = log.rfind("Placing window ");
    if (placing == std::string::npos) return std::nullopt;
    const std::string rectangle = "info->current is ";
    const std::size_t at = log.find(rectangle, placing);
    int left = 0, top = 0;
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at + rectangle.size(), "%d,%d", &left, &top) != 2)
      return std::nullopt;
    return std::pair{left, top};
  }
  // The windows mutter gave the keyboard since `from`, in turn.
  static std::vector<std::string> FocusedSince(std::size_t from) {
    const std::string log = LogSince(from), focus = "* Focus --> ";
    std::vector<std::string> windows;
    for (std::size_t at = log.find(focus); at != std::string::npos; at = log.find(focus, at + 1))
      windows.push_back(log.substr(at + focus.size(), log.find('\n', at) - at - focus.size()));
    return windows;
  }
  // Whether mutter said one of these since `from`.
  static bool LoggedSince(std::size_t from, const std::vector<std::string>& said) {
    const std::string log = LogSince(from);
    return std::any_of(said.begin(), said.end(), [&](const std::string& what) {
      return log.find(what) != std::string::npos;
    });
  }

  // The window smaller than the screen that has the keyboard (boxes share the main window's
  // title).
  std::optional<Accessible::Window> Above() {
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.active && w.width < ScreenWidth) return w;
    return std::nullopt;
  }
  bool Back(const Accessible::Window& window) {
    const std::optional<Accessible::Window> now = Above();
    return now && now->path == window.path;
  }
  // The window that `open` opened, once it has the keyboard, and where mutter put it.
  ::testing::AssertionResult Open(const std::function<::testing::AssertionResult()>& open,
                                  Accessible::Window& opened, Frame& frame) {
    const std::size_t from = mutter_->Log().size();
    if (::testing::AssertionResult done = open(); !done) return done;
    if (!Wait([&] { return Above().has_value(); }))
      return ::testing::AssertionFailure() << "nothing took the keyboard";
    opened = *Above();
    const std::optional<std::pair<int, int>> placed = PlacedSince(from);
    if (!placed) return ::testing::AssertionFailure() << "mutter did not say where it went";
    // Its width is Qt's: mutter takes the limits Qt gives, which leave the frame out, for the
    // frame's, and logs a frame narrower than the one drawn.
    frame = {placed->first, placed->second, opened.width + 3 + 3};
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult ClickOpen(ui::ButtonPlace button) {
    return ClickUntil(LayoutLeft + button.CentreX(), LayoutTop + button.CentreY(),
                      [&] { return Above().has_value(); });
  }
  // A press on a title-bar button, after a step where the pointer stands, so that mutter has
  // the motion before the press; sent again while mutter does not say `done` (a press just
  // after a window opened can reach it before its frame knows the pointer).
  // `from` is where mutter's log stood before the press that did it.
  ::testing::AssertionResult PressUntilLogged(std::pair<int, int> at,
                                              const std::vector<std::string>& done,
                                              const Accessible::Window& window, std::size_t& from) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) std::printf("the press at %d,%d did nothing: sent again\n", at.first,
                                   at.second);
      from = mutter_->Log().size();
      if (!mutter_->MoveTo(at.first, at.second) || !mutter_->Nudge() || !mutter_->Button(true) ||
          !mutter_->Button(false))
        return ::testing::AssertionFailure() << "no click";
      if (Wait([&] { return LoggedSince(from, done); }, 3s)) return ::testing::AssertionSuccess();
      // A press elsewhere may have put the window behind the main window for a moment.
      (void)Wait([&] { return Back(window); }, 5s);
    }
    return ::testing::AssertionFailure();
  }
};

struct FramedCase {
  const char* name;
  ui::ButtonPlace button;  // opens it
  std::vector<int> typed;  // then, into what the button opened
  int closingKey;
};

void PrintTo(const FramedCase& c, std::ostream* out) { *out << c.name; }

class MinimisedTest : public WaylandFrameTest,
                      public ::testing::WithParamInterface<FramedCase> {};

// Minimised through its frame, the box or dialog goes, comes back with the keyboard, and its
// key closes it; the keyboard is then back on the main window.
TEST_P(MinimisedTest, ComesBackWithTheKeyboardAndItsKeyWorks) {
  const FramedCase& c = GetParam();
  Accessible::Window opened;
  Frame frame;
  ASSERT_TRUE(Open(
      [&]() -> ::testing::AssertionResult {
        if (auto clicked = ClickOpen(c.button); !clicked || c.typed.empty()) return clicked;
        const std::optional<Accessible::Window> first = Above();
        if (auto typed = Keys(c.typed); !typed) return typed;
        if (Wait([&] { return Above() && first && Above()->path != first->path; }))
          return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "nothing opened over the first window";
      },
      opened, frame))
      << "the " << c.name << " did not open";
  const std::pair<int, int> minimise = frame.Button(2);
  std::size_t pressed = 0;
  // mutter 43 minimises it; 48 will not minimise the file dialog, and says so.
  ASSERT_TRUE(PressUntilLogged(minimise,
                               {"due to minimization of focus window",
                                "cannot be minimized, but something tried"},
                               opened, pressed))
      << "the " << c.name << " never went away: the press at " << minimise.first << ","
      << minimise.second << " missed its minimise button";
  // Qt may still hold a minimised window as active: mutter tells where the keyboard is. Once
  // the window has gone it gives it to the main window; the window must take it from there.
  const auto back = [&] {
    const std::vector<std::string> focused = FocusedSince(pressed);
    return Back(opened) && focused.size() >= 2 && focused.back() != focused.front();
  };
  EXPECT_TRUE(Wait([&] { return back() || !program_.Running(); }) && program_.Running())
      << "the " << c.name << " did not come back; mutter gave the keyboard to "
      << testing::PrintToString(FocusedSince(pressed));
  ASSERT_TRUE(Keys({c.closingKey}))
      << "the " << c.name << " did not come back: its key did nothing";
  EXPECT_TRUE(FocusOn("Zalmo") && Wait([&] { return !Above(); }))
      << "after the " << c.name << " the keyboard is on \"" << accessible_->Focus() << "\"";
  EXPECT_TRUE(program_.Running());
  program_.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Mutter, MinimisedTest,
    ::testing::Values(FramedCase{"pause box", ui::PausePlace, {}, KEY_ENTER},
                      FramedCase{"Load dialog", ui::LoadPlace, {}, KEY_ESC},
                      // A broken saved game, typed into the Load dialog: its box.
                      FramedCase{"Load error box", ui::LoadPlace,
                                 {KEY_B, KEY_A, KEY_D, KEY_ENTER}, KEY_ENTER}),
    [](const ::testing::TestParamInfo<FramedCase>& param) {
      std::string name;  // "Load error box": LoadErrorBox
      for (const char* at = param.param.name; *at != '\0'; ++at)
        if (*at != ' ')
          name += at == param.param.name || at[-1] == ' ' ? char(std::toupper(*at)) : *at;
      return name;
    });

// Options maximised through its frame (mutter would put a window of a fixed size into the
// screen's corner) stays where it was: its closing button, clicked at its old place, closes it.
TEST_F(WaylandFrameTest, MaximisedOptionsStaysWhereItWas) {
  const WindowCase& options = Windows[2];
  Accessible::Window opened;
  Frame frame;
  ASSERT_TRUE(Open([&] { return ClickOpen(ui::OptionsPlace); }, opened, frame))
      << "Options did not open";
  ASSERT_EQ(opened.title, options.title);
  const std::pair<int, int> maximise = frame.Button(1);
  std::size_t pressed = 0;
  ASSERT_TRUE(PressUntilLogged(maximise, {"Maximizing "}, opened, pressed))
      << "Options was never maximised: the press at " << maximise.first << "," << maximise.second
      << " missed its maximise button";
  ASSERT_TRUE(Wait([&] { return Back(opened); }))
      << "Options lost the keyboard; it is on \"" << accessible_->Focus() << "\"";
  const auto [closeX, closeY] = frame.Inside(options.closeX, options.closeY);
  EXPECT_TRUE(ClickUntil(closeX, closeY, [&] { return !Above(); }))
      << "Options did not stay where it was: its closing button at " << closeX << "," << closeY
      << " did not close it";
  EXPECT_TRUE(FocusOn("Zalmo")) << "the keyboard is on \"" << accessible_->Focus() << "\"";
  program_.Stop();
}

}  // namespace
}  // namespace zalmo::e2e
