// The picture the well view must show for a well, drawn by the project's own drawing: what the
// window tests and the real-screen tests hold the screen against.
#pragma once

#include <QImage>

#include "game/types.h"
#include "render/canvas.h"
#include "render/well.h"

namespace zalmo::support {

inline QImage Drawn(const TPole& pole) {
  render::Bitmap bitmap(render::PoleBitmapWidth, render::PoleBitmapHeight);
  render::Canvas canvas(bitmap);
  render::DrawWell(canvas, render::TraceSetka(), pole);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) image.setPixel(x, y, bitmap.At(x, y) | 0xFF000000u);
  return image;
}

}  // namespace zalmo::support
