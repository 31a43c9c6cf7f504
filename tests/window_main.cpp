// Runs GoogleTest inside a QApplication on Qt's offscreen platform, for tests of widgets.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // One 1024 x 768 screen at 96 dpi with no fake window frame, so screen coordinates are known;
  // where the description has a second screen, s1, it has twice the first's pixel ratio. (The
  // offscreen platform of Qt 6.8 takes no ratio from the description, but each Qt takes a screen's
  // factor.)
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_CONFIG);
    qputenv("QT_SCREEN_SCALE_FACTORS", "s1=2");
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
