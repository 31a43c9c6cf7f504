// The toolkit layer: rounding, number text, the random generator, the timer and the canvas.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QTest>

#include <QApplication>
#include <QPalette>

#include "Image.h"
#include "Runtime.h"
#include "Timer.h"

TEST(Round, HalvesGoToEvenAndExtremesSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int32_t expected;
  } rows[] = {
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-2.5, -2},
      {0.49999999999999994, 0},
      {400.4, 400},
      {-400.6, -401},
      {1e300, forms::kRoundLimit},
      {-1e300, -forms::kRoundLimit},
      {inf, forms::kRoundLimit},
      {-inf, -forms::kRoundLimit},
      {std::nan(""), -forms::kRoundLimit},
  };
  for (const auto& row : rows) EXPECT_EQ(forms::Round(row.v), row.expected) << row.v;
}

TEST(FloatToStr, GeneralFormatWithRegionalSeparator) {
  const struct {
    double v;
    const char* dot;
    const char* comma;
  } rows[] = {
      {0, "0", "0"},
      {0.03, "0.03", "0,03"},
      {0.3, "0.3", "0,3"},
      {1.2, "1.2", "1,2"},
      {3, "3", "3"},
      {0.75, "0.75", "0,75"},
      {1234.56, "1234.56", "1234,56"},
      {0.1 + 0.2, "0.3", "0,3"},  // 15 significant digits hide the binary error
  };
  for (const auto& row : rows)
    EXPECT_EQ(forms::FloatToStr(row.v, forms::GetFormatSettings()).toStdString(), row.dot);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  for (const auto& row : rows)
    EXPECT_EQ(forms::FloatToStr(row.v, forms::GetFormatSettings()).toStdString(), row.comma);
  QLocale::setDefault(QLocale::c());
}

TEST(Random, UniformInUnitInterval) {
  forms::Randomize();
  double sum = 0;
  double lowest = 1;
  double highest = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const double r = forms::Random();
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
    sum += r;
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  // The mean of 1e5 uniform draws has a standard deviation of 0.0009; 0.005 is over 5 sigma.
  EXPECT_NEAR(sum / kDraws, 0.5, 0.005);
  EXPECT_LT(lowest, 0.001);
  EXPECT_GT(highest, 0.999);
}

TEST(Random, ReseedingRestartsTheSequenceItsSeedStarts) {
  const auto draws = [] {
    std::vector<double> values(5);
    for (double& v : values) v = forms::Random();
    return values;
  };
  forms::Seed(42);
  const std::vector<double> first = draws();
  draws();  // further draws do not matter to the next seeding
  forms::Seed(42);
  EXPECT_EQ(draws(), first);
  forms::Seed(43);
  EXPECT_NE(draws(), first);
}

TEST(Random, EachSeedingFromTheClockStartsAnotherSequence) {
  // Two runs of a game seed at different moments, so they start from different tilts.
  forms::Randomize();
  const double first = forms::Random();
  forms::Randomize();
  EXPECT_NE(forms::Random(), first);
}

TEST(Timer, EnablingARunningTimerKeepsItsRhythm) {
  forms::Timer timer;
  timer.SetInterval(30);
  int ticks = 0;
  timer.OnTimer = [&](QObject*) { ++ticks; };
  timer.SetEnabled(true);
  // Enabling again every 10 ms: a timer that restarted its period would never tick.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) {
    QTest::qWait(10);
    timer.SetEnabled(true);
  }
  EXPECT_TRUE(timer.Enabled());
  EXPECT_GE(ticks, 5);  // 10 are due; a loaded machine may handle fewer

  timer.SetEnabled(false);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
  const int stoppedAt = ticks;
  QTest::qWait(60);
  EXPECT_EQ(ticks, stoppedAt);
}

TEST(Timer, EnablingAStoppedTimerStartsANewPeriod) {
  forms::Timer timer;
  timer.SetInterval(30);
  int ticks = 0;
  timer.OnTimer = [&](QObject*) { ++ticks; };
  QElapsedTimer clock;
  clock.start();
  timer.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 1000));
  EXPECT_GE(clock.elapsed(), 29);  // a whole interval, less the millisecond the clock may round
}

