/*
 * Draws lines, polygons, rectangles and runs on small in-memory bitmaps and compares the pixels
 * with counts worked out by hand, with a slower reference method, or with the same shape drawn
 * elsewhere. A test wraps a bitmap in a canvas, sets the colours, draws, then reads the bitmap
 * back. Pen, brush and current point last from one call to the next, so the order of calls within
 * a test matters. Lines and clipping run as parameterised suites, where a new case is one more
 * entry in a list. The last tests push coordinates to the limits of int and draw on targets that
 * have no pixels at all.
 */
#include "render/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "tests/render/support.h"

namespace zalmo::render {
namespace {

using namespace fixture;

// Lines: every major-axis step from the start up to, not including, the end sets exactly one
// pixel, within half a pixel of the true line; nothing else is set.
struct LineCase {
  // Both ends are read back from a 64 x 64 bitmap, so each coordinate has to stay within 0 to 63,
  // the excluded end included.
  Point from, to;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, SetsOnePixelPerStepNearTheLineAndLeavesOutTheEnd) {
  const auto [from, to] = GetParam();
  Bitmap bitmap(64, 64);
  Canvas canvas(bitmap);
  canvas.SetPenColor(Red);
  canvas.MoveTo(from.X, from.Y);
  canvas.LineTo(to.X, to.Y);

  const Pixel pen = ToPixel(Red);
  const int dx = to.X - from.X;
  const int dy = to.Y - from.Y;
  // The longer axis sets the number of steps, and a tie counts as x. From (0, 0) to (19, 11) the
  // line is x-major and has 19 pixels, at x 0 to 18.
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int n = std::max(std::abs(dx), std::abs(dy));
  EXPECT_EQ(CountPixels(bitmap, pen), n);
  // A line from a point to itself has no steps and must set nothing. Its start and end are the
  // same pixel, so the two checks below would contradict each other.
  if (n > 0) {
    EXPECT_EQ(bitmap.At(from.X, from.Y), pen);
    EXPECT_NE(bitmap.At(to.X, to.Y), pen);
  }
  for (int i = 0; i < n; ++i) {
    // The pixel of step i across the minor axis.
    int found = 0;
    // Walks the whole bitmap across the minor axis, not just near the line, so a stray pixel in
    // this step's column or row raises the count above one.
    for (int k = 0; k < 64; ++k) {
      const int x = xMajor ? from.X + (dx < 0 ? -i : i) : k;
      const int y = xMajor ? k : from.Y + (dy < 0 ? -i : i);
      if (bitmap.At(x, y) != pen) continue;
      ++found;
      // Where the true line passes at step i. From (0, 0) to (19, 11), step 5 gives 11 * 5 / 19 =
      // 2.89, so only y = 3 is near enough. The divisor cannot be zero, because the loop body runs
      // only when the longer axis has a length.
      const double exact = xMajor ? from.Y + double(dy) * i / std::abs(dx)
                                  : from.X + double(dx) * i / std::abs(dy);
      EXPECT_LE(std::abs((xMajor ? y : x) - exact), 0.5) << "step " << i;
    }
    EXPECT_EQ(found, 1) << "step " << i;
  }
}

// Covers both directions along each axis and along both diagonals, then shallow and steep slopes,
// a single step and a line of no length. Reversed pairs matter because the excluded end changes
// sides.
INSTANTIATE_TEST_SUITE_P(
    Directions, LineTest,
    ::testing::Values(LineCase{{5, 5}, {40, 5}}, LineCase{{40, 5}, {5, 5}},
                      LineCase{{9, 3}, {9, 50}}, LineCase{{9, 50}, {9, 3}},
                      LineCase{{2, 2}, {30, 30}}, LineCase{{30, 30}, {2, 2}},
                      LineCase{{2, 30}, {30, 2}}, LineCase{{30, 2}, {2, 30}},
                      LineCase{{0, 0}, {19, 11}}, LineCase{{60, 50}, {3, 17}},
                      LineCase{{10, 0}, {17, 63}}, LineCase{{50, 60}, {41, 1}},
                      LineCase{{7, 7}, {8, 7}}, LineCase{{7, 7}, {7, 7}}));

TEST(LineTo, MovesTheCurrentPointSoLinesChainWithoutGaps) {
  Bitmap bitmap(20, 20);
  Canvas canvas(bitmap);
  canvas.SetPenColor(Red);
  canvas.MoveTo(2, 2);
  canvas.LineTo(10, 2);
  canvas.LineTo(10, 10);
  const Pixel pen = ToPixel(Red);
  EXPECT_EQ(bitmap.At(10, 2), pen);   // start of the second line
  EXPECT_NE(bitmap.At(10, 10), pen);  // end of the second line
  // Eight pixels each: x 2 to 9 on row 2, then y 2 to 9 in column 10. The corner (10, 2) belongs
  // to the second line alone, so it is neither missed nor counted twice.
  EXPECT_EQ(CountPixels(bitmap, pen), 16);
}

TEST(Polygon, FillsPixelCentresInsideAndOutlinesThroughTheVertices) {
  Bitmap bitmap(12, 12);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Red);
  const Point square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  canvas.Polygon(square);
  const Pixel brush = ToPixel(Blue);
  const Pixel pen = ToPixel(Red);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      // The outline runs through the vertices themselves, so the square from 2 to 8 is seven
      // pixels wide with its border, and the brush is left with 3 to 7.
      const bool onOutline = (x == 2 || x == 8 || y == 2 || y == 8) && x >= 2 && x <= 8 &&
                             y >= 2 && y <= 8;
      const bool inside = x > 2 && x < 8 && y > 2 && y < 8;
      const Pixel want = onOutline ? pen : inside ? brush : Black;
      EXPECT_EQ(bitmap.At(x, y), want) << x << "," << y;
    }
  }
}

