// Start-up checks, Qt's messages while its platform starts, and the program's one-line endings.
#include "Startup.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>

namespace forms::startup {

namespace {
QString program;

// The display platforms that Qt is to try, from its setting: X11 where none is chosen.
struct Platforms {
  QString setting = qEnvironmentVariable("QT_QPA_PLATFORM");
  bool x11 = setting.isEmpty() || setting.startsWith(QLatin1String("xcb"));
  bool wayland = setting.contains(QLatin1String("wayland"));
};

// Standard error while Qt starts: a memory file, kept from the player unless the start succeeds.
// Libraries below Qt (Xlib, libwayland) write there directly, beside Qt's own messages.
struct HeldStderr {
  int saved = -1;
  int file = -1;

  void Begin() {
    file = memfd_create("stderr", MFD_CLOEXEC);
    if (file < 0) return;
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(file, STDERR_FILENO) < 0) {
      close(file);
      if (saved >= 0) close(saved);
      file = saved = -1;
    }
  }
  // What was written meanwhile; standard error is the player's again.
  QByteArray End() {
    if (file < 0) return {};
    std::fflush(stderr);
    QFile written;
    lseek(file, 0, SEEK_SET);
    const QByteArray text =
        written.open(file, QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    written.close();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    file = saved = -1;
    return text;
  }
  // Where the program's own line goes: the player's standard error.
  int Player() const { return saved >= 0 ? saved : STDERR_FILENO; }
};
HeldStderr heldStderr;

// Whether Qt said `words` in one of its messages.
bool Said(const QList<QtMessage>& said, const char* words) {
  for (const QtMessage& message : said)
    if (message.text.contains(QLatin1String(words))) return true;
  return false;
}

// Qt's own account of the failure: the fatal message that ends its start, unless that is only its
// advice to reinstall, else the first thing it said that is not about the environment (its
// runtime folder, the locale's encoding).
QString QtsWords(const QList<QtMessage>& said, const QString& fatal) {
  if (!fatal.isEmpty() && !fatal.contains(QLatin1String("could be initialized")))
    return fatal.simplified();
  for (const QtMessage& message : said)
    if (!message.text.startsWith(QLatin1String("QStandardPaths:")) &&
        !message.text.startsWith(QLatin1String("Detected locale")))
      return message.text.simplified();
  return QStringLiteral("no reason given");
}

// While Qt runs, its messages pass through here. Until its platform has started they wait: if it
// cannot start, the program prints one line instead of Qt's advice and exits with status 1 rather
// than aborting. Later, a lost connection to the display ends the program with status 2.
struct QtMessages {
  // Qt's Wayland platform reports from its own thread.
  static inline std::recursive_mutex mutex;
  static inline QList<QtMessage> held;
  static inline bool holding = false;
  static inline QtMessageHandler previous = nullptr;

