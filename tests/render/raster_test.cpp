#include "render/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/render/support.h"

namespace zalmo::render {
namespace {

using namespace fixture;

std::vector<Point> Trace(Point from, Point to, int width, int height) {
  std::vector<Point> pixels;
  TraceLine(from, to, width, height, pixels);
  return pixels;
}

std::string Show(const std::vector<Point>& pixels) {
  std::string s;
  for (const Point& p : pixels) s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return s;
}

// Pixels in any order, some more than once, become one run per stretch of a row, in order.
TEST(RunsOf, MergesNeighboursAndRepeatsRowByRow) {
  struct Case {
    const char* name;
    std::vector<Point> pixels;
    std::string runs;  // y:[x0,x1) ...
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"one", {{4, 2}}, "2:[4,5)"},
      {"neighbours out of order", {{6, 1}, {4, 1}, {5, 1}}, "1:[4,7)"},
      {"repeated", {{3, 0}, {3, 0}, {4, 0}, {3, 0}}, "0:[3,5)"},
      {"a gap splits", {{1, 5}, {3, 5}, {2, 5}, {5, 5}}, "5:[1,4) 5:[5,6)"},
      {"rows sorted", {{0, 9}, {7, -2}, {1, 9}, {0, 0}}, "-2:[7,8) 0:[0,1) 9:[0,2)"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const render::Run& r : RunsOf(c.pixels)) {
      if (!shown.empty()) shown += ' ';
      shown += std::to_string(r.y) + ":[" + std::to_string(r.x0) + "," + std::to_string(r.x1) + ")";
    }
    EXPECT_EQ(shown, c.runs) << c.name;
  }
}

// What a bitmap cannot show: the order of a line's pixels and whether one comes twice.
// Clipped, a line gives exactly the whole line's pixels that fall inside, in the same order,
// each one step from the last along the major axis.
TEST(TraceLine, ClippedGivesTheWholeLinesPixelsInsideInOrder) {
  struct Case {
    Point from, to;
  };
  const Case cases[] = {
      {{-30, -20}, {50, 35}}, {{50, 35}, {-30, -20}}, {{-40, 3}, {10, 9}},
      {{20, 5}, {1, 55}},     {{12, 8}, {-30, -50}},  {{5, 16}, {23, 3}},
      {{-20, 10}, {10, -20}}, {{3, 3}, {19, 11}},     {{22, -5}, {22, 40}},
      {{-7, 16}, {40, 16}},
  };
  constexpr int W = 23, H = 17, M = 100;
  for (const Case& c : cases) {
    const std::vector<Point> whole =
        Trace({c.from.X + M, c.from.Y + M}, {c.to.X + M, c.to.Y + M}, W + 2 * M, H + 2 * M);
    const int dx = c.to.X - c.from.X;
    const int dy = c.to.Y - c.from.Y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    ASSERT_EQ(static_cast<int>(whole.size()), std::max(std::abs(dx), std::abs(dy)));
    ASSERT_EQ(whole.front().X - M, c.from.X);
    ASSERT_EQ(whole.front().Y - M, c.from.Y);
    std::vector<Point> inside;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const Point p{whole[i].X - M, whole[i].Y - M};
      if (i > 0) {
        const int stepX = std::abs(whole[i].X - whole[i - 1].X);
        const int stepY = std::abs(whole[i].Y - whole[i - 1].Y);
        ASSERT_EQ(xMajor ? stepX : stepY, 1) << i;
        ASSERT_LE(xMajor ? stepY : stepX, 1) << i;
      }
      if (p.X >= 0 && p.X < W && p.Y >= 0 && p.Y < H) inside.push_back(p);
    }
    EXPECT_EQ(Show(Trace(c.from, c.to, W, H)), Show(inside))
        << c.from.X << "," << c.from.Y << " to " << c.to.X << "," << c.to.Y;
  }
}

TEST(TraceLine, ALineAcrossTheWholeIntRangeGivesOnlyThePixelsInside) {
  EXPECT_EQ(Trace({INT_MIN, 2}, {INT_MAX, 2}, 4, 3).size(), 4u);
  EXPECT_EQ(Show(Trace({INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, 3, 3)), "(2,2)(1,1)(0,0)");
  EXPECT_TRUE(Trace({0, 0}, {5, 5}, 0, 10).empty());
}

// Coverage counted per pixel: polygons that share edges fill every pixel of the whole
// exactly once, where a bitmap would hide a pixel filled twice.
TEST(PolygonScanner, PolygonsSharingEdgesFillEachPixelOfTheWholeOnce) {
  constexpr int W = 60, H = 60;
  PolygonScanner scanner;
  for (const Tiling& t : Tilings()) {
    std::vector<int> whole(W * H, 0);
    std::vector<int> parts(W * H, 0);
    std::vector<render::Run> runs;
    scanner.Scan(t.whole, W, H, runs);
    for (const render::Run& r : runs) {
      for (int x = r.x0; x < r.x1; ++x) ++whole[static_cast<std::size_t>(r.y * W + x)];
    }
    for (const auto& part : t.parts) {
      runs.clear();
      scanner.Scan(part, W, H, runs);
      for (const render::Run& r : runs) {
        for (int x = r.x0; x < r.x1; ++x) ++parts[static_cast<std::size_t>(r.y * W + x)];
      }
    }
    for (int i = 0; i < W * H; ++i) {
      ASSERT_EQ(whole[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)] ? 1 : 0);
      ASSERT_EQ(parts[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)])
          << t.name << " at " << i % W << "," << i / W;
    }
  }
}

// Runs come row by row from the top, left to right, non-empty, not overlapping and inside
// the area, also for a self-crossing polygon that sticks out on every side.
TEST(PolygonScanner, RunsAreOrderedDisjointAndInsideTheArea) {
  const std::vector<std::vector<Point>> polygons = {
      {{25, 2}, {39, 46}, {2, 17}, {48, 17}, {11, 46}},
      {{11, -30}, {55, 8}, {11, 50}, {-33, 8}},
      {{2, 2}, {40, 2}, {40, 40}, {21, 12}, {2, 40}},
  };
  constexpr int W = 23, H = 17;
  PolygonScanner scanner;
  for (const auto& poly : polygons) {
    std::vector<render::Run> runs;
    scanner.Scan(poly, W, H, runs);
    ASSERT_FALSE(runs.empty());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const render::Run& r = runs[i];
      EXPECT_TRUE(r.y >= 0 && r.y < H && r.x0 >= 0 && r.x0 < r.x1 && r.x1 <= W)
          << r.y << ": " << r.x0 << ".." << r.x1;
      if (i > 0) {
        const render::Run& before = runs[i - 1];
        EXPECT_TRUE(before.y < r.y || (before.y == r.y && before.x1 <= r.x0))
            << i << ": " << before.x0 << ".." << before.x1 << ", " << r.x0 << ".." << r.x1;
      }
    }
  }
}

}  // namespace
}  // namespace zalmo::render