// Even-odd inside test of a pixel centre, by counting edge crossings to its right: 1 inside,
// 0 outside, -1 exactly on an edge.
int CentreInside(const std::vector<Point>& poly, int px, int py) {
  bool inside = false;
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Point a = poly[k];
    const Point b = poly[(k + 1) % poly.size()];
    // Zero when the centre lies on the infinite line through a and b. The range checks that follow
    // narrow this to the edge itself. One factor is widened before each multiplication so that the
    // products are formed in 64 bits.
    const long long cross =
        static_cast<long long>(b.X - a.X) * (py - a.Y) - static_cast<long long>(b.Y - a.Y) * (px - a.X);
    if (cross == 0 && std::min(a.X, b.X) <= px && px <= std::max(a.X, b.X) &&
        std::min(a.Y, b.Y) <= py && py <= std::max(a.Y, b.Y)) {
      return -1;
    }
    // Taking one end as at or above the row and the other as strictly below counts a vertex on the
    // row once and ignores horizontal edges. For the cube's top face on row 11, only the two lower
    // edges count, one at (0, 11) and one at (40, 11).
    if ((a.Y <= py) != (b.Y <= py)) {
      // The edge crosses the row; is the crossing right of the centre?
      const bool right = (b.Y > a.Y) ? cross < 0 : cross > 0;
      // Only odd or even matters. A closed polygon crosses a row an even number of times, so for a
      // centre on no edge the parity is the same on either side.
      if (right) inside = !inside;
    }
  }
  return inside ? 1 : 0;
}

// Every pixel the outline leaves alone shows the brush exactly when its centre is inside.
TEST(Polygon, FillsExactlyThePixelsWhoseCentresAreInside) {
  const std::vector<std::vector<Point>> polygons = {
      {{0, 11}, {20, 0}, {40, 11}, {20, 22}},          // top face of a cube
      {{0, 11}, {20, 22}, {20, 45}, {0, 33}},          // left face
      {{20, 22}, {40, 11}, {40, 34}, {20, 45}},        // right face
      {{3, 2}, {44, 9}, {17, 40}},                     // slanted triangle
      {{2, 2}, {40, 2}, {40, 40}, {21, 12}, {2, 40}},  // concave
      {{25, 2}, {39, 46}, {2, 17}, {48, 17}, {11, 46}},  // self-crossing star
  };
  for (const auto& poly : polygons) {
    Bitmap bitmap(50, 50);
    Canvas canvas(bitmap);
    canvas.SetBrushColor(Blue);
    canvas.SetPenColor(Red);
    canvas.Polygon(poly);
    const Bitmap outline = Outline(poly, 50, 50, Red);
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 50; ++x) {
        // Pen pixels hide whatever the fill did beneath them, so they are checked for the pen
        // colour only and the inside test is skipped.
        if (outline.At(x, y) == ToPixel(Red)) {
          ASSERT_EQ(bitmap.At(x, y), ToPixel(Red)) << x << "," << y;
          continue;
        }
        const int inside = CentreInside(poly, x, y);
        // Has to come before the colour check, where -1 would count as true and be taken for
        // inside.
        ASSERT_NE(inside, -1) << "a centre on an edge is always on the outline";
        ASSERT_EQ(bitmap.At(x, y), inside ? ToPixel(Blue) : Black)
            << x << "," << y << " polygon " << &poly - polygons.data();
      }
    }
  }
}

