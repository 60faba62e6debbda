#include "render/well.h"

#include <array>
#include <cstddef>
#include <vector>

#include "render/cube.h"

namespace zalmo::render {

namespace {

// One line of the grid: start and end for family member k.
struct GridFamily {
  int count;
  Point (*from)(int k);
  Point (*to)(int k);
};

// Back walls (vertical edges, then layer lines) and the floor, in drawing order: a line at
// each of the 9 cell edges across, and at each of the 13 layer edges down.
// The vertical edges stop 4 pixels above the foot of their wall.
constexpr int Edges = InteriorSizeXY + 1;
constexpr int Layers = InteriorSizeZ + 1;
constexpr int EdgeFoot = SetkaWallDepth - 4;               // 272
constexpr int FloorBack = SetkaWallDepth;                  // 276: the floor's back corner
constexpr int FloorSide = SetkaWallDepth + SetkaWallRise;  // 364: its left and right corners
constexpr std::array<GridFamily, 6> GridFamilies{{
    {Edges, [](int k) { return Point{SetkaCornerX - IsoStepAcross * k, IsoStepRise * k}; },
     [](int k) { return Point{SetkaCornerX - IsoStepAcross * k, EdgeFoot + IsoStepRise * k}; }},
    {Edges, [](int k) { return Point{SetkaCornerX + IsoStepAcross * k, IsoStepRise * k}; },
     [](int k) { return Point{SetkaCornerX + IsoStepAcross * k, EdgeFoot + IsoStepRise * k}; }},
    {Layers, [](int k) { return Point{SetkaCornerX, IsoStepDown * k}; },
     [](int k) { return Point{2 * SetkaCornerX, SetkaWallRise + IsoStepDown * k}; }},
    {Layers, [](int k) { return Point{SetkaCornerX, IsoStepDown * k}; },
     [](int k) { return Point{0, SetkaWallRise + IsoStepDown * k}; }},
    // Spans one pixel more across, so the first line ends one pixel past the last column.
    {Edges,
     [](int k) { return Point{SetkaCornerX - IsoStepAcross * k, FloorBack + IsoStepRise * k}; },
     [](int k) {
       return Point{2 * SetkaCornerX + 1 - IsoStepAcross * k, FloorSide + IsoStepRise * k};
     }},
    {Edges, [](int k) { return Point{IsoStepAcross * k, FloorSide + IsoStepRise * k}; },
     [](int k) { return Point{SetkaCornerX + IsoStepAcross * k, FloorBack + IsoStepRise * k}; }},
}};

}  // namespace

std::vector<std::pair<Point, Point>> SetkaLines() {
  std::vector<std::pair<Point, Point>> lines;
  for (const GridFamily& family : GridFamilies) {
    for (int k = 0; k < family.count; ++k) lines.emplace_back(family.from(k), family.to(k));
  }
  return lines;
}

Stencil TraceSetka() {
  // The pixels a canvas of the grid's size draws for each line.
  std::vector<Point> pixels;
  for (const auto& [from, to] : SetkaLines()) TraceLine(from, to, SetkaWidth, SetkaHeight, pixels);
  return {SetkaLineColor, RunsOf(std::move(pixels))};
}

const std::array<CubeFace, 3>& TracedCubeFaces() {
  // Every cube's faces are the same pixels moved: traced once here, copied by each cube
  // (well_bench). Each polygon is filled and outlined in two colours and read back by colour.
  static const std::array<CubeFace, 3> faces = [] {
    constexpr BgrColor fill = 0x00FFFFFF;
    constexpr BgrColor outline = 0x000000FF;
    std::array<CubeFace, 3> traced;
    const auto polygons = CubeFaces(0, 0);
    for (std::size_t k = 0; k < traced.size(); ++k) {
      Bitmap box(2 * CubeHalfWidth + 1, 2 * CubeRise + CubeSide + 1);
      Canvas canvas(box);
      canvas.SetBrushColor(fill);
      canvas.SetPenColor(outline);
      canvas.Polygon(polygons[k]);
      std::vector<Point> whole;
      std::vector<Point> edge;
      for (int y = 0; y < box.Height(); ++y) {
        for (int x = 0; x < box.Width(); ++x) {
          const Pixel pixel = box.At(x, y);
          if (pixel == ToPixel(0)) continue;
          whole.push_back({x, y});
          if (pixel == ToPixel(outline)) edge.push_back({x, y});
        }
      }
      traced[k] = {RunsOf(std::move(whole)), {CubeOutlineColor, RunsOf(std::move(edge))}};
    }
    return traced;
  }();
  return faces;
}

void DrawWell(Canvas& canvas, const Stencil& setka, const TPole& pole) {
  DrawWellOn(canvas, canvas.Target().Width(), canvas.Target().Height(), setka, pole);
}

}  // namespace zalmo::render
