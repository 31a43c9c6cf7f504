// Either game's window leaves no trace behind: after every tick, and after every change of pixel
// ratio, the persistent bitmap is exactly the picture that a brand-new window draws first for the
// same state. Built once per game; run at whole and fractional pixel ratios, on an offscreen
// desktop of two screens whose second has twice the first's ratio, and with a substitute clock
// font.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>

#include <QBackingStore>
#include <QCursor>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include "Runtime.h"
#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;

struct Reach {
  const char* name;
  double angle;
  int cartShift;  // px the cart moves on, away from the reach so the old picture shows alone
};
template <class Window>
void CopyView(const Window& from, Window& to) {
  to.CartX = from.CartX;
  to.Elapsed = from.Elapsed;
  if constexpr (kOneLink<Window>) {
    to.ViewAngle = from.ViewAngle;
  } else {
    to.ViewAngle1 = from.ViewAngle1;
    to.ViewAngle2 = from.ViewAngle2;
  }
}

// The link angles that point straight right, left and up: in either game a link's x offset is
// the sine of its angle, so right is pi / 2, and left its mirror image about upright.
const Reach kReaches[] = {{"right", kPi / 2, -300},
                          {"left", 2 * kGame.upright - kPi / 2, 300},
                          {"up", kGame.upright, 300}};

class Picture : public GameWindow {
 protected:
  // Every link at `angle`, still.
  void SetAngles(double angle) {
    for (int n = 1; n <= kLinks; ++n) {
      LinkOf(n, Form).angle = angle;
      LinkOf(n, Form).angVel = 0;
    }
  }
  // Pixels where the window's bitmap differs from a brand-new window's first drawing of the same
  // view, on a bitmap of the same pixel ratio: nothing the window has kept from earlier pictures
  // (nor from a window drawn beside it) can reach that drawing.
  int Strays() {
    TForm1 first;
    first.Timer1->SetEnabled(false);
    const qreal ratio = Form.Image->Bitmap().devicePixelRatio();
    if (first.Image->Bitmap().devicePixelRatio() != ratio) {
      // Shown on the window's screen, it makes its bitmap anew at that ratio, still white: a
      // window redraws only a picture it has drawn.
      const int screen = static_cast<int>(QGuiApplication::screens().indexOf(Form.screen()));
      if (!ShowOn(first, screen)) {
        ADD_FAILURE() << "no new window at the ratio " << ratio;
        return -1;
      }
    }
    CopyView(Form, first);
    first.DrawPendulum();
    const QImage& got = Form.Image->Bitmap();
    const QImage& want = first.Image->Bitmap();
    if (got == want) return 0;
    int strays = 0;
    for (int y = 0; y < got.height(); ++y) {
      const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
      const auto* w = reinterpret_cast<const QRgb*>(want.constScanLine(y));
      for (int x = 0; x < got.width(); ++x) strays += g[x] != w[x];
    }
    return strays;
  }
  // Shows the window on screen n and waits until its picture has been drawn at that screen's
  // pixel ratio.
  static bool ShowOn(TForm1& form, int n) {
    QScreen* screen = QGuiApplication::screens().value(n);
    if (screen == nullptr) return false;
    form.setScreen(screen);
    QRect client(QPoint(0, 0), form.size());
    client.moveCenter(screen->geometry().center());
    form.setGeometry(client);
    form.show();
    const double ratio = screen->devicePixelRatio();
    return QTest::qWaitFor([&] { return form.Image->Bitmap().devicePixelRatio() == ratio; }, 5000);
  }
};

