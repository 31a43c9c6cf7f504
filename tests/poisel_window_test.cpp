// The one-link window's own geometry and colours, through its real handlers, cursor and pixels on
// the offscreen platform; with the description that the tests shared by both windows use.
#include <cmath>
#include <cstring>
#include <numbers>

#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

// clang-format off
// A 30 ms tick, in which a px of cursor distance is 1/40 of Drive, however far off the window; a
// client of 800 x 260 with the cart's centre on row 160; 50 px per length unit.
const GameDescription kGame = {.interval = 30,
    .drives = {{0, 600, 5}, {0, 200, -5}, {0, 400, 0}, {20, 420, 0}, {-40, 380, 0.5},
               {0, 401, 0.025}, {0, -20000, -510}, {0, 30000, 740}},
    .client = {800, 260}, .cursorHome = {400, 130}, .cartY = 160, .scale = 50,
    .upright = kPi, .tilt = 0.05, .clockArea = {0, 0, 150, 40},  // up is pi
    .fallBand = {2 * kPi - 0.2, 0.2}, .down = {0}, .up = {kPi, 1.0},  // down is 0 (or 2 pi)
    .toppling = {0.5, -3},
    // After 76 ticks the clock in hundredths is 227.99999999999997: rounded 2.28, not cut to 2.27.
    .clock = {{10, "0.3", nullptr}, {25, "0.75", nullptr}, {40, "1.2", "1,2"},
              {76, "2.28", nullptr}},
    // The previous picture's square, 375 to 624 by 10 to 259, and the clock's strip.
    .erasing = {{375, 10, true}, {374, 10, false}, {375, 9, false}, {624, 259, true},
                {625, 200, false}, {149, 30, true}, {150, 30, false}, {6, 40, false},
                {100, 50, false}},
    // The tip's dot at (400, 15), 9 px across, beside and above the end of the 5 px link.
    .dots = {{397, 15, kBlue}, {403, 15, kBlue}, {400, 12, kBlue}}};
// clang-format on

TEST_F(GameWindow, EveryGameIsTheModelOfTheGamesParameters) {
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    // Cart mass, link mass, half length and gravity; then the game's tilt and damping.
    TPoisel expected(0.5, 0.6, 1.2, 9.81);
    expected.Angle = Form.Model->Angle;
    expected.Damping = 0.0025;
    EXPECT_EQ(std::memcmp(&expected, Form.Model.get(), sizeof expected), 0);
    Form.ImageClick(nullptr);
  }
}

TEST_F(GameWindow, EveryGameHasTheLinksDamping) {
  EXPECT_EQ(Form.Model->Damping, 0.0025);
  Form.ImageClick(nullptr);
  EXPECT_EQ(Form.Model->Damping, 0.0025);
}

TEST_F(GameWindow, FirstTickAdvancesUndrivenThenDrawsThenSetsTheDrive) {
  Form.Model->Angle = kPi;
  TPoisel reference = *Form.Model;
  PlaceCursor(500);
  Tick();
  reference.Advance(10, 0.03);
  EXPECT_EQ(Form.Model->CartPos, reference.CartPos);  // advanced with Drive 0
  EXPECT_EQ(Form.Model->Drive, 2.5);                  // (500 - 400 - 0) / 40
  EXPECT_EQ(At(400, 160), kRed);                      // the cart
  EXPECT_EQ(At(376, 160), kRed);
  EXPECT_EQ(At(372, 160), kWhite);
  EXPECT_EQ(At(400, 75), kBlue);  // the link, straight up from (400, 135)
  EXPECT_EQ(At(400, 15), kBlue);  // the tip dot at (400, 15)
  EXPECT_EQ(At(400, 9), kWhite);
  EXPECT_EQ(At(410, 75), kWhite);
  EXPECT_TRUE(ClockShows(QStringLiteral("0.03"), kGame.clockArea));
}

TEST_F(GameWindow, LinkLeaningLeftIsDrawnLeft) {
  Freeze({kPi + 0.3});  // a little above pi leans toward decreasing x
  Tick();
  const int tipX = 400 + static_cast<int>(std::lround(120 * std::sin(kPi + 0.3)));
  const int tipY = 135 + static_cast<int>(std::lround(120 * std::cos(kPi + 0.3)));
  EXPECT_LT(tipX, 400);
  EXPECT_EQ(At(tipX, tipY), kBlue);
  EXPECT_EQ(At(800 - tipX, tipY), kWhite);
}

TEST_F(GameWindow, NonFinitePositionStopsTheGame) {
  Form.Model->Drive = 1e308;
  Form.Model->CartVel = 1e308;
  PlaceCursor(400);
  for (int i = 0; i < 5 && Form.Timer1->Enabled(); ++i) Tick();
  EXPECT_FALSE(Form.Timer1->Enabled());
  EXPECT_EQ(At(400, 160), kWhite);  // nothing drawn in the view
}
