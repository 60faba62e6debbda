// The cache of polygon runs: lookup by the vertices' offsets, and the build of a new entry
// through a mask of the polygon's bounding box.
#include "render/shape_cache.h"

#include <algorithm>

namespace zalmo::render {

// Fill and outline pixels depend only on the vertices' offsets from each other, so the runs
// serve wherever the polygon is moved by whole pixels.
const CachedShape* ShapeCache::Find(std::span<const Point> points) {
  const std::size_t n = points.size();
  if (n < 3 || n > MaxVertices) return nullptr;
  const Point origin = points[0];
  const auto same = [&](const CachedShape& s) {
    if (s.count != n) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if (std::int64_t{points[k].X} - origin.X != s.delta[k].X ||
          std::int64_t{points[k].Y} - origin.Y != s.delta[k].Y) {
        return false;
      }
    }
    return true;
  };
  // Shapes tend to come round in the same order: look after the last one found first.
  for (std::size_t i = 1; i <= usedShapes_; ++i) {
    const std::size_t slot = (lastShape_ + i) % usedShapes_;
    if (same(shapes_[slot])) {
      lastShape_ = slot;
      return &shapes_[slot];
    }
  }

  std::array<Point, MaxVertices> delta{};
  std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::size_t k = 1; k < n; ++k) {
    const std::int64_t dx = std::int64_t{points[k].X} - origin.X;
    const std::int64_t dy = std::int64_t{points[k].Y} - origin.Y;
    minX = std::min(minX, dx);
    maxX = std::max(maxX, dx);
    minY = std::min(minY, dy);
    maxY = std::max(maxY, dy);
    delta[k] = {static_cast<int>(dx), static_cast<int>(dy)};  // checked below before use
  }
  if (maxX - minX >= MaxExtent || maxY - minY >= MaxExtent) return nullptr;
  return &Build(std::span<const Point>(delta.data(), n));
}

CachedShape& ShapeCache::Build(std::span<const Point> delta) {
  CachedShape& shape = shapes_[nextSlot_];
  lastShape_ = nextSlot_;
  nextSlot_ = (nextSlot_ + 1) % shapes_.size();
  usedShapes_ = std::max(usedShapes_, lastShape_ + 1);
  const std::size_t n = delta.size();
  shape.count = n;
  std::copy(delta.begin(), delta.end(), shape.delta.begin());
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const Point& d : delta) {
    minX = std::min(minX, d.X);
    maxX = std::max(maxX, d.X);
    minY = std::min(minY, d.Y);
    maxY = std::max(maxY, d.Y);
  }
  shape.left = minX;
  shape.top = minY;
  shape.right = maxX;
  shape.bottom = maxY;
  shape.both = {};
  shape.fillOnly = {};
  shape.outline = {};

  // Rasterise at the mask's origin with the same rules as on a bitmap: 1 fill, 2 outline.
  const int w = maxX - minX + 1;
  const int h = maxY - minY + 1;
  mask_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  std::array<Point, MaxVertices> local{};
  for (std::size_t k = 0; k < n; ++k) local[k] = {delta[k].X - minX, delta[k].Y - minY};
  const std::span<const Point> localPoints(local.data(), n);
  const auto at = [&](int x, int y) {
    return mask_.begin() + static_cast<std::ptrdiff_t>(y) * w + x;
  };
  runs_.clear();
  scanner_.Scan(localPoints, w, h, runs_);
  for (const Run& run : runs_) std::fill(at(run.x0, run.y), at(run.x1, run.y), std::uint8_t{1});
  line_.clear();
  for (std::size_t k = 0; k < n; ++k) TraceLine(local[k], local[(k + 1) % n], w, h, line_);
  for (const Point& p : line_) *at(p.X, p.Y) = 2;

  const auto collect = [&](RunList& list, auto wanted) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w;) {
        if (!wanted(*at(x, y))) {
          ++x;
          continue;
        }
        const int from = x;
        while (x < w && wanted(*at(x, y))) ++x;
        list.runs.push_back({y + minY, from + minX, x + minX});
        list.pixels += static_cast<std::uint64_t>(x - from);
      }
    }
  };
  collect(shape.both, [](std::uint8_t v) { return v != 0; });
  collect(shape.fillOnly, [](std::uint8_t v) { return v == 1; });
  collect(shape.outline, [](std::uint8_t v) { return v == 2; });
  return shape;
}

}  // namespace zalmo::render
