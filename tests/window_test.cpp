// What either game's window does alike, through its real handlers, cursor and pixels on the
// offscreen platform: built into each game's window test, which describes its game in kGame.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "Runtime.h"
#include "game_window.h"

TEST_F(GameWindow, StartsWithAGameReady) {
  EXPECT_EQ(Form.windowTitle().toStdString(),
            "Poisel" + std::string(50, ' ') + "Click screen to restart");
  EXPECT_EQ(Form.ClientWidth(), kGame.client.width());
  EXPECT_EQ(Form.ClientHeight(), kGame.client.height());
  EXPECT_EQ(Form.Image->Bitmap().size(), kGame.client);
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(Form.Timer1->Interval(), kGame.interval);
  EXPECT_EQ(Form.CenterX, kGame.cursorHome.x());
  for (double angle : LinkAngles()) EXPECT_NEAR(angle, kGame.upright, kGame.tilt);
  EXPECT_EQ(At(Form.CenterX, kGame.cartY), kWhite);  // nothing is drawn before the first tick
}

// Whatever reaches a new window before its first tick, the picture stays white: the first
// picture is the first tick's.
TEST_F(GameWindow, NothingIsDrawnBeforeTheFirstTick) {
  const struct {
    const char* name;
    void (*event)(TForm1&);
  } firsts[] = {
      {"shown and activated",
       [](TForm1& form) {
         form.ShowCentered();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
       }},
      {"a change of its screen's scale", [](TForm1& form) { form.Image->OnRescale(form.Image); }},
      {"shown, then a change of scale",
       [](TForm1& form) {
         form.show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
         form.Image->OnRescale(form.Image);
       }},
      {"the pointer moving over it",
       [](TForm1& form) {
         form.show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
         QTest::mouseMove(form.Image, QPoint(100, 100));
         QCursor::setPos(form.ClientToScreen(QPoint(120, 100)));
       }},
  };
  for (const auto& first : firsts) {
    SCOPED_TRACE(first.name);
    TForm1 form;
    form.move(kAway);
    form.Timer1->SetEnabled(false);  // the first tick is this test's own
    first.event(form);
    QCoreApplication::processEvents();
    const QImage& picture = form.Image->Bitmap();
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) drawn += picture.pixelColor(x, y) != kWhite;
    EXPECT_EQ(drawn, 0);
    form.Timer1Timer(nullptr);
    EXPECT_EQ(form.Image->Bitmap().pixelColor(form.CenterX, kGame.cartY), kRed);
  }
}

TEST_F(GameWindow, TickErasesOnlyThePreviousPictureAndTheClock) {
  Form.CartX = 100;  // where the previous picture stood
  PlaceCart(100);
  Blacken();
  Tick();
  for (const auto& p : kGame.erasing) {
    EXPECT_EQ(At(p.x, p.y) == kWhite, p.erased) << p.x << ", " << p.y;
  }
}

// The centred cart covers exactly its box: across its centre row from the box's first column to
// its last, and down to the box's last row beside the link, its 1-pixel outline included.
TEST_F(GameWindow, CartCoversExactlyItsBox) {
  PlaceCart(0);
  Freeze(std::vector<double>(kLinks, kGame.upright));
  Tick();
  const QRect& box = kGame.cart;
  const int y = kGame.cartY, x = box.center().x();
  EXPECT_NE(At(box.left(), y), kWhite);
  EXPECT_EQ(At(box.left() - 1, y), kWhite);
  EXPECT_NE(At(box.right(), y), kWhite);
  EXPECT_EQ(At(box.right() + 1, y), kWhite);
  EXPECT_NE(At(x, box.bottom()), kWhite);
  EXPECT_EQ(At(x, box.bottom() + 1), kWhite);
}

TEST_F(GameWindow, DriveIsTheCursorsDistanceFromTheCart) {
  for (const auto& row : kGame.drives) {
    SCOPED_TRACE(testing::Message() << "cart " << row.cartX << " cursor " << row.cursorX);
    PlaceCart(row.cartX);
    PlaceCursor(row.cursorX);
    Tick();
    ASSERT_EQ(Form.CartX, row.cartX);
    EXPECT_EQ(Form.Model->Drive, row.drive);
  }
}

