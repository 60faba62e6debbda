// The real program under GNOME's compositor, mutter, run headless on a 1024 x 768 screen:
// through XWayland, as the game starts wherever there is an X display, and on Wayland alone.
// Clicks and keys go through the compositor itself (its remote-desktop interface), so the
// compositor sees them as a player's.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_suite_support.h"

// Last: its macros (None, KeyPress, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace zalmo::e2e {
namespace {

constexpr int ScreenWidth = 1024, ScreenHeight = 768;
// The 800 x 600 layout centred on the screen.
constexpr int LayoutLeft = (ScreenWidth - 800) / 2, LayoutTop = (ScreenHeight - 600) / 2;
constexpr std::uint16_t NeverFalls = 65535;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mutter, headless, with XWayland, in a process group of its own that is ended as a whole:
// ending dbus-run-session alone would leave mutter and its XWayland running. It runs in a
// mount namespace of its own with a private /tmp/.X11-unix, so its XWayland neither needs that
// shared folder to be writable nor touches another X server's socket there; X clients reach
// it by its abstract socket. Its shader cache starts empty, as on a new player's machine,
// where mutter is slowest to set up a window.
class Mutter {
 public:
  Mutter() : runtime_("zalmo-mutter", {}) {
    if (!OnPath("mutter") || !OnPath("Xwayland") || !OnPath("dbus-run-session") ||
        !OnPath("unshare")) {
      missing_ = true;
      return;
    }
    wayland_ = "zalmo-" + std::to_string(getpid());
    // Run once mutter and its XWayland take clients: the environment mutter gives them.
    const std::string ready =
        "env > \"$XDG_RUNTIME_DIR/env.part\" && mv \"$XDG_RUNTIME_DIR/env.part\" "
        "\"$XDG_RUNTIME_DIR/env\" && exec sleep 100000";
    const std::string script =
        "mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || exit 1\n"
        "exec dbus-run-session -- mutter --wayland --headless --virtual-monitor " +
        std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) +
        " --wayland-display " + wayland_ + " -- sh -c '" + ready + "'";
    process_.Start({"unshare", "--mount", "--propagation", "private", "sh", "-c", script},
                   {.set = {{"XDG_RUNTIME_DIR", Runtime().string()},
                            {"XDG_CACHE_HOME", (Runtime() / "cache").string()},
                            {"MESA_SHADER_CACHE_DIR", (Runtime() / "cache" / "mesa").string()}},
                    .unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                              "DBUS_SESSION_BUS_ADDRESS"},
                    .output = Runtime() / "mutter.log"});
    if (!xscreen::WaitFor([&] { return std::filesystem::exists(Runtime() / "env") ||
                                       !process_.Running(); },
                          30s, 50ms) ||
        !process_.Running())
      return;
    std::istringstream lines(ReadText(Runtime() / "env"));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      env_[line.substr(0, equals)] = line.substr(equals + 1);
    }
    started_ = !Env("DISPLAY").empty() && !Env("DBUS_SESSION_BUS_ADDRESS").empty();
  }
  ~Mutter() {
    if (bus_) QDBusConnection::disconnectFromBus(BusName());
    process_.Stop();
  }

  bool Missing() const { return missing_; }
  bool Started() const { return started_; }
  std::string Env(const std::string& name) const {
    const auto found = env_.find(name);
    return found != env_.end() ? found->second : std::string();
  }
  std::filesystem::path Runtime() const { return runtime_.Path(); }
  std::string Log() const { return ReadText(Runtime() / "mutter.log"); }

  // A remote-desktop session on mutter's session bus: input the compositor takes as a
  // player's. It lasts as long as this connection.
  // The compositor's seat gets a pointer and a keyboard only when they are first used, and
  // a program learns of them only then: both are used once at the start, the key (Shift)
  // lost, so that every program has them from its own start.
  bool StartInput() {
    if (!session_.isEmpty()) return true;
    bus_ = QDBusConnection::connectToBus(QString::fromStdString(Env("DBUS_SESSION_BUS_ADDRESS")),
                                         BusName());
    if (!bus_->isConnected()) return false;
    const QDBusReply<QDBusObjectPath> created = bus_->call(QDBusMessage::createMethodCall(
        Service(), "/org/gnome/Mutter/RemoteDesktop", Service(), "CreateSession"));
    if (!created.isValid()) return false;
    session_ = created.value().path();
    return Call("Start", {}) && MoveTo(ScreenWidth / 2, ScreenHeight / 2) &&
           Key(KEY_LEFTSHIFT, true) && Key(KEY_LEFTSHIFT, false);
  }

  // The pointer to (x, y) on the screen. Relative motion needs no screen-cast stream: first
  // into the top-left corner, where the screen's edge stops it.
  bool MoveTo(int x, int y) {
    return Call("NotifyPointerMotionRelative", {-10.0 * ScreenWidth, -10.0 * ScreenHeight}) &&
           Call("NotifyPointerMotionRelative", {double(x), double(y)});
  }
  bool Button(bool down) { return Call("NotifyPointerButton", {BTN_LEFT, down}); }
  bool Key(int code, bool down) { return Call("NotifyKeyboardKeycode", {unsigned(code), down}); }

 private:
  static QString Service() { return QStringLiteral("org.gnome.Mutter.RemoteDesktop"); }
  static QString BusName() { return QStringLiteral("zalmo-mutter"); }
  bool Call(const char* method, const QList<QVariant>& args) {
    if (!bus_ || session_.isEmpty()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        Service(), session_, Service() + ".Session", QString::fromLatin1(method));
    call.setArguments(args);
    const QDBusMessage reply = bus_->call(call);
    return reply.type() == QDBusMessage::ReplyMessage;
  }

  support::ScratchFolder runtime_;  // XDG_RUNTIME_DIR: private, 0700
  Process process_;
  std::string wayland_;
  std::map<std::string, std::string> env_;
  bool missing_ = false, started_ = false;
  std::optional<QDBusConnection> bus_;
  QString session_;
};