class CanvasTest : public testing::Test {
 protected:
  CanvasTest() : image(nullptr) { image.resize(200, 100); }
  QColor At(int x, int y) { return image.GetCanvas().Pixel(x, y); }

  // The bitmap of a fresh image with one stroke on it.
  static QImage Stroke(QPoint from, QPoint to, int width, QColor pen) {
    forms::Image fresh(nullptr);
    fresh.resize(200, 100);
    forms::Canvas& canvas = fresh.GetCanvas();
    canvas.SetPenColor(pen);
    canvas.SetPenWidth(width);
    canvas.MoveTo(from.x(), from.y());
    canvas.LineTo(to.x(), to.y());
    return fresh.Bitmap();
  }
  // Device pixels that are not white.
  static int Covered(const QImage& bitmap) {
    int covered = 0;
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x) covered += bitmap.pixel(x, y) != qRgb(255, 255, 255);
    return covered;
  }
  // Device pixels that break the stroke's geometry: a band of the pen's width around the segment
  // between the two pixels' centres (for an odd pen) or their top-left corners (for an even one),
  // with round ends, kept to the w pixels from x - w/2 on (and likewise for y), which is what the
  // next erase of the picture clears. A pixel wholly inside both must be the pen's colour, one
  // wholly outside either must be white; a pixel that the band's edge crosses may be anything in
  // between, as antialiasing makes it.
  static int Misplaced(const QImage& bitmap, QPoint from, QPoint to, int width, QColor pen) {
    const double ratio = bitmap.devicePixelRatio();
    const QPointF centre = width % 2 == 1 ? QPointF(0.5, 0.5) : QPointF(0, 0);
    const QPointF a = QPointF(from) + centre, b = QPointF(to) + centre;
    const double half = width / 2.0;
    const double slack = std::sqrt(0.5) / ratio;  // from a device pixel's centre to its corner
    const int before = width / 2, after = width - before;
    const QRectF keep(
        QPointF(std::min(from.x(), to.x()) - before, std::min(from.y(), to.y()) - before),
        QPointF(std::max(from.x(), to.x()) + after, std::max(from.y(), to.y()) + after));
    int misplaced = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
      for (int x = 0; x < bitmap.width(); ++x) {
        const QRectF pixel(x / ratio, y / ratio, 1 / ratio, 1 / ratio);
        const double d = Distance(pixel.center(), a, b);
        const QRgb got = bitmap.pixel(x, y);
        if (!keep.intersects(pixel) || d - slack >= half) {
          misplaced += got != qRgb(255, 255, 255);
        } else if (keep.contains(pixel) && d + slack <= half) {
          misplaced += got != pen.rgb();
        }
      }
    }
    return misplaced;
  }
  // From p to the nearest point of the segment from a to b.
  static double Distance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a, ap = p - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 == 0 ? 0 : std::clamp(QPointF::dotProduct(ap, ab) / length2, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
  }

  forms::Image image;
};

TEST_F(CanvasTest, BitmapHasTheScreensPixelRatio) {
  image.GetCanvas();
  const double ratio = qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2 : 1;
  EXPECT_EQ(image.devicePixelRatioF(), ratio);
  EXPECT_EQ(image.Bitmap().size(), QSize(200, 100) * ratio);
  EXPECT_EQ(image.Bitmap().deviceIndependentSize(), QSizeF(200, 100));
}

TEST_F(CanvasTest, FillRectExcludesRightAndBottomEdges) {
  forms::Canvas& canvas = image.GetCanvas();
  EXPECT_EQ(At(0, 0), QColor(Qt::white));
  canvas.SetBrushColor(Qt::red);
  canvas.FillRect(10, 20, 30, 40);
  EXPECT_EQ(At(10, 20), QColor(Qt::red));
  EXPECT_EQ(At(29, 39), QColor(Qt::red));
  EXPECT_EQ(At(30, 39), QColor(Qt::white));
  EXPECT_EQ(At(29, 40), QColor(Qt::white));
  EXPECT_EQ(At(9, 20), QColor(Qt::white));
}

