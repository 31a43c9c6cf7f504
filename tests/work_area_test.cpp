// Where the window is placed on an X screen whose work area leaves out two panels: the client
// centred on the area that is free, not on the whole screen. Run by work_area.sh on a server of its
// own, whose root window it gives a work area as a desktop's window manager does, once Qt watches
// the root window for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "Form.h"

TEST(WorkArea, TheClientIsCentredOnTheFreeArea) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Panels of 40 px at the top and 60 px at the left.
  const QRect whole = screen->geometry();
  const QString area =
      QStringLiteral("60, 40, %1, %2").arg(whole.width() - 60).arg(whole.height() - 40);
  ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("-f"),
                               QStringLiteral("_NET_WORKAREA"), QStringLiteral("32c"),
                               QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"), area}),
            0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry() != whole; }, 5000))
      << "Qt took no work area from the root window";
  const QRect free = screen->availableGeometry();
  ASSERT_EQ(free, QRect(60, 40, whole.width() - 60, whole.height() - 40));
  forms::Form form;
  form.SetClientSize(400, 300);
  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QRect client(QPoint(0, 0), QSize(400, 300));
  client.moveCenter(free.center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry() == client; }, 2000))
      << "at " << form.geometry().x() << ", " << form.geometry().y() << ", not " << client.x()
      << ", " << client.y();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
