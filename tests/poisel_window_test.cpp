// The one-link window through its real handlers, cursor and pixels on the offscreen platform.
#include <cmath>
#include <numbers>

#include <QElapsedTimer>
#include <QTest>

#include "MainUnit.h"
#include "window_fixture.h"

namespace {
constexpr double kPi = std::numbers::pi;
const QRect kClockArea(0, 0, 150, 40);

class PoiselWindow : public WindowTest<TForm1> {
 protected:
  // A model that stays put through a tick: no time passes, so the angle is tested as set.
  void Freeze(double angle) {
    Form.Timer1->SetInterval(0);
    Form.Model->Angle = angle;
  }
  void PlaceCart(int cartX) {
    TPoisel& m = *Form.Model;
    m.CartPos = cartX / 50.0;
    m.Angle = kPi;
    m.CartVel = m.AngVel = m.Drive = 0;
  }
};
}  // namespace

TEST_F(PoiselWindow, StartsWithAGameReady) {
  EXPECT_EQ(Form.windowTitle().toStdString(),
            "Poisel" + std::string(50, ' ') + "Click screen to restart");
  EXPECT_EQ(Form.ClientWidth(), 800);
  EXPECT_EQ(Form.ClientHeight(), 260);
  EXPECT_EQ(Form.Image->Bitmap().size(), QSize(800, 260));
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(Form.Timer1->Interval(), 30);
  EXPECT_EQ(Form.CenterX, 400);
  EXPECT_NEAR(Form.Model->Angle, kPi, 0.05);
  EXPECT_EQ(Form.Model->Damping, 0.0025);
  EXPECT_EQ(At(400, 160), kWhite);  // nothing is drawn before the first tick
}

TEST_F(PoiselWindow, FirstTickAdvancesUndrivenThenDrawsThenSetsTheDrive) {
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
  EXPECT_TRUE(ClockShows(QStringLiteral("0.03"), kClockArea));
}

TEST_F(PoiselWindow, LinkLeaningLeftIsDrawnLeft) {
  Freeze(kPi + 0.3);  // a little above pi leans toward decreasing x
  Tick();
  const int tipX = 400 + static_cast<int>(std::lround(120 * std::sin(kPi + 0.3)));
  const int tipY = 135 + static_cast<int>(std::lround(120 * std::cos(kPi + 0.3)));
  EXPECT_LT(tipX, 400);
  EXPECT_EQ(At(tipX, tipY), kBlue);
  EXPECT_EQ(At(800 - tipX, tipY), kWhite);
}

TEST_F(PoiselWindow, TickErasesOnlyThePreviousPictureAndTheClock) {
  Form.CartX = 100;  // the previous picture stood at x = 500
  Form.Model->CartPos = 2;
  Form.Model->Angle = kPi;
  Blacken();
  Tick();
  const struct {
    int x, y;
    bool erased;
  } points[] = {
      {375, 10, true}, {374, 10, false}, {375, 9, false}, {624, 259, true}, {625, 200, false},
      {149, 30, true}, {150, 30, false}, {6, 40, false},  {100, 50, false},
  };
  for (const auto& p : points) {
    EXPECT_EQ(At(p.x, p.y) == kWhite, p.erased) << p.x << ", " << p.y;
  }
}

TEST_F(PoiselWindow, DriveIsTheCursorsDistanceFromTheCart) {
  const struct {
    int cartX, cursorX;
    double drive;
  } rows[] = {
      {0, 600, 5},     {0, 200, -5},      {0, 400, 0},     {20, 420, 0}, {-40, 380, 0.5},
      {0, 401, 0.025}, {0, -20000, -510}, {0, 30000, 740},  // off the window on either side
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "cart " << row.cartX << " cursor " << row.cursorX);
    PlaceCart(row.cartX);
    PlaceCursor(row.cursorX);
    Tick();
    ASSERT_EQ(Form.CartX, row.cartX);
    EXPECT_EQ(Form.Model->Drive, row.drive);
  }
}

TEST_F(PoiselWindow, FallBandEdges) {
  const double edge = 2 * kPi - 0.2;
  const struct {
    double angle;
    bool fallen;
  } rows[] = {
      {0.2, false},  {std::nextafter(0.2, 0.0), true},
      {edge, false}, {std::nextafter(edge, 7.0), true},
      {0, true},     {kPi, false},
      {1.0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.angle);
    Form.Fallen = false;
    Freeze(row.angle);
    Tick();
    EXPECT_EQ(Form.Fallen, row.fallen);
  }
}

TEST_F(PoiselWindow, ClockStopsAtTheTickThatFindsTheFall) {
  Form.Model->Angle = 0.5;
  Form.Model->AngVel = -3;  // swinging down toward 0
  int ticks = 0;
  while (!Form.Fallen && ticks < 100) {
    const double before = Form.Elapsed;
    Tick();
    ++ticks;
    if (Form.Fallen) {
      EXPECT_EQ(Form.Elapsed, before);
    }
  }
  ASSERT_TRUE(Form.Fallen);
  ASSERT_GT(ticks, 1);
  const double frozen = Form.Elapsed;
  const double angle = Form.Model->Angle;
  Tick(10);
  EXPECT_EQ(Form.Elapsed, frozen);
  EXPECT_NE(Form.Model->Angle, angle);  // the link goes on moving
  EXPECT_TRUE(Form.Fallen);
  EXPECT_TRUE(Form.Timer1->Enabled());
}

