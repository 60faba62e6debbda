// How the 800 x 600 layout is shown on the full-screen main window: at scale 1 or scaled up by
// a whole factor, placed where the display code says.
#pragma once

#include <QColor>

class QGraphicsScene;
class QGraphicsView;
class QWidget;

namespace zalmo::ui {

// Around the layout on a larger screen.
inline const QColor OutsideColor(0, 0, 0);

class LayoutPresentation {
 public:
  // `layout` is the 800 x 600 layout, a child of `window`.
  LayoutPresentation(QWidget& window, QWidget& layout);

  // Shows the layout at `scale` with its top left corner at (left, top) of the window.
  void Apply(int scale, int left, int top);

 private:
  void MakeScalingView();

  QWidget& window_;
  QWidget& layout_;
  QGraphicsScene* scene_ = nullptr;  // both owned by the window
  QGraphicsView* view_ = nullptr;
};

}  // namespace zalmo::ui
