// The cube and the redraw, written once for any canvas-like type so that a test can record
// the calls; well.cpp instantiates the redraw for Canvas.
#pragma once

#include <array>
#include <cstddef>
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

// A cube from its reference point (x, y), the top left of its box: half its width across,
// the rise of its top face's sides, and the height of its side faces.
inline constexpr int CubeHalfWidth = 20;
inline constexpr int CubeRise = IsoStepRise;  // 11
inline constexpr int CubeSide = IsoStepDown;  // 23
// The left face's outer lower corner, below the reference point: a pixel above the right
// face's (33, not 34).
inline constexpr int CubeLeftFoot = CubeRise + CubeSide - 1;

// Where the cube of cell (x, y, z) has its reference point: x runs up-right, y down-right,
// z straight down. The cubes of cells (1, 1, z) stand on the grid's left edge, their left
// face's lower corner one pixel below the grid's layer line z.
constexpr Point CubeOrigin(int x, int y, int z) {
  return {SetkaLeft + IsoStepAcross * (x + y - 2 * InteriorFirst),
          SetkaTop + SetkaWallRise + 1 - CubeLeftFoot + IsoStepRise * (y - x) + IsoStepDown * z};
}

// The top, left and right faces of the cube at (x, y), in drawing order.
constexpr std::array<std::array<Point, 4>, 3> CubeFaces(int x, int y) {
  constexpr int w = CubeHalfWidth;
  constexpr int r = CubeRise;
  constexpr int d = CubeSide;
  return {{{{{x, y + r}, {x + w, y}, {x + 2 * w, y + r}, {x + w, y + 2 * r}}},
           {{{x, y + r}, {x + w, y + 2 * r}, {x + w, y + 2 * r + d}, {x, y + CubeLeftFoot}}},
           {{{x + w, y + 2 * r}, {x + 2 * w, y + r}, {x + 2 * w, y + r + d},
             {x + w, y + 2 * r + d}}}}};
}

// The cube copied from its faces traced once, on any canvas-like type.
template <typename CanvasLike>
void DrawCubeOn(CanvasLike& canvas, int x, int y, std::uint8_t colorIndex) {
  const std::array<CubeFace, 3>& faces = TracedCubeFaces();
  if (colorIndex < 1 || colorIndex > ColorCount) {
    // An unknown index sets nothing more: the faces keep whatever brush came before and
    // show this grey as their outline.
    canvas.SetPenColor(CubeOutlineColor);
    for (const CubeFace& face : faces) {
      canvas.FillRuns(x, y, face.Whole);
      canvas.Draw(x, y, face.Outline);
    }
    return;
  }
  const CubeScheme& scheme = CubeSchemes[colorIndex - 1];
  const std::array<BgrColor, 3> colours{scheme.Top, scheme.Left, scheme.Right};
  for (std::size_t k = 0; k < faces.size(); ++k) {
    canvas.SetBrushColor(colours[k]);
    canvas.SetPenColor(colours[k]);  // as a polygon of the face's colour leaves it
    canvas.FillRuns(x, y, faces[k].Whole);
  }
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
