#include "render/well.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "render/cube.h"
#include "tests/render/support.h"

namespace zalmo::render {
namespace {

using namespace fixture;

const Pixel Line = ToPixel(SetkaLineColor);
const Pixel Grey = ToPixel(0x00808080);

const Bitmap& EmptyPicture() {
  static const Bitmap picture = Picture(FreshPole());
  return picture;
}

// The three shades of each colour index 1..5, written out here so that a changed table in
// the code shows.
constexpr CubeScheme Schemes[] = {
    {0x00FFFFFF, 0x00DEDEDC, 0x007E7E7E},  // 1 white
    {0x0080F0FD, 0x0041E9FC, 0x0003ABBE},  // 2 yellow
    {0x0094FF7D, 0x0070DF00, 0x00008800},  // 3 green
    {0x009797FF, 0x002F39FF, 0x000000B0},  // 4 red
    {0x00FFC5A8, 0x00FF4540, 0x00AA002B},  // 5 blue
};

const CubeScheme& Scheme(int index) { return Schemes[index - 1]; }

// --- The frame grid ---

TEST(Setka, BackCornerRunsFromTheRimToFourPixelsAboveTheFloor) {
  const Bitmap& s = SetkaPicture();
  ASSERT_EQ(s.Width(), 305);
  ASSERT_EQ(s.Height(), 500);
  for (int y = 0; y <= 271; ++y) EXPECT_EQ(s.At(152, y), Line) << y;
  EXPECT_EQ(s.At(152, 275), Black);
}

// The stencil sets exactly the pixels the canvas's own lines set on a bitmap of the grid's size.
TEST(Setka, StencilIsTheGridTheCanvasDraws) {
  Bitmap drawn(SetkaWidth, SetkaHeight);
  Canvas canvas(drawn);
  canvas.SetPenColor(SetkaLineColor);
  for (const auto& [from, to] : SetkaLines()) {
    canvas.MoveTo(from.X, from.Y);
    canvas.LineTo(to.X, to.Y);
  }
  EXPECT_TRUE(SamePixels(drawn, SetkaPicture()));
  // The point of keeping it so: well under the bitmap it replaces.
  EXPECT_LT(Setka().Runs.size() * sizeof(render::Run),
            std::size_t{SetkaWidth} * SetkaHeight * sizeof(Pixel) / 4);
}

TEST(Setka, LeftCornerOfTheFloorIsLit) { EXPECT_EQ(SetkaPicture().At(0, 364), Line); }

TEST(Setka, HoldsOnlyBlackAndTheLineColourAndNothingBelowRow452) {
  const Bitmap& s = SetkaPicture();
  std::set<Pixel> colours(s.Pixels().begin(), s.Pixels().end());
  EXPECT_EQ(colours, (std::set<Pixel>{Black, Line}));
  for (int y = 453; y < 500; ++y) {
    for (int x = 0; x < 305; ++x) ASSERT_EQ(s.At(x, y), Black) << x << "," << y;
  }
  bool row452Lit = false;
  for (int x = 0; x < 305; ++x) row452Lit |= s.At(x, 452) == Line;
  EXPECT_TRUE(row452Lit);  // the front corner of the floor
}

// --- The redraw ---

TEST(DrawWell, AnEmptyWellIsTheGridOnBlack) {
  const Bitmap& p = EmptyPicture();
  for (int y = 0; y < PoleBitmapHeight; ++y) {
    for (int x = 0; x < PoleBitmapWidth; ++x) {
      const bool inGrid = x >= SetkaLeft && x < SetkaLeft + SetkaWidth && y >= SetkaTop &&
                          y < SetkaTop + SetkaHeight;
      const Pixel want = inGrid ? SetkaPicture().At(x - SetkaLeft, y - SetkaTop) : Black;
      ASSERT_EQ(p.At(x, y), want) << x << "," << y;
    }
  }
}

TEST(DrawWell, DrawsOnlyInteriorCellsWhoseCountIsOne) {
  struct Case {
    std::string name;
    int x, y, z;
    std::uint8_t count;
  };
  const Case cases[] = {
      {"empty", 4, 4, 6, 0},         {"overlap of two", 8, 1, 1, 2},
      {"overlap of three", 1, 8, 12, 3}, {"count 255", 5, 2, 3, 255},
      {"lid", 4, 4, 0, 1},           {"floor", 4, 4, 13, 1},
      {"wall x=0", 0, 5, 5, 1},      {"wall x=9", 9, 5, 5, 1},
      {"wall y=0", 5, 0, 5, 1},      {"wall y=9", 5, 9, 5, 1},
  };
  for (const Case& c : cases) {
    TPole pole = FreshPole();
    pole.at(c.x, c.y, c.z) = {c.count, 3};
    EXPECT_TRUE(SamePixels(Picture(pole), EmptyPicture())) << c.name;
  }
  // A fresh well's walls all carry colours that must not show either.
  TPole walls = FreshPole();
  for (TCell& cell : walls.Cells) cell.Color = 2;
  EXPECT_TRUE(SamePixels(Picture(walls), EmptyPicture()));
}

class SchemeTest : public ::testing::TestWithParam<int> {};

TEST_P(SchemeTest, TopmostCubeShowsItsThreeShadesAroundTheTopCorner) {
  const auto color = static_cast<std::uint8_t>(GetParam());
  const CubeScheme& scheme = Scheme(color);
  const Bitmap p = Picture(PoleWith({{8, 1, 1, color}}));
  EXPECT_EQ(p.At(251, 75), ToPixel(scheme.Top));   // top corner
  EXPECT_EQ(p.At(251, 86), ToPixel(scheme.Top));   // middle of the top face
  EXPECT_EQ(p.At(232, 86), ToPixel(scheme.Top));   // just inside the left and right corners
  EXPECT_EQ(p.At(270, 86), ToPixel(scheme.Top));
  EXPECT_EQ(p.At(241, 103), ToPixel(scheme.Left));
  EXPECT_EQ(p.At(261, 103), ToPixel(scheme.Right));
  EXPECT_EQ(p.At(251, 74), EmptyPicture().At(251, 74));  // nothing above the corner
}

INSTANTIATE_TEST_SUITE_P(AllFive, SchemeTest, ::testing::Range(1, 6));

// A canvas that writes down what it is asked to do. A traced cube face it is given shows as
// the face and the polygon of the face at the given reference point.
struct Recorder {
  struct Call {
    std::string what;
    std::uint32_t color = 0;
    std::vector<Point> points;
  };
  std::vector<Call> calls;
  void SetBrushColor(BgrColor c) { calls.push_back({"brush", c, {}}); }
  void SetPenColor(BgrColor c) { calls.push_back({"pen", c, {}}); }
  void FillRect(int l, int t, int r, int b) { calls.push_back({"fill", 0, {{l, t}, {r, b}}}); }
  void Draw(int x, int y, const Stencil& s) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (&s == &TracedCubeFaces()[k].Outline) return Face("outline", x, y, k);
    }
    calls.push_back({"draw", 0, {{x, y}}});
  }
  void FillRuns(int x, int y, std::span<const Run> runs) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (runs.data() == TracedCubeFaces()[k].Whole.data()) return Face("face", x, y, k);
    }
    calls.push_back({"runs", 0, {{x, y}}});
  }
  void Face(const std::string& what, int x, int y, std::size_t k) {
    static const char* const names[] = {" top", " left", " right"};
    const auto polygon = CubeFaces(x, y)[k];
    calls.push_back({what + names[k], 0, {polygon.begin(), polygon.end()}});
  }
};

