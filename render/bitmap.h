// A bitmap: width, height and rows of pixels, top to bottom.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "render/pixel.h"
#include "render/pixel_memory.h"

namespace zalmo::render {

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

 private:
  std::size_t RowStart(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel, detail::PixelAllocator<Pixel>> pixels_;
};

}  // namespace zalmo::render