TEST_F(GameWindow, FallBandEdgesForEveryLink) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto [from, to] = kGame.fallBand;
  std::vector<std::pair<double, bool>> rows = {{from, false},
                                               {std::nextafter(from, inf), true},
                                               {to, false},
                                               {std::nextafter(to, -inf), true}};
  for (double angle : kGame.down) rows.emplace_back(angle, true);
  for (double angle : kGame.up) rows.emplace_back(angle, false);
  for (const auto& [angle, fallen] : rows) {
    for (int link = 1; link <= kLinks; ++link) {
      SCOPED_TRACE(testing::Message() << "link " << link << " at " << angle);
      std::vector<double> angles(kLinks, kGame.upright);
      angles[link - 1] = angle;
      Form.Fallen = false;
      Freeze(angles);
      Tick();
      EXPECT_EQ(Form.Fallen, fallen);
    }
  }
}

TEST_F(GameWindow, ClockStopsAtTheTickThatFindsTheFall) {
  PlaceCursor(kGame.cursorHome.x());  // a gentle drive, whatever the test before left
  const Link last = LinkOf(kLinks, Form);
  last.angle = kGame.toppling.angle;
  last.angVel = kGame.toppling.angVel;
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
  const double angle = last.angle;
  Tick(10);
  EXPECT_EQ(Form.Elapsed, frozen);
  EXPECT_NE(last.angle, angle);  // the links go on moving
  EXPECT_TRUE(Form.Fallen);
  EXPECT_TRUE(Form.Timer1->Enabled());
}

TEST_F(GameWindow, ClockShowsHundredthsWithoutTrailingZeros) {
  for (const auto& row : kGame.clock) {
    SCOPED_TRACE(row.ticks);
    for (bool german : {false, true}) {
      if (german && row.german == nullptr) continue;
      QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
      Form.ImageClick(nullptr);
      PlaceCart(0);
      Tick(row.ticks);
      ASSERT_FALSE(Form.Fallen);
      EXPECT_TRUE(ClockShows(QString::fromLatin1(german ? row.german : row.text), kGame.clockArea));
      if (german) {
        EXPECT_FALSE(ClockShows(QString::fromLatin1(row.text), kGame.clockArea));
      }
    }
  }
}

// The clock's decimal separator is the one of the regional settings as they stood when the game
// began: a tick reads no locale.
TEST_F(GameWindow, TheClocksSeparatorIsReadWhenTheGameBegins) {
  const auto row = *std::find_if(kGame.clock.begin(), kGame.clock.end(),
                                 [](const auto& row) { return row.german != nullptr; });
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Form.ImageClick(nullptr);
  QLocale::setDefault(QLocale::c());
  PlaceCart(0);
  Tick(row.ticks);
  EXPECT_TRUE(ClockShows(QString::fromLatin1(row.german), kGame.clockArea));
  Form.ImageClick(nullptr);
  PlaceCart(0);
  Tick(row.ticks);
  EXPECT_TRUE(ClockShows(QString::fromLatin1(row.text), kGame.clockArea));
}

TEST_F(GameWindow, StopsOnceTheCartHasLeftTheView) {
  const int edge = Form.CenterX;
  const struct {
    int cartX;
    bool running;
  } rows[] = {{edge, true}, {-edge, true}, {edge + 1, false}, {-edge - 1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cartX);
    Form.ImageClick(nullptr);
    PlaceCart(row.cartX);
    Tick();
    ASSERT_EQ(Form.CartX, row.cartX);
    EXPECT_EQ(Form.Timer1->Enabled(), row.running);
  }
}

TEST_F(GameWindow, FailedCursorReadsKeepTheDriveAndSkipTheLeaveTest) {
  for (int side : {1, -1}) {
    SCOPED_TRACE(side);
    Form.ImageClick(nullptr);
    forms::Mouse::SetCursorSource([] { return std::nullopt; });
    PlaceCart(side * (Form.CenterX + 1));
    Form.Model->Drive = side * 1.5;
    Tick();
    EXPECT_EQ(Form.CartX, side * (Form.CenterX + 1));
    EXPECT_EQ(Form.Model->Drive, side * 1.5);
    EXPECT_TRUE(Form.Timer1->Enabled());
    // The picture was still drawn, the cart's centre a pixel beyond the edge.
    EXPECT_EQ(At(side > 0 ? Form.ClientWidth() - 10 : 5, kGame.cartY), kRed);
    // Unreadable for many ticks: the drive stays, and the game runs on with the cart ever further
    // out of the view, since nobody can tell.
    for (int i = 0; i < 500; ++i) {
      Tick();
      ASSERT_EQ(Form.Model->Drive, side * 1.5);
      ASSERT_TRUE(Form.Timer1->Enabled());
    }
    EXPECT_GT(side * Form.CartX, Form.CenterX + 1);

    forms::Mouse::SetCursorSource(nullptr);  // readable again: the next tick catches up
    Tick();
    EXPECT_FALSE(Form.Timer1->Enabled());
  }
}

