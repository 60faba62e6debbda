// The desktops a player starts the game on, each behind one interface: an X server bare, under
// openbox or under KDE's KWin, and GNOME's mutter through XWayland or on Wayland alone, each
// with a session bus where the program finds the test's bus of assistive tools.
#pragma once

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "accessible_e2e.h"
#include "desktops_e2e.h"

namespace zalmo::e2e {
namespace {

enum class Desktop { Bare, Openbox, KWin, MutterX, MutterWayland };

inline const char* DesktopName(Desktop d) {
  switch (d) {
    case Desktop::Bare: return "Bare";
    case Desktop::Openbox: return "Openbox";
    case Desktop::KWin: return "KWin";
    case Desktop::MutterX: return "MutterXWayland";
    case Desktop::MutterWayland: return "MutterWayland";
  }
  return "?";
}

// A desktop for the program.
class Session {
 public:
  virtual ~Session() = default;
  // Starts the desktop; its own files go in `runtime`.
  virtual ::testing::AssertionResult Start(const std::filesystem::path& runtime) = 0;
  // Where the 800 x 600 layout stands on the screen.
  virtual std::pair<int, int> LayoutOrigin() const = 0;
  // The options of the program as a player starts it on this desktop.
  virtual xscreen::StartOptions Player(const std::filesystem::path& folder,
                                       const std::filesystem::path& log) = 0;
  // A left click at (x, y) on the screen, as the desktop delivers a player's; the pointer to
  // (x, y).
  virtual ::testing::AssertionResult Click(int x, int y) = 0;
  virtual ::testing::AssertionResult Move(int x, int y) = 0;
  // Escape pressed and released, where the keyboard is.
  virtual ::testing::AssertionResult Escape() = 0;
  // The session's bus, where its programs find the bus of assistive tools.
  virtual std::string SessionBus() const = 0;
  // The X display of the session (empty on Wayland alone): for pictures of the screen.
  virtual std::string Display() const { return {}; }
};

// An Xvfb of the test's own, bare or with a window manager, and a session bus; real input
// through xdotool.
class XSession final : public Session {
 public:
  explicit XSession(Desktop desktop) : desktop_(desktop) {}
  static std::string Missing(Desktop desktop) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return "needs Xvfb and xdotool";
    if (desktop == Desktop::Openbox && !OnPath("openbox")) return "needs openbox";
    if (desktop == Desktop::KWin && !OnPath("kwin_x11")) return "needs kwin_x11";
    return {};
  }
  ::testing::AssertionResult Start(const std::filesystem::path& runtime) override {
    server_ = std::make_unique<XServer>();
    if (!server_->Started()) return ::testing::AssertionFailure() << "Xvfb did not start";
    input_.emplace(*server_);
    const std::filesystem::path socket = runtime / "session-bus";
    bus_ = "unix:path=" + socket.string();
    session_.Start({"dbus-daemon", "--session", "--nofork", "--address=" + bus_},
                   {.output = runtime / "session-bus.log"});
    if (!xscreen::WaitFor([&] { return std::filesystem::exists(socket); }, 10s, 20ms))
      return ::testing::AssertionFailure() << "no session bus";
    if (desktop_ == Desktop::Bare) return ::testing::AssertionSuccess();
    const char* program = desktop_ == Desktop::KWin ? "kwin_x11" : "openbox";
    if (!StartWindowManager(manager_, *server_, program, runtime / "kwin-config"))
      return ::testing::AssertionFailure() << DesktopName(desktop_) << " did not start";
    return ::testing::AssertionSuccess();
  }
  std::pair<int, int> LayoutOrigin() const override { return {0, 0}; }
  xscreen::StartOptions Player(const std::filesystem::path& folder,
                               const std::filesystem::path& log) override {
    xscreen::StartOptions options = xscreen::AsAPlayer(server_->Name(), folder, log);
    options.set.push_back({"DBUS_SESSION_BUS_ADDRESS", bus_});
    return options;
  }
  std::string SessionBus() const override { return bus_; }
  ::testing::AssertionResult Click(int x, int y) override {
    if (input_->Click(x, y)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool did not click";
  }
  ::testing::AssertionResult Move(int x, int y) override {
    if (input_->Move(x, y)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool did not move the pointer";
  }
  ::testing::AssertionResult Escape() override {
    if (input_->Keys({"Escape"})) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool did not press Escape";
  }
  std::string Display() const override { return server_->Name(); }

 private:
  Desktop desktop_;
  Process session_;
  std::string bus_;
  std::unique_ptr<XServer> server_;
  std::optional<Input> input_;
  Process manager_;
};

// mutter, headless, with input through its remote-desktop interface; the program through its
// XWayland or on Wayland alone.
class MutterSession final : public Session {
 public:
  explicit MutterSession(bool withX) : withX_(withX) {}
  ::testing::AssertionResult Start(const std::filesystem::path&) override {
    mutter_ = std::make_unique<Mutter>();
    if (!mutter_->Started()) return ::testing::AssertionFailure() << "mutter did not start:\n"
                                                                  << mutter_->Log();
    if (!mutter_->StartInput())
      return ::testing::AssertionFailure() << "no remote-desktop input from mutter";
    return ::testing::AssertionSuccess();
  }
  static std::string Missing() {
    if (!OnPath("mutter") || !OnPath("Xwayland") || !OnPath("dbus-run-session") ||
        !OnPath("unshare"))
      return "needs mutter, Xwayland, dbus-run-session, unshare";
    return {};
  }
  std::pair<int, int> LayoutOrigin() const override { return {LayoutLeft, LayoutTop}; }
  // As a player starts it in a GNOME session: WAYLAND_DISPLAY always, DISPLAY only where
  // XWayland serves.
  xscreen::StartOptions Player(const std::filesystem::path& folder,
                               const std::filesystem::path& log) override {
    xscreen::StartOptions options = xscreen::AsAPlayer(mutter_->Env("DISPLAY"), folder, log);
    options.set = {{"WAYLAND_DISPLAY", mutter_->Env("WAYLAND_DISPLAY")},
                   {"XDG_RUNTIME_DIR", mutter_->Runtime().string()},
                   {"DBUS_SESSION_BUS_ADDRESS", mutter_->Env("DBUS_SESSION_BUS_ADDRESS")}};
    if (withX_) {
      options.set.push_back({"DISPLAY", mutter_->Env("DISPLAY")});
      options.set.push_back({"XAUTHORITY", mutter_->Env("XAUTHORITY")});
    } else {
      options.unset.push_back("DISPLAY");
      options.unset.push_back("XAUTHORITY");
    }
    return options;
  }
  std::string SessionBus() const override { return mutter_->Env("DBUS_SESSION_BUS_ADDRESS"); }
  // A step where the pointer stands first, so that the compositor has its motion before the
  // press.
  ::testing::AssertionResult Click(int x, int y) override {
    if (!mutter_->MoveTo(x, y) || !mutter_->Nudge() || !mutter_->Button(true) ||
        !mutter_->Button(false))
      return ::testing::AssertionFailure() << "mutter took no click";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Move(int x, int y) override {
    if (!mutter_->MoveTo(x, y)) return ::testing::AssertionFailure() << "mutter took no motion";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Escape() override {
    if (!mutter_->Key(KEY_ESC, true) || !mutter_->Key(KEY_ESC, false))
      return ::testing::AssertionFailure() << "mutter took no key";
    return ::testing::AssertionSuccess();
  }

 private:
  bool withX_;
  std::unique_ptr<Mutter> mutter_;
};

inline std::unique_ptr<Session> MakeSession(Desktop desktop) {
  if (desktop == Desktop::MutterX || desktop == Desktop::MutterWayland)
    return std::make_unique<MutterSession>(desktop == Desktop::MutterX);
  return std::make_unique<XSession>(desktop);
}

inline std::string Missing(Desktop desktop) {
  if (desktop == Desktop::MutterX || desktop == Desktop::MutterWayland)
    return MutterSession::Missing();
  return XSession::Missing(desktop);
}

}  // namespace
}  // namespace zalmo::e2e