// One compositor for each suite; each test starts the program anew.
class MutterSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "desktops_e2e";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    mutter_ = new Mutter();
  }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  void SetUp() override {
    if (mutter_->Missing()) GTEST_SKIP() << "needs mutter, Xwayland, dbus-run-session, unshare";
    ASSERT_TRUE(mutter_->Started()) << "mutter did not start:\n" << mutter_->Log();
    ASSERT_TRUE(mutter_->StartInput()) << "no remote-desktop input from mutter";
  }

  // The program as a player starts it in a GNOME session: WAYLAND_DISPLAY always, DISPLAY
  // only where XWayland serves.
  void StartProgram(bool withX, std::vector<std::pair<std::string, std::string>> more = {}) {
    xscreen::StartOptions options = xscreen::AsAPlayer(mutter_->Env("DISPLAY"), folder_.Path(),
                                                       folder_.Path() / "program.log");
    options.set = {{"WAYLAND_DISPLAY", mutter_->Env("WAYLAND_DISPLAY")},
                   {"XDG_RUNTIME_DIR", mutter_->Runtime().string()}};
    for (auto& variable : more) options.set.push_back(std::move(variable));
    if (withX) {
      options.set.push_back({"DISPLAY", mutter_->Env("DISPLAY")});
      options.set.push_back({"XAUTHORITY", mutter_->Env("XAUTHORITY")});
    } else {
      options.unset.push_back("DISPLAY");
      options.unset.push_back("XAUTHORITY");
    }
    program_.Start({ZALMO_PROGRAM}, options);
  }
  std::string ProgramLog() const { return ReadText(folder_.Path() / "program.log"); }

  // What the program's side shows of the compositor's input: the pointer's place on the
  // screen (none where it cannot be seen), and a test that holds once a key's press (or
  // release) sent from now on has come.
  virtual std::optional<std::pair<int, int>> Pointer() = 0;
  virtual std::function<bool()> KeyArrives(int code, bool down) = 0;

  // A left click at (x, y) on the screen. The compositor gives the pointer to the window under
  // it a moment after the motion: where the program shows the pointer, the button waits until
  // the program has seen it there. mutter has been seen to hold a motion back: one not seen is
  // sent again.
  ::testing::AssertionResult Click(int x, int y) {
    bool there = false;
    for (int attempt = 0; attempt < 3 && !there; ++attempt) {
      if (attempt > 0) std::printf("the pointer did not come to %d,%d: motion sent again\n", x, y);
      if (!mutter_->MoveTo(x, y)) return ::testing::AssertionFailure() << "no motion";
      there = !Pointer() || Wait([&] { return Pointer() == std::make_pair(x, y); }, 3s);
    }
    if (!there)
      return ::testing::AssertionFailure() << "the pointer did not come to " << x << "," << y
                                           << ": it is at " << Pointer()->first << ","
                                           << Pointer()->second;
    if (!mutter_->Button(true) || !mutter_->Button(false))
      return ::testing::AssertionFailure() << "no click";
    return ::testing::AssertionSuccess();
  }

  // Each key pressed and released, each step once the program has it. A key sent while the
  // compositor is still setting up its new keyboard can be lost: it is sent again.
  virtual ::testing::AssertionResult Keys(const std::vector<int>& codes) {
    for (const int code : codes) {
      for (const bool down : {true, false}) {
        bool arrived = false;
        for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
          if (attempt > 0) std::printf("key %d did not come: sent again\n", code);
          if (attempt > 0 && down) mutter_->Key(code, false);
          const std::function<bool()> came = KeyArrives(code, down);
          if (!mutter_->Key(code, down)) return ::testing::AssertionFailure() << "no key";
          arrived = Wait(came, 3s);
        }
        if (!arrived)
          return ::testing::AssertionFailure()
                 << "key " << code << (down ? " press" : " release") << " never came";
      }
    }
    return ::testing::AssertionSuccess();
  }

  static bool Wait(const std::function<bool()>& done, Clock::duration limit = 20s) {
    return xscreen::WaitFor(done, limit, 50ms);
  }

  static Mutter* mutter_;
  StartFolder folder_;
  Process program_;
};

