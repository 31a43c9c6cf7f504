// Where a window is placed, on a 1024 x 768 offscreen screen whose windows have a frame: the
// client centred where it fits, else the frame's top-left corner kept on the screen.
#include <gtest/gtest.h>

#include <QTest>

#include "Form.h"

TEST(Form, CentredWhereItFitsElseTopLeftCornerOnTheScreen) {
  const struct {
    int width, height;
    bool fits;
    QPoint at;  // the client's corner where it fits, else the frame's
  } rows[] = {
      {800, 260, true, {112, 254}}, {1020, 760, true, {2, 4}},  // its frame just on the screen
      {1200, 300, false, {0, 234}}, {600, 900, false, {212, 0}}, {1600, 1000, false, {0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
    forms::Form form;
    form.SetClientSize(row.width, row.height);
    form.ShowCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // With a frame, placing the client and placing the frame end in different places.
    ASSERT_NE(form.frameGeometry().topLeft(), form.geometry().topLeft());
    EXPECT_EQ(form.geometry().size(), QSize(row.width, row.height));
    EXPECT_EQ(row.fits ? form.geometry().topLeft() : form.frameGeometry().topLeft(), row.at);
  }
}
