// What is settled before Qt starts, and Qt's messages while its platform starts.
#include "Startup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <new>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "Ending.h"

namespace forms::startup {

namespace {
// The display platforms that Qt is to try, from its setting: X11 where none is chosen.
struct Platforms {
  QString setting = qEnvironmentVariable("QT_QPA_PLATFORM");
  bool x11 = setting.isEmpty() || setting.startsWith(QLatin1String("xcb"));
  bool wayland = setting.contains(QLatin1String("wayland"));
};

// Qt's messages pass through here from BeforeQtStarts on. Until its platform has started, a fatal
// message, or a Wayland connection that broke, ends the program with one line and status 1 in
// place of Qt's advice to reinstall (and its abort); later, a lost connection to the display ends
// it with status 2. Everything else goes where Qt would have put it: while Qt starts, into what
// is held.
struct QtMessages {
  static inline std::mutex mutex;
  static inline QtMessageHandler previous = nullptr;
  static inline bool starting = true;
  // The first thing Qt said while it started that is not about the environment (its runtime
  // folder, the locale's encoding): its own account of a failure that its fatal message does not
  // give.
  static inline QString words;
  // Where in what is held the X11 platform's talk lies: its own messages, and the plugin loader's
  // about it. Where X11 was tried first and Wayland serves, that was no fault, and is dropped.
  static inline qsizetype x11From = -1;
  static inline qsizetype x11To = -1;

  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard lock(mutex);
    const bool waylandBroke = text.startsWith(QLatin1String("The Wayland connection"));
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
      ending::End(1, "cannot start a thread (" + text.section(QLatin1Char('('), 1).chopped(1) +
                         "): too little memory, or too many processes");
    if (starting && (type == QtFatalMsg || waylandBroke)) {
      const bool advice = text.contains(QLatin1String("could be initialized"));
      ending::End(1,
                  "needs a graphical session, but " +
                      WhyNoSession(ending::Held() + text.toLocal8Bit(),
                                   type == QtFatalMsg && !advice ? text : words),
                  ending::HeldText::kDropped);
    }
    if (!starting && text.startsWith(QLatin1String("The X11 connection broke")))
      ending::End(2, "lost the connection to the X display " + Named("DISPLAY"));
    if (!starting && waylandBroke)
      ending::End(2, "lost the connection to the Wayland display " + Named("WAYLAND_DISPLAY"));
    // Qt 6.7 and later compare their cached pixel ratio with the screen's when a window is
    // updated, and on Wayland the output's new scale comes a frame after the window has moved
    // there; Qt then asks for a bug report. The picture is drawn anew at the new ratio by the
    // next paint all the same, so the warning is no news for the player.
    if (text.startsWith(QLatin1String("The cached device pixel ratio value was stale"))) return;
    if (!starting) return previous(type, context, text);
    if (words.isEmpty() && !text.startsWith(QLatin1String("QStandardPaths:")) &&
        !text.startsWith(QLatin1String("Detected locale")))
      words = text.simplified();
    const QByteArrayView category(context.category ? context.category : "");
    const bool ofX11 = category == "qt.qpa.xcb" ||
                       (category == "qt.qpa.plugin" && text.contains(QLatin1String("\"xcb\"")));
    if (ofX11 && x11From < 0) x11From = ending::Held().size();
    previous(type, context, text);
    if (ofX11) x11To = ending::Held().size();
  }
};

// The pixel ratios a usable window can be drawn at. Below a tenth the picture's lines are
// narrower than half a pixel and its digits under two pixels tall, and Qt's painter gives up on
// shapes that small; above 32 the window (25,600 pixels wide, its bitmap 1.5 GiB) nears the
// largest that X11 can make (32,767 pixels a side) and that a QImage can hold (2 GiB).
constexpr double kSmallestRatio = 0.1;
constexpr double kLargestRatio = 32;

// The settings that scale Qt's windows, named where they are set.
QString ScaleSettings() {
  QString named;
  for (const char* setting : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
    if (qEnvironmentVariableIsSet(setting))
      named += (named.isEmpty() ? QString() : QStringLiteral(", ")) + Named(setting);
  return named.isEmpty() ? QStringLiteral("the desktop's own scale") : named;
}

// The soft limit of `resource` raised to at least `needed` where its hard limit allows; whether it
// is that much now.
bool Raised(int resource, rlim_t needed) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= needed)
    return true;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) return false;
  limit.rlim_cur = needed;
  return setrlimit(resource, &limit) == 0;
}

