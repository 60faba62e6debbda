// Dead ends a player met on the real screen, mended: a damaged settings file is put right from
// within the game, and a long name in the best results stays clear of its score. Every
// picture looked at is kept in the shots folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "e2e_suite_reference.h"
#include "e2e_suite_support.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

struct Point {
  int x, y;
};
constexpr Point Centre(ui::ButtonPlace place) { return {place.CentreX(), place.CentreY()}; }

const TBlock Corner = Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}});

class MendedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    server_ = std::make_unique<XServer>();
    ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
    input_.emplace(*server_);
  }

  void TearDown() override {
    if (program_ && HasFailure()) {
      Keep("failed");
      std::printf("program output:\n%s\n", program_->Log().c_str());
    }
    program_.reset();
  }

  // With E2E_SHOTS set, or once the test has failed.
  void Keep(const std::string& step) {
    if (!std::getenv("E2E_SHOTS") && !HasFailure()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SavePpm(server_->Grab(0, 0, 800, 600),
            ShotsFolder() / (std::string(info->name()) + "_" + step + ".ppm"));
  }

  static bool Wait(const std::function<bool()>& done, Clock::duration limit = 10s) {
    return xscreen::WaitFor(done, limit, 20ms);
  }

  bool Click(Point p) { return input_->Click(p.x, p.y); }

  // The main window alone, full screen, with the keyboard: no box above it.
  bool MainAlone() {
    const auto windows = server_->WindowsTitled("Zalmo");
    return windows.size() == 1 && windows[0].width >= 800 && server_->FocusTitle() == "Zalmo";
  }
  bool BoxShows() { return server_->WindowsTitled("Zalmo").size() == 2; }
  // The window of this title, once it is open with the keyboard.
  std::optional<XServer::Window> OpenWithTheKeyboard(const std::string& title) {
    std::optional<XServer::Window> open;
    if (!Wait([&] {
          const auto found = server_->WindowsTitled(title);
          if (!found.empty()) open = found.front();
          return open && server_->FocusTitle() == title;
        }))
      return std::nullopt;
    return open;
  }

  // A game runs at the design's pace: the fresh well shows, then the first piece falls into it
  // by itself, with no box on the way.
  ::testing::AssertionResult GamePlays(const std::string& step) {
    const Shot fresh = WellPicture(support::FreshPole());
    const auto well = [&] { return server_->Grab(WellLeft, WellTop, fresh.width, fresh.height); };
    if (!Wait([&] { return Compare(well(), fresh).count == 0 || BoxShows(); }, 5s) || BoxShows()) {
      Keep(step);
      return ::testing::AssertionFailure() << "at '" << step << "' no fresh well; a box: " << BoxShows();
    }
    if (!Wait([&] { return Compare(well(), fresh).count > 0; }, 5s)) {
      return ::testing::AssertionFailure() << "at '" << step << "' no piece fell";
    }
    Keep(step);
    if (!MainAlone()) return ::testing::AssertionFailure() << "at '" << step << "' a box showed";
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<XServer> server_;
  std::optional<Input> input_;
  StartFolder folder_;
  std::optional<Program> program_;
};

// Opt.zdt of one byte: the start says so, as designed, and stops before the game. New game then
// plays on the whole pieces (no box blames blocks.dat); Options says why it shows the design's
// values and opens; its OK writes a whole file, and the next start plays at once.
TEST_F(MendedTest, ADamagedSettingsFileIsMendedInTheGame) {
  folder_.Write("Data/Sys/Opt.zdt", Bytes{1});
  folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Corner)));
  folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
  program_.emplace(*server_, folder_);
  ASSERT_TRUE(Wait([&] { return server_->FocusTitle() == "Zalmo"; }, 20s)) << "no error box";
  Keep("first_box");
  ASSERT_TRUE(input_->Keys({"Return"}));
  ASSERT_TRUE(Wait([&] { return MainAlone(); })) << "the main window did not follow the box";

  ASSERT_TRUE(Click(Centre(ui::NewGamePlace)));
  ASSERT_TRUE(GamePlays("new_game"));

  ASSERT_TRUE(Click(Centre(ui::OptionsPlace)));
  ASSERT_TRUE(Wait([&] { return BoxShows(); })) << "Options said nothing of the file";
  Keep("options_box");
  ASSERT_TRUE(input_->Keys({"Return"}));
  const std::optional<XServer::Window> options = OpenWithTheKeyboard("Опции");
  ASSERT_TRUE(options) << "the options window did not open";
  Keep("options");
  // Music off (this folder has no tunes), then OK.
  ASSERT_TRUE(input_->Click(options->x + 8 + 16 + 8, options->y + 8 + 24 + 8));
  ASSERT_TRUE(input_->Click(options->x + 176 + 37, options->y + 144 + 12));
  ASSERT_TRUE(Wait([&] { return server_->WindowsTitled("Опции").empty(); }));
  EXPECT_TRUE(Wait([&] { return folder_.Read("Data/Sys/Opt.zdt") == Settings(0, 100); }));
  EXPECT_TRUE(program_->Running());

  program_.reset();
  program_.emplace(*server_, folder_);
  ASSERT_TRUE(Wait([&] { return server_->FocusTitle() == "Zalmo"; }, 20s));
  ASSERT_TRUE(GamePlays("next_start"));
}

