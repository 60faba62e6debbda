// The real program on a real X screen: the layout at its pixels, scaled by a whole factor on
// larger screens, and the end of the program where no screen can show it. Every test starts
// its own Xvfb on a display number the server picks, and kills what it started.
#include <QImage>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <optional>
#include <string>
#include <thread>

#include "tests/support/game_data.h"
#include "tests/support/scratch_folder.h"
#include "xscreen.h"

namespace {

using namespace zalmo::xscreen;

// Music off, and an interval so long that the first piece does not appear during the test.
class ScratchData : public zalmo::support::ScratchFolder {
 public:
  ScratchData() : ScratchFolder("zalmo-screen", {"Data/Sys"}) {
    Write("Data/Sys/Opt.zdt", zalmo::support::Settings(0, 65535));
    std::string pieces(320, '\0');
    for (int shape = 0; shape < 5; ++shape) pieces[static_cast<std::size_t>(64 * shape + 21)] = 1;
    Write("Data/Sys/blocks.dat", pieces);
  }
};

QImage Grab(const std::string& display, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "screen.png";
  GrabToFile(ZALMO_GRAB, display, file);
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

const QRgb Panel1 = qRgb(2, 0, 85);
const QRgb Shadow = qRgb(128, 128, 128);
const QRgb Highlight = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb GridLine = qRgb(101, 20, 99);

struct LayoutPixel {
  int x, y;  // in the 800 x 600 layout
  QRgb color;
};

// The panels' corners and bevels, and the back corner of the well's frame grid: the well
// view's (250, 73 + 100) is the layout's (273 + 250, 9 + 173).
const LayoutPixel Layout[] = {
    {0, 0, Panel1},     {7, 7, Panel1},       {799, 599, Panel1},  {265, 300, Panel1},
    {8, 8, Shadow},     {264, 592, Highlight}, {9, 9, Black},       {272, 8, Shadow},
    {792, 592, Highlight}, {273, 9, Black},   {523, 182, GridLine}, {522, 182, Black},
    {524, 182, Black},  {523, 360, Black},
};

struct ScreenCase {
  const char* name;
  const char* size;
  int scale;
  int left;
  int top;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.size; }

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  }
};

TEST_P(ScreenTest, LayoutCoversTheScreenAtAWholeScale) {
  const ScreenCase& c = GetParam();
  XServer server(c.size);
  ASSERT_TRUE(server.Started()) << "Xvfb did not start";
  ScratchData data;
  // As a player starts it: from the folder that holds Data, with nothing but a display.
  Process program;
  program.Start({ZALMO_PROGRAM}, AsAPlayer(server.Name(), data.Path()));

  // Wait for the first picture of the well.
  const auto at = [&](const QImage& shot, int x, int y, int dx, int dy) {
    return shot.pixel(c.left + x * c.scale + dx, c.top + y * c.scale + dy);
  };
  QImage shot;
  WaitFor(
      [&] {
        shot = Grab(server.Name(), data.Path());
        return !shot.isNull() && at(shot, 523, 182, 0, 0) == GridLine &&
               at(shot, 0, 0, 0, 0) == Panel1;
      },
      30s, 200ms);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(program.Running()) << "the program ended";
  for (const LayoutPixel& p : Layout) {
    // Every screen pixel of a layout pixel has its colour: nothing smeared.
    for (int dy = 0; dy < c.scale; ++dy)
      for (int dx = 0; dx < c.scale; ++dx)
        EXPECT_EQ(at(shot, p.x, p.y, dx, dy), p.color) << p.x << "," << p.y << " +" << dx << "," << dy;
  }
  // Centred on black.
  if (c.left > 0) {
    EXPECT_EQ(shot.pixel(c.left - 1, c.top), Black);
  }
  if (c.top > 0) {
    EXPECT_EQ(shot.pixel(c.left, c.top - 1), Black);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
                         ::testing::Values(ScreenCase{"S800x600", "800x600", 1, 0, 0},
                                           ScreenCase{"S1600x1200", "1600x1200", 2, 0, 0},
                                           ScreenCase{"S1920x1080", "1920x1080", 1, 560, 240}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(SmallScreenTest, SaysSoAndEndsWhenConfirmed) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  XServer server("640x480");
  ASSERT_TRUE(server.Started()) << "Xvfb did not start";
  ScratchData data;
  Process program;
  program.Start({ZALMO_PROGRAM}, AsAPlayer(server.Name(), data.Path()));

  // The message box, centred: mostly the box's own light colour around the middle.
  const bool boxShown = WaitFor(
      [&] {
        const QImage shot = Grab(server.Name(), data.Path());
        if (shot.isNull()) return false;
        int light = 0;
        for (int y = 210; y < 270; ++y)
          for (int x = 200; x < 440; ++x) light += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
        return light > 60 * 240 / 2;
      },
      30s, 200ms);
  ASSERT_TRUE(boxShown);
  EXPECT_TRUE(program.Running());

  // Return confirms it; a fresh X server may drop the first synthetic key, so press again.
  for (auto until = Clock::now() + 20s; Clock::now() < until && program.Running();) {
    Process key;
    key.Start({"xdotool", "key", "Return"}, {.set = server.Env()});
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_FALSE(program.Running()) << "the program did not end";
  ASSERT_TRUE(program.ExitStatus());
  EXPECT_TRUE(WIFEXITED(*program.ExitStatus()));
  EXPECT_EQ(WEXITSTATUS(*program.ExitStatus()), 0);
}

}  // namespace
