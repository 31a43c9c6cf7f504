// A picture control: a persistent bitmap drawn into through a stateful canvas, shown after every
// change, with a click event.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

namespace forms {

class Image;

// Drawing on an Image's bitmap in layout pixels, with a current brush colour, pen colour, pen
// width and font. Rectangles are given by their left, top, right and bottom edges, the right and
// bottom ones exclusive.
class Canvas {
 public:
  explicit Canvas(Image& image) : image_(image) {}

  void SetBrushColor(QColor color) { brush_ = color; }
  void SetPenColor(QColor color) { pen_ = color; }
  void SetPenWidth(int width) { penWidth_ = width; }
  // The size is in points at the layout's 96 pixels per inch.
  void SetFont(const QString& family, int pointSize);

  void FillRect(int left, int top, int right, int bottom);
  // The ellipse inscribed in the rectangle, filled with the brush and outlined with the pen.
  void Ellipse(int left, int top, int right, int bottom);
  void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
  // A line with round ends from the pen's position, which then moves to (x, y); a line of no
  // length is a dot as wide as the pen.
  void LineTo(int x, int y);
  // Text with its top-left corner at (x, y) on an opaque background of the brush colour; it
  // replaces the text last drawn at the same point, whose cell it covers too.
  void TextOut(int x, int y, const QString& text);

  // The colour at layout pixel (x, y).
  QColor Pixel(int x, int y) const;

 private:
  friend class Image;
  // The painter for a stroke within `area`, clipped to its device pixels and drawing in layout
  // pixels at any pixel ratio. One painter serves every stroke, from one tick to the next, until
  // the bitmap is made anew or read from outside. It keeps no state from one stroke to the next
  // that the stroke does not set: render hint, transform and clip here, pen and brush by the
  // stroke, the composition mode put back by the one that changes it.
  QPainter& Painting(const QRect& area, bool antialiased);
  // The same painter, drawing in device pixels within `device`.
  QPainter& DevicePainting(const QRect& device, bool antialiased);
  void EndPainting() const;
  void Fill(const QRect& area, QColor color);
  // `device`, in device pixels, may now hold other colours than white.
  void Drawn(const QRect& device) { drawn_ += device; }
  // The bitmap is white again, every pixel of it.
  void Blank();

  Image& image_;
  mutable std::optional<QPainter> painter_;
  QColor brush_ = Qt::white;
  QColor pen_ = Qt::black;
  int penWidth_ = 1;
  QFont font_;
  QFontMetrics metrics_{font_};
  QPoint penPos_;
  // Device pixels that may be other than white: everything drawn since they were last filled
  // white. Every device pixel outside it is white: each stroke, fill and text adds the pixels it
  // touches, a new bitmap is white with none, and only a white fill takes pixels out, those it
  // fills. Filling white elsewhere changes nothing, so a white fill touches only these.
  QRegion drawn_;
  QPoint textAt_;
  QRect textCell_;
  // An ellipse drawn on white, as its device pixels, by its size, colours, pen and the fraction
  // of a device pixel at which its box begins: drawn on white again with the same of all these,
  // it gives the same pixels wherever it lies, and is copied instead. So a sprite is copied only
  // where every device pixel of its box is white (outside `drawn_`) and inside the bitmap, and its
  // pixels are what the painter drew for its key there.
  struct Sprite {
    QSize size;
    QRgb pen, brush;
    int penWidth;
    qreal ratio;
    QPointF phase;
    QImage pixels;
  };
  std::vector<Sprite> sprites_;
};

class Image : public QWidget {
 public:
  explicit Image(QWidget* parent);
  Image(QWidget* parent, QRect geometry, std::function<void(QObject* sender)> onClick);

  // The bitmap is made on first access, white, at the control's size and its screen's pixel ratio.
  Canvas& GetCanvas();
  const QImage& Bitmap() const;

  std::function<void(QObject* sender)> OnClick;
  // Runs when the window's pixel ratio has changed (it moved to a screen of another scale, or its
  // screen's scale changed), before the picture is shown again: the bitmap has been made anew,
  // white, at the new ratio, and the handler draws the whole picture on it.
  std::function<void(QObject* sender)> OnRescale;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class Canvas;
  // Qt gathers the changes of a tick into one region, shown by one paint.
  void Changed(const QRect& area);

  void MakeBitmap();

  QImage bitmap_;
  std::optional<Canvas> canvas_;
  bool pressed_ = false;
};

}  // namespace forms