// The first and last column where a label leaves ink in a picture of its window.
struct Ink {
  int first = -1, last = -1;
};
Ink InkIn(const Shot& shot, std::pair<int, int> columns, std::pair<int, int> rows) {
  const std::uint32_t background = shot.At(2, 2);
  const auto gray = [](std::uint32_t p) {
    return (((p >> 16) & 0xFF) * 11 + ((p >> 8) & 0xFF) * 16 + (p & 0xFF) * 5) / 32;
  };
  Ink ink;
  for (int x = std::max(0, columns.first); x <= std::min(shot.width - 1, columns.second); ++x)
    for (int y = rows.first; y <= rows.second; ++y)
      if (std::abs(static_cast<int>(gray(shot.At(x, y))) - static_cast<int>(gray(background))) > 60) {
        if (ink.first < 0) ink.first = x;
        ink.last = x;
      }
  return ink;
}

// 25 of the widest Cyrillic letters beside five-digit scores: on the screen each name's ink ends
// well before its score's begins, and the window is the one the program draws.
TEST_F(MendedTest, ALongNameStaysClearOfItsScore) {
  const Places table = {{std::string(25, '\xC6'), 65535},   // Ж
                        {std::string(25, '\xD9'), 11962},   // Щ
                        {std::string(25, '\xDE'), 44444},   // Ю
                        {std::string(25, '\xD8'), 10000},   // Ш
                        {std::string(25, '\xCC'), 99}};     // М
  folder_.Write("Data/Sys/Opt.zdt", Settings(0, 65535));
  folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Corner)));
  folder_.Write("Data/Sys/Cham.zdt", BestResults(table));
  program_.emplace(*server_, folder_);
  ASSERT_TRUE(Wait([&] { return MainAlone(); }, 20s)) << "the main window did not come up";
  ASSERT_TRUE(Click(Centre(ui::BestResultsPlace)));
  const std::optional<XServer::Window> shown = OpenWithTheKeyboard("Лучшие результаты");
  ASSERT_TRUE(shown) << "the best results did not open";

  const BestResultsDrawing drawn = BestResultsAsDrawn(table);
  ASSERT_EQ(drawn.client.width, shown->width);
  Shot seen;
  const bool same = Wait([&] {
    seen = server_->Grab(shown->x, shown->y, shown->width, shown->height);
    return Compare(seen, drawn.client).count == 0;
  }, 5s);
  Keep("best_results");
  if (std::getenv("E2E_SHOTS") || !same)
    SavePpm(seen, ShotsFolder() / "ALongNameStaysClearOfItsScore_window_seen.ppm");
  if (!same) SavePpm(drawn.client, ShotsFolder() / "ALongNameStaysClearOfItsScore_window_drawn.ppm");
  EXPECT_TRUE(same) << "the window on the screen differs from the program's drawing in "
                    << Compare(seen, drawn.client).count << " pixels";
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const Ink name = InkIn(seen, drawn.nameColumns[i], drawn.rows[i]);
    const Ink score = InkIn(seen, drawn.scoreColumns[i], drawn.rows[i]);
    ASSERT_GE(name.first, 0);
    ASSERT_GE(score.first, 0);
    EXPECT_GE(score.first - name.last - 1, 2)
        << "name ink ends at " << name.last << ", score ink begins at " << score.first;
  }
}

}  // namespace
}  // namespace zalmo::e2e
