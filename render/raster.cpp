// Lines and polygon fills in exact integer arithmetic, clipped without changing a pixel.
#include "render/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zalmo::render {

std::vector<Run> RunsOf(std::vector<Point> pixels) {
  // Sorted as one number each, row above column: several times faster than comparing pairs,
  // and the grid's ten thousand pixels are sorted at every start.
  std::vector<std::uint64_t> keys;
  keys.reserve(pixels.size());
  for (const Point& p : pixels) {
    keys.push_back(std::uint64_t{static_cast<std::uint32_t>(p.Y) ^ 0x80000000u} << 32 |
                   (static_cast<std::uint32_t>(p.X) ^ 0x80000000u));
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    pixels[i] = {static_cast<int>(static_cast<std::uint32_t>(keys[i]) ^ 0x80000000u),
                 static_cast<int>(static_cast<std::uint32_t>(keys[i] >> 32) ^ 0x80000000u)};
  }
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

// Wide enough for products of two 32-bit differences and a factor of 2, so that shapes far
// outside the area still clip exactly.
using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b < 0) --q;
  return q;
}

Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

}  // namespace

void TraceLine(Point from, Point to, int width, int height, std::vector<Point>& pixels) {
  if (width <= 0 || height <= 0) return;
  const std::int64_t dx = std::int64_t{to.X} - from.X;
  const std::int64_t dy = std::int64_t{to.Y} - from.Y;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  // a runs along the major axis, b along the minor one.
  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady;
  const std::int64_t m = xMajor ? ady : adx;
  if (n == 0) return;
  const std::int64_t a0 = xMajor ? from.X : from.Y;
  const std::int64_t b0 = xMajor ? from.Y : from.X;
  const int sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t aSize = xMajor ? width : height;
  const std::int64_t bSize = xMajor ? height : width;

  // The steps [lo, hi) whose pixel is inside: first along a, then along b.
  Wide lo = 0;
  Wide hi = n;
  if (sa > 0) {
    lo = std::max<Wide>(lo, -a0);
    hi = std::min<Wide>(hi, aSize - a0);
  } else {
    lo = std::max<Wide>(lo, a0 - (aSize - 1));
    hi = std::min<Wide>(hi, a0 + 1);
  }
  const std::int64_t jLo = sb > 0 ? -b0 : b0 - (bSize - 1);
  const std::int64_t jHi = sb > 0 ? bSize - 1 - b0 : b0;
  if (m == 0) {
    if (jLo > 0 || jHi < 0) return;
  } else {
    lo = std::max<Wide>(lo, CeilDiv(Wide{2} * n * jLo - n, Wide{2} * m));
    hi = std::min<Wide>(hi, CeilDiv(Wide{2} * n * jHi + n, Wide{2} * m));
  }
  if (lo >= hi) return;

  const auto first = static_cast<std::int64_t>(lo);
  const auto count = static_cast<std::int64_t>(hi - lo);
  const std::int64_t den = 2 * n;
  const Wide t = Wide{2} * first * m + n;
  const auto j = static_cast<std::int64_t>(FloorDiv(t, den));
  std::int64_t rem = static_cast<std::int64_t>(t - Wide{j} * den);
  int a = static_cast<int>(a0 + sa * first);
  int b = static_cast<int>(b0 + sb * j);
  const std::int64_t remStep = 2 * m;
  for (std::int64_t k = 0; k < count; ++k) {
    pixels.push_back(xMajor ? Point{a, b} : Point{b, a});
    a += sa;
    rem += remStep;
    if (rem >= den) {
      rem -= den;
      b += sb;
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