  static void Hold() {
    holding = true;
    previous = qInstallMessageHandler(Handle);
  }
  // Qt has started: its held messages go where they would have gone, and so do later ones. Where
  // X11 was tried first and Wayland serves, what Qt said of the X11 platform that failed (its own
  // messages, and the plugin loader's about it) was no fault, and is dropped.
  static void Release() {
    QList<QtMessage> messages;
    {
      const std::lock_guard lock(mutex);
      holding = false;
      messages.swap(held);
    }
    const Platforms tried;
    const bool waylandAfterX11 =
        tried.x11 && tried.wayland &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    for (const QtMessage& message : messages) {
      const bool ofX11 =
          message.category == "qt.qpa.xcb" ||
          (message.category == "qt.qpa.plugin" && message.text.contains(QLatin1String("xcb")));
      if (!(waylandAfterX11 && ofX11)) Pass(message.type, message.text);
    }
  }
  // Whether the platform has started with no screen to show a window on: none at all (linuxfb
  // with no framebuffer), or only the stand-in that Qt's Wayland platform makes where the display
  // offers no output.
  static bool NoScreen() {
    const std::lock_guard lock(mutex);
    return QGuiApplication::screens().isEmpty() ||
           (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
            Said(held, "Creating a fake screen"));
  }
  static QString WhyNoSession(const QString& fatal, const QByteArray& written) {
    const std::lock_guard lock(mutex);
    return startup::WhyNoSession(held, fatal, written);
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard lock(mutex);
    const bool waylandBroke = text.startsWith(QLatin1String("The Wayland connection"));
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
      Exit(1, "cannot start a thread (" + text.section(QLatin1Char('('), 1).chopped(1) +
                  "): too little memory, or too many processes");
    if (holding && (type == QtFatalMsg || waylandBroke)) {
      if (waylandBroke) held.append({type, QByteArray(), text});
      Exit(1, "needs a graphical session, but " +
                  WhyNoSession(type == QtFatalMsg ? text : QString(), heldStderr.End()));
    }
    if (holding) {
      held.append({type, QByteArray(context.category ? context.category : ""), text});
    } else if (text.startsWith(QLatin1String("The X11 connection broke"))) {
      Exit(2, "lost the connection to the X display " + Named("DISPLAY"));
    } else if (waylandBroke) {
      Exit(2, "lost the connection to the Wayland display " + Named("WAYLAND_DISPLAY"));
    } else if (text.startsWith(QLatin1String("The cached device pixel ratio value was stale"))) {
      // Qt 6.7 and later compare their cached pixel ratio with the screen's when a window is
      // updated, and on Wayland the output's new scale comes a frame after the window has moved
      // there; Qt then asks for a bug report. The picture is drawn anew at the new ratio by the
      // next paint all the same, so the warning is no news for the player.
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
};

// The scale factors a usable window can be made with. Below a tenth the picture's lines are
// narrower than half a pixel and its digits under two pixels tall, and Qt's painter gives up on
// shapes that small; above 32 the window (25,600 pixels wide, its bitmap 1.5 GiB) nears the largest
// that X11 can make (32,767 pixels a side) and that a QImage can hold (2 GiB).
constexpr double kSmallestFactor = 0.1;
constexpr double kLargestFactor = 32;

// Whether a setting's value is a number that Qt would take as a scale factor but no usable window
// can be made with: outside the bounds above, or no finite number. Qt ignores a number too large
// for a double (1e309) as no number at all; it is taken here as the infinity it overflows to.
// What is no number at all Qt ignores, and so does the program.
bool UnusableFactor(const QString& value) {
  bool number = false;
  double factor = value.toDouble(&number);
  if (!number) {
    const QByteArray text = value.trimmed().toLatin1();
    char* end = nullptr;
    errno = 0;
    factor = std::strtod(text.constData(), &end);
    number = !text.isEmpty() && *end == '\0' && errno == ERANGE;
  }
  return number && !(factor >= kSmallestFactor && factor <= kLargestFactor);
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
constexpr rlim_t kMiB = 1 << 20;
constexpr rlim_t kAddressSpace = 192 * kMiB;
constexpr rlim_t kData = 64 * kMiB;
// Counting the open descriptors is only worth it where the limit could be short.
constexpr rlim_t kPlentyOfDescriptors = 4096;

// A display that takes the connection but never answers (a socket that is no display server, a
// server that has stopped) would keep Qt waiting for good: the start is given this long.
constexpr auto kStartTimeout = std::chrono::seconds(20);

class StartWatch {
 public:
  void Begin() {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!cv_.wait_for(lock, kStartTimeout, [this] { return started_; }))
        Exit(1, QStringLiteral("needs a graphical session, but %1 has not answered in %2 s")
                    .arg(TriedDisplays())
                    .arg(kStartTimeout.count()));
    });
  }
  void End() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      started_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

