// Colours, pixels and pixel positions: the values every drawing step passes around.
#pragma once

#include <cstdint>

namespace zalmo::render {

// Colours as the pictures give them: 0x00BBGGRR, blue in the high byte.
using BgrColor = std::uint32_t;

// A pixel as a bitmap stores it: 0xFFRRGGBB, the word QImage::Format_RGB32 uses, so a
// bitmap can be shown without converting it.
using Pixel = std::uint32_t;

constexpr Pixel ToPixel(BgrColor color) {
  const Pixel r = color & 0xFFu;
  const Pixel g = (color >> 8) & 0xFFu;
  const Pixel b = (color >> 16) & 0xFFu;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// A pixel's column and row; a polygon's vertex or a line's end is the centre of that pixel.
struct Point {
  int X = 0;
  int Y = 0;
};

}  // namespace zalmo::render