Mutter* MutterSuite::mutter_ = nullptr;

// --- through XWayland ---

struct WindowCase {
  const char* name;
  const char* title;
  int openX, openY;    // its command button's centre in the layout (Panel2 at (8, 8))
  int closeX, closeY;  // its closing button's centre in the window
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

const WindowCase Windows[] = {
    {"Help", "Справка", 8 + 16 + 37, 8 + 419 + 37, 448 + 37, 360 + 12},
    {"About", "About", 8 + 91 + 37, 8 + 419 + 37, 96 + 37, 176 + 12},
    {"Options", "Опции", 8 + 166 + 37, 8 + 419 + 37, 96 + 37, 144 + 12},
    {"BestResults", "Лучшие результаты", 8 + 16 + 37, 8 + 494 + 37, 208 + 37, 136 + 12},
};

// The exit door, in the layout.
constexpr int ExitX = 8 + 166 + 37, ExitY = 8 + 494 + 37;
// A place on the main window no side window covers: the well panel's right edge.
constexpr int MainX = LayoutLeft + 790, MainY = LayoutTop + 300;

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
                ShotsFolder() / (std::string(::testing::UnitTest::GetInstance()
                                                 ->current_test_info()
                                                 ->name()) +
                                 "_main.ppm"));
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

// --- on Wayland alone ---

// The program's windows as Qt shows them to assistive tools, through AT-SPI on a bus of the
// test's own (AT_SPI_BUS_ADDRESS points the program at it): which windows it shows, the one Qt
// holds active (the one the compositor gave the keyboard) and the text where its focus is.
// What Qt holds active is what the game acts on, whatever a library prints.
class Accessible {
 public:
  struct Window {
    std::string title;
    bool active;
    int width, height;
    QString path;
  };

  explicit Accessible(const std::string& address)
      : bus_(QDBusConnection::connectToBus(QString::fromStdString(address), Name())) {}
  ~Accessible() { QDBusConnection::disconnectFromBus(Name()); }
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // Forgets the program that was seen: a new one has started.
  void Forget() { program_.clear(); }

  // The windows on the screen, in Qt's order.
  std::vector<Window> Windows() {
    std::vector<Window> shown;
    if (!Found()) return shown;
    for (const QString& path : Children(QStringLiteral("/org/a11y/atspi/accessible/root"))) {
      const std::uint32_t state = State(path);
      if (!(state & (1u << Showing))) continue;
      const auto [width, height] = Size(path);
      shown.push_back({Title(path), (state & (1u << Active)) != 0, width, height, path});
    }
    return shown;
  }
  // The title of the window that has the keyboard ("" when none).
  std::string Focus() {
    for (const Window& w : Windows())
      if (w.active) return w.title;
    return {};
  }
  // The text of the focused control in the window that has the keyboard ("" when none has
  // any): what keys typed into a line edit changed.
  std::string FocusedText() {
    for (const Window& w : Windows()) {
      if (!w.active) continue;
      std::vector<QString> open{w.path};
      for (int seen = 0; !open.empty() && seen < 400; ++seen) {
        const QString path = open.back();
        open.pop_back();
        // The items of a list that is not open (a combo box's) hold a focus of their own.
        if (const std::uint32_t state = State(path);
            (state & (1u << Focused)) && !(state & (1u << Transient)))
          return Text(path);
        for (const QString& child : Children(path)) open.push_back(child);
      }
    }
    return {};
  }

