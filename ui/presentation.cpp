// The layout shown on the main window, as a plain child or through a scaling view.
#include "ui/presentation.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

#include "platform/display.h"

namespace zalmo::ui {

LayoutPresentation::LayoutPresentation(QWidget& window, QWidget& layout)
    : window_(window), layout_(layout) {}

void LayoutPresentation::Apply(int scale, int left, int top) {
  // At scale 1, the common case, the layout is a plain child; it costs nothing to show.
  if (scale == 1 && !view_) {
    layout_.move(left, top);
    return;
  }
  if (!view_) MakeScalingView();
  view_->setGeometry(left, top, platform::LayoutWidth * scale, platform::LayoutHeight * scale);
  view_->setTransform(QTransform::fromScale(scale, scale));
}

// A larger screen shows the layout, drawn at 800 x 600, through a view that scales it by a
// whole factor: text is drawn at the larger size, and without smooth pixmap scaling the well's
// pixels stay square. Once made, the view stays, also for a later scale of 1.
void LayoutPresentation::MakeScalingView() {
  layout_.setParent(nullptr);  // a scene takes only a widget of its own
  scene_ = new QGraphicsScene(&window_);
  scene_->setSceneRect(0, 0, platform::LayoutWidth, platform::LayoutHeight);
  scene_->setBackgroundBrush(OutsideColor);
  QGraphicsProxyWidget* proxy = scene_->addWidget(&layout_);
  proxy->setPos(0, 0);
  proxy->setFocusPolicy(Qt::NoFocus);
  view_ = new QGraphicsView(scene_, &window_);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setTransformationAnchor(QGraphicsView::NoAnchor);
  view_->setResizeAnchor(QGraphicsView::NoAnchor);
  view_->setRenderHints(QPainter::TextAntialiasing);
  view_->setBackgroundBrush(OutsideColor);
  view_->setFocusPolicy(Qt::NoFocus);  // arrows would scroll it
  view_->viewport()->setFocusPolicy(Qt::NoFocus);
  view_->show();
}

}  // namespace zalmo::ui