TEST_F(GameWindow, ClickStartsANewGameFromAnyState) {
  PlaceCart(Form.CenterX + 1);
  Form.Elapsed = 7;
  Form.Fallen = true;
  Tick();
  ASSERT_FALSE(Form.Timer1->Enabled());
  const auto* old = Form.Model.get();
  const std::vector<double> oldAngles = LinkAngles();
  PlaceCursor(10, 10);
  Form.ImageClick(nullptr);
  EXPECT_NE(Form.Model.get(), old);
  EXPECT_NE(LinkAngles(), oldAngles);
  EXPECT_EQ(Form.CartX, 0);
  EXPECT_EQ(Form.Elapsed, 0);
  EXPECT_FALSE(Form.Fallen);
  EXPECT_TRUE(Form.Timer1->Enabled());
  EXPECT_EQ(Form.Model->CartPos, 0);
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), kGame.cursorHome);
  // The restart picture: cleared, the cart centred with the new tilt, the clock at 0.
  EXPECT_EQ(At(Form.ClientWidth() - 5, kGame.cartY), kWhite);
  EXPECT_EQ(At(Form.CenterX, kGame.cartY), kRed);
  EXPECT_EQ(ViewAngles(Form), LinkAngles());
  EXPECT_TRUE(ClockShows(QStringLiteral("0"), kGame.clockArea));
}

TEST_F(GameWindow, ClickAfterTheStopRestartsTicksOneIntervalLater) {
  PlaceCart(Form.CenterX + 1);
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
  // One whole interval, less the millisecond the clock may round.
  EXPECT_GE(firstTick, kGame.interval - 1);
}

TEST_F(GameWindow, GamesStartFromDifferentTilts) {
  const std::vector<double> first = LinkAngles();
  Form.ImageClick(nullptr);
  const std::vector<double> second = LinkAngles();
  Form.ImageClick(nullptr);
  const std::vector<double> third = LinkAngles();
  for (int n = 0; n < kLinks; ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_NE(first[n], second[n]);
    EXPECT_NE(second[n], third[n]);
    for (double angle : {first[n], second[n], third[n]})
      EXPECT_NEAR(angle, kGame.upright, kGame.tilt);
  }
}

TEST_F(GameWindow, EachRunSeedsItsTiltsFromTheClock) {
  // The generator left alike before each window is made, as two runs of the game start it: each
  // window seeds it again from the clock, so the two start from different tilts.
  const auto angles = [](const TForm1& form) {
    std::vector<double> angles;
    for (int n = 1; n <= kLinks; ++n) angles.push_back(LinkOf(n, const_cast<TForm1&>(form)).angle);
    return angles;
  };
  forms::Seed(1);
  const TForm1 first;
  forms::Seed(1);
  const TForm1 second;
  EXPECT_NE(angles(first), angles(second));
}

TEST_F(GameWindow, TiltsSpreadOverTheirWholeRangeOnBothSides) {
  // Of 200 games no link leans further than the tilt, and each leans more than half of it in
  // some games each way.
  forms::Seed(1);
  std::vector<double> least(kLinks, kGame.upright), most(kLinks, kGame.upright);
  for (int game = 0; game < 200; ++game) {
    Form.ImageClick(nullptr);
    const std::vector<double> angles = LinkAngles();
    for (int n = 0; n < kLinks; ++n) {
      ASSERT_NEAR(angles[n], kGame.upright, kGame.tilt);
      least[n] = std::min(least[n], angles[n]);
      most[n] = std::max(most[n], angles[n]);
    }
  }
  for (int n = 0; n < kLinks; ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_LT(least[n], kGame.upright - kGame.tilt / 2);
    EXPECT_GT(most[n], kGame.upright + kGame.tilt / 2);
  }
}

TEST_F(GameWindow, EveryDotIsDrawnBesideItsLinks) {
  // The links straight up from a cart at the centre: each point lies in a dot, off every line.
  PlaceCart(0);
  Freeze(std::vector<double>(kLinks, kGame.upright));
  Tick();
  for (const auto& dot : kGame.dots)
    EXPECT_EQ(At(dot.x, dot.y), dot.colour) << dot.x << ", " << dot.y;
}

