// The logo and the About picture, and the program's icon drawn from the About picture.
#pragma once

#include <QImage>

namespace zalmo::pictures {

QImage Logo();
QImage AboutPicture();

// The About picture's four cubes, drawn at `size` from the same shapes so every size is sharp.
QImage Icon(int size);

}  // namespace zalmo::pictures
