#include "render/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zalmo::render {

namespace {

// Wide enough for products of two 32-bit differences and a factor of 2, so that shapes far
// outside the bitmap still clip exactly.
using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b < 0) --q;
  return q;
}

Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

}  // namespace

Pixel ToPixel(BgrColor color) {
  const Pixel r = color & 0xFFu;
  const Pixel g = (color >> 8) & 0xFFu;
  const Pixel b = (color >> 16) & 0xFFu;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

Bitmap::Bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                 ToPixel(0));
}

Pixel Bitmap::At(int x, int y) const { return Row(y)[x]; }

void Canvas::SetBrushColor(BgrColor color) { brush_ = ToPixel(color); }

void Canvas::SetPenColor(BgrColor color) { pen_ = ToPixel(color); }

void Canvas::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, bitmap_->Width());
  bottom = std::min(bottom, bitmap_->Height());
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) std::fill(bitmap_->Row(y) + left, bitmap_->Row(y) + right, brush_);
  writes_ += static_cast<std::uint64_t>(right - left) * static_cast<std::uint64_t>(bottom - top);
}

void Canvas::MoveTo(int x, int y) { current_ = {x, y}; }

void Canvas::LineTo(int x, int y) {
  Line(current_.X, current_.Y, x, y, pen_);
  current_ = {x, y};
}

void Canvas::Polygon(std::span<const Point> points) {
  FillPolygon(points);
  const std::size_t n = points.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point& a = points[k];
    const Point& b = points[(k + 1) % n];
    Line(a.X, a.Y, b.X, b.Y, pen_);
  }
}

void Canvas::Draw(int x, int y, const Bitmap& source) {
  if (source.Empty() || bitmap_->Empty()) return;
  if (&source == bitmap_) {
    const Bitmap copy = source;  // rows would overlap while copying onto themselves
    Draw(x, y, copy);
    return;
  }
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + source.Width(), bitmap_->Width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + source.Height(), bitmap_->Height());
  if (left >= right || top >= bottom) return;
  const auto count = static_cast<std::size_t>(right - left);
  for (std::int64_t row = top; row < bottom; ++row) {
    const Pixel* from = source.Row(static_cast<int>(row - y)) + (left - x);
    std::memcpy(bitmap_->Row(static_cast<int>(row)) + left, from, count * sizeof(Pixel));
  }
  writes_ += count * static_cast<std::uint64_t>(bottom - top);
}

// Pixel i of the line (i = 0 the start, n = the end, left out) lies i steps along the
// major axis and round(i * m / n) along the minor one, halves rounded away from the start.
// The steps that fall inside the bitmap are found first, so a clipped line sets exactly the
// pixels the whole line would set there.
void Canvas::Line(int x0, int y0, int x1, int y1, Pixel color) {
  const int w = bitmap_->Width();
  const int h = bitmap_->Height();
  if (w <= 0 || h <= 0) return;
  const std::int64_t dx = std::int64_t{x1} - x0;
  const std::int64_t dy = std::int64_t{y1} - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady;
  const std::int64_t m = xMajor ? ady : adx;
  if (n == 0) return;
  const std::int64_t a0 = xMajor ? x0 : y0;
  const std::int64_t b0 = xMajor ? y0 : x0;
  const int sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t aSize = xMajor ? w : h;
  const std::int64_t bSize = xMajor ? h : w;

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
  const std::int64_t a = a0 + sa * first;
  const std::int64_t b = b0 + sb * j;
  const std::int64_t px = xMajor ? a : b;
  const std::int64_t py = xMajor ? b : a;

  // Offsets, not pointers: the step after the last pixel may leave the bitmap.
  Pixel* const pixels = bitmap_->Pixels().data();
  std::ptrdiff_t at = static_cast<std::ptrdiff_t>(py * w + px);
  const std::ptrdiff_t majorStep = xMajor ? sa : static_cast<std::ptrdiff_t>(sa) * w;
  const std::ptrdiff_t minorStep = xMajor ? static_cast<std::ptrdiff_t>(sb) * w : sb;
  const std::int64_t remStep = 2 * m;
  for (std::int64_t k = 0; k < count; ++k) {
    pixels[at] = color;
    at += majorStep;
    rem += remStep;
    if (rem >= den) {
      rem -= den;
      at += minorStep;
    }
  }
  writes_ += static_cast<std::uint64_t>(count);
}

// Scanline fill: for each row the crossings of the row with the edges, as the first pixel
// at or right of the crossing, paired by the even-odd rule. Each edge steps its crossing down
// the rows with an exact remainder, no division per row.
void Canvas::FillPolygon(std::span<const Point> points) {
  const int w = bitmap_->Width();
  const int h = bitmap_->Height();
  const std::size_t n = points.size();
  if (n < 3 || w <= 0 || h <= 0) return;

  edges_.clear();
  int rowsFrom = h;
  int rowsTo = 0;
  for (std::size_t k = 0; k < n; ++k) {
    Point a = points[k];
    Point b = points[(k + 1) % n];
    if (a.Y == b.Y) continue;  // a level edge bounds no row
    if (a.Y > b.Y) std::swap(a, b);
    // Rows a.Y up to b.Y - 1: the upper end counts, the lower one belongs to the next edge.
    const int first = std::max(a.Y, 0);
    const int last = std::min(b.Y, h);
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
      std::int64_t x = e.q;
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
    Pixel* row = bitmap_->Row(y);
    for (std::size_t i = 0; i + 1 < c; i += 2) {
      const std::int64_t from = std::clamp<std::int64_t>(xs[i], 0, w);
      const std::int64_t to = std::clamp<std::int64_t>(xs[i + 1], 0, w);
      if (from >= to) continue;
      std::fill(row + from, row + to, brush_);
      writes_ += static_cast<std::uint64_t>(to - from);
    }
  }
}

}  // namespace zalmo::render