TEST(Polygon, FillsBeforeOutliningSoThePenShowsOnTop) {
  Bitmap bitmap(40, 40);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Red);
  const Point face[] = {{0, 11}, {20, 0}, {40, 11}, {20, 22}};
  canvas.Polygon(face);
  // Every pixel the pen passes is pen-coloured even where the fill covered it first.
  const Bitmap outline = Outline(face, 40, 40, Red);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (outline.At(x, y) == ToPixel(Red)) {
        EXPECT_EQ(bitmap.At(x, y), ToPixel(Red)) << x << "," << y;
      }
    }
  }
  // The middle of the face, away from the outline. Without this check an outline with no fill at
  // all would pass the loop above.
  EXPECT_EQ(bitmap.At(20, 11), ToPixel(Blue));
}

// The points are joined in the order listed, so the edges cross and wind twice round the centre. A
// nonzero winding rule would paint that centre, and the even-odd rule leaves it empty, so the
// first check tells the two apart.
TEST(Polygon, CrossingEdgesFillByTheEvenOddRule) {
  Bitmap bitmap(50, 50);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Red);
  const Point star[] = {{25, 2}, {39, 46}, {2, 17}, {48, 17}, {11, 46}};
  canvas.Polygon(star);
  EXPECT_EQ(bitmap.At(25, 27), Black);           // the pentagon inside, crossed twice
  EXPECT_EQ(bitmap.At(25, 10), ToPixel(Blue));   // a point of the star
  EXPECT_EQ(bitmap.At(10, 20), ToPixel(Blue));
}

// A polygon draws its outline with lines of its own: the next LineTo still starts where
// MoveTo or the last LineTo left the current point, on every path a polygon can take.
TEST(Polygon, LeavesTheCurrentPointAsItWas) {
  struct Case {
    std::string name;
    std::vector<Point> points;
  };
  const std::vector<Case> cases = {
      {"filled and outlined", {{10, 2}, {30, 2}, {20, 20}}},
      {"two points, outline only", {{40, 5}, {90, 15}}},
      {"no points", {}},
  };
  // A colour that the polygon does not use, so that counting it finds only the line drawn
  // afterwards.
  constexpr BgrColor Green = 0x0000FF00;
  for (const Case& c : cases) {
    Bitmap bitmap(200, 40);
    Canvas canvas(bitmap);
    canvas.MoveTo(100, 30);
    canvas.LineTo(5, 30);  // the current point is now (5, 30)
    canvas.SetBrushColor(Blue);
    canvas.SetPenColor(Red);
    canvas.Polygon(c.points);
    canvas.SetPenColor(Green);
    canvas.LineTo(5, 38);
    // From (5, 30) down to, not including, (5, 38) is 8 pixels. Had the polygon left the point at
    // its first vertex (10, 2), the line would take 36 steps instead.
    EXPECT_EQ(CountPixels(bitmap, ToPixel(Green)), 8) << c.name;
    for (int y = 30; y < 38; ++y) EXPECT_EQ(bitmap.At(5, y), ToPixel(Green)) << c.name << " " << y;
  }
}

TEST(Polygon, WithFewerThanThreePointsDrawsOnlyTheOutline) {
  Bitmap bitmap(20, 20);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Red);
  const Point two[] = {{2, 3}, {12, 3}};
  canvas.Polygon(two);
  // The way out sets x 2 to 11 and the closing line back sets x 12 to 3, which together make x 2
  // to 12.
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Red)), 11);  // there and back: both ends set
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 0);
  canvas.Polygon(std::span<const Point>{});
  const Point one[] = {{5, 5}};
  canvas.Polygon(one);
  // Still 11: no points draw nothing, and a single point closes on itself with a line of no
  // length, which sets no pixel.
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Red)), 11);
}

