// Either game's window under input far beyond normal play: cursors tens of thousands of pixels
// away, bursts of clicks, and a model driven until its state is no longer finite (a cursor
// unreadable for many ticks is among the window tests). Built once per game; the sanitizer build
// shows that nothing undefined happens.
#include <cmath>
#include <limits>

#include "game_window.h"

namespace {
class BadInput : public GameWindow {
 protected:
  // Ticks until the timer stops, at most n times; returns the number of ticks.
  int TickUntilStopped(int n) {
    int ticks = 0;
    while (Form.Timer1->Enabled() && ticks < n) {
      Tick();
      ++ticks;
    }
    return ticks;
  }
  // A new game is running, and its first tick draws the cart at the centre.
  void ExpectFreshGame() {
    EXPECT_TRUE(Form.Timer1->Enabled());
    EXPECT_FALSE(Form.Fallen);
    EXPECT_EQ(Form.Elapsed, 0);
    EXPECT_EQ(Form.CartX, 0);
    PlaceCursor(Form.CenterX);
    Tick();
    EXPECT_TRUE(Form.Timer1->Enabled());
    EXPECT_EQ(At(Form.CenterX, kGame.cartY), kRed);
  }
};
}  // namespace

TEST_F(BadInput, CursorFarOutsideTheWindowDrivesTheCartOutAndStops) {
  for (int cursorX : {-50000, 50000}) {
    SCOPED_TRACE(cursorX);
    Form.ImageClick(nullptr);
    PlaceCursor(cursorX);
    const int ticks = TickUntilStopped(1000);
    EXPECT_FALSE(Form.Timer1->Enabled());
    EXPECT_LT(ticks, 1000);
    EXPECT_GT(std::abs(Form.CartX), Form.CenterX);
    EXPECT_EQ(Form.CartX > 0, cursorX > 0);
    EXPECT_TRUE(std::isfinite(Form.Model->Drive));
  }
  Form.ImageClick(nullptr);
  ExpectFreshGame();
}

TEST_F(BadInput, BurstOfClicks) {
  for (int i = 0; i < 500; ++i) {
    Form.ImageClick(nullptr);
    if (i % 7 == 0) Tick();
  }
  Form.ImageClick(nullptr);
  ExpectFreshGame();
}

TEST_F(BadInput, ClickInEveryState) {
  // Running.
  Tick(3);
  Form.ImageClick(nullptr);
  ExpectFreshGame();
  // Fallen: ticks go on, the clock does not.
  Form.Fallen = true;
  Tick(3);
  ASSERT_TRUE(Form.Timer1->Enabled());
  Form.ImageClick(nullptr);
  ExpectFreshGame();
  // Stopped.
  PlaceCursor(100000);
  TickUntilStopped(1000);
  ASSERT_FALSE(Form.Timer1->Enabled());
  Form.ImageClick(nullptr);
  ExpectFreshGame();
}

TEST_F(BadInput, ModelDrivenUntilItsStateIsNoLongerFinite) {
  const double huge = std::numeric_limits<double>::max();
  const struct {
    const char* name;
    double drive, cartVel, angVel;
    int ticks;  // the most it may take to stop
  } rows[] = {
      {"huge drive", huge, 0, 0, 100},
      {"huge cart velocity", 0, huge, 0, 100},
      {"huge angular velocity", 0, 0, huge, 100},
      {"everything huge, opposed", -huge, huge, -huge, 100},
      {"not a number", std::nan(""), 0, 0, 100},
      // The cart's position overflows in the first tick: it is off the view at once.
      {"drive and cart velocity 1e308", 1e308, 1e308, 0, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Form.ImageClick(nullptr);
    Form.Model->Drive = row.drive;
    Form.Model->CartVel = row.cartVel;
    // Where there are two links, they spin opposite ways.
    for (int n = 1; n <= kLinks; ++n) LinkOf(n, Form).angVel = n == 1 ? row.angVel : -row.angVel;
    PlaceCursor(Form.CenterX);
    const int ticks = TickUntilStopped(row.ticks);
    EXPECT_FALSE(Form.Timer1->Enabled()) << "still running after " << ticks << " ticks";
    // Whatever was drawn last lies outside the view: no cart in the window.
    int red = 0;
    for (int x = 0; x < Form.ClientWidth(); x += 2) red += At(x, kGame.cartY) == kRed;
    EXPECT_EQ(red, 0);
  }
  Form.ImageClick(nullptr);
  ExpectFreshGame();
}