// The regions of the paints that a widget receives, as it receives them.
class PaintRegions : public QObject {
 public:
  explicit PaintRegions(QObject* watched) { watched->installEventFilter(this); }
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// Whether a paint of `region` has to show a change on a device row that two of its rectangles
// share: at a fractional ratio the last device row that one rectangle touches can be the first
// that the next one below touches, and `before` and `after` (the bitmap shown last and the one to
// show, in device pixels) differ on that row within the columns of either rectangle.
bool ChangesASharedRow(const QRegion& region, const QImage& before, const QImage& after,
                       qreal ratio) {
  const auto first = [&](int layout) { return static_cast<int>(std::floor(layout * ratio)); };
  const auto last = [&](int layout) {
    return static_cast<int>(std::ceil((layout + 1) * ratio)) - 1;
  };
  for (const QRect& upper : region) {
    for (const QRect& lower : region) {
      const int row = last(upper.bottom());
      if (lower.top() <= upper.bottom() || first(lower.top()) != row || row >= after.height())
        continue;
      for (const QRect& area : {upper, lower}) {
        for (int x = first(area.left()); x <= last(area.right()) && x < after.width(); ++x) {
          if (before.pixel(x, row) != after.pixel(x, row)) return true;
        }
      }
    }
  }
  return false;
}

// The pixels in which two pictures of the same size differ.
int DifferingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}
}  // namespace

TEST_F(Picture, FullReachLeavesNothingBehindWhenTheCartMovesOn) {
  for (const Reach& reach : kReaches) {
    SCOPED_TRACE(reach.name);
    Form.ImageClick(nullptr);
    Form.Timer1->SetInterval(0);  // no time passes: the links stay as set
    SetAngles(reach.angle);
    PlaceCursor(Form.CenterX);
    Tick();
    ASSERT_EQ(Strays(), 0);
    Form.Model->CartPos = Form.Model->CartPos + reach.cartShift / kGame.scale;
    Tick();
    ASSERT_EQ(Form.CartX, reach.cartShift);
    EXPECT_EQ(Strays(), 0);
  }
}

TEST_F(Picture, SwingingDrivenGameLeavesNothingBehind) {
  Form.ImageClick(nullptr);
  int strays = 0, restarts = 0;
  for (int tick = 0; tick < 600; ++tick) {
    if (!Form.Timer1->Enabled()) {
      Form.ImageClick(nullptr);
      ++restarts;
    }
    // The cursor jerks from side to side of the cart, so the links fall and swing both ways.
    const int side = (tick / 12) % 2 ? 1 : -1;
    PlaceCursor(Form.CenterX + Form.CartX + side * 250);
    Tick();
    strays += Strays();
  }
  std::printf("stray pixels summed over 600 ticks and %d restarts: %d\n", restarts, strays);
  EXPECT_EQ(strays, 0);
}

TEST_F(Picture, ShorterClockTextLeavesNothingOfTheLongerOneBehind) {
  // Each step shortens the text, or keeps its length with other digits; the tick passes no time.
  const double clocks[] = {0.39, 0.4, 1.99, 2, 9.99, 10, 10.09, 10.1, 0.77, 0, 88.88, 1};
  Form.Timer1->SetInterval(0);
  PlaceCursor(Form.CenterX);
  int strays = 0;
  for (double clock : clocks) {
    Form.Elapsed = clock;
    Tick();
    strays += Strays();
  }
  const QString font = QFontInfo(QFont(QStringLiteral("arial"))).family();
  std::printf("clock font %s: %d stray pixels\n", qPrintable(font), strays);
  EXPECT_EQ(strays, 0);
  // Under no_liberation.conf the clock must really be drawn in another font.
  if (qEnvironmentVariable("FONTCONFIG_FILE").endsWith(QLatin1String("no_liberation.conf"))) {
    EXPECT_NE(font, QStringLiteral("Liberation Sans"));
  }
}

TEST_F(Picture, RedrawnWholeAtEveryNewPixelRatioWithTheGameUnchanged) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on offscreen_two_screens.json";
  const double first = QGuiApplication::screens()[0]->devicePixelRatio();
  ASSERT_EQ(QGuiApplication::screens()[1]->devicePixelRatio(), 2 * first);
  Form.ImageClick(nullptr);
  PlaceCursor(Form.CenterX + 200);
  Tick(20);  // a game under way, the cart off centre and the links swinging
  // Ticks only by hand from here, so that the waits below let no time pass in the game.
  Form.Timer1->SetEnabled(false);
  for (int screen : {1, 0, 1}) {
    SCOPED_TRACE(testing::Message() << "to screen " << screen);
    const auto model = *Form.Model;
    const int cartX = Form.CartX;
    const double elapsed = Form.Elapsed;
    ASSERT_TRUE(ShowOn(Form, screen));
    EXPECT_EQ(Strays(), 0);
    EXPECT_EQ(Form.Image->Bitmap().size(), Form.Image->size() * Form.Image->devicePixelRatioF());
    // The game itself is untouched: the model bit for bit, the cart's place and the clock.
    EXPECT_EQ(std::memcmp(&model, Form.Model.get(), sizeof model), 0);
    EXPECT_EQ(Form.CartX, cartX);
    EXPECT_EQ(Form.Elapsed, elapsed);
    Tick(5);
    EXPECT_EQ(Strays(), 0);
  }
}

