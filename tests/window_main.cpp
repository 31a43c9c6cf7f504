// Runs GoogleTest inside a QApplication on Qt's offscreen platform, for tests of widgets.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // One 1024 x 768 screen at 96 dpi with no fake window frame, so screen coordinates are known.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_CONFIG);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
