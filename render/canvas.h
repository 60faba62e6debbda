// The canvas: a brush, a pen and a current point, and the few operations that draw with
// them on pixels the caller owns.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/bitmap.h"
#include "render/pixel.h"
#include "render/raster.h"

namespace zalmo::render {

// A drawing in one colour kept as the pixels it sets, row runs in any order: for a picture
// that is mostly background, such as the well's grid (ten thousand pixels, where its bitmap
// holds 152,500).
struct Stencil {
  BgrColor Color = 0;
  std::vector<Run> Runs;
};

// Brush and pen colour and the current point stay as set until the next call changes them,
// the way the pictures were drawn: a cube sets its colours, then draws three faces.
// Every shape clips itself to the bitmap.
class Canvas {
 public:
  explicit Canvas(Bitmap& target);
  // Draws on rows owned elsewhere; without them, on nothing until SetTarget.
  explicit Canvas(PixelRows target = {});
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  ~Canvas();

  void SetBrushColor(BgrColor color);
  void SetPenColor(BgrColor color);

  // Fills [left, right) x [top, bottom) with the brush.
  void FillRect(int left, int top, int right, int bottom);
  // Filled with the brush, then outlined with a one-pixel pen through the vertices (closed).
  // Fill: a vertex (x, y) is the centre of pixel (x, y), as for lines. A pixel is filled when
  // its centre lies inside by the even-odd rule; a centre exactly on an edge counts only for
  // the polygon on the edge's right (or lower) side, so polygons that share an edge fill each
  // pixel once. The fill leaves out the right and bottom boundary; the outline, the lines of
  // LineTo from each vertex to the next, covers it. The current point is unchanged.
  void Polygon(std::span<const Point> points);
  void MoveTo(int x, int y);
  // A Bresenham line from the current point to (x, y), without (x, y)'s own pixel; (x, y)
  // becomes the current point.
  void LineTo(int x, int y);
  // The stencil's pixels in its colour, its (0, 0) at (x, y); every other pixel stays as it is.
  void Draw(int x, int y, const Stencil& stencil);
  // The runs' pixels in the brush, their (0, 0) at (x, y): a shape traced once, drawn again.
  void FillRuns(int x, int y, std::span<const Run> runs);

  const PixelRows& Target() const { return target_; }
  // Further drawing goes to `target`; colours and current point stay.
  void SetTarget(PixelRows target) { target_ = target; }

 private:
  struct Scratch;

  void Line(Point from, Point to);
  void Runs(int x, int y, std::span<const Run> runs, Pixel colour);

  PixelRows target_;
  Pixel brush_ = 0xFF000000;
  Pixel pen_ = 0xFF000000;
  Point current_{};
  // The rasteriser's scratch space, kept between calls so that drawing does not allocate.
  std::unique_ptr<Scratch> scratch_;
};

}  // namespace zalmo::render
