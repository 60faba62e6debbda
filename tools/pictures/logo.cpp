#include "logo.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <string>

#include "shapes.h"

namespace zalmo::pictures {

namespace {

// Letters of five by seven blocks, drawn our own way: the game is made of blocks too.
const std::array<const char*, 7>& Glyph(char letter) {
  static const std::array<const char*, 7> Z = {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"};
  static const std::array<const char*, 7> A = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
  static const std::array<const char*, 7> L = {"#....", "#....", "#....", "#....", "#....", "#....", "#####"};
  static const std::array<const char*, 7> M = {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"};
  static const std::array<const char*, 7> O = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
  static const std::array<const char*, 7> Three = {"####.", "....#", "....#", ".###.", "....#", "....#", "####."};
  static const std::array<const char*, 7> D = {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."};
  switch (letter) {
    case 'Z': return Z;
    case 'A': return A;
    case 'L': return L;
    case 'M': return M;
    case 'O': return O;
    case '3': return Three;
    default: return D;
  }
}

// A word in block letters with a deep shadow below right; returns its width.
int BlockWord(QPainter& p, const std::string& word, int x, int y, int cell, int depth,
              const QColor& light, const QColor& dark, const QColor& shadow) {
  QPainterPath shape;
  int left = x;
  for (char letter : word) {
    const auto& rows = Glyph(letter);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (rows[std::size_t(r)][c] == '#') shape.addRect(left + c * cell, y + r * cell, cell, cell);
    left += 6 * cell;
  }
  shape = shape.simplified();
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  for (int d = depth; d > 0; --d) p.drawPath(shape.translated(d, d));
  QLinearGradient fill(0, y, 0, y + 7 * cell);
  fill.setColorAt(0, light);
  fill.setColorAt(1, dark);
  p.setBrush(fill);
  p.drawPath(shape);
  return left - x - cell;
}

// The About picture's piece: four cubes in four of the well's colours.
void AboutPiece(QPainter& p) {
  Cube(p, {10, 11}, 7, 8, QColor(40, 110, 230));
  Cube(p, {22, 11}, 7, 8, QColor(210, 50, 50));
  Cube(p, {16, 14.5}, 7, 8, QColor(60, 180, 70));
  Cube(p, {16, 1}, 7, 8, QColor(230, 170, 30));
}

}  // namespace

QImage Logo() {
  QImage image = NewImage(244, 70);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, 70);
  sky.setColorAt(0, QColor(0, 0, 0));
  sky.setColorAt(1, QColor(4, 10, 64));
  p.fillRect(image.rect(), sky);
  Smooth(p);
  // A small piece of four cubes, in four of the well's colours.
  Cube(p, {22, 30}, 11, 12, QColor(40, 110, 230));
  Cube(p, {44, 30}, 11, 12, QColor(210, 50, 50));
  Cube(p, {33, 35.5}, 11, 12, QColor(60, 180, 70));
  Cube(p, {33, 12}, 11, 12, QColor(230, 170, 30));
  p.setRenderHint(QPainter::Antialiasing, false);
  BlockWord(p, "ZALMO", 72, 5, 5, 3, QColor(255, 236, 140), QColor(236, 140, 20), QColor(90, 40, 0));
  BlockWord(p, "3D", 205, 45, 3, 2, QColor(200, 236, 255), QColor(60, 160, 255), QColor(10, 40, 110));
  // A thin rule under the name, ending where "3D" begins.
  p.fillRect(QRect(72, 54, 126, 2), QColor(60, 110, 220));
  return image;
}

QImage AboutPicture() {
  QImage image = NewImage(32, 32);
  QPainter p(&image);
  p.fillRect(image.rect(), QColor(2, 0, 85));
  Smooth(p);
  AboutPiece(p);
  return image;
}

QImage Icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.scale(size / 32.0, size / 32.0);
  p.translate(0, 0.75);  // the piece's own middle to the picture's
  AboutPiece(p);
  return image;
}

}  // namespace zalmo::pictures
