// Application start-up and end: the choice of platform (XWayland in a Wayland session, Wayland
// itself where there is no X display or it does not answer), one plain line where none can start,
// a scale factor cannot be used or the X connection is lost, and the end of the program with its
// window.
#include "Application.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xproto.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QSvgRenderer>
#include <QVersionNumber>

#include "Form.h"

namespace forms {

namespace {
// Reading the cursor anywhere on the screen and moving it need X11. Under Wayland, unless the
// user chose a platform, run through XWayland where its display answers, and natively on Wayland
// where there is none or it does not (a DISPLAY left over from another session): Qt tries the
// platforms in turn.
void ChoosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return;
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb;wayland");
}

QString Quoted(const char* variable) {
  return QStringLiteral("\"%1\" (%2)").arg(qEnvironmentVariable(variable), variable);
}

// While Qt runs, its messages pass through here. Until its platform has started they wait: if it
// cannot start, the program prints one plain line instead of Qt's advice and exits with status 1
// rather than aborting. Later, a lost X connection ends the program with status 2 and one line.
struct QtMessages {
  static inline QString program;
  struct Message {
    QtMsgType type;
    QByteArray category;
    QString text;
  };
  static inline QList<Message> held;
  static inline bool holding = false;
  static inline QtMessageHandler previous = nullptr;

  static void Hold(const char* programName) {
    program = QFileInfo(QString::fromLocal8Bit(programName)).fileName();
    holding = true;
    previous = qInstallMessageHandler(Handle);
  }
  // Qt has started: its held messages go where they would have gone, and so do later ones. Where
  // X11 was tried first and Wayland serves, what Qt said of the X11 platform that failed (its own
  // messages, and the plugin loader's about it) was no fault, and is dropped.
  static void Release() {
    holding = false;
    const bool waylandAfterX11 =
        qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("xcb;")) &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    for (const Message& message : held) {
      const bool ofX11 =
          message.category == "qt.qpa.xcb" ||
          (message.category == "qt.qpa.plugin" && message.text.contains(QLatin1String("xcb")));
      if (!(waylandAfterX11 && ofX11)) Pass(message.type, message.text);
    }
    held.clear();
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (holding && type == QtFatalMsg) Exit(1, "needs a graphical session, but " + WhyNoSession());
    if (holding) {
      held.append({type, QByteArray(context.category ? context.category : ""), text});
    } else if (text.startsWith(QLatin1String("The X11 connection broke"))) {
      Exit(2, "lost the connection to the X display " + Quoted("DISPLAY"));
    } else {
      previous(type, context, text);
    }
  }
  static void Pass(QtMsgType type, const QString& text) {
    if (type == QtInfoMsg) {
      qInfo().noquote() << text;
    } else if (type == QtDebugMsg) {
      qDebug().noquote() << text;
    } else {
      qWarning().noquote() << text;
    }
  }
  [[noreturn]] static void Exit(int status, const QString& line) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(line));
    std::fflush(stderr);
    std::_Exit(status);
  }
  static bool Said(const char* words) {
    for (const Message& message : held)
      if (message.text.contains(QLatin1String(words))) return true;
    return false;
  }
  // Why Qt's platform could not start, from its settings and what Qt said; where that is not a
  // display that cannot be reached, in Qt's own last words.
  static QString WhyNoSession() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool x11 = platform.isEmpty() || platform.startsWith(QLatin1String("xcb"));
    const bool wayland = platform.contains(QLatin1String("wayland"));
    if (x11 && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // A reason for each platform tried, where Qt's words show one.
    QStringList reasons;
    bool allKnown = true;
    if (x11) {
      if (Said("could not connect to display"))
        reasons << QStringLiteral("cannot open the X display %1").arg(Quoted("DISPLAY"));
      else
        allKnown = false;
    }
    if (wayland) {
      if (Said("Failed to create wl_display"))
        reasons << QStringLiteral("cannot connect to the Wayland display %1")
                       .arg(Quoted("WAYLAND_DISPLAY"));
      else if (Said("Could not find the Qt platform plugin \"wayland\""))
        reasons << QStringLiteral(
                       "Qt's Wayland platform (Debian package qt6-wayland), needed for the "
                       "Wayland display %1, is not installed")
                       .arg(Quoted("WAYLAND_DISPLAY"));
      else
        allKnown = false;
    }
    if (allKnown && !reasons.isEmpty()) return reasons.join(QLatin1String(", and "));
    const QString last = held.isEmpty() ? QStringLiteral("no reason given") : held.last().text;
    return QStringLiteral("Qt's platform \"%1\" cannot start: %2")
        .arg(platform.isEmpty() ? QStringLiteral("xcb") : platform, last.simplified());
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

// Everything that has to happen before Qt starts.
void BeforeQtStarts(const char* programName) {
  QtMessages::Hold(programName);
  if (const std::optional<QString> factor = UnusableScaleFactor()) {
    std::fprintf(stderr, "%s: cannot use the scale factor %s: it must be a finite number above 0\n",
                 qPrintable(QtMessages::program), qPrintable(*factor));
    std::exit(1);
  }
  ChoosePlatform();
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

Application::Application(char* programName) : argv_{programName, nullptr} {
  BeforeQtStarts(programName);
  app_ = std::make_unique<QApplication>(argc_, argv_);
  QtMessages::Release();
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
