// The plain controls, painted by us.
#include "ui/widgets.h"

#include <QPaintEngine>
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

BevelLine::BevelLine(QWidget* parent, Edge edge) : QWidget(parent), edge_(edge) {}

void BevelLine::paintEvent(QPaintEvent*) {
  // A lowered line: shadow colour above, highlight colour below.
  QPainter painter(this);
  const int y = edge_ == Edge::Top ? 0 : height() - 2;
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, y, width() - 1, y);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, y + 1, width() - 1, y + 1);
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

void WellView::SetDrawing(QSize size, Drawing drawing) {
  if (!drawing || size.isEmpty()) {
    Clear();
    return;
  }
  const bool resized = size != size_ || !drawing_;
  size_ = size;
  drawing_ = std::move(drawing);
  if (resized) UpdateOpacity();
  update();
}

void WellView::Clear() {
  size_ = QSize();
  drawing_ = nullptr;
  spare_ = QImage();
  UpdateOpacity();
  update();
}

namespace {

// A picture's pixels as rows a drawing can write; `picture` is Format_RGB32.
render::PixelRows RowsOf(QImage& picture) {
  return {reinterpret_cast<render::Pixel*>(picture.bits()), picture.width(), picture.height(),
          picture.bytesPerLine() / qsizetype(sizeof(render::Pixel))};
}

}  // namespace

QImage WellView::Image() const {
  if (!drawing_) return {};
  QImage picture(size_, QImage::Format_RGB32);
  drawing_(RowsOf(picture));
  return picture;
}

void WellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateOpacity();
}

void WellView::UpdateOpacity() {
  setAttribute(Qt::WA_OpaquePaintEvent,
               drawing_ && size_.width() >= width() && size_.height() >= height());
}

namespace {

// The window's own pixels under the view, when the painter writes into a picture of 32-bit
// pixels, one to a point, with the view at a whole-pixel shift inside it; empty otherwise.
render::PixelRows WindowPixels(QPainter& painter, QSize size) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return {};
  auto* image = static_cast<QImage*>(device);
  if ((image->format() != QImage::Format_RGB32 &&
       image->format() != QImage::Format_ARGB32_Premultiplied) ||
      image->devicePixelRatio() != 1.0 || !image->isDetached()) {
    return {};
  }
  const QTransform shift = painter.deviceTransform();
  if (shift.type() > QTransform::TxTranslate) return {};
  const QPoint at(qRound(shift.dx()), qRound(shift.dy()));
  if (at.x() != shift.dx() || at.y() != shift.dy() || at.x() < 0 || at.y() < 0) return {};
  const QRect inside = QRect(at, size) & image->rect();
  if (inside.isEmpty()) return {};
  const qsizetype stride = image->bytesPerLine() / qsizetype(sizeof(render::Pixel));
  auto* first = reinterpret_cast<render::Pixel*>(image->bits()) + at.y() * stride + at.x();
  return {first, inside.width(), inside.height(), stride};
}

}  // namespace

void WellView::paintEvent(QPaintEvent*) {
  if (!drawing_) return;  // nothing drawn yet: the panel shows through
  QPainter painter(this);
  // The window's own pixels, not a picture of the view's: without, a key's picture takes
  // 1.15 x as long (bench/README.md).
  if (const render::PixelRows window = WindowPixels(painter, size_); !window.Empty()) {
    drawing_(window);
    return;
  }
  if (spare_.size() != size_) spare_ = QImage(size_, QImage::Format_RGB32);
  drawing_(RowsOf(spare_));
  painter.drawImage(0, 0, spare_);
}

namespace {

QLabel* PlacedLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                    const QFont* font) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  if (font != nullptr) label->setFont(*font);
  label->adjustSize();
  label->move(x, y);
  return label;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  return PlacedLabel(parent, name, text, x, y, nullptr);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                  const QFont& font) {
  return PlacedLabel(parent, name, text, x, y, &font);
}

void SetRightAlignedText(QLabel* label, const QString& text, int right) {
  label->setText(text);
  const QFontMetrics metrics(label->font());
  const int width = std::max(1, metrics.horizontalAdvance(text));
  label->setGeometry(right - width, label->y(), width, metrics.height());
}

}  // namespace zalmo::ui
