// On Wayland alone Qt draws every window's frame itself, with minimise and maximise on each
// whatever the window asks, and the compositor never tells a program that a window is
// minimised: a box or file dialog minimised there comes back at once with the keyboard, so the
// game is never left frozen behind a window nobody can see, and a dialog maximised goes back.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "desktops_e2e.h"

namespace zalmo::e2e {
namespace {

// The title of the window that last took the keyboard in the program's protocol record, among
// the windows the record made ("" when none).
std::string KeyboardOn(const std::string& record) {
  static const std::regex xdgSurface(R"re(get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))re");
  static const std::regex toplevel(R"re(xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))re");
  static const std::regex title(R"re(-> xdg_toplevel@(\d+)\.set_title\("(.*)"\))re");
  static const std::regex enter(R"re(wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+),)re");
  static const std::regex leave(R"re(wl_keyboard@\d+\.leave\()re");
  std::map<std::string, std::string> surfaceOfXdg, surfaceOfToplevel, titleOfSurface;
  std::string focus;
  std::istringstream lines(record);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, xdgSurface)) {
      surfaceOfXdg[m[1]] = m[2];
    } else if (std::regex_search(line, m, toplevel)) {
      surfaceOfToplevel[m[2]] = surfaceOfXdg[m[1]];
    } else if (std::regex_search(line, m, title)) {
      titleOfSurface[surfaceOfToplevel[m[1]]] = m[2];
    } else if (std::regex_search(line, m, enter)) {
      focus = titleOfSurface[m[1]];
    } else if (std::regex_search(line, m, leave)) {
      focus.clear();
    }
  }
  return focus;
}

class WaylandMinimiseTest : public MutterSuite, public ::testing::WithParamInterface<const char*> {
 protected:
  // The probe's keys are sent without waiting for them: it ends on the press.
  std::optional<std::pair<int, int>> Pointer() override { return std::nullopt; }
  std::function<bool()> KeyArrives(int, bool) override {
    return [] { return true; };
  }

  // The probe on Wayland alone, with its protocol record.
  void StartProbe(const std::string& which) {
    xscreen::StartOptions options =
        xscreen::AsAPlayer(mutter_->Env("DISPLAY"), folder_.Path(), folder_.Path() / "program.log");
    options.set = {{"WAYLAND_DISPLAY", mutter_->Env("WAYLAND_DISPLAY")},
                   {"XDG_RUNTIME_DIR", mutter_->Runtime().string()},
                   {"WAYLAND_DEBUG", "1"}};
    options.unset = {"DISPLAY", "XAUTHORITY"};
    program_.Start({ZALMO_MINIMISE_PROBE, which}, options);
  }
};

TEST_P(WaylandMinimiseTest, MinimisedBoxOrDialogComesBackWithTheKeyboard) {
  const std::string which = GetParam();
  StartProbe(which);
  ASSERT_TRUE(Wait([&] { return ProgramLog().find("minimised\n") != std::string::npos ||
                                !program_.Running(); }))
      << "the " << which << " never had the keyboard to be minimised\n" << ProgramLog().substr(0, 3000);
  ASSERT_TRUE(program_.Running());
  // Since the minimise, the window has been made anew, and has the keyboard: the record of what
  // came after knows only the windows made since.
  const auto back = [&] {
    const std::string text = ProgramLog();
    const std::size_t minimised = text.find("minimised\n");
    return minimised != std::string::npos &&
           KeyboardOn(text.substr(minimised)) == (which == "box" ? "Zalmo" : "Загрузить игру");
  };
  EXPECT_TRUE(Wait(back)) << "the " << which << " did not come back with the keyboard";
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
