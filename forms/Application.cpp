// Application start-up, including the choice of X11 under a Wayland session.
#include "Application.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "Form.h"

#include <xcb/xproto.h>

namespace forms {

namespace {
// Reading the cursor anywhere on the screen and moving it need X11. Under Wayland, unless the
// user chose a platform, run through XWayland when it is there.
bool ChoosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return false;
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
    return false;
  qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}

// Ends the message loop when the X server destroys the main window (xdotool windowclose, xkill -id,
// a crashed window manager's clean-up): Qt itself goes on running without a window then. A window
// closed through its close button or the window manager's close ends the loop as usual.
class WindowDestroyed : public QAbstractNativeEventFilter {
 public:
  explicit WindowDestroyed(const Form& form) : form_(form) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == form_.winId()) QCoreApplication::exit(0);
    return false;
  }

 private:
  const Form& form_;
};
}  // namespace

Application::Application(char* programName)
    : argv_{programName, nullptr}, platformChosen_(ChoosePlatform()), app_(argc_, argv_) {}

void Application::SetIcon(const QString& svg) {
  QSvgRenderer renderer(svg);
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  QApplication::setWindowIcon(icon);
}

int Application::Run(Form& mainForm) {
  WindowDestroyed filter(mainForm);
  app_.installNativeEventFilter(&filter);
  mainForm.ShowCentered();
  return app_.exec();
}

}  // namespace forms
