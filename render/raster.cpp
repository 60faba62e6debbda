// Lines and polygon fills in exact integer arithmetic, clipped without changing a pixel.
#include "render/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace zalmo::render {

std::vector<Run> RunsOf(std::vector<Point> pixels) {
  std::sort(pixels.begin(), pixels.end(),
            [](Point a, Point b) { return std::tie(a.Y, a.X) < std::tie(b.Y, b.X); });
  std::vector<Run> runs;
  for (const Point& p : pixels) {
    if (!runs.empty() && runs.back().y == p.Y && p.X <= runs.back().x1) {
      runs.back().x1 = std::max(runs.back().x1, p.X + 1);
    } else {
      runs.push_back({p.Y, p.X, p.X + 1});
    }
  }
  return runs;
}

namespace {

// Wide enough for products of two 32-bit differences and a factor of 2, so that polygons far
// outside the area still clip exactly.
using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b < 0) --q;
  return q;
}

}  // namespace

void TraceLine(Point from, Point to, int width, int height, std::vector<Point>& pixels) {
  const std::int64_t dx = std::int64_t{to.X} - from.X;
  const std::int64_t dy = std::int64_t{to.Y} - from.Y;
  // a runs along the major axis, b along the minor one.
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
  const std::int64_t m = xMajor ? std::abs(dy) : std::abs(dx);
  if (n == 0 || width <= 0 || height <= 0) return;
  const std::int64_t a0 = xMajor ? from.X : from.Y;
  const std::int64_t b0 = xMajor ? from.Y : from.X;
  const std::int64_t sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t aSize = xMajor ? width : height;
  const std::int64_t bSize = xMajor ? height : width;

  // Only the steps whose major coordinate is inside can set a pixel, so a line is never
  // walked further than the area is wide, however far its ends lie.
  const std::int64_t first = std::max<std::int64_t>(0, sa > 0 ? -a0 : a0 - (aSize - 1));
  const std::int64_t last = std::min<std::int64_t>(n, sa > 0 ? aSize - a0 : a0 + 1);
  if (first >= last) return;
  // Step i lies i * m / n along the minor axis, kept exact as q + r / n. first * m needs 64
  // unsigned bits: both are below 2^32.
  const std::uint64_t along = static_cast<std::uint64_t>(first) * static_cast<std::uint64_t>(m);
  std::int64_t q = static_cast<std::int64_t>(along / static_cast<std::uint64_t>(n));
  std::int64_t r = static_cast<std::int64_t>(along % static_cast<std::uint64_t>(n));
  for (std::int64_t i = first; i < last; ++i) {
    const std::int64_t a = a0 + sa * i;
    const std::int64_t b = b0 + sb * (2 * r >= n ? q + 1 : q);  // a half rounds away
    if (b >= 0 && b < bSize) {
      const int ia = static_cast<int>(a);
      const int ib = static_cast<int>(b);
      pixels.push_back(xMajor ? Point{ia, ib} : Point{ib, ia});
    }
    r += m;
    if (r >= n) {
      r -= n;
      ++q;
    }
  }
}

// For each row the crossings with the edges, as the first pixel at or right of the
// crossing, are paired by the even-odd rule. Each edge steps its crossing down the rows
// with an exact remainder, no division per row.
void PolygonScanner::Scan(std::span<const Point> points, int width, int height,
                          std::vector<Run>& runs) {
  const std::size_t n = points.size();
  if (n < 3 || width <= 0 || height <= 0) return;

  edges_.clear();
  int rowsFrom = height;
  int rowsTo = 0;
  for (std::size_t k = 0; k < n; ++k) {
    Point a = points[k];
    Point b = points[(k + 1) % n];
    if (a.Y == b.Y) continue;  // a level edge bounds no row
    if (a.Y > b.Y) std::swap(a, b);
    // Rows a.Y up to b.Y - 1: the upper end counts, the lower one belongs to the next edge.
    const int first = std::max(a.Y, 0);
    const int last = std::min(b.Y, height);
    if (first >= last) continue;
    const std::int64_t dx = std::int64_t{b.X} - a.X;
    const std::int64_t dy = std::int64_t{b.Y} - a.Y;
    Edge e;
    e.top = first;
    e.bottom = last;
    e.den = dy;
    // Crossing of row r: x = a.X + (r - a.Y) * dx / dy; its pixel is ceil(x), kept as q + r / den.
    const Wide v = Wide{a.X} * dy + Wide{first - std::int64_t{a.Y}} * dx + dy - 1;
    const Wide q = FloorDiv(v, dy);
    e.q = static_cast<std::int64_t>(q);
    e.r = static_cast<std::int64_t>(v - q * dy);
    const Wide qs = FloorDiv(dx, dy);
    e.qStep = static_cast<std::int64_t>(qs);
    e.rStep = static_cast<std::int64_t>(dx - qs * dy);
    edges_.push_back(e);
    rowsFrom = std::min(rowsFrom, first);
    rowsTo = std::max(rowsTo, last);
  }
  if (edges_.size() < 2) return;
  crossings_.resize(edges_.size());

  std::int64_t* xs = crossings_.data();
  for (int y = rowsFrom; y < rowsTo; ++y) {
    std::size_t c = 0;
    for (Edge& e : edges_) {
      if (y < e.top || y >= e.bottom) continue;
      const std::int64_t x = e.q;
      std::size_t i = c++;
      for (; i > 0 && xs[i - 1] > x; --i) xs[i] = xs[i - 1];
      xs[i] = x;
      e.q += e.qStep;
      e.r += e.rStep;
      if (e.r >= e.den) {
        e.r -= e.den;
        ++e.q;
      }
    }
    for (std::size_t i = 0; i + 1 < c; i += 2) {
      const std::int64_t from = std::clamp<std::int64_t>(xs[i], 0, width);
      const std::int64_t to = std::clamp<std::int64_t>(xs[i + 1], 0, width);
      if (from < to) runs.push_back({y, static_cast<int>(from), static_cast<int>(to)});
    }
  }
}

}  // namespace zalmo::render
