// The windows of the real program on a real X server, with and without a window manager: the
// side windows and the boxes stay above the full-screen main window, whatever activates it,
// close with their buttons and give the keyboard back; side windows are centred by their frame
// and offer no resizing; a minimise under openbox never leaves the screen black; and the
// layout goes on a screen that can show it when the first one cannot.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_suite_support.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

constexpr std::uint16_t NeverFalls = 65535;

// Where a window is opened on an 800 x 600 screen, and where its closing button is in it.
struct WindowCase {
  const char* name;
  const char* title;
  ui::ButtonPlace open;  // the command button that opens it
  int closeX, closeY;  // the closing button's centre in the window
  bool noTable = false;  // no best-results file: Best results opens an error box instead
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

const WindowCase Windows[] = {
    {"Help", "Справка", ui::HelpPlace, 448 + 37, 360 + 12},
    {"About", "About", ui::AboutPlace, 96 + 37, 176 + 12},
    {"Options", "Опции", ui::OptionsPlace, 96 + 37, 144 + 12},
    {"BestResults", "Лучшие результаты", ui::BestResultsPlace, 208 + 37, 136 + 12},
    // The boxes share the program's title; they are told from the main window by their size.
    {"PauseBox", "Zalmo", ui::PausePlace, -1, -1},
    {"ErrorBox", "Zalmo", ui::BestResultsPlace, -1, -1, true},
};
// The first four: the windows of the program's own, with a closing button of their own.
constexpr std::ptrdiff_t SideWindows = 4;

// A place on the main window that no side window covers: the well panel's right edge.
constexpr int MainX = 790, MainY = 300;

enum class Manager { None, Openbox };

using Stacked = XServer::Stacked;

bool IsMain(const Stacked& w) { return w.title == "Zalmo" && w.width == 800 && w.height == 600; }
using xscreen::Seen;
bool Is(const Stacked& w, const WindowCase& c) { return Seen(w) && w.title == c.title && !IsMain(w); }

class WindowsTest : public ::testing::TestWithParam<std::tuple<WindowCase, Manager>> {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    if (Wm() == Manager::Openbox && !OnPath("openbox")) GTEST_SKIP() << "needs openbox";
    server_ = std::make_unique<XServer>();
    ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
    input_.emplace(*server_);
    if (Wm() == Manager::Openbox) {
      ASSERT_TRUE(StartWindowManager(openbox_, *server_, "openbox", {}))
          << "openbox did not start";
    }
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
    if (!Case().noTable) folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    program_.emplace(*server_, folder_, runAs_);
    ASSERT_TRUE(Wait([&] { return server_->FocusTitle() == "Zalmo" && Main(); }))
        << "the main window did not come up with the focus";
  }

  void TearDown() override {
    if (program_ && HasFailure()) {
      SavePpm(server_->Grab(0, 0, 800, 600), ShotOfThisTest());
      std::printf("program output:\n%s\n", program_->Log().c_str());
    }
    program_.reset();
    openbox_.Stop();
  }

  // More in the start-up folder than the usual data, and what runs the program (runAs_).
  virtual void Prepare() {}

  static const WindowCase& Case() { return std::get<0>(GetParam()); }
  static Manager Wm() { return std::get<1>(GetParam()); }

  static bool Wait(const std::function<bool()>& done) {
    return xscreen::WaitFor(done, 20s, 50ms);
  }

  std::optional<Stacked> Main() {
    for (const Stacked& w : server_->Stacking())
      if (IsMain(w) && w.x == 0 && w.y == 0) return w;
    return std::nullopt;
  }

  // The window, when it is the topmost one and has the keyboard.
  std::optional<Stacked> OnTopWithFocus(const WindowCase& c) {
    const std::vector<Stacked> stack = server_->Stacking();
    // Windows of no title (the window manager's own, Qt's helpers) do not count.
    auto top = std::find_if(stack.rbegin(), stack.rend(), Seen);
    if (top == stack.rend() || !Is(*top, c) || server_->FocusWindow() != top->id) return std::nullopt;
    return *top;
  }