TEST_F(CanvasTest, EllipseIsInscribedAndLineEndsAreRound) {
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetBrushColor(Qt::red);
  canvas.SetPenColor(Qt::red);
  canvas.Ellipse(50, 25, 100, 75);
  EXPECT_EQ(At(75, 50), QColor(Qt::red));
  EXPECT_EQ(At(51, 50), QColor(Qt::red));
  EXPECT_EQ(At(49, 50), QColor(Qt::white));
  EXPECT_EQ(At(52, 27), QColor(Qt::white));  // the corner of the box lies outside the ellipse

  // A line of no length with a 10-pixel pen is a round dot of 10 pixels, centred on the corner
  // of its pixel: it fills the columns from 146 to 153 and reaches into 145 and 154 alike.
  canvas.SetPenColor(Qt::blue);
  canvas.SetPenWidth(10);
  canvas.MoveTo(150, 50);
  canvas.LineTo(150, 50);
  EXPECT_EQ(At(150, 50), QColor(Qt::blue));
  EXPECT_EQ(At(146, 50), QColor(Qt::blue));
  EXPECT_EQ(At(153, 50), QColor(Qt::blue));
  EXPECT_EQ(At(150, 46), QColor(Qt::blue));
  EXPECT_EQ(At(150, 53), QColor(Qt::blue));
  for (const QPoint rim : {QPoint(145, 50), QPoint(154, 50), QPoint(150, 45), QPoint(150, 54)})
    EXPECT_NE(At(rim.x(), rim.y()), QColor(Qt::white)) << rim.x() << ", " << rim.y();
  EXPECT_EQ(At(144, 50), QColor(Qt::white));
  EXPECT_EQ(At(155, 50), QColor(Qt::white));
  // Round, not square: the corners of its 10 x 10 pixels are left white.
  for (const QPoint corner : {QPoint(145, 45), QPoint(154, 45), QPoint(145, 54), QPoint(154, 54)})
    EXPECT_EQ(At(corner.x(), corner.y()), QColor(Qt::white)) << corner.x() << ", " << corner.y();

  // The pen moves to the end of each line.
  canvas.SetPenWidth(3);
  canvas.LineTo(150, 90);
  EXPECT_EQ(At(150, 70), QColor(Qt::blue));
  canvas.LineTo(190, 90);
  EXPECT_EQ(At(170, 90), QColor(Qt::blue));
}

// The cart as a game draws it, a disc of diameter 50 with a 1-pixel outline: it covers the 50
// columns and rows of its box and nothing beyond. Its outline reaches each edge midway along it,
// nearly whole there, and is round there, not cut flat by the edge: five pixels off the middle it
// covers less than three quarters of the edge's pixel.
TEST_F(CanvasTest, CartCoversItsBoxAndIsRoundAtEveryEdge) {
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetBrushColor(Qt::red);
  canvas.SetPenColor(Qt::red);
  canvas.SetPenWidth(1);
  canvas.Ellipse(75, 25, 125, 75);
  // Red on white covers a pixel by as much as its green is missing.
  const auto covered = [&](int x, int y) { return (255 - At(x, y).green()) / 255.0; };
  QRect touched;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (covered(x, y) > 0) touched |= QRect(x, y, 1, 1);
  EXPECT_EQ(touched, QRect(75, 25, 50, 50));
  // Each edge's pixel at an offset along it from the centre line, which runs between pixels 99
  // and 100 across and 49 and 50 down: left, right, top, bottom.
  const auto edge = [&](int side, int offset) {
    const int along = offset >= 0 ? offset : offset - 1;
    switch (side) {
      case 0:
        return covered(75, 50 + along);
      case 1:
        return covered(124, 50 + along);
      case 2:
        return covered(100 + along, 25);
      default:
        return covered(100 + along, 74);
    }
  };
  for (int side = 0; side < 4; ++side) {
    SCOPED_TRACE(side);
    EXPECT_GT(edge(side, 0), 0.85);
    EXPECT_GT(edge(side, -1), 0.85);
    EXPECT_LT(edge(side, 5), 0.75);
    EXPECT_LT(edge(side, -6), 0.75);
  }
}

