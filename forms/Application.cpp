// Application start-up, including the choice of X11 under a Wayland session.
#include "Application.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "Form.h"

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
  mainForm.ShowCentered();
  return app_.exec();
}

}  // namespace forms
