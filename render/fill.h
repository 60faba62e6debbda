// The fill of a run of pixels with one colour, the store every shape ends in.
#pragma once

#include <cstddef>
#include <cstring>

#include "render/pixel.h"

namespace zalmo::render {

// Short runs are the bulk of a picture: four pixels a store, the last store overlapping the
// one before. One loop and one exit is cheaper here than wider steps with more branches.
[[gnu::always_inline]] inline void FillPixels(Pixel* p, std::ptrdiff_t n, Pixel color) {
  if (n < 4) {
    for (std::ptrdiff_t i = 0; i < n; ++i) p[i] = color;
    return;
  }
  const Pixel four[4] = {color, color, color, color};
  for (std::ptrdiff_t i = 0; i < n - 4; i += 4) std::memcpy(p + i, four, sizeof four);
  std::memcpy(p + n - 4, four, sizeof four);
}

}  // namespace zalmo::render
