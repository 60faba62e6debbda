/*
 * Prepares black RGB images and paints cubes into them; each cube's filled faces cover what was
 * drawn before, so call order decides which stands in front.
 */
#include "shapes.h"

#include <QPolygonF>

namespace zalmo::pictures {

QImage NewImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(Qt::black);
  return image;
}

void Smooth(QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }

void Cube(QPainter& p, QPointF top, qreal w, qreal h, QColor color) {
  // With top (10, 11) and w 7, right is (17, 14.5), front (10, 18) and left (3, 14.5).
  const QPointF right(top.x() + w, top.y() + w / 2), front(top.x(), top.y() + w),
      left(top.x() - w, top.y() + w / 2);
  const QPointF down(0, h);
  p.setPen(QPen(color.darker(300), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(color.lighter(135));
  p.drawPolygon(QPolygonF({top, right, front, left}));
  p.setBrush(color);
  p.drawPolygon(QPolygonF({left, front, front + down, left + down}));
  p.setBrush(color.darker(160));
  p.drawPolygon(QPolygonF({front, right, right + down, front + down}));
}

}  // namespace zalmo::pictures
