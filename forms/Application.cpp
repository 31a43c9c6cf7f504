// Application start-up: the choice of platform (XWayland in a Wayland session, Wayland itself
// where there is no X display), one plain line where none can start, and the end of the program
// with its window.
#include "Application.h"

#include <cstdio>
#include <cstdlib>

#include <xcb/xproto.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPixmap>
#include <QSvgRenderer>

#include "Form.h"

namespace forms {

namespace {
// What the platform was chosen from, for the one line printed when it cannot start.
QString& DisplaySetting() {
  static QString setting;
  return setting;
}

QString& ProgramName() {
  static QString name;
  return name;
}

QString Quoted(const char* variable) {
  return QStringLiteral("\"%1\" (%2)").arg(qEnvironmentVariable(variable), variable);
}

// While Qt starts, its messages wait here: if its platform cannot start, the program prints one
// plain line instead of Qt's advice and exits with status 1 rather than aborting.
QList<QPair<QtMsgType, QString>>& StartupMessages() {
  static QList<QPair<QtMsgType, QString>> messages;
  return messages;
}
QtMessageHandler& PreviousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void HoldStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    StartupMessages().append({type, text});
    return;
  }
  std::fprintf(stderr, "%s: needs a graphical session, but %s\n", qPrintable(ProgramName()),
               qPrintable(DisplaySetting()));
  std::fflush(stderr);
  std::_Exit(1);
}

// Qt has started: its held messages go where they would have gone.
void ReleaseStartupMessages() {
  qInstallMessageHandler(PreviousHandler());
  for (const auto& [type, text] : StartupMessages()) {
    if (type == QtInfoMsg) {
      qInfo().noquote() << text;
    } else if (type == QtDebugMsg) {
      qDebug().noquote() << text;
    } else {
      qWarning().noquote() << text;
    }
  }
  StartupMessages().clear();
}

// Reading the cursor anywhere on the screen and moving it need X11. Under Wayland, unless the
// user chose a platform, run through XWayland when it is there, and natively on Wayland when it
// is not.
bool ChoosePlatform(const char* programName) {
  ProgramName() = QFileInfo(QString::fromLocal8Bit(programName)).fileName();
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  bool chosen = !platform.isEmpty();
  const bool choose = !chosen && wayland;
  if (choose) qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland");

  const QString used = qEnvironmentVariable("QT_QPA_PLATFORM");
  QString& setting = DisplaySetting();
  if (used.startsWith(QLatin1String("wayland"))) {
    setting = QStringLiteral(
                  "cannot connect to the Wayland display %1, or Qt's Wayland "
                  "platform (Debian package qt6-wayland) is not installed")
                  .arg(Quoted("WAYLAND_DISPLAY"));
  } else if (chosen && !used.startsWith(QLatin1String("xcb"))) {
    setting = QStringLiteral("cannot start the platform %1").arg(Quoted("QT_QPA_PLATFORM"));
    chosen = false;  // said already
  } else if (x11) {
    setting = QStringLiteral("cannot open the X display %1").arg(Quoted("DISPLAY"));
  } else {
    setting = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  if (chosen) setting += QStringLiteral(", with QT_QPA_PLATFORM=%1").arg(platform);
  PreviousHandler() = qInstallMessageHandler(HoldStartupMessage);
  return choose;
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
    : argv_{programName, nullptr},
      platformChosen_(ChoosePlatform(programName)),
      app_(argc_, argv_) {
  ReleaseStartupMessages();
}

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
  const int status = app_.exec();
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    // Qt 6.4's Wayland platform can hang for good in its teardown (the display's destructor waits
    // for its event thread, which waits in libwayland for a read that never comes). The program
    // holds nothing that needs releasing, so it ends here, as it would after a clean teardown.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace forms