// A stroke, drawn in either direction, covers the same pixels, and those are the stroke's own:
// every device pixel wholly inside the round-ended band is the pen's colour, every one wholly
// outside it (or outside the w pixels from x - w/2 on, which the next erase clears) is untouched.
TEST_F(CanvasTest, StrokeCoversTheSamePixelsWhicheverWayItIsDrawn) {
  const struct {
    const char* name;
    QPoint from, to;
  } strokes[] = {
      {"horizontal", {20, 50}, {170, 50}},       {"vertical", {100, 15}, {100, 85}},
      {"falling diagonal", {40, 15}, {110, 85}}, {"rising diagonal", {40, 85}, {110, 15}},
      {"shallow", {30, 60}, {170, 35}},          {"dot", {100, 50}, {100, 50}},
  };
  const QColor pen(Qt::blue);
  for (const auto& stroke : strokes) {
    for (int width : {1, 5, 10}) {
      SCOPED_TRACE(testing::Message() << stroke.name << ", pen " << width);
      const QImage forth = Stroke(stroke.from, stroke.to, width, pen);
      const QImage back = Stroke(stroke.to, stroke.from, width, pen);
      EXPECT_GT(Covered(forth), 0);
      EXPECT_EQ(Covered(forth), Covered(back));
      EXPECT_TRUE(forth == back);
      EXPECT_EQ(Misplaced(forth, stroke.from, stroke.to, width, pen), 0);
      EXPECT_EQ(Misplaced(back, stroke.from, stroke.to, width, pen), 0);
    }
  }
}

namespace {
// A blue shape on white covers each device pixel by as much as its red is missing.
std::vector<double> Coverage(const QImage& bitmap, Qt::Orientation along) {
  const bool columns = along == Qt::Horizontal;
  std::vector<double> coverage(columns ? bitmap.width() : bitmap.height());
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      coverage[columns ? x : y] += (255 - qRed(bitmap.pixel(x, y))) / 255.0;
  return coverage;
}
}  // namespace

// Every dot at a whole ratio, every dot of an even pen (centred on a pixel's corner, which is a
// device pixel's corner at these ratios too) at a fractional one, and an ellipse whose edges fall
// inside device pixels, covers as much of each column and row on one side of its centre as of its
// mirror image on the other: no rim is cut on one side only, and the ellipse's rim is not cut at
// all.
TEST_F(CanvasTest, ShapesCoverTheirPixelsAlikeOnEachSideOfTheirCentre) {
  const double ratio = image.devicePixelRatioF();
  const bool whole = ratio == std::floor(ratio);
  const QColor blue(Qt::blue);
  struct Shape {
    int pen;
    bool dot;  // a dot at (100, 50), or the ellipse inscribed in (101, 41)-(119, 59)
  };
  std::vector<Shape> shapes = {{1, false}, {3, false}};
  for (int pen = 1; pen <= 12; ++pen)
    if (whole || pen % 2 == 0) shapes.push_back({pen, true});
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << (shape.dot ? "dot" : "ellipse") << ", pen " << shape.pen
                                    << ", ratio " << ratio);
    forms::Image fresh(nullptr);
    fresh.resize(200, 100);
    forms::Canvas& canvas = fresh.GetCanvas();
    canvas.SetPenColor(blue);
    canvas.SetBrushColor(blue);
    canvas.SetPenWidth(shape.pen);
    const QPointF centre = !shape.dot           ? QPointF(110, 50)
                           : shape.pen % 2 == 1 ? QPointF(100.5, 50.5)
                                                : QPointF(100, 50);
    if (shape.dot) {
      canvas.MoveTo(100, 50);
      canvas.LineTo(100, 50);
    } else {
      canvas.Ellipse(101, 41, 119, 59);
    }
    for (const Qt::Orientation along : {Qt::Horizontal, Qt::Vertical}) {
      const std::vector<double> coverage = Coverage(fresh.Bitmap(), along);
      const bool across = along == Qt::Horizontal;
      if (!shape.dot) {
        // Its rim reaches into the device pixels where the box's edges fall.
        EXPECT_GT(coverage[static_cast<int>(std::floor((across ? 101 : 41) * ratio))], 0);
        EXPECT_GT(coverage[static_cast<int>(std::ceil((across ? 119 : 59) * ratio)) - 1], 0);
      }
      // Device pixel i's mirror image about a centre c (in device pixels) is 2c - 1 - i.
      const int mirror = qRound(2 * (across ? centre.x() : centre.y()) * ratio) - 1;
      const int last = static_cast<int>(coverage.size()) - 1;
      // A tenth of a pixel: Qt's ellipse is itself that close to symmetric.
      for (int i = std::max(0, mirror - last); i <= std::min(mirror, last); ++i)
        EXPECT_NEAR(coverage[i], coverage[mirror - i], 0.1) << "device pixel " << i;
    }
  }
}