rlim_t SoftLimit(int resource) {
  rlimit limit{};
  getrlimit(resource, &limit);
  return limit.rlim_cur;
}

// The file descriptors open now, below `limit`.
int OpenDescriptors(rlim_t limit) {
  int open = 0;
  for (rlim_t fd = 0; fd < limit; ++fd)
    if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  return open;
}

// What the program needs beyond what it was given, with room to spare; it plays with about half.
constexpr int kFreeDescriptors = 16;
constexpr rlim_t kKiB = 1 << 10;
constexpr rlim_t kMiB = 1 << 20;
// Counting the open descriptors is only worth it where the limit could be short.
constexpr rlim_t kPlentyOfDescriptors = 4096;

void OutOfMemory() {
  ending::End(1, QStringLiteral("ran out of memory"));
}
}  // namespace

QString Named(const char* variable) {
  if (!qEnvironmentVariableIsEmpty(variable))
    return QStringLiteral("\"%1\" (%2)").arg(qEnvironmentVariable(variable), variable);
  // Where WAYLAND_DISPLAY is not set, libwayland connects to "wayland-0".
  if (qstrcmp(variable, "WAYLAND_DISPLAY") == 0)
    return QStringLiteral("\"wayland-0\" (WAYLAND_DISPLAY is not set)");
  return QStringLiteral("(%1 is not set)").arg(variable);
}

QString WhyNoSession(const QByteArray& said, const QString& qtsWords) {
  const Platforms tried;
  if (tried.x11 && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  // A reason for each platform tried, where what was said shows one.
  // Joined by hand: QStringList's inline growth would be the one unprotected memmove that
  // hardening-check finds in the program.
  QString reasons;
  const auto add = [&reasons](const QString& reason) {
    reasons += (reasons.isEmpty() ? QString() : QStringLiteral(", and ")) + reason;
  };
  bool allKnown = true;
  if (tried.x11) {
    // Xlib writes the X server's own refusal (a missing cookie) before Qt gives up on the display.
    const qsizetype failed = said.indexOf("could not connect to display");
    const QString refusal =
        QString::fromLocal8Bit(said.left(said.lastIndexOf('\n', failed) + 1)).simplified();
    if (failed >= 0)
      add(QStringLiteral("cannot open the X display %1%2")
              .arg(Named("DISPLAY"), refusal.isEmpty() ? QString() : ": " + refusal));
    else
      allKnown = false;
  }
  if (tried.wayland) {
    if (said.contains("Failed to create wl_display"))
      add(QStringLiteral("cannot connect to the Wayland display %1").arg(Named("WAYLAND_DISPLAY")));
    // Qt 6.4 loses the connection, or, where it notices only later, starts with a stand-in for
    // the outputs it never heard of; Qt 6.8 finds no shell it knows there, and gives up on its
    // Wayland platform.
    else if (said.contains("The Wayland connection") || said.contains("Creating a fake screen") ||
             said.contains("Could not load the Qt platform plugin \"wayland\" in \"\" even though "
                           "it was found"))
      add(QStringLiteral("the Wayland display %1 does not answer as a compositor")
              .arg(Named("WAYLAND_DISPLAY")));
    else if (said.contains("Could not find the Qt platform plugin \"wayland\""))
      add(QStringLiteral("Qt's Wayland platform (Debian package qt6-wayland), needed for the "
                         "Wayland display %1, is not installed")
              .arg(Named("WAYLAND_DISPLAY")));
    else
      allKnown = false;
  }
  if (allKnown && !reasons.isEmpty()) return reasons;
  return QStringLiteral("Qt's platform \"%1\" cannot start: %2")
      .arg(tried.setting.isEmpty() ? QStringLiteral("xcb") : tried.setting,
           qtsWords.isEmpty() ? QStringLiteral("no reason given") : qtsWords.simplified());
}

bool UsableRatio(double ratio) {
  return ratio >= kSmallestRatio && ratio <= kLargestRatio;
}

std::optional<QString> ResourceShortage() {
  const rlim_t files = SoftLimit(RLIMIT_NOFILE);
  if (files < kPlentyOfDescriptors) {
    const int open = OpenDescriptors(files);
    if (!Raised(RLIMIT_NOFILE, open + kFreeDescriptors))
      return QStringLiteral(
                 "%1 open files (ulimit -n) are too few: %2 are open already, and it "
                 "needs %3 more")
          .arg(files)
          .arg(open)
          .arg(kFreeDescriptors);
  }
  const struct {
    int resource;
    rlim_t needed;
    rlim_t unit;
    const char* unitName;
    const char* what;
  } sizes[] = {{RLIMIT_AS, 192 * kMiB, kMiB, "MiB", "of address space (ulimit -v)"},
               {RLIMIT_DATA, 64 * kMiB, kMiB, "MiB", "of data (ulimit -d)"},
               {RLIMIT_STACK, 256 * kKiB, kKiB, "KiB", "of stack (ulimit -s)"}};
  for (const auto& limit : sizes)
    if (!Raised(limit.resource, limit.needed))
      return QStringLiteral("%1 %2 %3 are too little: it needs %4 %2")
          .arg(SoftLimit(limit.resource) / limit.unit)
          .arg(QLatin1String(limit.unitName), QLatin1String(limit.what))
          .arg(limit.needed / limit.unit);
  return std::nullopt;
}

std::optional<QByteArray> BusAddressWithoutLaunch() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  // libdbus's own default: the socket "bus" in the runtime folder, where it is the user's.
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  struct stat bus = {};
  if (runtime.startsWith('/') && stat((runtime + "/bus").constData(), &bus) == 0 &&
      S_ISSOCK(bus.st_mode) && bus.st_uid == getuid())
    return std::nullopt;
  return QByteArray("disabled:");
}