  // The windows a player sees, bottom to top, for a failure's message.
  std::string Described() {
    return xscreen::DescribeStacking(*server_);
  }

  // Closes the open window with its button (a box with Return); the main window then has the
  // keyboard.
  void CloseAndGiveTheKeysBack(const Stacked& open, unsigned long main) {
    const WindowCase& c = Case();
    if (c.closeX < 0) {
      ASSERT_TRUE(input_->Keys({"Return"}));
    } else {
      ASSERT_TRUE(input_->Click(open.clientX + c.closeX, open.clientY + c.closeY));
    }
    EXPECT_TRUE(Wait([&] { return !Shows(c) && server_->FocusWindow() == main; }))
        << c.name << " did not close, or the main window did not get the focus back; "
        << Described();
    EXPECT_TRUE(program_->Running());
  }

  bool Shows(const WindowCase& c) {
    for (const Stacked& w : server_->Stacking())
      if (Is(w, c)) return true;
    return false;
  }

  std::unique_ptr<XServer> server_;
  std::optional<Input> input_;
  Process openbox_;
  StartFolder folder_;
  std::vector<std::string> runAs_;
  std::optional<Program> program_;
};

TEST_P(WindowsTest, StaysOnTopWhateverActivatesTheMainWindowAndClosesWithItsButton) {
  const WindowCase& c = Case();
  const std::optional<Stacked> main = Main();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->width, 800);  // the main window (under a manager, its frame) covers the screen
  EXPECT_EQ(main->height, 600);

  ASSERT_TRUE(input_->Click(c.open.CentreX(), c.open.CentreY()));
  std::optional<Stacked> opened;
  ASSERT_TRUE(Wait([&] { return (opened = OnTopWithFocus(c)).has_value(); }))
      << c.name << " did not open on top with the focus; " << Described();

  // The focus moved to the main window by hand, then a click on it.
  server_->Focus(main->id);
  ASSERT_TRUE(input_->Click(MainX, MainY));
  std::optional<Stacked> after;
  EXPECT_TRUE(Wait([&] { return (after = OnTopWithFocus(c)).has_value(); }))
      << c.name << " was buried or lost the focus; " << Described();
  ASSERT_TRUE(program_->Running());

  ASSERT_TRUE(after);
  CloseAndGiveTheKeysBack(*after, main->id);
}

// A side window's frame, title bar included, sits in the middle of the screen; it can be
// moved and closed, not resized, and so not maximized. The boxes are Qt's own: not here.
class SideWindowTest : public WindowsTest {};