// A white fill, which the canvas limits to what it has drawn since, gives the pixels of a plain
// fill of every device pixel the rectangle touches, wherever it lies among shapes, text and
// earlier fills, and after strokes drawn into what an earlier fill whitened.
TEST_F(CanvasTest, WhiteFillGivesThePixelsOfAPlainFill) {
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetBrushColor(Qt::green);
  canvas.FillRect(10, 10, 60, 40);
  canvas.SetBrushColor(Qt::red);
  canvas.SetPenColor(Qt::red);
  canvas.Ellipse(40, 20, 90, 70);
  canvas.SetPenColor(Qt::blue);
  canvas.SetPenWidth(5);
  canvas.MoveTo(20, 80);
  canvas.LineTo(180, 15);
  canvas.SetBrushColor(Qt::white);
  canvas.SetFont(QStringLiteral("arial"), 20);
  canvas.TextOut(120, 50, QStringLiteral("1.23"));
  struct Fill {
    const char* what;
    int left, top, right, bottom;
  };
  const Fill fills[] = {{"over nothing drawn", 150, 80, 200, 100},
                        {"across the green and the disc", 30, 15, 70, 50},
                        {"through the line", 90, 30, 110, 60},
                        {"over the text's cell", 110, 45, 175, 90},
                        {"the whole bitmap", 0, 0, 200, 100}};
  for (const Fill& fill : fills) {
    SCOPED_TRACE(fill.what);
    QImage want = image.Bitmap().copy();
    const double ratio = want.devicePixelRatio();
    const auto first = [&](int edge) { return static_cast<int>(std::floor(edge * ratio)); };
    const auto end = [&](int edge) { return static_cast<int>(std::ceil(edge * ratio)); };
    for (int y = first(fill.top); y < std::min(end(fill.bottom), want.height()); ++y)
      for (int x = first(fill.left); x < std::min(end(fill.right), want.width()); ++x)
        want.setPixel(x, y, qRgb(255, 255, 255));
    canvas.FillRect(fill.left, fill.top, fill.right, fill.bottom);
    EXPECT_TRUE(image.Bitmap() == want);
    // A stroke into what was just whitened, which the next fills have to take.
    canvas.MoveTo(fill.left + 2, fill.top + 2);
    canvas.LineTo(fill.right - 3, fill.bottom - 3);
  }
}

TEST_F(CanvasTest, TextHasAnOpaqueBackgroundOfTheBrushColour) {
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetBrushColor(Qt::green);
  canvas.FillRect(0, 0, 200, 100);
  canvas.SetBrushColor(Qt::white);
  canvas.SetFont(QStringLiteral("arial"), 20);
  canvas.TextOut(5, 5, QStringLiteral("8"));
  EXPECT_EQ(At(5, 5), QColor(Qt::white));  // the cell's corner: background, not green
  EXPECT_EQ(At(4, 4), QColor(Qt::green));
  int dark = 0;
  for (int y = 5; y < 40; ++y)
    for (int x = 5; x < 25; ++x) dark += At(x, y).lightness() < 64;
  EXPECT_GT(dark, 20);                       // the glyph itself, in the window-text colour
  EXPECT_EQ(At(60, 20), QColor(Qt::green));  // beyond the cell nothing is touched
}

