// The two-link window's own geometry and colours, through its real handlers, cursor and pixels on
// the offscreen platform, beside the tests shared by both windows.
#include <cmath>
#include <cstring>
#include <numbers>

#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

// Each game's model, the first and one after a restart: the game's parameters, its dampings, and
// a tilt of its own for each link.
TEST_F(GameWindow, EveryGameIsTheModelOfTheGamesParameters) {
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    // Cart mass, the links' masses, half lengths and moments of inertia, gravity; then the
    // game's tilts and dampings.
    TTandril expected(0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81);
    expected.Angle1 = Form.Model->Angle1;
    expected.Angle2 = Form.Model->Angle2;
    expected.CartDamping = 0.06;
    expected.Damping1 = 0.03;
    expected.Damping2 = 0.3;
    EXPECT_EQ(std::memcmp(&expected, Form.Model.get(), sizeof expected), 0);
    EXPECT_NE(Form.Model->Angle1, Form.Model->Angle2);
    Form.ImageClick(nullptr);
  }
}

TEST_F(GameWindow, RestartPictureShowsBothLinks) {
  PlaceCart(401);
  Tick();
  Form.ImageClick(nullptr);
  EXPECT_EQ(At(400, 285), kRed);
  EXPECT_EQ(At(400, 200), kBlue);
  EXPECT_EQ(At(400, 12), kGreen);
}

TEST_F(GameWindow, FirstTickAdvancesUndrivenThenDrawsThenSetsTheDrive) {
  Form.Model->Angle1 = 0;
  Form.Model->Angle2 = 0;
  TTandril reference = *Form.Model;
  PlaceCursor(430);
  Tick();
  reference.Advance(10, 0.04);
  EXPECT_EQ(Form.Model->CartPos, reference.CartPos);
  EXPECT_EQ(Form.Model->Drive, 2);  // (430 - 400 - 0) / 15
  EXPECT_EQ(At(400, 285), kRed);    // the cart, radius 21
  EXPECT_EQ(At(381, 285), kRed);
  EXPECT_EQ(At(377, 285), kWhite);
  EXPECT_EQ(At(400, 200), kBlue);  // link 1 from (400, 264) up to the joint at (400, 138)
  EXPECT_EQ(At(403, 138), kBlue);  // the joint's dot, beside the start of link 2
  EXPECT_EQ(At(400, 70), kGreen);  // link 2 on up to the tip at (400, 12)
  EXPECT_EQ(At(400, 12), kGreen);
  EXPECT_EQ(At(400, 5), kWhite);
  EXPECT_TRUE(ClockShows(QStringLiteral("0.04"), kGame.clockArea));
}

TEST_F(GameWindow, EachLinkIsDrawnAtItsOwnAbsoluteAngle) {
  Freeze({kPi / 2, 0});  // link 1 to the right, link 2 straight up: not along link 1
  Tick();
  EXPECT_EQ(At(463, 264), kBlue);   // link 1 from (400, 264) to the joint at (526, 264)
  EXPECT_EQ(At(526, 200), kGreen);  // link 2 from the joint up to (526, 138)
  EXPECT_EQ(At(526, 138), kGreen);
  EXPECT_EQ(At(589, 264), kWhite);
  EXPECT_EQ(At(400, 200), kWhite);
}