// Faces that share edges, drawn with pen and brush of one colour, leave no pixel of their
// union empty: the union looks like the outline polygon drawn whole.
TEST(Polygon, FacesOfOneColourTileWithoutGaps) {
  for (const Tiling& t : Tilings()) {
    Bitmap whole(60, 60);
    Canvas w(whole);
    w.SetBrushColor(Red);
    w.SetPenColor(Red);
    w.Polygon(t.whole);
    Bitmap parts(60, 60);
    Canvas p(parts);
    p.SetBrushColor(Red);
    p.SetPenColor(Red);
    for (const auto& part : t.parts) p.Polygon(part);
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        // The comparison goes one way, from the whole to the parts: it looks for gaps, not for
        // pixels the parts set beyond the whole.
        if (whole.At(x, y) == ToPixel(Red)) {
          EXPECT_EQ(parts.At(x, y), ToPixel(Red)) << t.name << " gap at " << x << "," << y;
        }
      }
    }
  }
}

TEST(FillRect, CoversLeftAndTopButNotRightAndBottomWithTheBrush) {
  Bitmap bitmap(10, 10);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Red);
  canvas.FillRect(2, 3, 5, 6);
  // Columns 2 to 4 times rows 3 to 5. The corner pixels checked below pin down where those nine
  // lie.
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 9);
  EXPECT_EQ(bitmap.At(2, 3), ToPixel(Blue));
  EXPECT_EQ(bitmap.At(4, 5), ToPixel(Blue));
  EXPECT_EQ(bitmap.At(5, 5), Black);
  EXPECT_EQ(bitmap.At(4, 6), Black);
  canvas.FillRect(5, 5, 2, 2);  // turned inside out: nothing
  canvas.FillRect(3, 3, 3, 8);  // no width: nothing
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 9);
}

// A stencil sets its runs in its own colour, where they fall, and leaves every other pixel.
TEST(Draw, AStencilSetsItsRunsAndLeavesTheRest) {
  Bitmap bitmap(8, 8);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Red);
  canvas.FillRect(0, 0, 8, 8);
  // A run is a row, a first x and an x one past the last, all relative to the drawing position.
  // Here they set (2..4, 3) and (3, 5). The third run repeats (3, 3), so 4 pixels change and 60 of
  // the 64 stay red.
  canvas.Draw(2, 3, Stencil{Blue, {{0, 0, 3}, {2, 1, 2}, {0, 1, 2}}});
  EXPECT_EQ(bitmap.At(2, 3), ToPixel(Blue));
  EXPECT_EQ(bitmap.At(4, 3), ToPixel(Blue));
  EXPECT_EQ(bitmap.At(5, 3), ToPixel(Red));
  EXPECT_EQ(bitmap.At(3, 5), ToPixel(Blue));
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 4);
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Red)), 60);
}

TEST(FillRuns, SetsTheRunsInTheBrushAndKeepsBrushAndPen) {
  Bitmap bitmap(8, 8);
  Canvas canvas(bitmap);
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Red);
  const render::Run runs[] = {{0, 0, 3}, {2, 1, 2}, {0, 1, 2}};
  canvas.FillRuns(2, 3, runs);
  EXPECT_EQ(bitmap.At(2, 3), ToPixel(Blue));
  EXPECT_EQ(bitmap.At(4, 3), ToPixel(Blue));
  EXPECT_EQ(bitmap.At(3, 5), ToPixel(Blue));
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 4);
  // Draws with the pen after a fill in the brush: a fill that borrowed the pen for its colour
  // would make this line blue.
  canvas.MoveTo(0, 7);
  canvas.LineTo(2, 7);
  canvas.FillRuns(5, 7, runs);  // only its first run falls inside
  EXPECT_EQ(bitmap.At(0, 7), ToPixel(Red));
  EXPECT_EQ(bitmap.At(7, 7), ToPixel(Blue));
  // The first four plus (5, 7), (6, 7) and (7, 7). The run two rows down lands on row 9, below the
  // bitmap, and the repeated (6, 7) adds nothing.
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 7);
}

