// The message loop of the application object with its main window, on Qt's offscreen platform:
// the window centred and active once it runs, and the events that end the game or leave it
// running. Run ends the program, so each case runs in a child process that says what it saw.
#include <gtest/gtest.h>

#include <cstdio>

#include <xcb/xproto.h>
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "Application.h"
#include "Form.h"

namespace {
forms::Application* application = nullptr;

// Hands the application an X event for a window, as the X server's connection would.
template <class Event>
void Deliver(Event event) {
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}
xcb_destroy_notify_event_t Destroyed(xcb_window_t window) {
  xcb_destroy_notify_event_t event{};
  event.response_type = XCB_DESTROY_NOTIFY;
  event.event = event.window = window;
  return event;
}

// Runs the main window; `then` is called 50 ms into the loop. A loop that goes on 300 ms past it
// ends with status 7.
void RunThen(void (*then)(forms::Form&)) {
  forms::Form form;
  form.SetClientSize(300, 200);
  QTimer::singleShot(50, &form, [&] { then(form); });
  QTimer::singleShot(350, &form, [] {
    std::fprintf(stderr, "still running\n");
    QCoreApplication::exit(7);
  });
  application->Run(form);
}
}  // namespace

TEST(MainLoopDeathTest, TheWindowIsCentredOnTheFreeAreaAndActive) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunThen([](forms::Form& form) {
                const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
                std::fprintf(stderr, "centred %d, active %d\n",
                             form.geometry().center() == free.center() ? 1 : 0,
                             form.isActiveWindow() ? 1 : 0);
                form.close();
              }),
              testing::ExitedWithCode(0), "(^|\n)centred 1, active 1\n$");
}

// The X server destroying the window (xkill, xdotool windowclose, a window manager's clean-up)
// ends the game at once, with status 0, as closing it does; minimising it, or another window's
// end, leaves it running.
TEST(MainLoopDeathTest, EndsWhenTheWindowIsDestroyedNotWhenItIsMinimised) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*event)(forms::Form&);
    bool ends;
  } cases[] = {
      {"destroyed by the X server",
       [](forms::Form& form) { Deliver(Destroyed(xcb_window_t(form.winId()))); }, true},
      {"another window destroyed",
       [](forms::Form& form) { Deliver(Destroyed(xcb_window_t(form.winId() + 1))); }, false},
      {"unmapped by the X server, as a minimised window is",
       [](forms::Form& form) {
         xcb_unmap_notify_event_t event{};
         event.response_type = XCB_UNMAP_NOTIFY;
         event.event = event.window = xcb_window_t(form.winId());
         Deliver(event);
       },
       false},
      {"minimised", [](forms::Form& form) { form.showMinimized(); }, false},
      {"closed", [](forms::Form& form) { form.close(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ends) {
      EXPECT_EXIT(RunThen(c.event), testing::ExitedWithCode(0), "");  // not 7: it ended at once
    } else {
      EXPECT_EXIT(RunThen(c.event), testing::ExitedWithCode(7), "(^|\n)still running\n$");
    }
  }
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  forms::Application app(argv[0]);
  application = &app;
  return RUN_ALL_TESTS();
}
