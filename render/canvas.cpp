#include "render/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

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

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1) that lies in
// [0, w) x [0, h), the end's own pixel left out. Pixel i (i = 0 the start, n the end) lies i
// steps along the major axis and round(i * m / n) along the minor one, halves rounded away
// from the start. The steps that fall inside are found first, so a clipped line sets
// exactly the pixels the whole line would set there.
template <typename Plot>
void TraceLine(int x0, int y0, int x1, int y1, int w, int h, Plot&& plot) {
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
  int a = static_cast<int>(a0 + sa * first);
  int b = static_cast<int>(b0 + sb * j);
  const std::int64_t remStep = 2 * m;
  for (std::int64_t k = 0; k < count; ++k) {
    if (xMajor) {
      plot(a, b);
    } else {
      plot(b, a);
    }
    a += sa;
    rem += remStep;
    if (rem >= den) {
      rem -= den;
      b += sb;
    }
  }
}

// Calls span(y, from, to) for the pixels [from, to) of row y that the polygon fills, inside
// [0, w) x [0, h). For each row the crossings with the edges, as the first pixel at or right
// of the crossing, are paired by the even-odd rule. Each edge steps its crossing down the
// rows with an exact remainder, no division per row.
template <typename Span>
void ScanPolygon(std::span<const Point> points, int w, int h,
                 std::vector<detail::PolygonEdge>& edges, std::vector<std::int64_t>& crossings,
                 Span&& span) {
  const std::size_t n = points.size();
  if (n < 3 || w <= 0 || h <= 0) return;

  edges.clear();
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
    detail::PolygonEdge e;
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
    edges.push_back(e);
    rowsFrom = std::min(rowsFrom, first);
    rowsTo = std::max(rowsTo, last);
  }
  if (edges.size() < 2) return;
  crossings.resize(edges.size());

  std::int64_t* xs = crossings.data();
  for (int y = rowsFrom; y < rowsTo; ++y) {
    std::size_t c = 0;
    for (detail::PolygonEdge& e : edges) {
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
      const std::int64_t from = std::clamp<std::int64_t>(xs[i], 0, w);
      const std::int64_t to = std::clamp<std::int64_t>(xs[i + 1], 0, w);
      if (from < to) span(y, static_cast<int>(from), static_cast<int>(to));
    }
  }
}

// Short runs are the bulk of a picture: four pixels a store, the last store overlapping.
[[gnu::always_inline]] inline void FillPixels(Pixel* p, std::ptrdiff_t n, Pixel color) {
  if (n < 4) {
    for (std::ptrdiff_t i = 0; i < n; ++i) p[i] = color;
    return;
  }
  const Pixel four[4] = {color, color, color, color};
  std::ptrdiff_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(p + i, four, sizeof four);
    std::memcpy(p + i + 4, four, sizeof four);
  }
  if (i + 4 <= n) {
    std::memcpy(p + i, four, sizeof four);
    i += 4;
  }
  if (i < n) std::memcpy(p + n - 4, four, sizeof four);
}

// Polygons up to this many vertices and this size in pixels are cached as runs.
constexpr std::size_t CachedVertices = 8;
constexpr std::int64_t CachedExtent = 128;

}  // namespace

namespace detail {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZALMO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZALMO_ADDRESS_SANITIZER 1
#endif

#ifdef ZALMO_ADDRESS_SANITIZER
// The sanitizer guards heap blocks only: every bitmap stays on the heap so overruns are caught.
constexpr std::size_t MappedFrom = SIZE_MAX;
#else
constexpr std::size_t MappedFrom = 256 * 1024;
#endif

}  // namespace

void* AllocatePixels(std::size_t bytes) {
  if (bytes < MappedFrom) return ::operator new(bytes);
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void FreePixels(void* block, std::size_t bytes) noexcept {
  if (bytes < MappedFrom) {
    ::operator delete(block);
  } else {
    munmap(block, bytes);
  }
}

}  // namespace detail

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
  for (int y = top; y < bottom; ++y) FillPixels(bitmap_->Row(y) + left, right - left, brush_);
  writes_ += static_cast<std::uint64_t>(right - left) * static_cast<std::uint64_t>(bottom - top);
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

void Canvas::MoveTo(int x, int y) { current_ = {x, y}; }

void Canvas::LineTo(int x, int y) {
  Line(current_.X, current_.Y, x, y, pen_);
  current_ = {x, y};
}

void Canvas::Line(int x0, int y0, int x1, int y1, Pixel color) {
  Pixel* const pixels = bitmap_->Pixels().data();
  const int w = bitmap_->Width();
  TraceLine(x0, y0, x1, y1, w, bitmap_->Height(), [&](int x, int y) {
    pixels[static_cast<std::ptrdiff_t>(y) * w + x] = color;
    ++writes_;
  });
}

void Canvas::FillPolygon(std::span<const Point> points) {
  ScanPolygon(points, bitmap_->Width(), bitmap_->Height(), edges_, crossings_,
              [&](int y, int from, int to) {
                Pixel* row = bitmap_->Row(y);
                FillPixels(row + from, to - from, brush_);
                writes_ += static_cast<std::uint64_t>(to - from);
              });
}

void Canvas::Polygon(std::span<const Point> points) {
  const std::size_t n = points.size();
  if (n == 0 || bitmap_->Empty()) return;
  if (const detail::CachedShape* shape = Shape(points)) {
    if (pen_ == brush_) {
      DrawRuns(points[0], *shape, shape->both, pen_);
    } else {
      DrawRuns(points[0], *shape, shape->fillOnly, brush_);
      DrawRuns(points[0], *shape, shape->outline, pen_);
    }
    return;
  }
  FillPolygon(points);
  for (std::size_t k = 0; k < n; ++k) {
    const Point& a = points[k];
    const Point& b = points[(k + 1) % n];
    Line(a.X, a.Y, b.X, b.Y, pen_);
  }
}