// Clipping: a shape drawn on a small bitmap sets exactly the pixels that the same shape sets
// in that window of a larger one, and nothing else anywhere.
struct ClipCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  std::string name;
  // Must add the shift to every coordinate, x and y alike, since the two drawings are compared
  // pixel by pixel at that offset.
  std::function<void(Canvas&, int shift)> draw;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, SetsWhatTheUnclippedShapeSetsInsideTheBitmap) {
  // The large bitmap is 143 x 137 with the small one's window at (60, 60). It is a valid reference
  // only while the shape fits in it whole, so unshifted coordinates must stay within -60 to 82
  // across and -60 to 76 down.
  constexpr int W = 23, H = 17, M = 60;
  Bitmap small(W, H);
  Canvas s(small);
  s.SetBrushColor(Blue);
  s.SetPenColor(Red);
  GetParam().draw(s, 0);
  Bitmap large(W + 2 * M, H + 2 * M);
  Canvas l(large);
  l.SetBrushColor(Blue);
  l.SetPenColor(Red);
  GetParam().draw(l, M);
  for (int y = 0; y < H; ++y) {
    // Equality here also rules out a line that is cut at the border and restarted from a rounded
    // point, since its later pixels could then sit one off.
    for (int x = 0; x < W; ++x) ASSERT_EQ(small.At(x, y), large.At(x + M, y + M)) << x << "," << y;
  }
}

void Poly(Canvas& c, int shift, std::vector<Point> points) {
  // Shifts the function's own copy, so the points a case passes in are not changed.
  for (Point& p : points) p = {p.X + shift, p.Y + shift};
  c.Polygon(points);
}

void Line(Canvas& c, int shift, Point a, Point b) {
  c.MoveTo(a.X + shift, a.Y + shift);
  c.LineTo(b.X + shift, b.Y + shift);
}

// Runs across a 9 x 7 area and beyond it on either side.
Stencil Cross() {
  // Reaches from x -4 to 12 and from y -2 to 8, so it overhangs the area on all four sides. Its
  // colour is neither the pen's nor the brush's in the clipping tests, which shows that a stencil
  // brings its own.
  return {0x0000FF00, {{3, -4, 13}, {-2, 4, 5}, {0, 0, 9}, {6, 2, 3}, {8, 4, 5}}};
}

// Some cases aim at a particular shortcut. The line that misses the corner runs along x + y = -10,
// so its bounding box overlaps the bitmap though no pixel does. The line to the right edge ends at
// x = 23, one past the last column, so only its excluded end is outside.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ClipTest,
    ::testing::Values(
        ClipCase{"line_across", [](Canvas& c, int s) { Line(c, s, {-30, -20}, {50, 35}); }},
        ClipCase{"line_in_from_left", [](Canvas& c, int s) { Line(c, s, {-40, 3}, {10, 9}); }},
        ClipCase{"line_out_to_bottom", [](Canvas& c, int s) { Line(c, s, {20, 5}, {1, 55}); }},
        ClipCase{"line_out_up_left", [](Canvas& c, int s) { Line(c, s, {12, 8}, {-30, -50}); }},
        ClipCase{"line_out_to_right_edge", [](Canvas& c, int s) { Line(c, s, {5, 16}, {23, 3}); }},
        ClipCase{"line_above", [](Canvas& c, int s) { Line(c, s, {-10, -5}, {40, -1}); }},
        ClipCase{"line_misses_corner", [](Canvas& c, int s) { Line(c, s, {-20, 10}, {10, -20}); }},
        ClipCase{"polygon_over_left_edge",
                 [](Canvas& c, int s) { Poly(c, s, {{-15, 2}, {10, 8}, {-5, 16}}); }},
        ClipCase{"polygon_over_every_edge",
                 [](Canvas& c, int s) { Poly(c, s, {{11, -30}, {55, 8}, {11, 50}, {-33, 8}}); }},
        ClipCase{"polygon_over_bottom_right",
                 [](Canvas& c, int s) { Poly(c, s, {{15, 10}, {40, 12}, {30, 40}}); }},
        ClipCase{"polygon_outside",
                 [](Canvas& c, int s) { Poly(c, s, {{30, 2}, {50, 2}, {40, 14}}); }},
        ClipCase{"polygon_covers_all",
                 [](Canvas& c, int s) { Poly(c, s, {{-50, -50}, {70, -40}, {60, 60}, {-40, 55}}); }},
        ClipCase{"fillrect_overhanging",
                 [](Canvas& c, int s) { c.FillRect(-5 + s, 12 + s, 30 + s, 40 + s); }},
        ClipCase{"fillrect_outside",
                 [](Canvas& c, int s) { c.FillRect(-9 + s, -9 + s, -1 + s, 5 + s); }},
        ClipCase{"stencil_up_left", [](Canvas& c, int s) { c.Draw(-4 + s, -3 + s, Cross()); }},
        ClipCase{"stencil_down_right", [](Canvas& c, int s) { c.Draw(17 + s, 12 + s, Cross()); }},
        ClipCase{"stencil_outside", [](Canvas& c, int s) { c.Draw(23 + s, -20 + s, Cross()); }},
        ClipCase{"runs_in_the_brush_up_left",
                 [](Canvas& c, int s) { c.FillRuns(-4 + s, -3 + s, Cross().Runs); }},
        ClipCase{"runs_in_the_brush_down_right",
                 [](Canvas& c, int s) { c.FillRuns(17 + s, 12 + s, Cross().Runs); }}),
    [](const auto& c) { return c.param.name; });