// The text's cell, which its opaque background fills and the next text there replaces, is the
// text's advance rounded, from the left of its corner, by the font's height, ascent and descent:
// for a clock text whose advance has a fraction of more than a half, so that cutting it shows too.
TEST_F(CanvasTest, TextCellIsTheRoundedAdvanceByTheFontsHeight) {
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetFont(QStringLiteral("arial"), 20);
  QFont font(QStringLiteral("arial"));
  font.setPixelSize(27);  // 20 points at 96 pixels per inch
  const QFontMetricsF metrics(font);
  QString text;
  for (int hundredths = 1; hundredths < 100 && text.isEmpty(); ++hundredths) {
    const QString candidate = forms::FloatToStr(hundredths / 100.0, forms::GetFormatSettings());
    const double advance = metrics.horizontalAdvance(candidate);
    if (advance - std::floor(advance) > 0.5) text = candidate;
  }
  ASSERT_FALSE(text.isEmpty()) << "no clock text with the fraction sought";
  canvas.SetBrushColor(Qt::green);
  canvas.FillRect(0, 0, 200, 100);
  canvas.SetBrushColor(Qt::white);
  canvas.TextOut(5, 5, text);
  QRect cell;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (At(x, y) != QColor(Qt::green)) cell |= QRect(x, y, 1, 1);
  SCOPED_TRACE(qPrintable(text));
  EXPECT_EQ(cell, QRect(5, 5, qRound(metrics.horizontalAdvance(text)),
                        qRound(metrics.ascent()) + qRound(metrics.descent())));
  EXPECT_EQ(cell.height(), QFontMetrics(font).height());
}

// A text drawn over the texts before it at the same point is the one the text layout draws first
// on a new canvas, to the pixel and the cell: every clock text up to 12 s, in which each pair of
// digits stands beside each other and beside either separator, and the pair "11" that the clock's
// font kerns.
TEST_F(CanvasTest, TextFromKnownGlyphsIsWhatTheTextLayoutDraws) {
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetFont(QStringLiteral("arial"), 20);
  canvas.SetBrushColor(Qt::white);
  int compared = 0;
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(locale);
    const forms::FormatSettings settings = forms::GetFormatSettings();
    for (int hundredths = 0; hundredths < 1200; ++hundredths) {
      const QString text = forms::FloatToStr(hundredths / 100.0, settings);
      canvas.TextOut(5, 5, text);
      forms::Image first(nullptr);  // its first text, laid out
      first.resize(200, 100);
      forms::Canvas& laidOut = first.GetCanvas();
      laidOut.SetFont(QStringLiteral("arial"), 20);
      laidOut.SetBrushColor(Qt::white);
      laidOut.TextOut(5, 5, text);
      ++compared;
      ASSERT_TRUE(image.Bitmap() == first.Bitmap()) << qPrintable(text);
    }
  }
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(compared, 2400);
}

TEST_F(CanvasTest, TextIsBlackWhateverTheDesktopsColourScheme) {
  const QPalette standard = QApplication::palette();
  QPalette dark = standard;
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Window, Qt::black);
  QApplication::setPalette(dark);
  forms::Canvas& canvas = image.GetCanvas();
  canvas.SetBrushColor(Qt::white);
  canvas.SetFont(QStringLiteral("arial"), 20);
  canvas.TextOut(5, 5, QStringLiteral("8"));
  QApplication::setPalette(standard);
  int black = 0;
  for (int y = 5; y < 40; ++y)
    for (int x = 5; x < 25; ++x) black += At(x, y) == QColor(Qt::black);
  EXPECT_GT(black, 20);
}
