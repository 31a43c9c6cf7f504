// The application: Qt started (Startup.cpp says how), the icon, and the message loop that ends
// with the main window.
#include "Application.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <xcb/xproto.h>
#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVersionNumber>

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

int Application::Run(Form& mainForm) {
  WindowDestroyed filter(mainForm);
  app_->installNativeEventFilter(&filter);
  mainForm.ShowCentered();
  const int status = QApplication::exec();
  // Qt 6.4's Wayland platform can hang for good in its teardown: the display's destructor waits
  // for its event thread, which waits in libwayland for a read that never comes. Qt 6.8 ends
  // cleanly; the versions between were not tried. The program holds nothing that needs releasing,
  // so on those versions it ends here, as it would after a clean teardown.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
      QVersionNumber::fromString(QLatin1String(qVersion())) < QVersionNumber(6, 8)) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace forms
