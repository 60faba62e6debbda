// What the tests under GNOME's compositor share: mutter, headless on a 1024 x 768 screen, with
// XWayland and input through its remote-desktop interface, and the program started in it.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_suite_support.h"

namespace zalmo::e2e {

constexpr int ScreenWidth = 1024, ScreenHeight = 768;
// The 800 x 600 layout centred on the screen.
constexpr int LayoutLeft = (ScreenWidth - 800) / 2, LayoutTop = (ScreenHeight - 600) / 2;
constexpr std::uint16_t NeverFalls = 65535;

inline std::string ReadText(const std::filesystem::path& file) {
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
                            // No animations: mutter zooms a window in as it maps, and until
                            // that ends a press on the new window's frame finds the one below.
                            {"MUTTER_DEBUG_DISABLE_ANIMATIONS", "1"},
                            // Its log says where it placed each window, and what it did.
                            {"MUTTER_DEBUG", "focus,window-ops,placement,geometry"},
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
  // A step there and back where the pointer is.
  bool Nudge() {
    return Call("NotifyPointerMotionRelative", {1.0, 0.0}) &&
           Call("NotifyPointerMotionRelative", {-1.0, 0.0});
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

  static inline Mutter* mutter_ = nullptr;
  StartFolder folder_;
  Process program_;
};

// The side windows, each opened by its command button.
struct WindowCase {
  const char* name;
  const char* title;
  int openX, openY;    // its command button's centre in the layout (Panel2 at (8, 8))
  int closeX, closeY;  // its closing button's centre in the window
};

inline void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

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

}  // namespace zalmo::e2e
