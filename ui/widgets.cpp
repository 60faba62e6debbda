// The plain controls, painted by us.
#include "ui/widgets.h"

#include <QPainter>

#include <algorithm>

namespace zalmo::ui {
namespace {

const QColor ShadowColor(128, 128, 128);
const QColor HighlightColor(255, 255, 255);

// Lines over the rectangle's edges: `topLeft` along the top and left, `bottomRight` along the
// right and bottom, which also take the two far corners.
void DrawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft,
               const QColor& bottomRight) {
  const int left = rect.left();
  const int top = rect.top();
  const int right = rect.right();
  const int bottom = rect.bottom();
  painter.fillRect(QRect(left, top, right - left, 1), topLeft);
  painter.fillRect(QRect(left, top + 1, 1, bottom - top), topLeft);
  painter.fillRect(QRect(right, top, 1, bottom - top + 1), bottomRight);
  painter.fillRect(QRect(left, bottom, right - left + 1, 1), bottomRight);
}

}  // namespace

Panel::Panel(QColor color, Bevel bevel, QWidget* parent)
    : QWidget(parent), color_(color), bevel_(bevel) {
  setFocusPolicy(Qt::NoFocus);
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
  if (bevel_ == Bevel::Lowered) DrawFrame(painter, rect(), ShadowColor, HighlightColor);
}

Picture::Picture(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setFocusPolicy(Qt::NoFocus);
}

void Picture::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

PictureButton::PictureButton(const QImage& strip, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), strip_(strip) {
  normal_ = QRect(0, 0, FaceSize, FaceSize) & strip.rect();
  disabled_ = strip.width() >= 2 * FaceSize ? QRect(FaceSize, 0, FaceSize, FaceSize) : normal_;
  setFixedSize(Size, Size);
  setToolTip(hint);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);  // the main window sees every key
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool down = isDown();
  // Only a button disabled itself shows the grey face: a disabled main window keeps the
  // buttons' colours (it disables its children too, and the program never disables a button).
  const QRect& face = testAttribute(Qt::WA_ForceDisabled) ? disabled_ : normal_;
  // The face moves a pixel down and right while the button is held.
  const int offset = down ? 2 : 1;
  if (!face.isEmpty()) painter.drawImage(QPoint(offset, offset), strip_, face);
  if (down) {
    DrawFrame(painter, rect(), ShadowColor, HighlightColor);
  } else if (underMouse() && isEnabled()) {
    DrawFrame(painter, rect(), HighlightColor, ShadowColor);
  }
}

void PictureButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void PictureButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

WellView::WellView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void WellView::SetPicture(const render::Bitmap& bitmap) {
  if (bitmap.Empty()) {
    Clear();
    return;
  }
  // The bitmap's pixels are laid out as Format_RGB32 rows: shown as they are, without a copy.
  const auto* pixels = reinterpret_cast<const uchar*>(bitmap.Row(0));
  if (image_.constBits() != pixels || image_.width() != bitmap.Width() ||
      image_.height() != bitmap.Height()) {
    image_ = QImage(pixels, bitmap.Width(), bitmap.Height(),
                    static_cast<qsizetype>(bitmap.Width()) * sizeof(render::Pixel),
                    QImage::Format_RGB32);
    UpdateOpacity();
  }
  update();
}

void WellView::Clear() {
  image_ = QImage();
  UpdateOpacity();
  update();
}

void WellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateOpacity();
}

void WellView::UpdateOpacity() {
  setAttribute(Qt::WA_OpaquePaintEvent,
               !image_.isNull() && image_.width() >= width() && image_.height() >= height());
}

void WellView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;  // nothing drawn yet: the panel shows through
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void SetRightAlignedText(QLabel* label, const QString& text, int right) {
  label->setText(text);
  const QFontMetrics metrics(label->font());
  const int width = std::max(1, metrics.horizontalAdvance(text));
  label->setGeometry(right - width, label->y(), width, metrics.height());
}

}  // namespace zalmo::ui
