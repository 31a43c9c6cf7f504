// Application start-up: the choice of platform (XWayland in a Wayland session, Wayland itself
// where there is no X display), one plain line where none can start or a scale factor cannot be
// used, and the end of the program with its window.
#include "Application.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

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
// Reading the cursor anywhere on the screen and moving it need X11. Under Wayland, unless the
// user chose a platform, run through XWayland when it is there, and natively on Wayland when it
// is not.
bool ChoosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return false;
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb");
  return true;
}

QString Quoted(const char* variable) {
  return QStringLiteral("\"%1\" (%2)").arg(qEnvironmentVariable(variable), variable);
}

// Why Qt's platform could not start, from the settings it starts from.
QString WhyNoSession() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform.startsWith(QLatin1String("wayland")))
    return QStringLiteral(
               "cannot connect to the Wayland display %1, or Qt's Wayland platform "
               "(Debian package qt6-wayland) is not installed")
        .arg(Quoted("WAYLAND_DISPLAY"));
  if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
    return QStringLiteral("cannot start the platform %1").arg(Quoted("QT_QPA_PLATFORM"));
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    return QStringLiteral("cannot open the X display %1").arg(Quoted("DISPLAY"));
  return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
}

// While Qt starts, its messages wait here: if its platform cannot start, the program prints one
// plain line instead of Qt's advice and exits with status 1 rather than aborting.
struct StartupMessages {
  static inline QString program;
  static inline QList<QPair<QtMsgType, QString>> held;
  static inline QtMessageHandler previous = nullptr;

  static void Hold(const char* programName) {
    program = QFileInfo(QString::fromLocal8Bit(programName)).fileName();
    previous = qInstallMessageHandler(Handle);
  }
  static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
      held.append({type, text});
      return;
    }
    std::fprintf(stderr, "%s: needs a graphical session, but %s\n", qPrintable(program),
                 qPrintable(WhyNoSession()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  // Qt has started: its held messages go where they would have gone.
  static void Release() {
    qInstallMessageHandler(previous);
    for (const auto& [type, text] : held) {
      if (type == QtInfoMsg) {
        qInfo().noquote() << text;
      } else if (type == QtDebugMsg) {
        qDebug().noquote() << text;
      } else {
        qWarning().noquote() << text;
      }
    }
    held.clear();
  }
};

// Whether a setting's value is a number that Qt would take as a scale factor but cannot draw
// with: 0, below 0, or not finite. What is no number at all Qt ignores, and so do we.
bool UnusableFactor(const QString& value) {
  bool number = false;
  const double factor = value.toDouble(&number);
  return number && !(std::isfinite(factor) && factor > 0);
}

// The first unusable scale factor in Qt's settings, named with its setting.
std::optional<QString> UnusableScaleFactor() {
  const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
  if (UnusableFactor(factor)) return QStringLiteral("\"%1\" (QT_SCALE_FACTOR)").arg(factor);
  // One factor a screen, in screen order ("1;2") or by the screen's name ("HDMI-1=2;DP-1=1").
  const QString perScreen = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS");
  for (const QString& entry : perScreen.split(QLatin1Char(';'))) {
    const QString value = entry.mid(entry.lastIndexOf(QLatin1Char('=')) + 1);
    if (UnusableFactor(value))
      return QStringLiteral("\"%1\" in \"%2\" (QT_SCREEN_SCALE_FACTORS)").arg(value, perScreen);
  }
  return std::nullopt;
}

// Everything that has to happen before Qt starts; returns whether the platform was chosen here.
bool BeforeQtStarts(const char* programName) {
  StartupMessages::Hold(programName);
  if (const std::optional<QString> factor = UnusableScaleFactor()) {
    std::fprintf(stderr, "%s: cannot use the scale factor %s: it must be a finite number above 0\n",
                 qPrintable(StartupMessages::program), qPrintable(*factor));
    std::exit(1);
  }
  return ChoosePlatform();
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
      platformChosen_(BeforeQtStarts(programName)),
      app_(argc_, argv_) {
  StartupMessages::Release();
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