 private:

 private:
  // AT-SPI's state numbers.
  static constexpr int Active = 1, Focused = 12, Showing = 25, Transient = 28;
  static QString Name() { return QStringLiteral("zalmo-a11y"); }
  static QString Interface(const char* name) {
    return QStringLiteral("org.a11y.atspi.") + QString::fromLatin1(name);
  }

  // The program is the one client on the bus, besides the test, that answers for the root.
  bool Found() {
    if (!program_.isEmpty()) return true;
    const QDBusReply<QStringList> names = bus_.interface()->registeredServiceNames();
    if (!names.isValid()) return false;
    for (const QString& name : names.value()) {
      if (!name.startsWith(u':') || name == bus_.baseService()) continue;
      program_ = name;
      if (Call(QStringLiteral("/org/a11y/atspi/accessible/root"), "Accessible", "GetChildren", {})
              .type() == QDBusMessage::ReplyMessage)
        return true;
      program_.clear();
    }
    return false;
  }
  QDBusMessage Call(const QString& path, const char* interface, const char* method,
                    const QList<QVariant>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        program_, path,
        std::string_view(interface).starts_with("org.") ? QString::fromLatin1(interface)
                                                        : Interface(interface),
        QString::fromLatin1(method));
    call.setArguments(args);
    return bus_.call(call, QDBus::Block, 2000);
  }
  static bool Replied(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
  }
  std::vector<QString> Children(const QString& path) {
    std::vector<QString> paths;
    const QDBusMessage reply = Call(path, "Accessible", "GetChildren", {});
    if (!Replied(reply)) return paths;
    const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString service;
      QDBusObjectPath child;
      list.beginStructure();
      list >> service >> child;
      list.endStructure();
      paths.push_back(child.path());
    }
    list.endArray();
    return paths;
  }
  std::uint32_t State(const QString& path) {
    const QDBusMessage reply = Call(path, "Accessible", "GetState", {});
    if (!Replied(reply)) return 0;
    const QDBusArgument words = reply.arguments().front().value<QDBusArgument>();
    std::uint32_t first = 0;
    words.beginArray();
    if (!words.atEnd()) words >> first;
    while (!words.atEnd()) {
      std::uint32_t more = 0;
      words >> more;
    }
    words.endArray();
    return first;
  }
  std::string Title(const QString& path) {
    const QDBusMessage reply = Call(path, "org.freedesktop.DBus.Properties", "Get",
                                    {Interface("Accessible"), QStringLiteral("Name")});
    if (!Replied(reply)) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString().toStdString();
  }
  std::pair<int, int> Size(const QString& path) {
    const QDBusMessage reply = Call(path, "Component", "GetExtents", {QVariant::fromValue(0u)});
    if (!Replied(reply)) return {0, 0};
    const QDBusArgument box = reply.arguments().front().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {width, height};
  }
  std::string Text(const QString& path) {
    const QDBusMessage reply = Call(path, "Text", "GetText", {0, -1});
    return Replied(reply) ? reply.arguments().front().toString().toStdString() : std::string();
  }

  QDBusConnection bus_;
  QString program_;
};

// Where a session's programs find the bus of assistive tools: the session bus's org.a11y.Bus,
// as at-spi's launcher serves it, here pointing to the test's own bus and saying that assistive
// tools are on. It answers from a thread of its own: the test waits without an event loop.
class AccessibilityBusName final : public QDBusVirtualObject {
 public:
  AccessibilityBusName(const std::string& session, std::string address)
      : address_(QString::fromStdString(std::move(address))) {
    thread_.start();
    moveToThread(&thread_);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(session), Name());
    registered_ = bus.registerService(QStringLiteral("org.a11y.Bus")) &&
                  bus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), this);
  }
  ~AccessibilityBusName() override {
    QDBusConnection::disconnectFromBus(Name());
    thread_.quit();
    thread_.wait();
  }
  bool Registered() const { return registered_; }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == u"GetAddress") return connection.send(message.createReply(address_));
    // org.a11y.Status: IsEnabled, ScreenReaderEnabled
    if (message.member() == u"Get")
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
    return false;
  }

 private:
  static QString Name() { return QStringLiteral("zalmo-a11y-name"); }
  QString address_;
  QThread thread_;
  bool registered_ = false;
};

