// The cube and the redraw, written once for any canvas-like type so that a test can record
// the calls; well.cpp instantiates them for Canvas.
#pragma once

#include <array>
#include <cstdint>

#include "game/types.h"
#include "render/canvas.h"
#include "render/well.h"

namespace zalmo::render {

inline constexpr BgrColor CubeOutlineColor = 0x00808080;

struct CubeScheme {
  BgrColor Top;
  BgrColor Left;
  BgrColor Right;
};

// Colour index 1..5 -> the shades of the three visible faces; the top is the lightest.
inline constexpr std::array<CubeScheme, ColorCount> CubeSchemes{{
    {0x00FFFFFF, 0x00DEDEDC, 0x007E7E7E},  // white
    {0x0080F0FD, 0x0041E9FC, 0x0003ABBE},  // yellow
    {0x0094FF7D, 0x0070DF00, 0x00008800},  // green
    {0x009797FF, 0x002F39FF, 0x000000B0},  // red
    {0x00FFC5A8, 0x00FF4540, 0x00AA002B},  // blue
}};

// Where the cube of cell (x, y, z) has its reference point: x runs up-right, y down-right,
// z straight down.
constexpr Point CubeOrigin(int x, int y, int z) {
  return {60 + IsoStepAcross * (x + y), 129 + IsoStepRise * (y - x) + IsoStepDown * z};
}

template <typename CanvasLike>
void DrawCubeOn(CanvasLike& canvas, int x, int y, std::uint8_t colorIndex) {
  const bool known = colorIndex >= 1 && colorIndex <= ColorCount;
  const CubeScheme scheme = known ? CubeSchemes[colorIndex - 1] : CubeScheme{};
  // An unknown index sets nothing more: the faces keep whatever brush came before and
  // show this grey as their outline.
  canvas.SetPenColor(CubeOutlineColor);
  const auto face = [&](BgrColor color, const std::array<Point, 4>& points) {
    if (known) {
      canvas.SetBrushColor(color);
      canvas.SetPenColor(color);
    }
    canvas.Polygon(points);
  };
  face(scheme.Top, {{{x, y + 11}, {x + 20, y}, {x + 40, y + 11}, {x + 20, y + 22}}});
  // 33, not 34: the left face's outer lower corner sits a pixel above the right face's.
  face(scheme.Left, {{{x, y + 11}, {x + 20, y + 22}, {x + 20, y + 45}, {x, y + 33}}});
  face(scheme.Right, {{{x + 20, y + 22}, {x + 40, y + 11}, {x + 40, y + 34}, {x + 20, y + 45}}});
}

template <typename CanvasLike, typename SetkaLike>
void DrawWellOn(CanvasLike& canvas, int width, int height, const SetkaLike& setka,
                const TPole& pole) {
  canvas.SetBrushColor(0);
  canvas.SetPenColor(0);
  canvas.FillRect(0, 0, width, height);
  canvas.Draw(SetkaLeft, SetkaTop, setka);
  // Farthest first: deeper layers, then higher x, then lower y, so a nearer cube always
  // covers the seam it shares with the one behind it.
  for (int z = InteriorLastZ; z >= InteriorFirst; --z) {
    for (int x = InteriorLastXY; x >= InteriorFirst; --x) {
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
        const TCell& cell = pole.at(x, y, z);
        if (cell.Count != 1) continue;  // 2 and more only marks an overlap
        const Point at = CubeOrigin(x, y, z);
        DrawCubeOn(canvas, at.X, at.Y, cell.Color);
      }
    }
  }
}

}  // namespace zalmo::render
