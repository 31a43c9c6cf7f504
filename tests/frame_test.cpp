// The frame of the program's window on Qt's offscreen platform, on a desktop of two screens whose
// second has twice the first's pixel ratio: its buttons, its size fixed anew on a screen of
// another scale, and the focus it asks for when it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "Form.h"

namespace {
constexpr QSize kClient(300, 200);

// Shows the form on screen n, 100 px in from its top-left corner.
bool ShowOn(forms::Form& form, int n) {
  QScreen* screen = QGuiApplication::screens().value(n);
  if (screen == nullptr) return false;
  form.setScreen(screen);
  form.setGeometry(QRect(screen->geometry().topLeft() + QPoint(100, 100), form.size()));
  form.show();
  return QTest::qWaitForWindowExposed(&form) &&
         QTest::qWaitFor([&] { return form.windowHandle()->screen() == screen; }, 5000);
}

// The size limits given to the platform window, as the window held them at each giving: the
// offscreen platform says that it does not take them each time it is given them.
struct Limits {
  QSize minimum, maximum;
};
std::vector<Limits> given;
QWindow* watched = nullptr;
QtMessageHandler passOn = nullptr;
void Watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (watched != nullptr && message.contains(QLatin1String("propagateSizeHints"))) {
    given.push_back({watched->minimumSize(), watched->maximumSize()});
    return;
  }
  if (passOn != nullptr) passOn(type, context, message);
}

}  // namespace

// A title with a close button and nothing else: the window's size is fixed, so it has no maximise
// button, and no button that the frame's defaults would add.
TEST(Frame, HasATitleAndACloseButtonOnly) {
  forms::Form form;
  form.SetClientSize(kClient.width(), kClient.height());
  ASSERT_TRUE(ShowOn(form, 0));
  const Qt::WindowFlags flags = form.windowHandle()->flags();
  const struct {
    const char* name;
    Qt::WindowType hint;
    bool set;
  } hints[] = {
      {"the frame's defaults replaced", Qt::CustomizeWindowHint, true},
      {"title", Qt::WindowTitleHint, true},
      {"close button", Qt::WindowCloseButtonHint, true},
      {"maximise button", Qt::WindowMaximizeButtonHint, false},
      {"minimise button", Qt::WindowMinimizeButtonHint, false},
      {"context help button", Qt::WindowContextHelpButtonHint, false},
      {"shade button", Qt::WindowShadeButtonHint, false},
      {"stays on top", Qt::WindowStaysOnTopHint, false},
      {"no frame", Qt::FramelessWindowHint, false},
  };
  for (const auto& row : hints) EXPECT_EQ(flags.testFlag(row.hint), row.set) << row.name;
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_EQ(form.windowHandle()->minimumSize(), kClient);
  EXPECT_EQ(form.windowHandle()->maximumSize(), kClient);
}

// Qt gives the platform the size limits in the pixels of the window's screen and keeps them when
// it moves to a screen of another ratio: there they are given anew, both lifted and then fixed at
// the client's size again, so that the platform window is fixed in that screen's pixels.
TEST(Frame, KeepsItsSizeFixedOnAScreenOfAnotherScale) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  ASSERT_NE(QGuiApplication::screens()[0]->devicePixelRatio(),
            QGuiApplication::screens()[1]->devicePixelRatio());
  forms::Form form;
  form.SetClientSize(kClient.width(), kClient.height());
  ASSERT_TRUE(ShowOn(form, 0));
  watched = form.windowHandle();
  passOn = qInstallMessageHandler(Watch);
  for (int screen : {1, 0}) {
    SCOPED_TRACE(screen);
    given.clear();
    ASSERT_TRUE(ShowOn(form, screen));
    ASSERT_FALSE(given.empty());
    const auto lifted = [](const Limits& l) { return l.minimum != kClient; };
    const auto raised = [](const Limits& l) { return l.maximum != kClient; };
    EXPECT_TRUE(std::any_of(given.begin(), given.end(), lifted));
    EXPECT_TRUE(std::any_of(given.begin(), given.end(), raised));
    EXPECT_EQ(given.back().minimum, kClient);
    EXPECT_EQ(given.back().maximum, kClient);
    EXPECT_EQ(form.size(), kClient);
  }
  qInstallMessageHandler(passOn);
  watched = nullptr;
}

// Shown, the window asks for the focus, even where it was shown already behind another window.
TEST(Frame, AsksForTheFocusWhenShown) {
  forms::Form form;
  form.SetClientSize(kClient.width(), kClient.height());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(form.isActiveWindow());
  form.ShowCentered();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}
