// The one-link window's own geometry and colours, through its real handlers, cursor and pixels on
// the offscreen platform, beside the tests shared by both windows.
#include <cmath>
#include <cstring>
#include <numbers>

#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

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