TEST_F(GameWindow, LinksAndDotsAreTheirWidthsInPixels) {
  PlaceCart(0);
  Freeze(std::vector<double>(kLinks, kGame.upright));
  Tick();
  for (const auto& row : kGame.widths) {
    SCOPED_TRACE(testing::Message() << "row " << row.y);
    // What is drawn side by side through the centre column, a dot's smoothed edge included.
    EXPECT_EQ(At(Form.CenterX, row.y), row.colour);
    int left = Form.CenterX, right = Form.CenterX;
    while (left > 0 && At(left - 1, row.y) != kWhite) --left;
    while (right + 1 < Form.ClientWidth() && At(right + 1, row.y) != kWhite) ++right;
    EXPECT_EQ(right - left + 1, row.pixels) << "from " << left << " to " << right;
  }
}

TEST_F(GameWindow, ActivationMovesTheCursorOnlyTheFirstTime) {
  QCursor::setPos(5, 5);
  Form.ShowCentered();
  // Already home before the event loop can deliver the first tick.
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), kGame.cursorHome);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  // The client centred on the screen that offscreen.json describes.
  const QSize free = QGuiApplication::primaryScreen()->geometry().size();
  const QPoint corner((free.width() - kGame.client.width()) / 2,
                      (free.height() - kGame.client.height()) / 2);
  EXPECT_EQ(Form.geometry(), QRect(corner, kGame.client));
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), kGame.cursorHome);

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

TEST_F(GameWindow, ShowingTheWindowAgainLeavesTheCursor) {
  Form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  QCursor::setPos(5, 5);
  Form.showMinimized();
  Form.hide();
  Form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  EXPECT_EQ(QCursor::pos(), QPoint(5, 5));
}

TEST_F(GameWindow, ALeftClickOnThePictureStartsANewGame) {
  Form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  const QPoint inside(100, 100), outside(Form.ClientWidth() + 50, 100);
  const struct {
    const char* name;
    Qt::MouseButton button;
    bool press;
    QPoint release;
    bool restarts;
  } clicks[] = {
      {"left press and release", Qt::LeftButton, true, inside, true},
      {"a release alone", Qt::LeftButton, false, inside, false},
      {"released off the picture", Qt::LeftButton, true, outside, false},
      {"right press and release", Qt::RightButton, true, inside, false},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.name);
    const auto* before = Form.Model.get();
    if (click.press) QTest::mousePress(Form.Image, click.button, {}, inside);
    QTest::mouseRelease(Form.Image, click.button, {}, click.release);
    EXPECT_EQ(Form.Model.get() != before, click.restarts);
  }
}

TEST_F(GameWindow, WhereOnlyWindowEventsShowThePointerTheyDriveTheCart) {
  forms::Mouse::SetWindowEventsOnly(true);
  const QPoint away(1020, 760);  // off the window, at the screen's corner
  QCursor::setPos(away);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  ASSERT_FALSE(Form.geometry().contains(away));
  EXPECT_EQ(QCursor::pos(), away);  // the first activation moved nothing
  // Before the pointer has been over the window its place is unknown: the drive stays.
  PlaceCart(0);
  Form.Model->Drive = 1.5;
  Tick();
  EXPECT_EQ(Form.Model->Drive, 1.5);

  const auto send = [&](QEvent::Type type, const GameDescription::DriveRow& row) {
    const QPointF client(row.cursorX, 100);
    const QPointF screen = Form.ClientToScreen(client.toPoint());
    if (type == QEvent::Enter) {
      QEnterEvent event(client, client, screen);
      QCoreApplication::sendEvent(Form.windowHandle(), &event);
    } else {
      QMouseEvent event(type, client, client, screen, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Form.windowHandle(), &event);
    }
    PlaceCart(row.cartX);
    Tick();
    EXPECT_EQ(Form.Model->Drive, row.drive) << "cursor " << row.cursorX;
  };
  send(QEvent::Enter, kGame.drives[0]);
  send(QEvent::MouseMove, kGame.drives[1]);
  // The desktop's cursor is not what counts.
  QCursor::setPos(Form.ClientToScreen(QPoint(10, 100)));
  PlaceCart(kGame.drives[1].cartX);
  Tick();
  EXPECT_EQ(Form.Model->Drive, kGame.drives[1].drive);
  // Nor is it moved by a restart.
  Form.ImageClick(nullptr);
  EXPECT_EQ(Form.ScreenToClient(QCursor::pos()), QPoint(10, 100));
}
