/*
 * Paints the pictures of the game's buttons with Qt and joins each into a strip of two images, the
 * normal face on the left and a grey one on the right. ButtonStrip drives the work: it paints the
 * tile, lets the icon function it is given draw over it with the same painter, then derives the
 * grey image from the finished face, so an icon needs no second drawing. The icons use fixed
 * coordinates within one face. Pen and brush stay set on the painter from one shape to the next
 * and later shapes cover earlier ones, so the order of calls matters.
 */
#include "buttons.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

#include "shapes.h"

namespace zalmo::pictures {

namespace {

// The icon coordinates are plain numbers chosen for this size; changing it resizes the tile but
// not the icons. As an int it also makes Face / 2 equal 36.
constexpr int Face = 73;  // one image of a button strip

// Colours of the set: light shapes on the deep blue of the main window.
const QColor Outline(10, 12, 40);
const QColor Gold(255, 204, 64);
const QColor GoldDark(196, 128, 20);
const QColor White(240, 244, 255);
const QColor Sky(96, 196, 255);
const QColor Red(232, 64, 56);
const QColor Green(80, 204, 96);

// The face of every button: a rounded tile with a soft light from above.
void Tile(QPainter& p) {
  // The half-pixel inset lets the 1-wide pen, centred on the path, fill whole pixels: the edge
  // runs from 0.5 to 72.5 and covers 0 to 73.
  const QRectF r(0.5, 0.5, Face - 1, Face - 1);
  QLinearGradient fill(0, 0, 0, Face);
  fill.setColorAt(0, QColor(40, 62, 170));
  fill.setColorAt(1, QColor(8, 12, 72));
  QLinearGradient edge(0, 0, 0, Face);
  edge.setColorAt(0, QColor(130, 160, 245));
  edge.setColorAt(1, QColor(20, 28, 96));
  p.setPen(QPen(QBrush(edge), 1.0));
  p.setBrush(fill);
  p.drawRoundedRect(r, 10, 10);
  // The fade ends at y 36 and the shape at 38; past its last stop the gradient stays transparent,
  // so the gloss shows no lower edge.
  QLinearGradient gloss(0, 2, 0, Face / 2);
  gloss.setColorAt(0, QColor(255, 255, 255, 48));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(gloss);
  p.drawRoundedRect(QRectF(3, 2, Face - 6, Face / 2), 8, 8);
}

QPen Stroke(QColor color, qreal width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}


}  // namespace

// --- the nine icons, each in the 73 x 73 face ---

void DrawNewGame(QPainter& p) {
  Cube(p, {32, 16}, 18, 20, QColor(230, 150, 30));
  // A plus sign: a new start.
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(Green);
  QPainterPath plus;
  plus.addRect(QRectF(51, 40, 6, 20));
  plus.addRect(QRectF(44, 47, 20, 6));
  // The two bars overlap in a 6 x 6 square; simplified() merges them, otherwise the outline would
  // run through the crossing.
  p.drawPath(plus.simplified());
}

// y is the top of the tab, and the folder reaches 32 below it. The front flap leans to the right
// of the back, which makes the folder look open.
void Folder(QPainter& p, qreal y) {
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(GoldDark);
  QPainterPath back;
  back.moveTo(12, y);
  back.lineTo(26, y);
  back.lineTo(30, y + 5);
  back.lineTo(58, y + 5);
  back.lineTo(58, y + 32);
  back.lineTo(12, y + 32);
  back.closeSubpath();
  p.drawPath(back);
  QLinearGradient front(0, y + 12, 0, y + 32);
  front.setColorAt(0, Gold.lighter(115));
  front.setColorAt(1, Gold);
  p.setBrush(front);
  p.drawPolygon(QPolygonF({QPointF(17, y + 12), QPointF(64, y + 12), QPointF(58, y + 32),
                           QPointF(12, y + 32)}));
}

// The tip lies exactly on `to`, and the head is cut back from it by width * 2.28. `from` must be
// farther away than that, or the shaft would run backwards. For {38, 40} to {38, 9} at width 8,
// head is 15.2, so the head's base lies at y 27.24 and spans x 22.8 to 53.2.
void Arrow(QPainter& p, QPointF from, QPointF to, QColor color, qreal width) {
  const QLineF line(from, to);
  const qreal angle = qAtan2(to.y() - from.y(), to.x() - from.x());
  const qreal head = width * 1.9;
  const QPointF back = to - QPointF(qCos(angle), qSin(angle)) * head * 1.2;
  const QPointF side(-qSin(angle) * head, qCos(angle) * head);
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(color);
  QPainterPath shaft;
  const QPointF half(-qSin(angle) * width / 2, qCos(angle) * width / 2);
  shaft.addPolygon(QPolygonF({from + half, back + half, back - half, from - half}));
  shaft.addPolygon(QPolygonF({to, back + side, back - side}));
  p.drawPath(shaft.simplified());
}

void DrawLoad(QPainter& p) {
  Folder(p, 30);
  // The tail stops at y 40, just above the front flap's top edge at 42, so the arrow seems to rise
  // out of the folder.
  Arrow(p, {38, 40}, {38, 9}, Green, 8);
}

void DrawSave(QPainter& p) {
  // A floppy disk with an arrow going into it.
  const QRectF body(14, 18, 42, 42);
  p.setPen(Stroke(Outline, 1.5));
  QLinearGradient steel(0, body.top(), 0, body.bottom());
  steel.setColorAt(0, QColor(206, 214, 236));
  steel.setColorAt(1, QColor(140, 150, 184));
  p.setBrush(steel);
  QPainterPath disk;
  disk.moveTo(body.topLeft());
  disk.lineTo(body.right() - 7, body.top());
  disk.lineTo(body.right(), body.top() + 7);
  disk.lineTo(body.bottomRight());
  disk.lineTo(body.bottomLeft());
  disk.closeSubpath();
  p.drawPath(disk);
  p.setBrush(QColor(50, 60, 96));  // the shutter
  p.drawRect(QRectF(23, 18, 22, 13));
  p.setBrush(QColor(200, 208, 230));
  p.drawRect(QRectF(37, 20, 5, 9));
  p.setBrush(White);  // the label
  p.drawRoundedRect(QRectF(20, 39, 30, 17), 2, 2);
  p.setPen(Stroke(QColor(120, 140, 200), 1.5));
  p.drawLine(QPointF(24, 45), QPointF(46, 45));
  p.drawLine(QPointF(24, 50), QPointF(42, 50));
  // Drawn last to lie over the disk: it starts above the top edge at y 18 and its tip ends inside
  // the body.
  Arrow(p, {60, 6}, {48, 26}, Green, 7);
}

void Disc(QPainter& p, QColor color) {
  // The light sits up and left of the disc's centre. The lower right rim is up to 34.7 away,
  // beyond the radius of 30, and keeps the darkest colour.
  QRadialGradient fill(QPointF(30, 28), 30);
  fill.setColorAt(0, color.lighter(130));
  fill.setColorAt(1, color.darker(150));
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(fill);
  p.drawEllipse(QPointF(36.5, 36.5), 24, 24);
}

void DrawHelp(QPainter& p) {
  Disc(p, QColor(40, 140, 230));
  // A question mark: a hook, a short stem and a dot.
  QPainterPath hook;
  hook.moveTo(27, 29);
  hook.cubicTo(27, 18, 46, 17, 46, 28);
  hook.cubicTo(46, 35, 37, 36, 37, 44);
  // Disc leaves its gradient brush set, which would fill the area inside the open curve. Stroking
  // 10 wide in dark and then 7 in white leaves a border of 1.5 on each side.
  p.setBrush(Qt::NoBrush);
  p.setPen(Stroke(Outline, 10));
  p.drawPath(hook);
  p.setPen(Stroke(White, 7));
  p.drawPath(hook);
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(White);
  p.drawEllipse(QPointF(37, 52), 4.5, 4.5);
}

void DrawAbout(QPainter& p) {
  Disc(p, QColor(30, 170, 120));
  // A small letter i.
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(White);
  p.drawEllipse(QPointF(36.5, 23), 5, 5);
  p.drawRoundedRect(QRectF(32, 31, 9, 24), 3, 3);
}

void DrawOptions(QPainter& p) {
  // A gear of ten teeth with a hole.
  const QPointF c(36.5, 36.5);
  const int teeth = 10;
  QPolygonF rim;
  // Four points a tooth, 9 degrees apart: two on the outer radius, two on the inner. The half-step
  // shift puts points 0 and 1 at -4.5 and 4.5 degrees, so the first tooth is centred on angle 0.
  for (int i = 0; i < teeth * 4; ++i) {
    const qreal a = (i - 0.5) * M_PI * 2 / (teeth * 4);
    const qreal r = (i % 4 < 2) ? 25 : 19;
    rim << c + QPointF(qCos(a) * r, qSin(a) * r);
  }
  QPainterPath gear;
  gear.addPolygon(rim);
  // addPolygon leaves the outline open; without this the pen would miss the edge from the last
  // point to the first.
  gear.closeSubpath();
  gear.addEllipse(c, 8, 8);
  // Points inside the small circle are enclosed twice, so this rule leaves them unfilled and the
  // tile shows through.
  gear.setFillRule(Qt::OddEvenFill);
  QRadialGradient metal(QPointF(30, 28), 30);
  metal.setColorAt(0, QColor(236, 240, 250));
  metal.setColorAt(1, QColor(130, 140, 170));
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(metal);
  p.drawPath(gear);
  // With the metal brush still set, the ring would paint over the hole.
  p.setBrush(Qt::NoBrush);
  p.setPen(Stroke(QColor(110, 120, 150), 2));
  p.drawEllipse(c, 13, 13);
}

void DrawBest(QPainter& p) {
  // A cup: bowl, two handles, stem and foot, with a star on the bowl.
  p.setBrush(Qt::NoBrush);
  p.setPen(Stroke(Outline, 7));
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: starting
  // at 90 gives the left half, at -90 the right.
  p.drawArc(QRectF(12, 16, 16, 18), 90 * 16, 180 * 16);
  p.drawArc(QRectF(45, 16, 16, 18), -90 * 16, 180 * 16);
  p.setPen(Stroke(GoldDark, 4));
  p.drawArc(QRectF(12, 16, 16, 18), 90 * 16, 180 * 16);
  p.drawArc(QRectF(45, 16, 16, 18), -90 * 16, 180 * 16);
  QLinearGradient gold(16, 0, 58, 0);
  gold.setColorAt(0, Gold.lighter(120));
  gold.setColorAt(0.6, Gold);
  gold.setColorAt(1, GoldDark);
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(gold);
  QPainterPath bowl;
  bowl.moveTo(19, 13);
  bowl.lineTo(54, 13);
  bowl.cubicTo(54, 34, 46, 42, 36.5, 42);
  bowl.cubicTo(27, 42, 19, 34, 19, 13);
  bowl.closeSubpath();
  p.drawPath(bowl);
  p.drawRect(QRectF(33, 42, 7, 8));
  p.drawRoundedRect(QRectF(23, 50, 27, 9), 2, 2);
  QPolygonF star;
  // Outer and inner points alternate every 36 degrees. As y grows downwards, -90 degrees puts the
  // first point at the top, (36.5, 16.5).
  for (int i = 0; i < 10; ++i) {
    const qreal a = -M_PI / 2 + i * M_PI / 5;
    const qreal r = i % 2 ? 3.6 : 8.5;
    star << QPointF(36.5 + qCos(a) * r, 25 + qSin(a) * r);
  }
  p.setBrush(White);
  p.setPen(Stroke(GoldDark, 1));
  p.drawPolygon(star);
}

void DrawPause(QPainter& p) {
  // The gradient is in face coordinates, so both bars are shaded alike at the same height.
  QLinearGradient fill(0, 16, 0, 58);
  fill.setColorAt(0, White);
  fill.setColorAt(1, Sky);
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(21, 16, 12, 41), 3, 3);
  p.drawRoundedRect(QRectF(40, 16, 12, 41), 3, 3);
}

