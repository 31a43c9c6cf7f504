// The application: Qt started (Startup.h says how), the icon, and the message loop that ends
// with the main window (Ending.h says how).
#include "Application.h"

#include <memory>

#include <xcb/xproto.h>
#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "Ending.h"
#include "Form.h"
#include "Startup.h"

namespace forms {

namespace {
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

Application::Application(char* programName) : argv_{programName, nullptr} {
  startup::BeforeQtStarts(programName);
  app_ = std::make_unique<QApplication>(argc_, argv_);
  startup::Started();
}

Application::~Application() = default;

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

void Application::Run(Form& mainForm) {
  WindowDestroyed filter(mainForm);
  app_->installNativeEventFilter(&filter);
  mainForm.ShowCentered();
  const int status = QApplication::exec();
  // The loop has ended, and with it the game. The program holds nothing that outlives it: no file,
  // setting or connection that needs closing, and the output it wrote is flushed here. So it ends
  // now, without Qt's teardown: that teardown only gives back to the system what the system takes
  // back anyway, and it waits on the platform's own threads, which can wait for good (Qt's Wayland
  // platform, whose event threads block in libwayland for a read another thread left open).
  ending::End(status);
}

}  // namespace forms
