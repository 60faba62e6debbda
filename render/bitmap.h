// A bitmap: width, height and rows of pixels, top to bottom. The program draws on the window's
// own pixels (PixelRows); bitmaps serve the tools, the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "render/pixel.h"

namespace zalmo::render {

// Rows of pixels owned elsewhere: a bitmap's, or the part of a window's picture a view covers.
// Rows are `stride` pixels apart.
class PixelRows {
 public:
  PixelRows() = default;
  // Empty unless both sizes are positive and there are pixels.
  PixelRows(Pixel* first, int width, int height, std::ptrdiff_t stride) {
    if (first == nullptr || width <= 0 || height <= 0 || stride < width) return;
    first_ = first;
    width_ = width;
    height_ = height;
    stride_ = stride;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::ptrdiff_t Stride() const { return stride_; }
  bool Empty() const { return first_ == nullptr; }
  Pixel* Row(int y) const { return first_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  // One past the last pixel of the last row.
  const Pixel* End() const { return Empty() ? nullptr : Row(height_ - 1) + width_; }

 private:
  Pixel* first_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::ptrdiff_t stride_ = 0;
};

class Bitmap {
 public:
  Bitmap() = default;
  // Black; empty unless both sizes are positive.
  Bitmap(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    pixels_.assign(RowStart(height), ToPixel(0));
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  Pixel At(int x, int y) const { return Row(y)[x]; }  // x, y inside the bitmap
  std::span<Pixel> Pixels() { return pixels_; }
  std::span<const Pixel> Pixels() const { return pixels_; }
  Pixel* Row(int y) { return pixels_.data() + RowStart(y); }
  const Pixel* Row(int y) const { return pixels_.data() + RowStart(y); }
  // Its rows, for a canvas; valid until the bitmap is resized, assigned or destroyed.
  PixelRows Rows() { return {pixels_.data(), width_, height_, width_}; }

 private:
  std::size_t RowStart(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace zalmo::render
