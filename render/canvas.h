// A small bitmap and a canvas that draws on it with the pixel rules the pictures were made with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zalmo::render {

// Colours as the pictures give them: 0x00BBGGRR, blue in the high byte.
using BgrColor = std::uint32_t;

// Pixels are stored 0xFFRRGGBB, one 32-bit word each, rows top to bottom: the layout of
// QImage::Format_RGB32, so a picture is shown with one copy.
using Pixel = std::uint32_t;

Pixel ToPixel(BgrColor color);

struct Point {
  int X = 0;
  int Y = 0;
};

namespace detail {

// Large blocks are mapped with all their pages at once: a bitmap is written whole as soon as
// it is made, and one call maps its pages several times faster than a page fault each
// (about 2 against 4.5 ms for the back buffer on a virtual machine). Small ones come from
// the heap.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* block, std::size_t bytes) noexcept;

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { FreePixels(block, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const { return true; }
};

}  // namespace detail

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);  // black

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  Pixel At(int x, int y) const;  // x, y inside the bitmap
  std::span<Pixel> Pixels() { return pixels_; }
  std::span<const Pixel> Pixels() const { return pixels_; }
  Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel, detail::PixelAllocator<Pixel>> pixels_;
};

namespace detail {

// One polygon edge stepped down the rows: q is the first pixel at or right of its crossing.
struct PolygonEdge {
  int top = 0;     // first row crossed
  int bottom = 0;  // one past the last row crossed
  std::int64_t q = 0, r = 0, qStep = 0, rStep = 0, den = 1;
};

// A horizontal run of pixels, relative to a polygon's first vertex: row dy, columns [x0, x1).
struct Run {
  int dy, x0, x1;
};

// A small polygon rasterised once, kept as runs, and drawn again wherever it is moved by whole
// pixels: the well draws the same three faces hundreds of times per picture.
struct CachedShape {
  std::size_t count = 0;       // vertices; 0 = unused slot
  std::array<Point, 8> delta;  // each vertex minus the first
  int left = 0, top = 0, right = 0, bottom = 0;  // bounding box of the runs, inclusive
  std::vector<Run> both;       // fill and outline together, for pen == brush
  std::vector<Run> fillOnly;   // fill pixels the outline does not cover
  std::vector<Run> outline;
};

}  // namespace detail

// Brush and pen colour persist between calls, as on the original surface.
// Every shape clips itself to the bitmap.
class Canvas {
 public:
  explicit Canvas(Bitmap& target) : bitmap_(&target) {}

  void SetBrushColor(BgrColor color);
  void SetPenColor(BgrColor color);

  // Fills [left, right) x [top, bottom) with the brush.
  void FillRect(int left, int top, int right, int bottom);
  // Filled with the brush, outlined with a one-pixel pen through the vertices (closed).
  // Fill: a vertex (x, y) is the centre of pixel (x, y), as for lines. A pixel is filled when
  // its centre lies inside by the even-odd rule; a centre exactly on an edge counts only for
  // the polygon on the edge's right (or lower) side, so polygons that share an edge fill each
  // pixel once. The fill leaves out the right and bottom boundary; the outline, the lines of
  // LineTo from each vertex to the next, covers it. The current point is unchanged.
  void Polygon(std::span<const Point> points);
  void MoveTo(int x, int y);
  // A Bresenham line from the current point to (x, y), without (x, y)'s own pixel.
  void LineTo(int x, int y);
  // Plain copy of every pixel of `source` with its top-left corner at (x, y).
  void Draw(int x, int y, const Bitmap& source);

  Bitmap& Target() { return *bitmap_; }

  // Pixels written since the canvas was made, each write counted (for measuring).
  std::uint64_t PixelWrites() const { return writes_; }
  // Small polygons are drawn from a cache of their runs; off, each is scanned afresh. The
  // pixels are the same either way (for tests and measuring).
  void SetShapeCache(bool on) { cacheOn_ = on; }

 private:
  void Line(int x0, int y0, int x1, int y1, Pixel color);
  void FillPolygon(std::span<const Point> points);
  const detail::CachedShape* Shape(std::span<const Point> points);
  void DrawRuns(Point origin, const detail::CachedShape& shape,
                const std::vector<detail::Run>& runs, Pixel color);

  Bitmap* bitmap_;
  Pixel brush_ = 0xFF000000;
  Pixel pen_ = 0xFF000000;
  Point current_{};
  std::uint64_t writes_ = 0;
  bool cacheOn_ = true;
  // Scratch space and the shape cache, kept between calls so that drawing does not allocate.
  std::vector<detail::PolygonEdge> edges_;
  std::vector<std::int64_t> crossings_;
  std::vector<std::uint8_t> mask_;
  std::array<detail::CachedShape, 16> shapes_;
  std::size_t lastShape_ = 0;
  std::size_t usedShapes_ = 0;
  std::size_t nextSlot_ = 0;
};

}  // namespace zalmo::render
