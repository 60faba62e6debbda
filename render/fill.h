// The fill of a run of pixels with one colour, the store every shape ends in.
#pragma once

#include <cstddef>
#include <cstring>

#include "render/pixel.h"

namespace zalmo::render {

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

}  // namespace zalmo::render
