// On Wayland alone Qt draws every window's frame itself, with minimise and maximise on each
// whatever the window asks, and the compositor never tells a program that a window is
// minimised: a box or file dialog minimised there comes back at once with the keyboard, so the
// game is never left frozen behind a window nobody can see, and a dialog maximised goes back.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>

#include "desktops_wayland_e2e.h"

namespace zalmo::e2e {
namespace {

class WaylandMinimiseTest : public WaylandTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The probe on Wayland alone, on the session's bus as the game is.
  void StartProbe(const std::string& which) {
    accessible_->Forget();
    xscreen::StartOptions options =
        xscreen::AsAPlayer(mutter_->Env("DISPLAY"), folder_.Path(), folder_.Path() / "program.log");
    options.set = {{"WAYLAND_DISPLAY", mutter_->Env("WAYLAND_DISPLAY")},
                   {"XDG_RUNTIME_DIR", mutter_->Runtime().string()},
                   {"DBUS_SESSION_BUS_ADDRESS", mutter_->Env("DBUS_SESSION_BUS_ADDRESS")}};
    options.unset = {"DISPLAY", "XAUTHORITY"};
    program_.Start({ZALMO_MINIMISE_PROBE, which}, options);
  }
  // The window of this title, smaller than the screen (the box shares the main window's
  // title), has the keyboard.
  bool KeyboardOnDialog(const std::string& title) {
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.active && w.title == title && w.width < ScreenWidth) return true;
    return false;
  }
};

TEST_P(WaylandMinimiseTest, MinimisedBoxOrDialogComesBackWithTheKeyboard) {
  const std::string which = GetParam();
  StartProbe(which);
  ASSERT_TRUE(Wait([&] { return ProgramLog().find("minimised\n") != std::string::npos ||
                                !program_.Running(); }))
      << "the " << which << " never had the keyboard to be minimised";
  ASSERT_TRUE(program_.Running()) << "the " << which << " ended when it was minimised";
  const std::string title = which == "box" ? "Zalmo" : "Загрузить игру";
  EXPECT_TRUE(Wait([&] { return KeyboardOnDialog(title); }))
      << "the " << which << " did not come back with the keyboard; it is on \""
      << accessible_->Focus() << "\"";
  // Its key closes it: the program ends on the press, so no release is waited for.
  const int key = which == "box" ? KEY_ENTER : KEY_ESC;
  ASSERT_TRUE(mutter_->Key(key, true) && mutter_->Key(key, false));
  EXPECT_TRUE(program_.WaitForExit(10s)) << "the key did not close the " << which;
  program_.Stop();
}

// A dialog of a fixed size maximised through the frame (mutter would put it in the screen's
// corner) goes back to its own state and size.
TEST_F(WaylandMinimiseTest, MaximisedDialogGoesBack) {
  StartProbe("fixed");
  EXPECT_TRUE(Wait([&] { return ProgramLog().find("restored\n") != std::string::npos; }))
      << "the dialog stayed maximised";
  EXPECT_TRUE(program_.WaitForExit(10s));
  program_.Stop();
}

INSTANTIATE_TEST_SUITE_P(Mutter, WaylandMinimiseTest, ::testing::Values("box", "dialog"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
}  // namespace zalmo::e2e