TEST_F(PoiselWindow, ClockShowsHundredthsWithoutTrailingZeros) {
  const struct {
    int ticks;
    const char* text;
  } rows[] = {{10, "0.3"}, {25, "0.75"}, {40, "1.2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ticks);
    Form.ImageClick(nullptr);
    Form.Model->Angle = kPi;
    Tick(row.ticks);
    EXPECT_TRUE(ClockShows(QString::fromLatin1(row.text), kClockArea));
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Form.ImageClick(nullptr);
  Form.Model->Angle = kPi;
  Tick(40);
  EXPECT_TRUE(ClockShows(QStringLiteral("1,2"), kClockArea));
  EXPECT_FALSE(ClockShows(QStringLiteral("1.2"), kClockArea));
}

TEST_F(PoiselWindow, StopsOnceTheCartHasLeftTheView) {
  const struct {
    int cartX;
    bool running;
  } rows[] = {{400, true}, {-400, true}, {401, false}, {-401, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cartX);
    Form.ImageClick(nullptr);
    PlaceCart(row.cartX);
    Tick();
    ASSERT_EQ(Form.CartX, row.cartX);
    EXPECT_EQ(Form.Timer1->Enabled(), row.running);
  }
}

TEST_F(PoiselWindow, NonFinitePositionStopsTheGame) {
  Form.Model->Drive = 1e308;
  Form.Model->CartVel = 1e308;
  PlaceCursor(400);
  for (int i = 0; i < 5 && Form.Timer1->Enabled(); ++i) Tick();
  EXPECT_FALSE(Form.Timer1->Enabled());
  EXPECT_EQ(At(400, 160), kWhite);  // nothing drawn in the view
}

TEST_F(PoiselWindow, FailedCursorReadKeepsTheDriveAndSkipsTheLeaveTest) {
  forms::Mouse::SetCursorSource([] { return std::nullopt; });
  PlaceCart(401);
  Form.Model->Drive = 1.5;
  Tick();
  EXPECT_EQ(Form.CartX, 401);
  EXPECT_EQ(Form.Model->Drive, 1.5);
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(At(790, 160), kRed);  // the picture was still drawn, cart centre at 801

  forms::Mouse::SetCursorSource(nullptr);  // readable again: the next tick catches up
  Tick();
  EXPECT_FALSE(Form.Timer1->Enabled());
}

TEST_F(PoiselWindow, ClickStartsANewGameFromAnyState) {
  PlaceCart(401);
  Form.Elapsed = 7;
  Form.Fallen = true;
  Tick();
  ASSERT_FALSE(Form.Timer1->Enabled());
  const TPoisel* old = Form.Model.get();
  PlaceCursor(10, 10);
  Form.ImageClick(nullptr);
  EXPECT_NE(Form.Model.get(), old);
  EXPECT_EQ(Form.CartX, 0);
  EXPECT_EQ(Form.Elapsed, 0);
  EXPECT_FALSE(Form.Fallen);
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(Form.Model->CartPos, 0);
  EXPECT_EQ(Form.Model->Damping, 0.0025);
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), QPoint(400, 130));
  // The restart picture: cleared, the cart centred with the new tilt, the clock at 0.
  EXPECT_EQ(At(790, 160), kWhite);
  EXPECT_EQ(At(400, 160), kRed);
  EXPECT_EQ(Form.ViewAngle, Form.Model->Angle);
  EXPECT_TRUE(ClockShows(QStringLiteral("0"), kClockArea));
}

TEST_F(PoiselWindow, GamesStartFromDifferentTilts) {
  const double first = Form.Model->Angle;
  Form.ImageClick(nullptr);
  const double second = Form.Model->Angle;
  Form.ImageClick(nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(second, Form.Model->Angle);
  for (double angle : {first, second, Form.Model->Angle}) EXPECT_NEAR(angle, kPi, 0.05);
}

TEST_F(PoiselWindow, ClickAfterTheStopRestartsTicksOneIntervalLater) {
  PlaceCart(401);
  Tick();
  ASSERT_FALSE(Form.Timer1->Enabled());
  QElapsedTimer clock;
  qint64 firstTick = -1;
  auto handler = Form.Timer1->OnTimer;
  Form.Timer1->OnTimer = [&](QObject* sender) {
    if (firstTick < 0) firstTick = clock.elapsed();
    handler(sender);
  };
  clock.start();
  Form.ImageClick(nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstTick >= 0; }, 1000));
  EXPECT_GE(firstTick, 29);  // one whole interval, less the millisecond the clock may round
}

TEST_F(PoiselWindow, ActivationMovesTheCursorOnlyTheFirstTime) {
  QCursor::setPos(5, 5);
  Form.ShowCentered();
  // Already home before the event loop can deliver the first tick.
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), QPoint(400, 130));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  EXPECT_EQ(Form.geometry(), QRect(112, 254, 800, 260));  // client centred on 1024 x 768
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), QPoint(400, 130));

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QCursor::setPos(5, 5);
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  EXPECT_EQ(QCursor::pos(), QPoint(5, 5));
  EXPECT_TRUE(Form.Timer1->Enabled());
}
