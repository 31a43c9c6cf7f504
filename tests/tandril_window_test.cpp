// The two-link window's own geometry and colours, through its real handlers, cursor and pixels on
// the offscreen platform; with the description that the tests shared by both windows use.
#include <cmath>
#include <cstring>
#include <numbers>

#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;
const QColor kGreen(0, 187, 0);
}  // namespace

// clang-format off
// A 40 ms tick, in which Drive is the cursor's distance over 15; a taller client, 800 x 459, for
// two links above a cart on row 285; 42 px per length unit.
const GameDescription kGame = {.interval = 40,
    .drives = {{0, 430, 2}, {0, 370, -2}, {30, 430, 0}, {-60, 400, 4}, {0, 407, 7 / 15.0},
               {0, -29600, -2000}, {0, 30400, 2000}},
    .client = {800, 459}, .cursorHome = {400, 229}, .cartY = 285, .scale = 42,
    // Angles are absolute, and up is 0 for each link; a link has fallen within half a radian of
    // pointing down, at pi or -pi.
    .upright = 0, .tilt = 0.0005, .clockArea = {0, 0, 100, 40},
    .fallBand = {kPi - 0.5, kPi + 0.5}, .down = {-kPi}, .up = {-(kPi - 0.5), kPi / 2},
    // After 11 ticks the clock in hundredths is 43.99999999999999: rounded 0.44, not cut to 0.43.
    .toppling = {2, 3}, .clock = {{25, "1", nullptr}, {30, "1.2", "1,2"}, {11, "0.44", nullptr}},
    .erasing = {{243, 7, true}, {242, 7, false}, {243, 6, false}, {756, 458, true},  // the square
                {757, 300, false}, {99, 30, true}, {100, 30, false}, {6, 45, false}},
    // The joint's dot at (400, 138) and the tip's at (400, 12), beside the 5 px links.
    .dots = {{397, 138, kBlue}, {403, 138, kBlue}, {397, 12, kGreen}, {403, 12, kGreen},
             {400, 9, kGreen}}};
// clang-format on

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
    Form.ImageClick(nullptr);
  }
}

TEST_F(GameWindow, EveryGameHasTheDampingsAndTwoDifferentTilts) {
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    EXPECT_NE(Form.Model->Angle1, Form.Model->Angle2);
    EXPECT_EQ(Form.Model->CartDamping, 0.06);
    EXPECT_EQ(Form.Model->Damping1, 0.03);
    EXPECT_EQ(Form.Model->Damping2, 0.3);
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
  EXPECT_EQ(At(404, 138), kBlue);  // the joint's dot, beside the start of link 2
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
