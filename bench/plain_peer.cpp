// The plain way of drawing a game's picture, for scripts/measure to set beside the game: one Qt
// widget that plays the game's own model in the game's window (its size, title and place), at its
// timer's rate, and each tick draws the picture into a persistent bitmap with a new QPainter,
// keeping nothing of the drawing from one tick to the next: it erases the last picture's box,
// draws the clock's text on an opaque white background, the cart, the links and their dots, in the
// game's font, pens and shapes, and copies the bitmap once for each changed rectangle. Its first
// picture comes with its first tick, as a game's does; a click restarts the game, a cart that
// leaves the window stops it. It sets no icon.
// Usage: plain_peer Poisel|Tandril
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "Poisel.h"
#include "Tandril.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int kSubSteps = 10;  // Runge-Kutta sub-steps in each tick's advance, as the games take
const QColor kRed(255, 0, 0);
const QColor kLinkColours[] = {QColor(0, 0, 255), QColor(0, 187, 0)};

std::mt19937_64& Generator() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}
double Random() {
  return std::uniform_real_distribution<double>(0, 1)(Generator());
}

// A game's geometry and model, as its window has them; the models are the games' own.
struct Poisel {
  static constexpr int kHeight = 260, kInterval = 30, kTrackY = 160, kRadius = 25;
  static constexpr double kScale = 50, kDriveDivisor = 40;
  static constexpr int kClockRight = 150;
  static inline const std::vector<int> kLinks{120};
  static std::unique_ptr<TPoisel> New() {
    auto model = std::make_unique<TPoisel>(0.5, 0.6, 1.2, 9.81);
    model->Angle = (Random() - 0.5) * 0.1 + kPi;
    model->Damping = 0.0025;
    return model;
  }
  static bool Fallen(const TPoisel& m) {
    const double a = std::abs(m.Angle);
    return a < 0.2 || a > 2 * kPi - 0.2;
  }
  // Each link's direction: the sine of its angle from upright and the cosine, up positive.
  static std::vector<QPointF> Directions(const TPoisel& m) {
    return {{std::sin(m.Angle), -std::cos(m.Angle)}};
  }
};
struct Tandril {
  static constexpr int kHeight = 459, kInterval = 40, kTrackY = 285, kRadius = 21;
  static constexpr double kScale = 42, kDriveDivisor = 15;
  static constexpr int kClockRight = 100;
  static inline const std::vector<int> kLinks{126, 126};
  static std::unique_ptr<TTandril> New() {
    auto model = std::make_unique<TTandril>(0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81);
    model->Angle1 = (Random() - 0.5) * 0.001;
    model->Angle2 = (Random() - 0.5) * 0.001;
    model->CartDamping = 0.06;
    model->Damping1 = 0.03;
    model->Damping2 = 0.3;
    return model;
  }
  static bool Fallen(const TTandril& m) {
    const auto down = [](double angle) { return std::abs(std::abs(angle) - kPi) < 0.5; };
    return down(m.Angle1) || down(m.Angle2);
  }
  static std::vector<QPointF> Directions(const TTandril& m) {
    return {{std::sin(m.Angle1), std::cos(m.Angle1)}, {std::sin(m.Angle2), std::cos(m.Angle2)}};
  }
};

