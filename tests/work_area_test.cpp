// Where the window is placed on an X screen whose work area leaves out a panel: the client centred
// on the area that is free, not on the whole screen. Run by work_area.sh on a server of its own,
// whose root window names the work area as a desktop's window manager does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "Form.h"

TEST(WorkArea, TheClientIsCentredOnTheFreeArea) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect free = screen->availableGeometry();
  ASSERT_NE(free, screen->geometry()) << "the server names no work area";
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
