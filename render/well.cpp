#include "render/well.h"

#include <array>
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

// Back walls (vertical edges, then layer lines) and the floor, in drawing order.
// The vertical edges stop 4 pixels above the foot of their wall: 272, not 276.
constexpr std::array<GridFamily, 6> GridFamilies{{
    {9, [](int k) { return Point{152 - IsoStepAcross * k, IsoStepRise * k}; },
     [](int k) { return Point{152 - IsoStepAcross * k, 272 + IsoStepRise * k}; }},
    {9, [](int k) { return Point{152 + IsoStepAcross * k, IsoStepRise * k}; },
     [](int k) { return Point{152 + IsoStepAcross * k, 272 + IsoStepRise * k}; }},
    {13, [](int k) { return Point{152, IsoStepDown * k}; },
     [](int k) { return Point{304, 88 + IsoStepDown * k}; }},
    {13, [](int k) { return Point{152, IsoStepDown * k}; },
     [](int k) { return Point{0, 88 + IsoStepDown * k}; }},
    // Spans 153 across, so the first line ends one pixel past the last column.
    {9, [](int k) { return Point{152 - IsoStepAcross * k, 276 + IsoStepRise * k}; },
     [](int k) { return Point{305 - IsoStepAcross * k, 364 + IsoStepRise * k}; }},
    {9, [](int k) { return Point{IsoStepAcross * k, 364 + IsoStepRise * k}; },
     [](int k) { return Point{152 + IsoStepAcross * k, 276 + IsoStepRise * k}; }},
}};

}  // namespace

std::vector<std::pair<Point, Point>> SetkaLines() {
  std::vector<std::pair<Point, Point>> lines;
  for (const GridFamily& family : GridFamilies) {
    for (int k = 0; k < family.count; ++k) lines.emplace_back(family.from(k), family.to(k));
  }
  return lines;
}

Stencil PaintSetka() {
  // The pixels a canvas of the grid's size draws for each line.
  std::vector<Point> pixels;
  for (const auto& [from, to] : SetkaLines()) TraceLine(from, to, SetkaWidth, SetkaHeight, pixels);
  return {SetkaLineColor, RunsOf(std::move(pixels))};
}

void DrawCube(Canvas& canvas, int x, int y, std::uint8_t colorIndex) {
  DrawCubeOn(canvas, x, y, colorIndex);
}

void DrawWell(Canvas& canvas, const Stencil& setka, const TPole& pole) {
  DrawWellOn(canvas, canvas.Target().Width(), canvas.Target().Height(), setka, pole);
}

}  // namespace zalmo::render