template <class Game>
class Plain : public QWidget {
 public:
  Plain()
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint) {
    setFixedSize(800, Game::kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    bitmap_ = QImage(size() * devicePixelRatioF(), QImage::Format_RGB32);
    bitmap_.setDevicePixelRatio(devicePixelRatioF());
    bitmap_.fill(Qt::white);
    font_.setPixelSize(27);  // 20 points at 96 pixels per inch
    model_ = Game::New();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Plain::Tick);
    timer_.start(Game::kInterval);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Each rectangle copied on its own, under a clip of just that rectangle.
    QPainter painter(this);
    for (const QRect& area : event->region()) {
      painter.setClipRect(area);
      painter.drawImage(QPoint(0, 0), bitmap_);
    }
  }
  void showEvent(QShowEvent*) override { QCursor::setPos(mapToGlobal(rect().center())); }
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    model_ = Game::New();
    elapsed_ = 0;
    fallen_ = false;
    cartX_ = 0;
    bitmap_.fill(Qt::white);
    Draw();
    update();
    QCursor::setPos(mapToGlobal(rect().center()));
    timer_.start();
  }

 private:
  void Tick() {
    const double span = Game::kInterval / 1000.0;
    model_->Advance(kSubSteps, span);
    cartX_ = static_cast<int>(std::lrint(model_->CartPos * Game::kScale));
    if (Game::Fallen(*model_)) fallen_ = true;
    if (!fallen_) elapsed_ += span;
    Draw();
    const int centre = width() / 2;
    model_->Drive = (mapFromGlobal(QCursor::pos()).x() - centre - cartX_) / Game::kDriveDivisor;
    if (cartX_ < -centre || cartX_ > centre) timer_.stop();
  }

  void Draw() {
    QPainter painter(&bitmap_);
    painter.fillRect(box_, Qt::white);
    update(box_);

    const QRect clock = text_ | QRect(QPoint(6, 10), QPoint(Game::kClockRight - 1, 30));
    painter.fillRect(clock, Qt::white);
    painter.setFont(font_);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.setPen(Qt::black);
    const QString text = QString::number(std::lrint(elapsed_ * 100) / 100.0, 'g', 15);
    painter.drawText(QPoint(5, 5 + painter.fontMetrics().ascent()), text);
    text_ =
        QRect(5, 5, painter.fontMetrics().horizontalAdvance(text), painter.fontMetrics().height());
    update(clock | text_);

    painter.setRenderHint(QPainter::Antialiasing);
    const int x = width() / 2 + cartX_, r = Game::kRadius;
    painter.setPen(QPen(kRed, 1));
    painter.setBrush(kRed);
    painter.drawEllipse(QRectF(x - r + 0.5, Game::kTrackY - r + 0.5, 2 * r - 1, 2 * r - 1));
    box_ = QRect(x - r, Game::kTrackY - r, 2 * r, 2 * r);

    QPoint hinge(x, Game::kTrackY - r);
    const std::vector<QPointF> directions = Game::Directions(*model_);
    for (std::size_t n = 0; n < directions.size(); ++n) {
      const int length = Game::kLinks[n];
      const QPoint tip = hinge + QPoint(static_cast<int>(std::lrint(length * directions[n].x())),
                                        -static_cast<int>(std::lrint(length * directions[n].y())));
      painter.setPen(QPen(kLinkColours[n], 5, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(hinge) + QPointF(0.5, 0.5), QPointF(tip) + QPointF(0.5, 0.5));
      painter.setPen(QPen(kLinkColours[n], 10, Qt::SolidLine, Qt::RoundCap));
      painter.drawPoint(tip);
      // The dot reaches 5 px from the tip, its antialiased rim a pixel more.
      box_ |= QRect(QPoint(std::min(hinge.x(), tip.x()), std::min(hinge.y(), tip.y())),
                    QPoint(std::max(hinge.x(), tip.x()), std::max(hinge.y(), tip.y())))
                  .adjusted(-6, -6, 6, 6);
      hinge = tip;
    }
    update(box_);
  }

  QImage bitmap_;
  QFont font_{QStringLiteral("arial")};
  QTimer timer_;
  decltype(Game::New()) model_;
  QRect box_, text_;
  int cartX_ = 0;
  double elapsed_ = 0;
  bool fallen_ = false;
  bool pressed_ = false;
};

template <class Game>
int Run() {
  Plain<Game> plain;
  // The games' own caption.
  plain.setWindowTitle(
      QStringLiteral("Poisel%1Click screen to restart").arg(QString(50, QLatin1Char(' '))));
  QRect client(QPoint(0, 0), plain.size());
  client.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  plain.setGeometry(client);
  plain.show();
  return QApplication::exec();
}
}  // namespace

int main(int argc, char** argv) {
  const bool poisel = argc == 2 && std::strcmp(argv[1], "Poisel") == 0;
  if (!poisel && !(argc == 2 && std::strcmp(argv[1], "Tandril") == 0)) {
    std::fprintf(stderr, "usage: %s Poisel|Tandril\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  return poisel ? Run<Poisel>() : Run<Tandril>();
}