TEST_P(SideWindowTest, SideWindowIsCentredByItsFrameAndHasAFixedSize) {
  const WindowCase& c = Case();
  ASSERT_TRUE(input_->Click(c.open.CentreX(), c.open.CentreY()));
  std::optional<Stacked> opened;
  // Under a window manager the frame comes after the window is shown: wait for it.
  ASSERT_TRUE(Wait([&] {
    opened = OnTopWithFocus(c);
    return opened && std::abs(2 * opened->x + opened->width - 800) <= 1 &&
           std::abs(2 * opened->y + opened->height - 600) <= 1;
  })) << c.name << " is not centred: "
      << (opened ? std::to_string(opened->x) + "," + std::to_string(opened->y) + " " +
                       std::to_string(opened->width) + "x" + std::to_string(opened->height)
                 : std::string("not on top")) << "; " << Described();
  if (Wm() == Manager::Openbox) {
    EXPECT_GT(opened->clientY, opened->y) << "no title bar";
    const std::vector<std::string> actions = server_->Atoms(opened->id, "_NET_WM_ALLOWED_ACTIONS");
    const auto allowed = [&](const char* action) {
      return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    EXPECT_TRUE(allowed("_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(allowed("_NET_WM_ACTION_MOVE"));
    EXPECT_FALSE(allowed("_NET_WM_ACTION_RESIZE"));
    EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_VERT"));
  }
}

std::string CaseName(const ::testing::TestParamInfo<WindowsTest::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == Manager::Openbox ? "_Openbox" : "_NoWindowManager");
}

INSTANTIATE_TEST_SUITE_P(AllWindows, WindowsTest,
                         ::testing::Combine(::testing::ValuesIn(Windows),
                                            ::testing::Values(Manager::None, Manager::Openbox)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(
    AllWindows, SideWindowTest,
    ::testing::Combine(::testing::ValuesIn(std::begin(Windows), std::begin(Windows) + SideWindows),
                       ::testing::Values(Manager::None, Manager::Openbox)),
    CaseName);

// openbox offers minimise on every dialog whatever the program asks, and minimises the main
// window along with it: both come back at once, the window above with the keyboard, and the
// game goes on.
class MinimiseTest : public WindowsTest {};

TEST_P(MinimiseTest, MinimisedWindowComesBackAtOnceWithTheMainWindow) {
  const WindowCase& c = Case();
  const std::optional<Stacked> main = Main();
  ASSERT_TRUE(main);
  ASSERT_TRUE(input_->Click(c.open.CentreX(), c.open.CentreY()));
  std::optional<Stacked> opened;
  ASSERT_TRUE(Wait([&] { return (opened = OnTopWithFocus(c)).has_value(); }))
      << c.name << " did not open on top with the focus; " << Described();

  server_->Minimise(opened->id);
  ASSERT_TRUE(Wait([&] { return server_->WmStateChanged(opened->id); }))
      << "openbox did not minimise " << c.name;
  std::optional<Stacked> back;
  EXPECT_TRUE(Wait([&] { return Main() && (back = OnTopWithFocus(c)).has_value(); }))
      << c.name << " or the main window did not come back; " << Described();
  ASSERT_TRUE(back);
  CloseAndGiveTheKeysBack(*back, main->id);

  // The main window minimised alone stays so until it is activated; then it is back, full
  // screen, with the keyboard.
  server_->Minimise(main->id);
  ASSERT_TRUE(Wait([&] { return server_->WmStateChanged(main->id); }))
      << "openbox did not minimise the main window";
  ASSERT_TRUE(Wait([&] { return !Main(); })) << "the main window was not minimised";
  server_->Activate(main->id);
  EXPECT_TRUE(Wait([&] { return Main() && server_->FocusWindow() == main->id; }))
      << "the main window did not come back with the keyboard; " << Described();
}

INSTANTIATE_TEST_SUITE_P(AllWindows, MinimiseTest,
                         ::testing::Combine(::testing::ValuesIn(Windows),
                                            ::testing::Values(Manager::Openbox)),
                         CaseName);

// A best-results table the program may not write: the name window's OK shows the error box,
// and once the box is closed the keyboard is the name window's again, with no click.
class NameWindowTest : public WindowsTest {
 protected:
  void Prepare() override {
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, 100));  // the loaded game ends a second later
    std::filesystem::create_directories(folder_.Path() / "Data" / "Save");
    // A game with 7 points whose next piece cannot enter the full well.
    EXPECT_TRUE(xscreen::RunTool(
        {ZALMO_ENDGAME, (folder_.Path() / "Data" / "Save" / "end.zlm").string(), "7"}));
    unwritable_.emplace(folder_);
    if (!unwritable_->Made()) GTEST_SKIP() << unwritable_->WhyNot();
    runAs_ = unwritable_->RunAs();
  }

  std::optional<UnwritableTable> unwritable_;
};

TEST_P(NameWindowTest, KeysComeBackAfterTheErrorBox) {
  const WindowCase& name = Case();
  const WindowCase box = {"ErrorBox", "Zalmo", ui::BestResultsPlace, -1, -1};
  ASSERT_TRUE(input_->Click(name.open.CentreX(), name.open.CentreY()));
  ASSERT_TRUE(Wait([&] {
    const std::string focus = server_->FocusTitle();
    return !focus.empty() && focus != "Zalmo";
  }))
      << "the load dialog did not take the keyboard; " << Described();
  ASSERT_TRUE(input_->Type("end"));
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(Wait([&] { return OnTopWithFocus(name).has_value(); }))
      << "the name window did not open with the keyboard; " << Described();

  for (const char* attempt : {"first", "second"}) {
    ASSERT_TRUE(input_->Keys({"Return"}));
    ASSERT_TRUE(Wait([&] { return OnTopWithFocus(box).has_value(); }))
        << "no error box with the keyboard after the " << attempt << " OK; " << Described();
    ASSERT_TRUE(input_->Keys({"Return"}));
    EXPECT_TRUE(Wait([&] { return !Shows(box) && OnTopWithFocus(name).has_value(); }))
        << "after the " << attempt << " error box the name window has not the keyboard; "
        << Described();
  }
  // Escape gives the entry up: the main window has the keyboard.
  ASSERT_TRUE(input_->Keys({"Escape"}));
  EXPECT_TRUE(Wait([&] {
    const std::optional<Stacked> main = Main();
    return !Shows(name) && main && server_->FocusWindow() == main->id;
  })) << "the name window did not go, or the main window has not the keyboard; " << Described();
}

INSTANTIATE_TEST_SUITE_P(
    AllWindows, NameWindowTest,
    ::testing::Combine(::testing::Values(WindowCase{"NameWindow", "Введите ваше имя:",
                                                    ui::LoadPlace, -1, -1}),
                       ::testing::Values(Manager::None, Manager::Openbox)),
    CaseName);

// Two screens, each an X screen of its own (Qt shows each as a screen of its own): the
// program starts on the first.
class TwoScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
  }

  // The size of the program's main window on X screen `number`, once shown.
  static std::optional<std::pair<int, int>> MainWindowOn(XServer& server, int number) {
    for (const XServer::Window& w : server.WindowsTitled("Zalmo", number))
      if (w.width >= 640) return std::make_pair(w.width, w.height);
    return std::nullopt;
  }

  StartFolder folder_;
};

