// The rasteriser: which pixels a line or a polygon covers inside a width x height area.
// It knows no bitmap; the canvas writes what it finds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/pixel.h"

namespace zalmo::render {

// Pixels [x0, x1) of row y.
struct Run {
  int y = 0;
  int x0 = 0;
  int x1 = 0;
};

// Appends the pixels of the line from `from` to `to` that lie in [0, width) x [0, height),
// the end's own pixel left out. Pixel i (0 the start, n the end) lies i steps along the
// major axis and round(i * m / n) along the minor one, halves rounded away from the start.
// A clipped line sets exactly the pixels the whole line would set there.
void TraceLine(Point from, Point to, int width, int height, std::vector<Point>& pixels);

// The pixels as runs: sorted by row, then column, each pixel once however often it is listed.
std::vector<Run> RunsOf(std::vector<Point> pixels);

class PolygonScanner {
 public:
  // Appends, row by row from the top, the runs the closed polygon fills inside
  // [0, width) x [0, height). A pixel is filled when its centre is inside by the even-odd
  // rule; a centre exactly on an edge counts only for the polygon on the edge's right (or
  // lower) side, so polygons sharing an edge fill each pixel once. Fewer than three points
  // fill nothing.
  void Scan(std::span<const Point> points, int width, int height, std::vector<Run>& runs);

 private:
  // One edge stepped down the rows: q + r / den is where it crosses the current row, q the
  // first pixel at or right of the crossing.
  struct Edge {
    int top = 0;     // first row crossed
    int bottom = 0;  // one past the last row crossed
    std::int64_t q = 0, r = 0, qStep = 0, rStep = 0, den = 1;
  };

  // Kept between calls so that scanning does not allocate.
  std::vector<Edge> edges_;
  std::vector<std::int64_t> crossings_;
};

}  // namespace zalmo::render