void DrawExit(QPainter& p) {
  // An open door with an arrow leaving through it.
  p.setPen(Stroke(Outline, 1.5));
  p.setBrush(QColor(20, 20, 36));
  p.drawRect(QRectF(14, 12, 28, 48));  // the doorway
  QLinearGradient wood(0, 0, 24, 0);
  wood.setColorAt(0, QColor(190, 120, 60));
  wood.setColorAt(1, QColor(130, 76, 36));
  p.setBrush(wood);
  // The hinge side shares the doorway's left edge, while the free side sits 6 lower at both ends,
  // so the door seems to swing towards the viewer.
  p.drawPolygon(QPolygonF({QPointF(14, 12), QPointF(30, 18), QPointF(30, 66), QPointF(14, 60)}));
  p.setBrush(Gold);
  p.drawEllipse(QPointF(26, 40), 2.2, 2.2);
  Arrow(p, {34, 36}, {64, 36}, Red, 8);
}

// The disabled face: the same picture in flat greys, dimmed.
QImage Disabled(const QImage& face) {
  QImage out = face.copy();
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = out.pixel(x, y);
      // The weights add up to 100, so grey stays within 0 to 255.
      const int grey = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
      // Lifts the darks and flattens the contrast: 1 becomes 44 and 255 becomes 158. A grey of 0
      // stays black, and so does a colour that rounds down to it, such as (0, 0, 9).
      const int v = grey == 0 ? 0 : 44 + grey * 45 / 100;
      out.setPixel(x, y, qRgb(v, v, v));
    }
  return out;
}

QImage ButtonStrip(const std::function<void(QPainter&)>& icon) {
  QImage face = NewImage(Face, Face);
  {
    // The inner block ends this painter before the face is read for the strip.
    QPainter p(&face);
    Smooth(p);
    Tile(p);
    icon(p);
  }
  QImage strip = NewImage(2 * Face, Face);
  QPainter p(&strip);
  p.drawImage(0, 0, face);
  p.drawImage(Face, 0, Disabled(face));
  return strip;
}

}  // namespace zalmo::pictures
