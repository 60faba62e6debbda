// The plain controls of the windows, drawn by us so that their pixels do not depend on a
// desktop theme.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

#include "render/canvas.h"
#include "ui/mainlayout.h"

namespace zalmo::ui {

// A coloured panel, optionally with a one-pixel lowered bevel (shadow above and left,
// highlight below and right).
class Panel : public QWidget {
  Q_OBJECT

 public:
  enum class Bevel { None, Lowered };

  Panel(QColor color, Bevel bevel, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  Bevel bevel_;
};

// A separator line as the form designer drew it: a lowered line along the top or the bottom
// edge of its rectangle.
class BevelLine : public QWidget {
  Q_OBJECT

 public:
  enum class Edge { Top, Bottom };
  BevelLine(QWidget* parent, Edge edge);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Edge edge_;
};

// A fixed picture; without one it shows what lies behind it.
class Picture : public QWidget {
  Q_OBJECT

 public:
  explicit Picture(const QImage& picture, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

// A flat 75 x 75 picture button: no frame until the pointer is over it, the pressed look
// while it is held. Its picture is a strip of two 73 x 73 faces, normal and disabled.
class PictureButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int Size = ButtonPlace::Side;
  static constexpr int FaceSize = 73;

  PictureButton(const QImage& strip, const QString& hint, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Both faces are drawn straight from the strip: no copies of the pictures.
  QImage strip_;
  QRect normal_;
  QRect disabled_;
};

// The well view: draws its picture straight into the window's own pixels at every paint, so
// the picture needs no buffer of its own (1.2 MB).
class WellView : public QWidget {
  Q_OBJECT

 public:
  // Draws the whole picture, of the size given with it, on the rows it is handed; the same
  // picture every time until the owner changes what it draws and repaints.
  using Drawing = std::function<void(render::PixelRows)>;

  explicit WellView(QWidget* parent = nullptr);

  // Shows the picture `drawing` draws, `size` large, and repaints.
  void SetDrawing(QSize size, Drawing drawing);
  // Back to no picture: the panel shows through.
  void Clear();
  // The picture the view shows now, drawn afresh; null before the first picture.
  QImage Image() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A picture that covers the whole view is all that shows: the panel beneath need not be
  // painted first (1.2 MB less to fill at every redraw). Otherwise the panel shows through.
  void UpdateOpacity();

  QSize size_;
  Drawing drawing_;
  // Where the window's pixels cannot be written directly (the scaling view of a larger screen,
  // a grab): the picture is drawn here first. Made the first time it is needed.
  QImage spare_;
};

// A label named `name` with its top left at (x, y), as large as its text in its parent's font
// or in `font`.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                  const QFont& font);

// A label whose right edge stays put while its text grows to the left.
void SetRightAlignedText(QLabel* label, const QString& text, int right);

}  // namespace zalmo::ui