TEST(Clipping, ShapesFarOutsideTheIntRangeEdgesStayExact) {
  Bitmap bitmap(16, 12);
  Canvas canvas(bitmap);
  canvas.SetPenColor(Red);
  // The two ends are 4294967295 apart, more than an int can hold, yet row 7 must come out complete
  // and the diagonal below must still pass exactly through x == y.
  canvas.MoveTo(INT_MIN, 7);
  canvas.LineTo(INT_MAX, 7);
  canvas.MoveTo(INT_MIN, INT_MIN);
  canvas.LineTo(INT_MAX, INT_MAX);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(bitmap.At(x, y) == ToPixel(Red), y == 7 || x == y) << x << "," << y;
    }
  }
  canvas.SetBrushColor(Blue);
  canvas.SetPenColor(Blue);
  const Point huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  canvas.Polygon(huge);
  // All four edges lie far outside, so every one of the 192 pixels has to come from the fill.
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Blue)), 16 * 12);
  canvas.SetBrushColor(Red);
  canvas.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Red)), 16 * 12);
  const Point nearMax[] = {{INT_MAX - 4, INT_MAX - 9}, {INT_MAX, INT_MAX}, {INT_MAX - 7, INT_MAX}};
  const Point nearMin[] = {{INT_MIN, INT_MIN + 3}, {INT_MIN + 6, INT_MIN}, {INT_MIN + 2, INT_MIN + 8}};
  canvas.Polygon(nearMax);
  canvas.Polygon(nearMin);
  // Adding the stencil's offsets to these positions goes beyond the int range. A pixel that
  // wrapped round into the bitmap would show in the stencil's colour and lower the red count.
  canvas.Draw(INT_MAX, INT_MIN, Cross());
  canvas.Draw(INT_MIN, INT_MAX, Cross());
  EXPECT_EQ(CountPixels(bitmap, ToPixel(Red)), 16 * 12);
}

// Rows with no width or no height over real pixels: nothing may reach those pixels.
TEST(Clipping, AnEmptyTargetTakesEveryShapeWithoutWriting) {
  // Zero width, zero height and a negative width are all to be treated as empty.
  for (const auto& [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}}) {
    // Real memory stands behind each empty target, so a stray write shows up as a missing red
    // pixel in the count at the end.
    std::vector<Pixel> pixels(16, ToPixel(Red));
    Canvas canvas(PixelRows(pixels.data(), width, height, 4));
    canvas.SetBrushColor(Blue);
    canvas.SetPenColor(Blue);
    canvas.FillRect(0, 0, 10, 10);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 5);
    const Point tri[] = {{0, 0}, {5, 0}, {0, 5}};
    canvas.Polygon(tri);
    canvas.Draw(0, 0, Cross());
    canvas.FillRuns(0, 0, Cross().Runs);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), ToPixel(Red)), 16) << width << "x" << height;
  }
}

}  // namespace
}  // namespace zalmo::render
