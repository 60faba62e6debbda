// The canvas operations: colours and current point kept, shapes clipped and written.
#include "render/canvas.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "render/fill.h"
#include "render/raster.h"
#include "render/shape_cache.h"

namespace zalmo::render {

// Kept behind a pointer so that the header needs neither the scanner nor the cache. Moving a
// canvas hands this over, so a moved-from canvas must be assigned a new value before it draws a
// line or a polygon.
struct Canvas::Scratch {
  PolygonScanner scanner;
  std::vector<Run> runs;
  std::vector<Point> pixels;
  ShapeCache shapes;
};

namespace {

// Writes a cached shape's runs with the shape's first vertex at `origin`; returns the pixels
// written.
std::uint64_t DrawRuns(const PixelRows& bitmap, Point origin, const CachedShape& shape,
                       const RunList& list, Pixel color) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  // Sums inside int: every vertex, so every box corner, is an int point.
  if (origin.X + shape.left >= 0 && origin.X + shape.right < w && origin.Y + shape.top >= 0 &&
      origin.Y + shape.bottom < h) {
    // Wholly inside, the common case: no clipping, and the count known in advance.
    Pixel* const base = bitmap.Row(origin.Y) + origin.X;
    // Run coordinates are offsets from the first vertex and may be negative. With the origin at
    // (10, 5), a run y = 2, x0 = -3, x1 = 4 fills 7 pixels of row 7, columns 7 to 13.
    for (const Run& run : list.runs) {
      FillPixels(base + run.y * bitmap.Stride() + run.x0, run.x1 - run.x0, color);
    }
    return list.pixels;
  }
  std::uint64_t writes = 0;
  for (const Run& run : list.runs) {
    const int y = origin.Y + run.y;
    if (y < 0 || y >= h) continue;
    // A run's end is one past the box: wide enough for a box that ends at INT_MAX.
    const std::int64_t from = std::max<std::int64_t>(std::int64_t{origin.X} + run.x0, 0);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{origin.X} + run.x1, w);
    // A run wholly beside the bitmap ends up reversed: at width 10, columns 12 to 15 give from =
    // 12, to = 10. Skipping it here also keeps a negative length out of the unsigned count.
    if (from >= to) continue;
    FillPixels(bitmap.Row(y) + from, to - from, color);
    writes += static_cast<std::uint64_t>(to - from);
  }
  return writes;
}

}  // namespace

Canvas::Canvas(Bitmap& target) : Canvas(target.Rows()) {}
Canvas::Canvas(PixelRows target) : target_(target), scratch_(std::make_unique<Scratch>()) {}
// Defaulted here, where Scratch is complete, because the unique_ptr has to be able to delete it.
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;
Canvas::~Canvas() = default;

void Canvas::SetBrushColor(BgrColor color) { brush_ = ToPixel(color); }

void Canvas::SetPenColor(BgrColor color) { pen_ = ToPixel(color); }

void Canvas::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, target_.Width());
  bottom = std::min(bottom, target_.Height());
  // Catches reversed rectangles, those wholly outside and an empty target, before the differences
  // are cast to unsigned.
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) FillPixels(target_.Row(y) + left, right - left, brush_);
  writes_ += static_cast<std::uint64_t>(right - left) * static_cast<std::uint64_t>(bottom - top);
}

// Uses the stencil's own colour and leaves brush and pen alone. Positions are summed in 64 bits,
// so a stencil placed far outside is clipped without overflow.
void Canvas::Draw(int x, int y, const Stencil& stencil) {
  const Pixel colour = ToPixel(stencil.Color);
  const std::int64_t width = target_.Width();
  const std::int64_t height = target_.Height();
  for (const Run& run : stencil.Runs) {
    const std::int64_t row = std::int64_t{y} + run.y;
    if (row < 0 || row >= height) continue;
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} + run.x0, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + run.x1, width);
    if (left >= right) continue;
    std::fill(target_.Row(static_cast<int>(row)) + left, target_.Row(static_cast<int>(row)) + right,
              colour);
    writes_ += static_cast<std::uint64_t>(right - left);
  }
}

void Canvas::MoveTo(int x, int y) { current_ = {x, y}; }

void Canvas::LineTo(int x, int y) {
  // Drawn before the current point moves, since the line starts at the old one.
  Line(current_, {x, y});
  current_ = {x, y};
}

void Canvas::Line(Point from, Point to) {
  std::vector<Point>& pixels = scratch_->pixels;
  pixels.clear();
  TraceLine(from, to, target_.Width(), target_.Height(), pixels);
  // No bounds check here: TraceLine is given the target's size and must return only pixels inside
  // it.
  for (const Point& p : pixels) target_.Row(p.Y)[p.X] = pen_;
  writes_ += pixels.size();
}

void Canvas::Polygon(std::span<const Point> points) {
  const std::size_t n = points.size();
  // Without points there is no first vertex to place the shape by.
  if (n == 0 || target_.Empty()) return;
  if (const CachedShape* shape = cacheOn_ ? scratch_->shapes.Find(points) : nullptr) {
    // With equal colours one pass over the combined runs does; otherwise the fill and the outline
    // each need their own colour.
    if (pen_ == brush_) {
      writes_ += DrawRuns(target_, points[0], *shape, shape->both, pen_);
    } else {
      writes_ += DrawRuns(target_, points[0], *shape, shape->fillOnly, brush_);
      writes_ += DrawRuns(target_, points[0], *shape, shape->outline, pen_);
    }
    return;
  }
  std::vector<Run>& runs = scratch_->runs;
  runs.clear();
  // The runs must come back already clipped to the size passed in, as the loop below writes them
  // unchecked.
  scratch_->scanner.Scan(points, target_.Width(), target_.Height(), runs);
  for (const Run& run : runs) {
    FillPixels(target_.Row(run.y) + run.x0, run.x1 - run.x0, brush_);
    writes_ += static_cast<std::uint64_t>(run.x1 - run.x0);
  }
  // After the fill, so the pen wins where they overlap. The modulo closes the shape: of four
  // vertices, the last line runs from 3 back to 0. Each line omits its end pixel, which the next
  // one draws as its start.
  for (std::size_t k = 0; k < n; ++k) Line(points[k], points[(k + 1) % n]);
}

}  // namespace zalmo::render
