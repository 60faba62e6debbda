// The well picture: the frame grid and the shaded cubes.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/types.h"
#include "render/canvas.h"
#include "render/raster.h"

namespace zalmo::render {

inline constexpr int SetkaWidth = 305;
inline constexpr int SetkaHeight = 500;
inline constexpr int PoleBitmapWidth = 519;   // the well view OutPole
inline constexpr int PoleBitmapHeight = 583;
inline constexpr int SetkaLeft = 98;          // where the grid sits in the well picture
inline constexpr int SetkaTop = 73;
inline constexpr BgrColor SetkaLineColor = 0x00631465;

// The isometric steps: one cell along x or y moves this far across and this far up or down,
// one layer deeper this far down. The grid's lines and the cubes' places both follow them.
inline constexpr int IsoStepAcross = 19;
inline constexpr int IsoStepRise = 11;
inline constexpr int IsoStepDown = 23;

// The grid's walls in its own pixels: the back corner's x (the left wall spans 0 to it, the
// right wall as far again), how far a wall's top edge rises across the interior, and how deep
// the walls run down to the floor.
inline constexpr int SetkaCornerX = IsoStepAcross * InteriorSizeXY;  // 152
inline constexpr int SetkaWallRise = IsoStepRise * InteriorSizeXY;   // 88
inline constexpr int SetkaWallDepth = IsoStepDown * InteriorSizeZ;   // 276

// The grid's lines, start and end (the end's own pixel is not drawn), back walls then floor.
std::vector<std::pair<Point, Point>> SetkaLines();

// The frame grid traced: the lines' pixels inside its 305 x 500 area, on black. Kept as a
// stencil, it costs 92 KB where its bitmap took 600.
Stencil TraceSetka();

// A cube's face traced once, relative to the cube's reference point: the pixels its polygon
// sets, filled and outlined in one colour, and those its outline sets alone, in grey, drawn
// over them for a cube of no known colour.
struct CubeFace {
  std::vector<Run> Whole;
  Stencil Outline;
};

// The top, left and right face, in drawing order.
const std::array<CubeFace, 3>& TracedCubeFaces();

// The whole picture of `pole` onto the pixels behind `canvas`: black, the grid at
// (98, 73), then every interior cell whose Count is exactly 1, farthest first.
void DrawWell(Canvas& canvas, const Stencil& setka, const TPole& pole);

}  // namespace zalmo::render
