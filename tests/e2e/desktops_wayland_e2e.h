// Wayland alone under mutter: the suite that reads the program as Qt shows it to assistive
// tools.
#pragma once

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accessible_e2e.h"
#include "desktops_e2e.h"

namespace zalmo::e2e {
namespace {

class WaylandTest : public MutterSuite {
 protected:
  static void SetUpTestSuite() {
    MutterSuite::SetUpTestSuite();
    if (mutter_->Missing() || !mutter_->Started()) return;
    bus_ = new AccessibilityBus(mutter_->Runtime(), mutter_->Env("DBUS_SESSION_BUS_ADDRESS"));
    accessible_ = bus_->Reader();
  }
  static void TearDownTestSuite() {
    accessible_ = nullptr;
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
      // The compositor may take the press before the pointer's motion, at the pointer's last
      // place: a box that such a click opened is closed before the click is sent again.
      if (attempt > 0 && BoxOverMain()) {
        if (!mutter_->Key(KEY_ENTER, true) || !mutter_->Key(KEY_ENTER, false))
          return ::testing::AssertionFailure() << "no key";
        (void)Wait([&] { return !BoxOverMain(); }, 3s);
      }
      // A step where the pointer stands, so that its motion is there before the press.
      if (!mutter_->MoveTo(x, y) || !mutter_->Nudge())
        return ::testing::AssertionFailure() << "no motion";
      if (::testing::AssertionResult clicked = Click(x, y); !clicked) return clicked;
      if (Wait(done, 5s)) return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failed = ::testing::AssertionFailure()
                                        << "the click at " << x << "," << y << " did nothing;";
    for (const Accessible::Window& w : accessible_->Windows())
      failed << " window \"" << w.title << "\" " << w.width << "x" << w.height
             << (w.active ? " active" : "");
    return failed;
  }
  // A box of the program's (titled as the main window, but small) has the keyboard.
  bool BoxOverMain() {
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.active && w.title == "Zalmo" && w.width < ScreenWidth) return true;
    return false;
  }
  // A click on the main window, which the compositor gives the keyboard before it hands the
  // program the click: the open side window of this title takes the keyboard back.
  ::testing::AssertionResult ClickMainAndKeyboardBackOn(const std::string& title) {
    if (::testing::AssertionResult clicked = Click(MainX, MainY); !clicked) return clicked;
    // First the main window has the keyboard, often too briefly to be seen: keys sent before
    // the side window has it back would be lost.
    (void)xscreen::WaitFor([&] { return accessible_->Focus() != title; }, 2s, 5ms);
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

  inline static AccessibilityBus* bus_ = nullptr;
  inline static Accessible* accessible_ = nullptr;
};

}  // namespace
}  // namespace zalmo::e2e