// The runs of a small polygon, from the cache or rasterised now into a mask of its bounding
// box. Fill and outline pixels depend only on the vertices' offsets from each other, so the
// runs serve wherever the polygon is moved by whole pixels. Null when too large to keep.
const detail::CachedShape* Canvas::Shape(std::span<const Point> points) {
  const std::size_t n = points.size();
  if (!cacheOn_ || n < 3 || n > CachedVertices) return nullptr;
  const Point origin = points[0];
  std::array<Point, CachedVertices> delta{};
  std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::size_t k = 1; k < n; ++k) {
    const std::int64_t dx = std::int64_t{points[k].X} - origin.X;
    const std::int64_t dy = std::int64_t{points[k].Y} - origin.Y;
    minX = std::min(minX, dx);
    maxX = std::max(maxX, dx);
    minY = std::min(minY, dy);
    maxY = std::max(maxY, dy);
    delta[k] = {static_cast<int>(dx), static_cast<int>(dy)};  // checked below before use
  }
  if (maxX - minX >= CachedExtent || maxY - minY >= CachedExtent) return nullptr;
  const auto same = [&](const detail::CachedShape& s) {
    return s.count == n && std::equal(delta.begin(), delta.begin() + n, s.delta.begin(),
                                      [](Point a, Point b) { return a.X == b.X && a.Y == b.Y; });
  };
  // Shapes tend to come round in the same order: look after the last one found first.
  for (std::size_t i = 1; i <= usedShapes_; ++i) {
    const std::size_t slot = (lastShape_ + i) % usedShapes_;
    if (same(shapes_[slot])) {
      lastShape_ = slot;
      return &shapes_[slot];
    }
  }

  detail::CachedShape& shape = shapes_[nextSlot_];
  lastShape_ = nextSlot_;
  nextSlot_ = (nextSlot_ + 1) % shapes_.size();
  usedShapes_ = std::max(usedShapes_, lastShape_ + 1);
  shape.count = n;
  shape.delta = delta;
  shape.left = static_cast<int>(minX);
  shape.top = static_cast<int>(minY);
  shape.right = static_cast<int>(maxX);
  shape.bottom = static_cast<int>(maxY);
  shape.both.clear();
  shape.fillOnly.clear();
  shape.outline.clear();

  // Rasterise at the mask's origin with the same rules as on the bitmap: 1 fill, 2 outline.
  const int w = static_cast<int>(maxX - minX + 1);
  const int h = static_cast<int>(maxY - minY + 1);
  mask_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  std::array<Point, CachedVertices> local{};
  for (std::size_t k = 0; k < n; ++k) {
    local[k] = {static_cast<int>(delta[k].X - minX), static_cast<int>(delta[k].Y - minY)};
  }
  const std::span<const Point> localPoints(local.data(), n);
  ScanPolygon(localPoints, w, h, edges_, crossings_, [&](int y, int from, int to) {
    std::fill(mask_.begin() + y * w + from, mask_.begin() + y * w + to, std::uint8_t{1});
  });
  for (std::size_t k = 0; k < n; ++k) {
    const Point a = local[k];
    const Point b = local[(k + 1) % n];
    TraceLine(a.X, a.Y, b.X, b.Y, w, h, [&](int x, int y) { mask_[y * w + x] = 2; });
  }
  const auto collect = [&](std::vector<detail::Run>& runs, auto wanted) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = mask_.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w;) {
        if (!wanted(row[x])) {
          ++x;
          continue;
        }
        const int from = x;
        while (x < w && wanted(row[x])) ++x;
        runs.push_back({static_cast<int>(y + minY), static_cast<int>(from + minX),
                        static_cast<int>(x + minX)});
      }
    }
  };
  collect(shape.both, [](std::uint8_t v) { return v != 0; });
  collect(shape.fillOnly, [](std::uint8_t v) { return v == 1; });
  collect(shape.outline, [](std::uint8_t v) { return v == 2; });
  return &shape;
}

void Canvas::DrawRuns(Point origin, const detail::CachedShape& shape,
                      const std::vector<detail::Run>& runs, Pixel color) {
  const int w = bitmap_->Width();
  const int h = bitmap_->Height();
  // Sums inside int: every vertex, so every box corner, is an int point.
  if (origin.X + shape.left >= 0 && origin.X + shape.right < w && origin.Y + shape.top >= 0 &&
      origin.Y + shape.bottom < h) {
    Pixel* const base = bitmap_->Row(origin.Y) + origin.X;
    for (const detail::Run& run : runs) {
      FillPixels(base + static_cast<std::ptrdiff_t>(run.dy) * w + run.x0, run.x1 - run.x0, color);
      writes_ += static_cast<std::uint64_t>(run.x1 - run.x0);
    }
    return;
  }
  for (const detail::Run& run : runs) {
    const int y = origin.Y + run.dy;
    if (y < 0 || y >= h) continue;
    // A run's end is one past the box: wide enough for a box that ends at INT_MAX.
    const std::int64_t from = std::max<std::int64_t>(std::int64_t{origin.X} + run.x0, 0);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{origin.X} + run.x1, w);
    if (from >= to) continue;
    FillPixels(bitmap_->Row(y) + from, to - from, color);
    writes_ += static_cast<std::uint64_t>(to - from);
  }
}

}  // namespace zalmo::render