 private:
  static QString TriedDisplays() {
    const Platforms tried;
    const QString x = "the X display " + Named("DISPLAY");
    const QString w = "the Wayland display " + Named("WAYLAND_DISPLAY");
    if (tried.x11 && tried.wayland) return x + " or " + w;
    if (tried.x11) return x;
    if (tried.wayland) return w;
    return QStringLiteral("Qt's platform \"%1\"").arg(tried.setting);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool started_ = false;
};
StartWatch startWatch;

void OutOfMemory() {
  Exit(1, QStringLiteral("ran out of memory"));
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

QString WhyNoSession(const QList<QtMessage>& said, const QString& fatal,
                     const QByteArray& written) {
  const Platforms tried;
  if (tried.x11 && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  // A reason for each platform tried, where Qt's words show one.
  // Joined by hand: QStringList's inline growth would be the one unprotected memmove that
  // hardening-check finds in the program.
  QString reasons;
  const auto add = [&reasons](const QString& reason) {
    reasons += (reasons.isEmpty() ? QString() : QStringLiteral(", and ")) + reason;
  };
  bool allKnown = true;
  if (tried.x11) {
    // Xlib writes the X server's own refusal (a missing cookie) on standard error.
    const QString refusal = QString::fromLocal8Bit(written).simplified();
    if (Said(said, "could not connect to display"))
      add(QStringLiteral("cannot open the X display %1%2")
              .arg(Named("DISPLAY"), refusal.isEmpty() ? QString() : ": " + refusal));
    else
      allKnown = false;
  }
  if (tried.wayland) {
    if (Said(said, "Failed to create wl_display"))
      add(QStringLiteral("cannot connect to the Wayland display %1").arg(Named("WAYLAND_DISPLAY")));
    // Qt 6.4 loses the connection, or, where it notices only later, starts with a stand-in for
    // the outputs it never heard of; Qt 6.8 finds no shell it knows there, and gives up on its
    // Wayland platform.
    else if (Said(said, "The Wayland connection") || Said(said, "Creating a fake screen") ||
             Said(said,
                  "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was "
                  "found"))
      add(QStringLiteral("the Wayland display %1 does not answer as a compositor")
              .arg(Named("WAYLAND_DISPLAY")));
    else if (Said(said, "Could not find the Qt platform plugin \"wayland\""))
      add(QStringLiteral("Qt's Wayland platform (Debian package qt6-wayland), needed for the "
                         "Wayland display %1, is not installed")
              .arg(Named("WAYLAND_DISPLAY")));
    else
      allKnown = false;
  }
  if (allKnown && !reasons.isEmpty()) return reasons;
  return QStringLiteral("Qt's platform \"%1\" cannot start: %2")
      .arg(tried.setting.isEmpty() ? QStringLiteral("xcb") : tried.setting, QtsWords(said, fatal));
}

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
    const char* what;
  } memory[] = {{RLIMIT_AS, kAddressSpace, "of address space (ulimit -v)"},
                {RLIMIT_DATA, kData, "of data (ulimit -d)"}};
  for (const auto& limit : memory)
    if (!Raised(limit.resource, limit.needed))
      return QStringLiteral("%1 MiB %2 are too little: it needs %3 MiB")
          .arg(SoftLimit(limit.resource) / kMiB)
          .arg(QLatin1String(limit.what))
          .arg(limit.needed / kMiB);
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

void Exit(int status, const QString& line) {
  // The first to end the program prints its line; another thread that would end it too waits.
  static std::atomic_flag ending;
  if (ending.test_and_set()) {
    for (;;) pause();
  }
  const QByteArray text = (program + QStringLiteral(": ") + line + QLatin1Char('\n')).toLocal8Bit();
  std::fflush(stderr);
  const ssize_t written = write(heldStderr.Player(), text.constData(), text.size());
  static_cast<void>(written);
  std::_Exit(status);
}

void BeforeQtStarts(const char* programName) {
  program = QFileInfo(QString::fromLocal8Bit(programName)).fileName();
  std::set_new_handler(OutOfMemory);
  if (const std::optional<QString> factor = UnusableScaleFactor())
    Exit(1, QStringLiteral("cannot use the scale factor %1: it must be a number from %2 to %3")
                .arg(*factor)
                .arg(kSmallestFactor)
                .arg(kLargestFactor));
  if (const std::optional<QString> shortage = ResourceShortage())
    Exit(1, "cannot start: " + *shortage);
  if (const std::optional<QByteArray> address = BusAddressWithoutLaunch())
    qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
  // Qt makes its runtime folder where these settings lead, without judging them: a relative
  // XDG_RUNTIME_DIR (which the XDG Base Directory specification says to ignore) in the current
  // folder, and its fallback runtime-USER in a TMPDIR that is no folder at the root of the file
  // system. Both are ignored here, as the specification and the C library do.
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
  QtMessages::Hold();
  heldStderr.Begin();
  startWatch.Begin();
}

void Started() {
  startWatch.End();
  const QByteArray written = heldStderr.End();
  // Qt would abort at the first window, or show it nowhere.
  if (QtMessages::NoScreen())
    Exit(1, "needs a graphical session, but " + QtMessages::WhyNoSession(QString(), written) +
                " (no screen)");
  QtMessages::Release();
  if (!written.isEmpty()) {
    std::fwrite(written.constData(), 1, written.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace forms::startup
