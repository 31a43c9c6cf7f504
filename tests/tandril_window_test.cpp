// The two-link window through its real handlers, cursor and pixels on the offscreen platform.
#include <cmath>
#include <numbers>

#include <QElapsedTimer>
#include <QTest>

#include "MainUnit.h"
#include "window_fixture.h"

namespace {
constexpr double kPi = std::numbers::pi;
const QRect kClockArea(0, 0, 100, 40);
const QColor kGreen(0, 187, 0);

class TandrilWindow : public WindowTest<TForm1> {
 protected:
  // No time passes in a tick, so the angles are tested as set.
  void Freeze(double angle1, double angle2) {
    Form.Timer1->SetInterval(0);
    Form.Model->Angle1 = angle1;
    Form.Model->Angle2 = angle2;
  }
  void PlaceCart(int cartX) {
    TTandril& m = *Form.Model;
    m.CartPos = cartX / 42.0;
    m.CartVel = m.Angle1 = m.AngVel1 = m.Angle2 = m.AngVel2 = m.Drive = 0;
  }
};
}  // namespace

TEST_F(TandrilWindow, StartsWithAGameReady) {
  EXPECT_EQ(Form.windowTitle().toStdString(),
            "Poisel" + std::string(50, ' ') + "Click screen to restart");
  EXPECT_EQ(Form.ClientWidth(), 800);
  EXPECT_EQ(Form.ClientHeight(), 459);
  EXPECT_EQ(Form.Image->Bitmap().size(), QSize(800, 459));
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(Form.Timer1->Interval(), 40);
  EXPECT_NEAR(Form.Model->Angle1, 0, 0.0005);
  EXPECT_NEAR(Form.Model->Angle2, 0, 0.0005);
  EXPECT_NE(Form.Model->Angle1, Form.Model->Angle2);
  EXPECT_EQ(Form.Model->CartDamping, 0.06);
  EXPECT_EQ(Form.Model->Damping1, 0.03);
  EXPECT_EQ(Form.Model->Damping2, 0.3);
  EXPECT_EQ(At(400, 285), kWhite);
}

TEST_F(TandrilWindow, FirstTickAdvancesUndrivenThenDrawsThenSetsTheDrive) {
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
  EXPECT_TRUE(ClockShows(QStringLiteral("0.04"), kClockArea));
}

TEST_F(TandrilWindow, EachLinkIsDrawnAtItsOwnAbsoluteAngle) {
  Freeze(kPi / 2, 0);  // link 1 to the right, link 2 straight up: not along link 1
  Tick();
  EXPECT_EQ(At(463, 264), kBlue);   // link 1 from (400, 264) to the joint at (526, 264)
  EXPECT_EQ(At(526, 200), kGreen);  // link 2 from the joint up to (526, 138)
  EXPECT_EQ(At(526, 138), kGreen);
  EXPECT_EQ(At(589, 264), kWhite);
  EXPECT_EQ(At(400, 200), kWhite);
}

TEST_F(TandrilWindow, TickErasesOnlyThePreviousPictureAndTheClock) {
  Form.CartX = 100;  // the previous picture stood at x = 500
  Form.Model->CartPos = 100 / 42.0;
  Blacken();
  Tick();
  const struct {
    int x, y;
    bool erased;
  } points[] = {
      {243, 7, true},    {242, 7, false}, {243, 6, false},  {756, 458, true},
      {757, 300, false}, {99, 30, true},  {100, 30, false}, {6, 45, false},
  };
  for (const auto& p : points) {
    EXPECT_EQ(At(p.x, p.y) == kWhite, p.erased) << p.x << ", " << p.y;
  }
}