TEST_F(TwoScreensTest, TooSmallFirstScreenHandsTheLayoutToTheSecond) {
  XServer server("640x480", {"-screen", "1", "800x600x24"});
  ASSERT_TRUE(server.Started()) << "Xvfb did not start";
  Program program(server, folder_);
  std::optional<std::pair<int, int>> shown;
  EXPECT_TRUE(xscreen::WaitFor([&] { return (shown = MainWindowOn(server, 1)).has_value(); },
                               20s, 100ms))
      << "no main window on the second screen";
  if (shown) {
    EXPECT_EQ(*shown, std::make_pair(800, 600));
  }
  EXPECT_FALSE(MainWindowOn(server, 0));
  EXPECT_TRUE(program.Running()) << program.Log();
}

TEST_F(TwoScreensTest, NoScreenLargeEnoughSaysSoAndEnds) {
  XServer server("640x480", {"-screen", "1", "799x600x24"});
  ASSERT_TRUE(server.Started()) << "Xvfb did not start";
  Program program(server, folder_);
  Input input(server);
  // The message box has the focus; Return confirms it and the program ends.
  ASSERT_TRUE(xscreen::WaitFor([&] { return server.FocusTitle() == "Zalmo"; }, 20s, 100ms));
  EXPECT_TRUE(xscreen::WaitFor(
      [&] {
        input.Keys({"Return"});
        return program.process().WaitForExit(500ms);
      },
      20s, 100ms));
  ASSERT_TRUE(program.process().ExitStatus());
  EXPECT_TRUE(WIFEXITED(*program.process().ExitStatus()));
}

}  // namespace
}  // namespace zalmo::e2e