class WaylandTest : public MutterSuite {
 protected:
  static void SetUpTestSuite() {
    MutterSuite::SetUpTestSuite();
    if (mutter_->Missing() || !mutter_->Started()) return;
    const std::filesystem::path socket = mutter_->Runtime() / "a11y-bus";
    bus_ = new Process();
    bus_->Start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()},
                {.output = mutter_->Runtime() / "a11y-bus.log"});
    if (!xscreen::WaitFor([&] { return std::filesystem::exists(socket); }, 10s, 20ms)) return;
    name_ = new AccessibilityBusName(mutter_->Env("DBUS_SESSION_BUS_ADDRESS"),
                                     "unix:path=" + socket.string());
    if (name_->Registered()) accessible_ = new Accessible("unix:path=" + socket.string());
  }
  static void TearDownTestSuite() {
    delete accessible_;
    accessible_ = nullptr;
    delete name_;
    name_ = nullptr;
    delete bus_;
    bus_ = nullptr;
    MutterSuite::TearDownTestSuite();
  }
  void SetUp() override {
    MutterSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(accessible_, nullptr) << "no bus for the program's accessibility";
    accessible_->Forget();
  }

  // Qt does not say where the pointer is: a click is sent at once.
  std::optional<std::pair<int, int>> Pointer() override { return std::nullopt; }
  // No key is seen arriving: Keys tells each by what it does.
  std::function<bool()> KeyArrives(int, bool) override { return [] { return true; }; }
  // Each key pressed and released at once (held, Qt would repeat it), then waited for until
  // what it does shows: the focused text, the window with the keyboard or the windows shown
  // change. One that did nothing (lost while the compositor set up its keyboard) is sent again.
  ::testing::AssertionResult Keys(const std::vector<int>& codes) override {
    const auto now = [this] {
      std::string seen = accessible_->Focus() + '\n' + accessible_->FocusedText();
      for (const Accessible::Window& w : accessible_->Windows()) seen += '\n' + w.title;
      return seen;
    };
    for (const int code : codes) {
      bool acted = false;
      for (int attempt = 0; attempt < 3 && !acted; ++attempt) {
        if (attempt > 0) std::printf("key %d did nothing: sent again\n", code);
        const std::string before = now();
        if (!mutter_->Key(code, true) || !mutter_->Key(code, false))
          return ::testing::AssertionFailure() << "no key";
        acted = Wait([&] { return now() != before; }, 3s);
      }
      if (!acted) return ::testing::AssertionFailure() << "key " << code << " did nothing";
    }
    return ::testing::AssertionSuccess();
  }
  // Waits until the window of this title has the keyboard, while the program runs.
  bool FocusOn(const std::string& title) {
    return Wait([&] { return accessible_->Focus() == title || !program_.Running(); }) &&
           program_.Running();
  }
  // A click at (x, y), sent again while what it does does not show (one not taken does
  // nothing): `done` tells.
  ::testing::AssertionResult ClickUntil(int x, int y, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) std::printf("the click at %d,%d did nothing: sent again\n", x, y);
      if (::testing::AssertionResult clicked = Click(x, y); !clicked) return clicked;
      if (Wait(done, 5s)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the click at " << x << "," << y << " did nothing";
  }
  // A click on the main window, which the compositor gives the keyboard before it hands the
  // program the click: the open side window of this title takes the keyboard back.
  ::testing::AssertionResult ClickMainAndKeyboardBackOn(const std::string& title) {
    if (::testing::AssertionResult clicked = Click(MainX, MainY); !clicked) return clicked;
    if (FocusOn(title)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the keyboard stayed on \"" << accessible_->Focus()
                                         << "\"";
  }
  // The program on the session's bus, as in a GNOME session: Qt finds the assistive tools'
  // bus there.
  void StartWayland() {
    accessible_->Forget();
    StartProgram(false, {{"DBUS_SESSION_BUS_ADDRESS", mutter_->Env("DBUS_SESSION_BUS_ADDRESS")}});
  }

  static Process* bus_;
  static AccessibilityBusName* name_;
  static Accessible* accessible_;
};

Process* WaylandTest::bus_ = nullptr;
AccessibilityBusName* WaylandTest::name_ = nullptr;
Accessible* WaylandTest::accessible_ = nullptr;