std::string Describe(const std::vector<Recorder::Call>& calls) {
  std::string s;
  for (const auto& c : calls) {
    s += c.what;
    if (c.what == "brush" || c.what == "pen") {
      char hex[16];
      std::snprintf(hex, sizeof hex, " %08X", c.color);
      s += hex;
    }
    for (const Point& p : c.points) s += " (" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    s += "\n";
  }
  return s;
}

TEST(DrawWell, ClearsToBlackCopiesTheGridThenDrawsTheTopmostCubeAtItsCorner) {
  Recorder r;
  DrawWellOn(r, PoleBitmapWidth, PoleBitmapHeight, Setka(), PoleWith({{8, 1, 1, 4}}));
  const std::string want =
      "brush 00000000\npen 00000000\nfill (0,0) (519,583)\ndraw (98,73)\n"
      "brush 009797FF\npen 009797FF\nface top (231,86) (251,75) (271,86) (251,97)\n"
      "brush 002F39FF\npen 002F39FF\nface left (231,86) (251,97) (251,120) (231,108)\n"
      "brush 000000B0\npen 000000B0\nface right (251,97) (271,86) (271,109) (251,120)\n";
  EXPECT_EQ(Describe(r.calls), want);
}

TEST(DrawCube, WithAnUnknownIndexSetsOnlyTheGreyPen) {
  for (int index : {0, 6, 255}) {
    Recorder r;
    DrawCubeOn(r, 10, 20, static_cast<std::uint8_t>(index));
    const std::string want =
        "pen 00808080\n"
        "face top (10,31) (30,20) (50,31) (30,42)\n"
        "outline top (10,31) (30,20) (50,31) (30,42)\n"
        "face left (10,31) (30,42) (30,65) (10,53)\n"
        "outline left (10,31) (30,42) (30,65) (10,53)\n"
        "face right (30,42) (50,31) (50,54) (30,65)\n"
        "outline right (30,42) (50,31) (50,54) (30,65)\n";
    EXPECT_EQ(Describe(r.calls), want) << index;
  }
  for (const CubeFace& face : TracedCubeFaces()) EXPECT_EQ(face.Outline.Color, 0x00808080u);
}