TEST_F(TandrilWindow, DriveIsTheCursorsDistanceFromTheCartOverFifteen) {
  const struct {
    int cartX, cursorX;
    double drive;
  } rows[] = {
      {0, 430, 2}, {0, 370, -2}, {30, 430, 0}, {-60, 400, 4}, {0, -29600, -2000}, {0, 30400, 2000},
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

TEST_F(TandrilWindow, FallBandEdgesForEitherLink) {
  const double low = kPi - 0.5;
  const double high = kPi + 0.5;
  const struct {
    double angle;
    bool down;
  } rows[] = {
      {low, false},     {std::nextafter(low, 4.0), true},
      {high, false},    {std::nextafter(high, 0.0), true},
      {-kPi, true},     {-low, false},
      {kPi / 2, false},
  };
  for (const auto& row : rows) {
    for (int link = 1; link <= 2; ++link) {
      SCOPED_TRACE(testing::Message() << "link " << link << " at " << row.angle);
      Form.Fallen = false;
      Freeze(link == 1 ? row.angle : 0, link == 2 ? row.angle : 0);
      Tick();
      EXPECT_EQ(Form.Fallen, row.down);
    }
  }
}

TEST_F(TandrilWindow, ClockStopsAtTheTickThatFindsTheFall) {
  Form.Model->Angle2 = 2;
  Form.Model->AngVel2 = 3;  // link 2 swinging down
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
  const double angle = Form.Model->Angle2;
  Tick(10);
  EXPECT_EQ(Form.Elapsed, frozen);
  EXPECT_NE(Form.Model->Angle2, angle);
}

TEST_F(TandrilWindow, ClockShowsHundredthsWithoutTrailingZeros) {
  const struct {
    int ticks;
    const char* text;
  } rows[] = {{25, "1"}, {30, "1.2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ticks);
    Form.ImageClick(nullptr);
    Tick(row.ticks);
    ASSERT_FALSE(Form.Fallen);
    EXPECT_TRUE(ClockShows(QString::fromLatin1(row.text), kClockArea));
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Form.ImageClick(nullptr);
  Tick(30);
  EXPECT_TRUE(ClockShows(QStringLiteral("1,2"), kClockArea));
}

TEST_F(TandrilWindow, StopsOnceTheCartHasLeftTheView) {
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

TEST_F(TandrilWindow, FailedCursorReadKeepsTheDriveAndSkipsTheLeaveTest) {
  forms::Mouse::SetCursorSource([] { return std::nullopt; });
  PlaceCart(-401);
  Form.Model->Drive = -0.5;
  Tick();
  EXPECT_EQ(Form.Model->Drive, -0.5);
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(At(5, 285), kRed);  // drawn with its centre at x -1
}

TEST_F(TandrilWindow, ClickRestartsFromTheStoppedState) {
  PlaceCart(401);
  Tick();
  ASSERT_FALSE(Form.Timer1->Enabled());
  const double angle1 = Form.Model->Angle1;
  PlaceCursor(10, 10);
  QElapsedTimer clock;
  qint64 firstTick = -1;
  auto handler = Form.Timer1->OnTimer;
  Form.Timer1->OnTimer = [&](QObject* sender) {
    if (firstTick < 0) firstTick = clock.elapsed();
    handler(sender);
  };
  clock.start();
  Form.ImageClick(nullptr);
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(Form.CartX, 0);
  EXPECT_EQ(Form.Elapsed, 0);
  EXPECT_NE(Form.Model->Angle1, angle1);
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), QPoint(400, 229));
  EXPECT_EQ(At(795, 285), kWhite);  // the old picture is gone
  EXPECT_EQ(At(400, 285), kRed);
  EXPECT_EQ(At(400, 12), kGreen);
  EXPECT_TRUE(ClockShows(QStringLiteral("0"), kClockArea));
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstTick >= 0; }, 1000));
  EXPECT_GE(firstTick, 39);  // one whole interval, less the millisecond the clock may round
}

TEST_F(TandrilWindow, GamesStartFromDifferentTilts) {
  const double first1 = Form.Model->Angle1, first2 = Form.Model->Angle2;
  Form.ImageClick(nullptr);
  EXPECT_NE(Form.Model->Angle1, first1);
  EXPECT_NE(Form.Model->Angle2, first2);
  EXPECT_NEAR(Form.Model->Angle1, 0, 0.0005);
  EXPECT_NEAR(Form.Model->Angle2, 0, 0.0005);
}

TEST_F(TandrilWindow, ActivationMovesTheCursorToTheClientCentre) {
  QCursor::setPos(5, 5);
  Form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  EXPECT_EQ(Form.geometry(), QRect(112, 154, 800, 459));
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), QPoint(400, 229));
}
