// The real program under GNOME's compositor, mutter, on Wayland alone: no X display, so the
// game runs on Qt's Wayland platform. What the program does is read from its accessibility
// tree, as Qt shows it to assistive tools.
#include "desktops_wayland_e2e.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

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

// A click on the main window while a box or the Load dialog is open: mutter puts the full-screen
// window over it and gives it the keyboard; the box or dialog comes back above it with the
// keyboard, so its key closes it and the game goes on.
TEST_F(WaylandTest, BoxAndDialogTakeTheKeyboardBackFromAClickOnTheMainWindow) {
  folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
  folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
  StartWayland();
  ASSERT_TRUE(FocusOn("Zalmo")) << "the main window did not take the keyboard";
  const struct {
    const char* name;
    ui::ButtonPlace button;
    int closingKey;
    std::function<bool()> above;
  } cases[] = {
      {"pause box", ui::PausePlace, KEY_ENTER, [&] { return BoxOverMain(); }},
      {"load dialog", ui::LoadPlace, KEY_ESC,
       [&] { return accessible_->Focus() == "Загрузить игру"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ClickUntil(LayoutLeft + c.button.CentreX(), LayoutTop + c.button.CentreY(),
                           c.above));
    ASSERT_TRUE(Click(MainX, MainY));
    // The main window has the keyboard first, often too briefly to be seen.
    (void)xscreen::WaitFor([&] { return !c.above(); }, 2s, 5ms);
    EXPECT_TRUE(Wait(c.above)) << "the keyboard stayed on \"" << accessible_->Focus() << "\"";
    ASSERT_TRUE(Keys({c.closingKey}));
    EXPECT_TRUE(FocusOn("Zalmo") && Wait([&] { return !BoxOverMain(); }))
        << "the " << c.name << " did not close on its key";
  }
  program_.Stop();
}

}  // namespace
}  // namespace zalmo::e2e
