// The canvas operations: colours and current point kept, shapes clipped and written.
#include "render/canvas.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "render/fill.h"
#include "render/raster.h"

namespace zalmo::render {

struct Canvas::Scratch {
  PolygonScanner scanner;
  std::vector<Run> runs;
  std::vector<Point> pixels;
};

Canvas::Canvas(Bitmap& target) : Canvas(target.Rows()) {}
Canvas::Canvas(PixelRows target) : target_(target), scratch_(std::make_unique<Scratch>()) {}
// Defaulted here, where Scratch is complete, because unique_ptr needs the whole type to delete it.
// A moved-from canvas has no scratch and must be assigned to before it draws lines or polygons.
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
  // Also stops an empty target, whose width is 0, before Row is asked for a null row.
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) FillPixels(target_.Row(y) + left, right - left, brush_);
}

void Canvas::Draw(int x, int y, const Stencil& stencil) {
  Runs(x, y, stencil.Runs, ToPixel(stencil.Color));
}

void Canvas::FillRuns(int x, int y, std::span<const Run> runs) { Runs(x, y, runs, brush_); }

void Canvas::Runs(int x, int y, std::span<const Run> runs, Pixel colour) {
  const std::int64_t width = target_.Width();
  const std::int64_t height = target_.Height();
  for (const Run& run : runs) {
    // Sums are 64-bit so that a far-off position cannot overflow int before clipping. With x = -3
    // a run [1, 6) becomes [-2, 3) and is cut to [0, 3).
    const std::int64_t row = std::int64_t{y} + run.y;
    if (row < 0 || row >= height) continue;
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} + run.x0, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + run.x1, width);
    if (left >= right) continue;
    FillPixels(target_.Row(static_cast<int>(row)) + left, right - left, colour);
  }
}

void Canvas::MoveTo(int x, int y) { current_ = {x, y}; }

void Canvas::LineTo(int x, int y) {
  // The end pixel is left out here; a following LineTo starts on it and sets it.
  Line(current_, {x, y});
  current_ = {x, y};
}

void Canvas::Line(Point from, Point to) {
  std::vector<Point>& pixels = scratch_->pixels;
  // TraceLine appends, so the last line's pixels must go first.
  pixels.clear();
  TraceLine(from, to, target_.Width(), target_.Height(), pixels);
  // TraceLine yields only points inside the given size, so the writes need no check.
  for (const Point& p : pixels) target_.Row(p.Y)[p.X] = pen_;
}

void Canvas::Polygon(std::span<const Point> points) {
  const std::size_t n = points.size();
  if (n == 0 || target_.Empty()) return;
  std::vector<Run>& runs = scratch_->runs;
  runs.clear();
  scratch_->scanner.Scan(points, target_.Width(), target_.Height(), runs);
  for (const Run& run : runs) FillPixels(target_.Row(run.y) + run.x0, run.x1 - run.x0, brush_);
  // Drawn after the fill so that the pen wins on the boundary. The modulo closes the shape: with 4
  // points the last line runs from 3 to 0. Two points fill nothing but still get their line, and a
  // single point draws nothing.
  for (std::size_t k = 0; k < n; ++k) Line(points[k], points[(k + 1) % n]);
}

}  // namespace zalmo::render
