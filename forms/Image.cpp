// Image control and its canvas, drawn with QPainter into a QImage.
#include "Image.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

namespace forms {

namespace {
constexpr double kLayoutDpi = 96;
constexpr std::size_t kSprites = 32;

// The device pixels that a rectangle of layout pixels touches: at a fractional ratio an edge that
// falls inside a device pixel takes that pixel in, so that a shape's antialiased rim there is kept.
QRect DevicePixels(const QRect& area, qreal ratio) {
  return QRect(QPoint(static_cast<int>(std::floor(area.left() * ratio)),
                      static_cast<int>(std::floor(area.top() * ratio))),
               QPoint(static_cast<int>(std::ceil((area.right() + 1) * ratio)) - 1,
                      static_cast<int>(std::ceil((area.bottom() + 1) * ratio)) - 1));
}
// The layout pixels that a rectangle of device pixels touches.
QRect LayoutPixels(const QRect& device, qreal ratio) {
  return QRect(QPoint(static_cast<int>(std::floor(device.left() / ratio)),
                      static_cast<int>(std::floor(device.top() / ratio))),
               QPoint(static_cast<int>(std::ceil((device.right() + 1) / ratio)) - 1,
                      static_cast<int>(std::ceil((device.bottom() + 1) / ratio)) - 1));
}
// Sets the painter to draw in device pixels, clipped to `device`. Qt's painter scales by a ratio
// above 1 by itself, but not by one below, so its own transform is undone whichever it is.
void ClipToDevice(QPainter& painter, const QRect& device) {
  painter.resetTransform();
  const qreal scaled = painter.deviceTransform().m11();
  painter.scale(1 / scaled, 1 / scaled);
  painter.setClipRect(device);
}
}  // namespace

// Drawing in layout pixels, whatever the bitmap's pixel ratio, kept to the device pixels of one
// rectangle: every stroke, fill and text stays inside what a fill of the same rectangle covers, at
// any ratio, whole or not.
QPainter& Canvas::Painting(const QRect& area, bool antialiased) {
  const qreal ratio = image_.bitmap_.devicePixelRatio();
  QPainter& painter = DevicePainting(DevicePixels(area, ratio), antialiased);
  // From device pixels to layout pixels.
  painter.scale(ratio, ratio);
  return painter;
}

QPainter& Canvas::DevicePainting(const QRect& device, bool antialiased) {
  if (!painter_) painter_.emplace(&image_.bitmap_);
  painter_->setRenderHint(QPainter::Antialiasing, antialiased);
  ClipToDevice(*painter_, device);
  return *painter_;
}

void Canvas::EndPainting() const {
  painter_.reset();
}

void Canvas::Blank() {
  EndPainting();
  drawn_ = QRegion();
}

void Canvas::Fill(const QRect& area, QColor color) {
  const qreal ratio = image_.bitmap_.devicePixelRatio();
  const QRect device = DevicePixels(area, ratio);
  if (color != Qt::white) {
    // Not antialiased: an antialiased fill can leave 1/255 of what was below in its last column.
    // A layout pixel beyond each edge, cut by the clip: every device pixel the area touches.
    Painting(area, false).fillRect(area.adjusted(-1, -1, 1, 1), color);
    Drawn(device);
    image_.Changed(area);
    return;
  }
  // White on white changes nothing: only what has been drawn is filled, and shown again.
  const QRegion stale = drawn_.intersected(device);
  if (stale.isEmpty()) return;
  drawn_ -= device;
  // In device pixels, each part inside the area's clip.
  QPainter& painter = DevicePainting(device, false);
  for (const QRect& part : stale) {
    painter.fillRect(part, color);
    image_.Changed(LayoutPixels(part, ratio));
  }
}

void Canvas::SetFont(const QString& family, int pointSize) {
  font_ = QFont(family);
  font_.setPixelSize(qRound(pointSize * kLayoutDpi / 72));
  metrics_ = QFontMetrics(font_);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
  const QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
  if (area.isEmpty()) return;
  Fill(area, brush_);
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  // The outline runs just inside the rectangle, so the ellipse covers it exactly.
  const double inset = penWidth_ / 2.0;
  const QRectF box =
      QRectF(left, top, right - left, bottom - top).adjusted(inset, inset, -inset, -inset);
  const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
  const qreal ratio = image_.bitmap_.devicePixelRatio();
  const QRect device = DevicePixels(area, ratio);
  // Where the bitmap's edge cuts it, Qt draws its rim otherwise: only a whole ellipse is kept.
  const bool onWhite = !drawn_.intersects(device) && image_.bitmap_.rect().contains(device);
  const Sprite key{QSize(right - left, bottom - top),
                   pen_.rgb(),
                   brush_.rgb(),
                   penWidth_,
                   ratio,
                   QPointF(area.left() * ratio - device.left(), area.top() * ratio - device.top()),
                   QImage()};
  const auto same = [&](const Sprite& sprite) {
    return sprite.size == key.size && sprite.pen == key.pen && sprite.brush == key.brush &&
           sprite.penWidth == key.penWidth && sprite.ratio == key.ratio &&
           sprite.phase == key.phase;
  };
  const auto sprite =
      onWhite ? std::find_if(sprites_.begin(), sprites_.end(), same) : sprites_.end();
  if (sprite != sprites_.end()) {
    QPainter& painter = DevicePainting(device, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(device.topLeft(), sprite->pixels);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    QPainter& painter = Painting(area, true);
    painter.setPen(QPen(pen_, penWidth_));
    painter.setBrush(brush_);
    painter.drawEllipse(box);
    if (onWhite) {
      // A few shapes, each at a few fractions of a pixel: the cart of a game.
      if (sprites_.size() >= kSprites) sprites_.clear();
      sprites_.push_back(key);
      sprites_.back().pixels = image_.bitmap_.copy(device);
      sprites_.back().pixels.setDevicePixelRatio(1);
    }
  }
  Drawn(device);
  image_.Changed(area);
}

void Canvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  // A pen w pixels wide covers the w pixels from x - w/2 on, as every erase assumes. An odd pen is
  // centred on its pixel's centre, half a pixel in; an even one on the pixel's top-left corner, so
  // that it reaches as far on each side, and a dot of 10 pixels fills the 10 columns and rows
  // from x - 5 to x + 4 with a round rim on every side. The antialiased edge of a round end can
  // reach into one more column and row: clip to the stroke's own pixels.
  // The corners are sorted by hand: QRect::normalized() moves reversed corners a pixel inward,
  // which would cut a stroke drawn up or left shorter than the same stroke drawn down or right.
  const int before = penWidth_ / 2;
  const int after = penWidth_ - before - 1;
  const QPointF centre = penWidth_ % 2 == 1 ? QPointF(0.5, 0.5) : QPointF(0, 0);
  const QRect stroke = QRect(QPoint(std::min(penPos_.x(), x), std::min(penPos_.y(), y)),
                             QPoint(std::max(penPos_.x(), x), std::max(penPos_.y(), y)))
                           .adjusted(-before, -before, after, after);
  QPainter& painter = Painting(stroke, true);
  painter.setPen(QPen(pen_, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (to == penPos_ && penWidth_ <= 1) {
    // Qt draws a one-pixel point in the next pixel down and right, which the clip removes.
    painter.fillRect(stroke, pen_);
  } else if (to == penPos_) {
    // A filled disc: Qt's round-capped point is not quite symmetric at a ratio of 2.
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen_);
    painter.drawEllipse(QPointF(to) + centre, penWidth_ / 2.0, penWidth_ / 2.0);
  } else {
    painter.drawLine(QPointF(penPos_) + centre, QPointF(to) + centre);
  }
  Drawn(DevicePixels(stroke, image_.bitmap_.devicePixelRatio()));
  image_.Changed(stroke);
  penPos_ = to;
}

void Canvas::TextOut(int x, int y, const QString& text) {
  QTextLayout layout(text, font_);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const int advance = layout.lineCount() > 0 ? qRound(layout.lineAt(0).horizontalAdvance()) : 0;
  const QRect cell(x, y, advance, metrics_.height());
  // A text drawn where the last one was replaces it whole: a wipe of the picture's own may miss
  // parts of a glyph that another font draws, where a shorter text no longer covers them.
  if (QPoint(x, y) == textAt_ && !cell.contains(textCell_)) Fill(textCell_, brush_);
  textAt_ = QPoint(x, y);
  textCell_ = cell;
  Fill(cell, brush_);
  QPainter& painter = Painting(cell, true);
  // The standard scheme's window-text colour: the picture is white whatever the desktop's scheme.
  painter.setPen(Qt::black);
  layout.draw(&painter, QPointF(x, y));
  Drawn(DevicePixels(cell, image_.bitmap_.devicePixelRatio()));
  image_.Changed(cell);
}

QColor Canvas::Pixel(int x, int y) const {
  const QImage& bitmap = image_.Bitmap();
  const double ratio = bitmap.devicePixelRatio();
  const QPoint device(static_cast<int>((x + 0.5) * ratio), static_cast<int>((y + 0.5) * ratio));
  return bitmap.pixelColor(device);
}

Image::Image(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

Image::Image(QWidget* parent, QRect geometry, std::function<void(QObject* sender)> onClick)
    : Image(parent) {
  setGeometry(geometry);
  OnClick = std::move(onClick);
}

Canvas& Image::GetCanvas() {
  if (!canvas_) {
    MakeBitmap();
    canvas_.emplace(*this);
  }
  return *canvas_;
}

const QImage& Image::Bitmap() const {
  // What the strokes so far have drawn, whole: no painter holds the bitmap while others read it.
  if (canvas_) canvas_->EndPainting();
  return bitmap_;
}

void Image::Changed(const QRect& area) {
  // At a fractional ratio a drawing takes in every device pixel its area touches, while Qt maps an
  // area to the device pixels its rounded edges enclose: a layout pixel more on each side brings
  // those at the edges to the screen too.
  const qreal ratio = bitmap_.devicePixelRatio();
  update(ratio == std::floor(ratio) ? area : area.adjusted(-1, -1, 1, 1));
}

void Image::MakeBitmap() {
  if (canvas_) canvas_->Blank();
  const double ratio = devicePixelRatioF();
  bitmap_ = QImage(size() * ratio, QImage::Format_RGB32);
  bitmap_.setDevicePixelRatio(ratio);
  bitmap_.fill(Qt::white);
}

void Image::paintEvent(QPaintEvent* event) {
  // Qt repaints the whole window after its pixel ratio changes, whatever the platform and Qt's
  // version: the picture is drawn anew at the new ratio here, so that it is never shown scaled.
  if (canvas_ && bitmap_.devicePixelRatio() != devicePixelRatioF()) {
    MakeBitmap();
    if (OnRescale) OnRescale(this);
  }
  // The bitmap's device pixels are copied as they are, once for each changed rectangle and only
  // inside it, in the device pixels that rectangle touches: under one rectangular clip Qt copies
  // just the lines and columns inside, but under a region of several rectangles it blends the
  // whole image through spans, in a pool of threads. The painter works in device pixels, as the
  // canvas does.
  // The canvas's painter goes on drawing into the bitmap afterwards: nothing of it waits to be
  // written, so the pixels read here are all it has drawn.
  const qreal ratio = bitmap_.devicePixelRatio();
  // The same pixels, not copied, at a ratio of 1.
  const QImage pixels(bitmap_.constBits(), bitmap_.width(), bitmap_.height(),
                      bitmap_.bytesPerLine(), bitmap_.format());
  QPainter painter(this);
  for (const QRect& area : event->region()) {
    ClipToDevice(painter, DevicePixels(area, ratio));
    painter.drawImage(QPoint(0, 0), pixels);
  }
}

void Image::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && OnClick) OnClick(this);
}

}  // namespace forms
