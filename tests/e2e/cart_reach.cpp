// How far a new game's cart can stand from the centre before anyone steers it, for the end-to-
// end checks of the start and the restart: the game's own window, run on Qt's offscreen
// platform, is started with its links anywhere in a new game's lean and ticked as its timer
// would tick it, with no drive (the pointer outside a window that only its own pointer events
// tell of) and with the pointer held still at each client x given. It prints, for each tenth of
// a second up to 10 s and each second after that up to SECONDS, the largest distance in px of
// the cart from the centre in that time, as "TENTHS PX PX...": the first PX with no drive, then
// one for each pointer, under a first line that names the columns ("tenths none X..."). A
// precise timer fires no tick early and never catches up on ticks that it missed, so a game that
// has run for t s has ticked at most t / interval times; one tick more is allowed for the first
// tick's rounding.
// Usage: cart_reach SECONDS [POINTER_X...]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "../game_window.h"

namespace {
// Steps across each link's lean, from one edge to the other.
constexpr int kSteps = kOneLink<TForm1> ? 40 : 6;

class Reach : public GameWindow {
 public:
  void TestBody() override {}

  // The largest |cart x| after each tick, up to `ticks`, from the new game's links at `angles`,
  // the pointer at the cart (so no drive) or held at client x `pointer`.
  std::vector<int> Run(const std::vector<double>& angles, const int* pointer, int ticks) {
    Form.ImageClick(nullptr);
    for (int n = 1; n <= kLinks; ++n) LinkOf(n, Form).angle = angles[n - 1];
    std::vector<int> most;
    int far = 0;
    for (int tick = 0; tick < ticks; ++tick) {
      PlaceCursor(pointer ? *pointer : Form.CenterX + Form.CartX, kGame.cursorHome.y());
      Tick();
      far = std::max(far, std::abs(Form.CartX));
      most.push_back(far);
    }
    return most;
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SECONDS [POINTER_X...]\n", argv[0]);
    return 2;
  }
  const double seconds = std::stod(argv[1]);
  std::vector<int> pointers;
  for (int i = 2; i < argc; ++i) pointers.push_back(std::stoi(argv[i]));
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_CONFIG);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  const int tenths = static_cast<int>(std::lround(seconds * 10));
  const int ticks = tenths * 100 / kGame.interval + 1;
  // For each mode (no drive, then each pointer) the largest |cart x| by each tick count.
  std::vector<std::vector<int>> most(pointers.size() + 1, std::vector<int>(ticks, 0));
  Reach reach;
  std::vector<double> angles(2);
  const auto lean = [](int step) { return kGame.upright + kGame.tilt * (2.0 * step / kSteps - 1); };
  for (int first = 0; first <= kSteps; ++first) {
    for (int second = 0; second <= (kOneLink<TForm1> ? 0 : kSteps); ++second) {
      angles = {lean(first), lean(second)};
      for (size_t mode = 0; mode < most.size(); ++mode) {
        const std::vector<int> run =
            reach.Run(angles, mode == 0 ? nullptr : &pointers[mode - 1], ticks);
        for (int t = 0; t < ticks; ++t) most[mode][t] = std::max(most[mode][t], run[t]);
      }
    }
  }
  std::printf("tenths none");
  for (int pointer : pointers) std::printf(" %d", pointer);
  std::printf("\n");
  // Each tenth for the first 10 s, then each second: the reach only grows, so a row is a bound for
  // every time since the row before it.
  for (int tenth = 1; tenth <= tenths; tenth += tenth < 100 ? 1 : 10) {
    std::printf("%d", tenth);
    for (const std::vector<int>& mode : most)
      std::printf(" %d", mode[tenth * 100 / kGame.interval]);
    std::printf("\n");
  }
  return 0;
}
