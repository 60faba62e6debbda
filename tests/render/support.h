// Fixtures the drawing tests and the redraw bench share: colours, pixel counts, the grid
// and the wells to draw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "game/game.h"
#include "game/types.h"
#include "render/canvas.h"
#include "render/well.h"

namespace zalmo::render::fixture {

inline constexpr Pixel Black = 0xFF000000;
inline constexpr BgrColor Red = 0x000000FF;
inline constexpr BgrColor Blue = 0x00FF0000;

inline int CountPixels(const Bitmap& bitmap, Pixel color) {
  return static_cast<int>(std::count(bitmap.Pixels().begin(), bitmap.Pixels().end(), color));
}

inline bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin());
}

// The closed outline through `points`, drawn line by line on a bitmap of its own.
inline Bitmap Outline(std::span<const Point> points, int width, int height, BgrColor pen) {
  Bitmap bitmap(width, height);
  Canvas lines(bitmap);
  lines.SetPenColor(pen);
  lines.MoveTo(points.back().X, points.back().Y);
  for (const Point& p : points) lines.LineTo(p.X, p.Y);
  return bitmap;
}

// Polygons that share edges and together cover the whole one, inside 60 x 60.
struct Tiling {
  const char* name;
  std::vector<Point> whole;
  std::vector<std::vector<Point>> parts;
};

inline const std::vector<Tiling>& Tilings() {
  static const std::vector<Tiling> tilings = {
      {"square halves", {{2, 2}, {20, 2}, {20, 20}, {2, 20}},
       {{{2, 2}, {20, 2}, {20, 20}}, {{2, 2}, {20, 20}, {2, 20}}}},
      {"cube faces",
       {{5, 16}, {25, 5}, {45, 16}, {45, 39}, {25, 50}, {5, 38}},
       {{{5, 16}, {25, 5}, {45, 16}, {25, 27}},
        {{5, 16}, {25, 27}, {25, 50}, {5, 38}},
        {{25, 27}, {45, 16}, {45, 39}, {25, 50}}}},
      {"fan", {{30, 3}, {55, 20}, {45, 55}, {8, 50}, {3, 18}},
       {{{28, 28}, {30, 3}, {55, 20}},
        {{28, 28}, {55, 20}, {45, 55}},
        {{28, 28}, {45, 55}, {8, 50}},
        {{28, 28}, {8, 50}, {3, 18}},
        {{28, 28}, {3, 18}, {30, 3}}}},
  };
  return tilings;
}

inline const Stencil& Setka() {
  static const Stencil setka = TraceSetka();
  return setka;
}

// The grid as a 305 x 500 picture on black.
inline const Bitmap& SetkaPicture() {
  static const Bitmap picture = [] {
    Bitmap bitmap(SetkaWidth, SetkaHeight);
    Canvas canvas(bitmap);
    canvas.Draw(0, 0, Setka());
    return bitmap;
  }();
  return picture;
}

// Walls occupied, interior empty.
inline TPole FreshPole() {
  TPole pole;
  MakeFreshPole(pole);
  return pole;
}

struct Cube {
  int x, y, z;
  std::uint8_t color;
};

inline TPole PoleWith(const std::vector<Cube>& cubes) {
  TPole pole = FreshPole();
  for (const Cube& c : cubes) pole.at(c.x, c.y, c.z) = {1, c.color};
  return pole;
}

// Every interior cell taken, the five colours in turn along the diagonals.
inline TPole FullWell() {
  TPole pole = FreshPole();
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
        pole.at(x, y, z) = {1, static_cast<std::uint8_t>(1 + (x + y + z) % ColorCount)};
      }
    }
  }
  return pole;
}

// The well drawn into a bitmap of the well view's size.
inline Bitmap Picture(const TPole& pole) {
  Bitmap bitmap(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(bitmap);
  DrawWell(canvas, Setka(), pole);
  return bitmap;
}

}  // namespace zalmo::render::fixture