// Games from fixed tilts, so that every run sees the same pictures: `check(tick, before)` runs
// after each tick, which the test makes by hand, with the bitmap as it was before that tick. Where
// the ratio is fractional, they have paints that change a device row which two of the paint's
// rectangles share, which WindowShowsTheBitmapAfterEveryTick asserts; the clock passes 1.11 in the
// first.
template <class Check>
void PlayFixedGames(TForm1& form, Check check) {
  for (const uint64_t seed : {23, 39}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    forms::Seed(seed);
    form.ImageClick(nullptr);
    form.Timer1->SetEnabled(false);  // ticks only by hand
    for (int tick = 0; tick < 160; ++tick) {
      const int side = (tick / 12) % 2 ? 1 : -1;
      QCursor::setPos(form.ClientToScreen(QPoint(form.CenterX + form.CartX + side * 250, 100)));
      const QImage before = form.Image->Bitmap().copy();
      form.Timer1Timer(nullptr);
      if (!check(tick, before)) return;
    }
  }
}

// What reaches the window after each tick is the bitmap: every area a tick changes is shown again,
// at whole and fractional ratios alike. The window's backing store holds what was last shown.
TEST_F(Picture, WindowShowsTheBitmapAfterEveryTick) {
  ASSERT_TRUE(ShowOn(Form, 0));
  const qreal ratio = Form.Image->Bitmap().devicePixelRatio();
  PaintRegions paints(Form.Image);
  const auto shown = [&] {
    // Nothing before the first paint.
    QPaintDevice* store = Form.backingStore()->paintDevice();
    return store != nullptr && store->devType() == QInternal::Image
               ? static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32)
               : QImage();
  };
  int sharedRowsChanged = 0;
  PlayFixedGames(Form, [&](int tick, const QImage& before) {
    // Qt paints at the window's next update request, a few milliseconds on.
    const QImage& bitmap = Form.Image->Bitmap();
    const bool same = QTest::qWaitFor([&] { return shown() == bitmap; }, 1000);
    for (const QRegion& region : paints.regions)
      sharedRowsChanged += ChangesASharedRow(region, before, bitmap, ratio);
    paints.regions.clear();
    if (same) return true;
    const QImage last = shown();
    EXPECT_EQ(last.size(), bitmap.size()) << "tick " << tick;
    if (last.size() != bitmap.size()) return false;
    ADD_FAILURE() << DifferingPixels(last, bitmap)
                  << " pixels on the window differ from the bitmap after tick " << tick;
    return false;
  });
  std::printf("%d paints change a device row that two of their rectangles share\n",
              sharedRowsChanged);
  if (ratio != std::floor(ratio)) {
    EXPECT_GT(sharedRowsChanged, 0) << "the games no longer reach the state this test is for";
  }
}

// What a window draws over its earlier pictures, with whatever its canvas keeps from them, is what
// a new window draws the first time: after every tick of fixed games, stopping at the first tick
// that differs.
TEST_F(Picture, KeptDrawingGivesTheFirstDrawingsPixels) {
  int compared = 0;
  PlayFixedGames(Form, [&](int tick, const QImage&) {
    ++compared;
    const int strays = Strays();
    if (strays == 0) return true;
    ADD_FAILURE() << strays << " pixels differ from a first drawing after tick " << tick;
    return false;
  });
  EXPECT_EQ(compared, 320);
}