void BeforeQtStarts(const char* programName) {
  ending::Hold(programName);
  std::set_new_handler(OutOfMemory);
  if (const std::optional<QString> shortage = ResourceShortage())
    ending::End(1, "cannot start: " + *shortage);
  if (const std::optional<QByteArray> address = BusAddressWithoutLaunch())
    qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
  // Qt makes its runtime folder where these settings lead, without judging them: a relative
  // XDG_RUNTIME_DIR in the current folder, and its fallback runtime-USER in a TMPDIR that is no
  // folder at the root of the file system. Both are ignored here, as the XDG Base Directory
  // specification says of the first, and as the C library does with the second.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") &&
      !qEnvironmentVariable("XDG_RUNTIME_DIR").startsWith(QLatin1Char('/')))
    qunsetenv("XDG_RUNTIME_DIR");
  if (!qEnvironmentVariableIsEmpty("TMPDIR") && !QFileInfo(qEnvironmentVariable("TMPDIR")).isDir())
    qunsetenv("TMPDIR");
  // Reading the cursor anywhere on the screen and moving it need X11. Under Wayland, unless the
  // user chose a platform, run through XWayland where its display answers, and natively on
  // Wayland where there is none or it does not (a DISPLAY left over from another session): Qt
  // tries the platforms in turn.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb;wayland");
  QtMessages::previous = qInstallMessageHandler(QtMessages::Handle);
}

void Started() {
  const QByteArray said = ending::Held();
  const Platforms tried;
  const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  // Qt would abort at the first window, or show it nowhere: there is no screen at all (linuxfb
  // with no framebuffer), or only the stand-in that Qt's Wayland platform makes where the display
  // offers no output.
  const bool noScreen =
      QGuiApplication::screens().isEmpty() || (wayland && said.contains("Creating a fake screen"));
  qsizetype dropFrom = 0;
  qsizetype dropTo = 0;
  {
    const std::lock_guard lock(QtMessages::mutex);
    if (noScreen)
      ending::End(1,
                  "needs a graphical session, but " + WhyNoSession(said, QtMessages::words) +
                      " (no screen)",
                  ending::HeldText::kDropped);
    QtMessages::starting = false;
    if (tried.x11 && tried.wayland && wayland && QtMessages::x11From >= 0) {
      dropFrom = QtMessages::x11From;
      dropTo = QtMessages::x11To;
    }
  }
  // The window opens on the primary screen, at its pixel ratio, whatever setting or desktop
  // gave that.
  const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  if (!UsableRatio(ratio))
    ending::End(1, QStringLiteral("cannot draw its window at %1 device pixels to the pixel (from "
                                  "%2): it must be from %3 to %4")
                       .arg(ratio)
                       .arg(ScaleSettings())
                       .arg(kSmallestRatio)
                       .arg(kLargestRatio));
  ending::Release(dropFrom, dropTo);
}

}  // namespace forms::startup