// A cube is copied from faces traced once: the pixels, clipped or not, and the brush and pen
// left behind must be those of its three polygons, filled and outlined in the face's colour,
// or for an unknown index filled with the brush before and outlined in grey.
TEST(DrawCube, CopiesTheSamePixelsAsItsPolygonsWhereverItStands) {
  const Point places[] = {{10, 20}, {-15, -30}, {-39, 5}, {45, 50}, {5, 69}, {100, 100}};
  for (int index : {1, 2, 3, 4, 5, 0, 6}) {
    for (const Point at : places) {
      Bitmap copied(60, 70);
      Bitmap polygons(60, 70);
      Canvas c(copied);
      Canvas p(polygons);
      c.SetBrushColor(Blue);
      p.SetBrushColor(Blue);
      DrawCubeOn(c, at.X, at.Y, static_cast<std::uint8_t>(index));
      const bool known = index >= 1 && index <= ColorCount;
      const auto faces = CubeFaces(at.X, at.Y);
      const BgrColor shades[] = {known ? Scheme(index).Top : 0, known ? Scheme(index).Left : 0,
                                 known ? Scheme(index).Right : 0};
      p.SetPenColor(CubeOutlineColor);
      for (std::size_t k = 0; k < faces.size(); ++k) {
        if (known) {
          p.SetBrushColor(shades[k]);
          p.SetPenColor(shades[k]);
        }
        p.Polygon(faces[k]);
      }
      ASSERT_TRUE(std::equal(copied.Pixels().begin(), copied.Pixels().end(),
                             polygons.Pixels().begin()))
          << "colour " << index << " at " << at.X << "," << at.Y;
      // What they leave shows in the next shape drawn without setting a colour.
      Bitmap copiedAfter(8, 8);
      Bitmap polygonsAfter(8, 8);
      c.SetTarget(copiedAfter.Rows());
      p.SetTarget(polygonsAfter.Rows());
      const Point after[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
      c.Polygon(after);
      p.Polygon(after);
      ASSERT_TRUE(std::equal(copiedAfter.Pixels().begin(), copiedAfter.Pixels().end(),
                             polygonsAfter.Pixels().begin()))
          << "colour " << index;
    }
  }
}

// Where two cubes overlap, the one nearer the viewer is the one that shows.
struct OrderCase {
  std::string name;
  Cube farther, nearer;
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, TheNearerCubeCoversTheFartherWhereTheyOverlap) {
  const auto& c = GetParam();
  const Bitmap farAlone = Picture(PoleWith({c.farther}));
  const Bitmap nearAlone = Picture(PoleWith({c.nearer}));
  const Bitmap both = Picture(PoleWith({c.farther, c.nearer}));
  const Bitmap& empty = EmptyPicture();
  int contested = 0;
  for (int y = 0; y < PoleBitmapHeight; ++y) {
    for (int x = 0; x < PoleBitmapWidth; ++x) {
      const Pixel f = farAlone.At(x, y);
      const Pixel n = nearAlone.At(x, y);
      if (f == empty.At(x, y) || n == empty.At(x, y) || f == n) continue;
      ++contested;
      ASSERT_EQ(both.At(x, y), n) << x << "," << y;
    }
  }
  EXPECT_GT(contested, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, OrderTest,
    ::testing::Values(OrderCase{"layer_11_over_12", {1, 1, 12, 1}, {1, 1, 11, 3}},
                      OrderCase{"lower_x_over_higher", {2, 1, 1, 2}, {1, 1, 1, 5}},
                      OrderCase{"higher_y_over_lower", {4, 4, 6, 4}, {4, 5, 6, 1}},
                      OrderCase{"up_and_in_front", {5, 3, 7, 3}, {4, 4, 6, 2}},
                      OrderCase{"diagonal_in_layer", {6, 2, 9, 5}, {5, 3, 9, 4}},
                      OrderCase{"above_behind", {3, 6, 8, 1}, {4, 6, 7, 3}}),
    [](const auto& c) { return c.param.name; });

TEST(DrawWell, Layer11CoversTheWholeTopFaceOfLayer12Below) {
  // White top face below, green cube above: no white may be left.
  const Bitmap p = Picture(PoleWith({{1, 1, 12, 1}, {1, 1, 11, 3}}));
  const Pixel white = ToPixel(Scheme(1).Top);
  for (Pixel px : p.Pixels()) ASSERT_NE(px, white);
  const Bitmap alone = Picture(PoleWith({{1, 1, 12, 1}}));
  const Point o = CubeOrigin(1, 1, 12);
  EXPECT_EQ(alone.At(o.X + 20, o.Y + 11), white);  // it was there alone
}

// An unknown colour index fills with the brush left by the cube before it: that cube's
// right face, or the black of the clear at the start of the redraw.
struct UnknownCase {
  std::uint8_t before;  // 0: no cube before
  std::uint8_t index;
};

class UnknownColourTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownColourTest, FillsWithTheBrushLeftBeforeAndOutlinesInGrey) {
  const auto [before, index] = GetParam();
  std::vector<Cube> cubes{{8, 8, 1, index}};  // drawn last
  if (before != 0) cubes.push_back({1, 1, 12, before});  // drawn first, far away
  Bitmap bitmap(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(bitmap);
  // A previous redraw leaves a coloured brush behind; it must not leak into this one.
  DrawWell(canvas, Setka(), PoleWith({{3, 3, 3, 2}}));
  DrawWell(canvas, Setka(), PoleWith(cubes));
  const Pixel fill = before != 0 ? ToPixel(Scheme(before).Right) : Black;
  const Point o = CubeOrigin(8, 8, 1);
  EXPECT_EQ(bitmap.At(o.X + 20, o.Y + 11), fill);  // top face
  EXPECT_EQ(bitmap.At(o.X + 10, o.Y + 28), fill);  // left face
  EXPECT_EQ(bitmap.At(o.X + 30, o.Y + 28), fill);  // right face
  EXPECT_EQ(bitmap.At(o.X + 20, o.Y), Grey);       // top corner
  EXPECT_EQ(bitmap.At(o.X + 20, o.Y + 33), Grey);  // the edge between left and right
  EXPECT_EQ(bitmap.At(o.X, o.Y + 20), Grey);       // the left side
}

INSTANTIATE_TEST_SUITE_P(
    BeforeAndIndex, UnknownColourTest,
    ::testing::Values(UnknownCase{1, 0}, UnknownCase{2, 6}, UnknownCase{3, 255},
                      UnknownCase{4, 0}, UnknownCase{5, 7}, UnknownCase{0, 0},
                      UnknownCase{0, 200}));

TEST(DrawWell, AFullWellStaysInsideItsAreaAndItsNearestCubeShowsWhole) {
  const Bitmap p = Picture(FullWell());
  const Bitmap& empty = EmptyPicture();
  for (int y = 0; y < PoleBitmapHeight; ++y) {
    for (int x = 0; x < PoleBitmapWidth; ++x) {
      if (x >= 98 && x <= 404 && y >= 75 && y <= 527) continue;
      ASSERT_EQ(p.At(x, y), empty.At(x, y)) << x << "," << y;
    }
  }
  // The extreme cubes reach the edges of that area.
  EXPECT_NE(p.At(98, 152 + 20), empty.At(98, 152 + 20));
  EXPECT_NE(p.At(404, 152 + 20), empty.At(404, 152 + 20));
  EXPECT_NE(p.At(251, 75), empty.At(251, 75));
  EXPECT_NE(p.At(251, 527), empty.At(251, 527));
  // Cube (1, 8, 1) is drawn last and nothing covers it.
  const Point o = CubeOrigin(1, 8, 1);
  const CubeScheme& s = Scheme(1 + (1 + 8 + 1) % 5);
  EXPECT_EQ(p.At(o.X + 20, o.Y + 11), ToPixel(s.Top));
  EXPECT_EQ(p.At(o.X + 10, o.Y + 28), ToPixel(s.Left));
  EXPECT_EQ(p.At(o.X + 30, o.Y + 28), ToPixel(s.Right));
}

TEST(DrawWell, ExtremeCubesSitAtTheirReferencePoints) {
  struct Case {
    int x, y, z;
    Point at;
  };
  const Case cases[] = {
      {8, 1, 1, {231, 75}}, {1, 1, 1, {98, 152}}, {8, 8, 1, {364, 152}}, {1, 8, 12, {231, 482}}};
  for (const Case& c : cases) {
    const Point o = CubeOrigin(c.x, c.y, c.z);
    EXPECT_EQ(o.X, c.at.X);
    EXPECT_EQ(o.Y, c.at.Y);
    const Bitmap p = Picture(PoleWith({{c.x, c.y, c.z, 2}}));
    EXPECT_EQ(p.At(c.at.X + 20, c.at.Y), ToPixel(Scheme(2).Top));
    EXPECT_EQ(p.At(c.at.X + 20, c.at.Y + 45), ToPixel(Scheme(2).Right));
  }
}

// Start-up may stop before the grid exists, and a canvas has no pixels until the view lends it
// some; a redraw then does no harm.
TEST(DrawWell, WithoutGridOrPixelsDrawsWhatItCan) {
  const TPole pole = PoleWith({{8, 1, 1, 2}});
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(back);
  DrawWell(canvas, Stencil(), pole);
  EXPECT_EQ(back.At(SetkaLeft + 152, SetkaTop + 100), Black);  // no grid behind
  EXPECT_EQ(back.At(251, 86), ToPixel(Scheme(2).Top));
  std::vector<Pixel> pixels(PoleBitmapWidth, ToPixel(0x000000FF));
  Canvas nowhere(PixelRows(pixels.data(), PoleBitmapWidth, 0, PoleBitmapWidth));
  DrawWell(nowhere, Setka(), pole);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), ToPixel(0x000000FF)), PoleBitmapWidth);
}

}  // namespace
}  // namespace zalmo::render
