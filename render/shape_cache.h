// The cache of polygon runs: a small polygon rasterised once and drawn again wherever it is
// moved by whole pixels, since the well draws the same three faces hundreds of times.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/pixel.h"
#include "render/raster.h"

namespace zalmo::render {

// Runs of one colour and how many pixels they hold.
struct RunList {
  std::vector<Run> runs;
  std::uint64_t pixels = 0;
};

// A polygon's pixels as runs relative to its first vertex.
struct CachedShape {
  std::size_t count = 0;       // vertices; 0 = unused slot
  std::array<Point, 8> delta;  // each vertex minus the first
  int left = 0, top = 0, right = 0, bottom = 0;  // bounding box of the runs, inclusive
  RunList both;                // fill and outline together, for pen == brush
  RunList fillOnly;            // fill pixels the outline does not cover
  RunList outline;
};

class ShapeCache {
 public:
  // Polygons up to this many vertices and this size in pixels are kept.
  static constexpr std::size_t MaxVertices = 8;
  static constexpr std::int64_t MaxExtent = 128;

  // The runs of the polygon, from the cache or rasterised now; null when it is too large
  // or has too many vertices (or too few) to keep.
  const CachedShape* Find(std::span<const Point> points);

 private:
  // Rasterises the polygon given by its vertices' offsets, a box smaller than MaxExtent,
  // into the next slot, the oldest shape giving way.
  CachedShape& Build(std::span<const Point> delta);

  std::array<CachedShape, 16> shapes_;
  std::size_t lastShape_ = 0;
  std::size_t usedShapes_ = 0;
  std::size_t nextSlot_ = 0;
  // Scratch space, kept between calls so that building a shape does not allocate.
  PolygonScanner scanner_;
  std::vector<Run> runs_;
  std::vector<Point> line_;
  std::vector<std::uint8_t> mask_;
};

}  // namespace zalmo::render
