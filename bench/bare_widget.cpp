// The least a game window's tick can cost, for scripts/measure to set beside a game: a bare Qt
// widget that, at every tick of a timer, reads the cursor and repaints the given rectangles from
// a bitmap, drawing nothing itself, and copying only those rectangles. Its first tick puts a red
// square where the cart first stands into the white bitmap: a game's first picture comes with its
// first tick too, one interval after its timer starts, so that the two start alike.
// Usage: bare_widget WIDTH HEIGHT INTERVAL_MS CART_X,CART_Y X,Y,W,H...
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
class Bare : public QWidget {
 public:
  Bare(QSize size, int interval, QPoint cart, std::vector<QRect> rects) : rects_(std::move(rects)) {
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    bitmap_ = QImage(size * devicePixelRatioF(), QImage::Format_RGB32);
    bitmap_.setDevicePixelRatio(devicePixelRatioF());
    bitmap_.fill(Qt::white);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this, cart] {
      if (first_) QPainter(&bitmap_).fillRect(QRect(cart - QPoint(5, 5), QSize(10, 10)), Qt::red);
      first_ = false;
      cursorX_ = QCursor::pos().x();
      for (const QRect& rect : rects_) update(rect);
    });
    timer_.start(interval);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Each rectangle copied on its own, under a clip of just that rectangle: there Qt copies the
    // lines inside directly, where under the region of several it blends spans in a thread pool.
    QPainter painter(this);
    for (const QRect& area : event->region()) {
      painter.setClipRect(area);
      painter.drawImage(QPoint(0, 0), bitmap_);
    }
  }

 private:
  std::vector<QRect> rects_;
  QImage bitmap_;
  QTimer timer_;
  int cursorX_ = 0;
  bool first_ = true;
};
}  // namespace

int main(int argc, char** argv) {
  int cartX, cartY;
  if (argc < 6 || std::sscanf(argv[4], "%d,%d", &cartX, &cartY) != 2) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT INTERVAL_MS CART_X,CART_Y X,Y,W,H...\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  std::vector<QRect> rects;
  for (int i = 5; i < argc; ++i) {
    int x, y, w, h;
    if (std::sscanf(argv[i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4) return 2;
    rects.emplace_back(x, y, w, h);
  }
  Bare bare(QSize(std::atoi(argv[1]), std::atoi(argv[2])), std::atoi(argv[3]), QPoint(cartX, cartY),
            std::move(rects));
  bare.setWindowTitle(QStringLiteral("bare widget"));
  // Centred as the games are, so that the pointer sways over it as it does over them.
  QRect client(QPoint(0, 0), bare.size());
  client.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  bare.setGeometry(client);
  bare.show();
  return QApplication::exec();
}