// With no X display the game runs on Qt's Wayland platform: its full-screen window takes
// the keyboard, a click loads a game through the file dialog, the game ends, and the name
// typed into the name window, with a click on the main window halfway, lands in the best
// results.
TEST_F(WaylandTest, StartsShowsItsWindowAndTakesClicksAndKeys) {
  folder_.Write("Data/Sys/Opt.zdt", Settings(0, 100));
  folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
  folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
  std::filesystem::create_directories(folder_.Path() / "Data" / "Save");
  // A game with 7 points whose next piece cannot enter the full well.
  ASSERT_TRUE(xscreen::RunTool(
      {ZALMO_ENDGAME, (folder_.Path() / "Data" / "Save" / "end.zlm").string(), "7"}));
  StartWayland();
  ASSERT_TRUE(FocusOn("Zalmo")) << "the main window did not take the keyboard\n"
                                << ProgramLog().substr(0, 4000);
  const auto main = [&]() -> std::optional<Accessible::Window> {
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.title == "Zalmo") return w;
    return std::nullopt;
  };
  ASSERT_TRUE(main());
  EXPECT_EQ(std::make_pair(main()->width, main()->height),
            std::make_pair(ScreenWidth, ScreenHeight))
      << "the main window does not cover the screen";

  // Load: its dialog opens in Data/Save and adds the suffix to the name typed.
  const std::size_t windows = accessible_->Windows().size();
  ASSERT_TRUE(ClickUntil(LayoutLeft + 8 + 91 + 37, LayoutTop + 8 + 344 + 37, [&] {
    const std::string focus = accessible_->Focus();
    return accessible_->Windows().size() > windows && !focus.empty() && focus != "Zalmo";
  })) << "the load dialog did not take the keyboard; focus on \"" << accessible_->Focus()
      << "\"";
  ASSERT_TRUE(Keys({KEY_E, KEY_N, KEY_D, KEY_ENTER}))
      << "focus on \"" << accessible_->Focus() << "\", text \"" << accessible_->FocusedText()
      << "\"";
  // The loaded game ends at its first fall step.
  ASSERT_TRUE(FocusOn("Введите ваше имя:")) << "the name window did not take the keyboard";
  // The offered name is selected: typing replaces it. A click on the main window halfway
  // keeps what was typed.
  ASSERT_TRUE(Keys({KEY_P, KEY_L, KEY_A}));
  ASSERT_TRUE(ClickMainAndKeyboardBackOn("Введите ваше имя:"));
  ASSERT_TRUE(Keys({KEY_Y, KEY_E, KEY_R, KEY_SPACE, KEY_7, KEY_ENTER}));
  const std::string expected = std::string("\x08player 7", 9);
  const auto place1 = [&] {
    const Bytes table = folder_.Read("Data/Sys/Cham.zdt");
    return std::string(table.begin(), table.begin() + std::min<std::ptrdiff_t>(9, table.size()));
  };
  EXPECT_TRUE(Wait([&] { return place1() == expected; }))
      << "place 1 holds \"" << place1() << "\"";
  EXPECT_TRUE(FocusOn("Zalmo")) << "the keyboard did not come back to the main window";
  EXPECT_TRUE(program_.Running());
  program_.Stop();
}

// A click on the main window while Options is open: the compositor gives the disabled main
// window the keyboard, and Options takes it back, so its keys work with no click on it.
TEST_F(WaylandTest, OptionsTakesTheKeyboardBackFromAClickOnTheMainWindow) {
  folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
  folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
  StartWayland();
  ASSERT_TRUE(FocusOn("Zalmo")) << "the main window did not take the keyboard";
  const WindowCase& options = Windows[2];
  ASSERT_TRUE(ClickUntil(LayoutLeft + options.openX, LayoutTop + options.openY,
                         [&] { return accessible_->Focus() == options.title; }))
      << "Options did not take the keyboard";

  EXPECT_TRUE(ClickMainAndKeyboardBackOn(options.title));
  // Escape closes Options only where it has the keys.
  ASSERT_TRUE(Keys({KEY_ESC}));
  EXPECT_TRUE(FocusOn("Zalmo")) << "Options did not close on Escape; the keyboard is on \""
                                << accessible_->Focus() << "\"";
  program_.Stop();
}

}  // namespace
}  // namespace zalmo::e2e
