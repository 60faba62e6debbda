// What the pictures share: the image they are drawn into and the shaded cube.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

namespace zalmo::pictures {

QImage NewImage(int width, int height);

void Smooth(QPainter& p);

// A shaded isometric cube: `top` is its upper corner, `w` half its width, `h` its side height.
void Cube(QPainter& p, QPointF top, qreal w, qreal h, QColor color);

}  // namespace zalmo::pictures
