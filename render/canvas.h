// A small bitmap and a canvas that draws on it with the pixel rules the pictures were made with.
#pragma once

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
  std::vector<Pixel> pixels_;
};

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
  void Polygon(std::span<const Point> points);
  void MoveTo(int x, int y);
  // A Bresenham line from the current point to (x, y), without (x, y)'s own pixel.
  void LineTo(int x, int y);
  // Plain copy of every pixel of `source` with its top-left corner at (x, y).
  void Draw(int x, int y, const Bitmap& source);

  Bitmap& Target() { return *bitmap_; }

 private:
  Bitmap* bitmap_;
  Pixel brush_ = 0xFF000000;
  Pixel pen_ = 0xFF000000;
  Point current_{};
};

}  // namespace zalmo::render
