// What is settled before Qt starts, and Qt's messages while its platform starts.
#include "Startup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <new>
#include <vector>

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

// Qt's own handler, which the program's passes messages on to.
QtMessageHandler previous = nullptr;

// Passes a message on to Qt's own handler, whole, before any ending's line (Ending.h).
void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard lock(ending::StandardError());
  previous(type, context, text);
}

// One message of Qt's, kept to be passed on as Qt would have passed it.
struct Kept {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
  bool ofX11;

  void Pass() const {
    const QMessageLogContext context(file.constData(), line, function.constData(),
                                     category.constData());
    PassOn(type, context, text);
  }
};

// Qt's messages pass through here from BeforeQtStarts on, and go on to Qt's own handler as they
// come, but for these. Until its platform has started, a fatal message, or a Wayland connection
// that broke, ends the program with its line and status 1 in place of Qt's advice to reinstall
// (and its abort); later, a lost connection to the display ends it with status 2.
struct QtMessages {
  // Set before Qt starts, and never changed: whether X11 is tried before Wayland, where the X11
  // platform's failure is no fault if Wayland serves.
  static inline bool x11BeforeWayland = false;

  static inline std::mutex mutex;
  // Guarded by the mutex. Whether Qt's platform is still starting; what Qt said meanwhile, a
  // message a line, and the first of it that is not about the environment (its runtime folder,
  // the locale's encoding): its own account of a failure that its fatal message does not give.
  static inline bool starting = true;
  static inline QString said;
  static inline QString words;
  // Where X11 is tried before Wayland, what Qt said from the X11 platform's first words on, until
  // the start is decided.
  static inline std::vector<Kept> kept;

  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
      ending::End(1, "cannot start a thread (" + text.section(QLatin1Char('('), 1).chopped(1) +
                         "): too little memory, or too many processes");
    const bool waylandBroke = text.startsWith(QLatin1String("The Wayland connection"));
    const bool failed = type == QtFatalMsg || waylandBroke;
    const QByteArrayView category(context.category ? context.category : "");
    const bool ofX11 = category == "qt.qpa.xcb" ||
                       (category == "qt.qpa.plugin" && text.contains(QLatin1String("\"xcb\"")));
    bool wasStarting = false;
    bool keep = false;
    QString saidSoFar;
    QString firstWords;
    std::vector<Kept> before;
    {
      const std::lock_guard lock(mutex);
      wasStarting = starting;
      if (starting) {
        said += text + QLatin1Char('\n');
        if (words.isEmpty() && !text.startsWith(QLatin1String("QStandardPaths:")) &&
            !text.startsWith(QLatin1String("Detected locale")))
          words = text.simplified();
        if (failed) {
          saidSoFar = said;
          firstWords = words;
          before.swap(kept);
        } else if (x11BeforeWayland && (ofX11 || !kept.empty())) {
          kept.push_back(
              {type, context.file, context.function, context.category, context.line, text, ofX11});
          keep = true;
        }
      }
    }
    if (wasStarting && failed) {
      for (const Kept& message : before) message.Pass();
      const bool advice = text.contains(QLatin1String("could be initialized"));
      ending::End(1,
                  "needs a graphical session, but " +
                      WhyNoSession(saidSoFar, type == QtFatalMsg && !advice ? text : firstWords));
    }
    if (!wasStarting && text.startsWith(QLatin1String("The X11 connection broke")))
      ending::End(2, "lost the connection to the X display " + Named("DISPLAY"));
    if (!wasStarting && waylandBroke)
      ending::End(2, "lost the connection to the Wayland display " + Named("WAYLAND_DISPLAY"));
    // Qt 6.7 and later compare their cached pixel ratio with the screen's when a window is
    // updated, and on Wayland the output's new scale comes a frame after the window has moved
    // there; Qt then asks for a bug report. The picture is drawn anew at the new ratio by the
    // next paint all the same, so the warning is no news for the player.
    if (text.startsWith(QLatin1String("The cached device pixel ratio value was stale"))) return;
    if (!keep) PassOn(type, context, text);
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

// What the program needs beyond the descriptors open at its start, with room to spare.
constexpr int kFreeDescriptors = 16;

// The soft limit on descriptors that leaves kFreeDescriptors numbers free beyond those open now:
// a new descriptor takes the lowest number that is free.
rlim_t DescriptorsNeeded() {
  int fd = 0;
  for (int free = 0; free < kFreeDescriptors; ++fd)
    if (fcntl(fd, F_GETFD) == -1) ++free;
  return static_cast<rlim_t>(fd);
}

constexpr rlim_t kKiB = 1 << 10;
constexpr rlim_t kMiB = 1 << 20;
// Counting the open descriptors is only worth it where the limit could be short.
constexpr rlim_t kPlentyOfDescriptors = 4096;

void LetBe(int) {}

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

QString WhyNoSession(const QString& said, const QString& qtsWords) {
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
  // Xlib's own account of the server's refusal (a missing cookie), where there is one, stands
  // above the program's line.
  if (tried.x11) {
    if (said.contains(QLatin1String("could not connect to display")))
      add(QStringLiteral("cannot open the X display %1").arg(Named("DISPLAY")));
    else
      allKnown = false;
  }
  if (tried.wayland) {
    if (said.contains(QLatin1String("Failed to create wl_display")))
      add(QStringLiteral("cannot connect to the Wayland display %1").arg(Named("WAYLAND_DISPLAY")));
    // Qt 6.4 loses the connection, or, where it notices only later, starts with a stand-in for
    // the outputs it never heard of; Qt 6.8 finds no shell it knows there, and gives up on its
    // Wayland platform.
    else if (said.contains(QLatin1String("The Wayland connection")) ||
             said.contains(QLatin1String("Creating a fake screen")) ||
             said.contains(
                 QLatin1String("Could not load the Qt platform plugin \"wayland\" in \"\" "
                               "even though it was found")))
      add(QStringLiteral("the Wayland display %1 does not answer as a compositor")
              .arg(Named("WAYLAND_DISPLAY")));
    else if (said.contains(QLatin1String("Could not find the Qt platform plugin \"wayland\"")))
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
    const rlim_t needed = DescriptorsNeeded();
    if (!Raised(RLIMIT_NOFILE, needed))
      return QStringLiteral(
                 "%1 open files (ulimit -n) are too few: %2 are open already, and it "
                 "needs %3 more")
          .arg(files)
          .arg(needed - kFreeDescriptors)
          .arg(kFreeDescriptors);
  }
  // Below these a start crashes (SIGSEGV, GLib's SIGTRAP), aborts (std::bad_alloc) or plays
  // with no picture; a start just above what it needs prints nothing. The need measured on
  // Debian 12, 13 and unstable, either game: at most 105.5 MiB of address space at pixel ratio 1
  // and 113 MiB at 2, 21.5 MiB of data and 96 KiB of stack; the bounds are about 1.3, 1.5 and 2
  // times that, for what was not measured (Wayland's buffers, larger ratios, later libraries),
  // and the stack's the most, as its need depends on the path a start takes through them. The
  // descriptors' 16 are about 3 times the 5 or 6 measured.
  const struct {
    int resource;
    rlim_t needed;
    rlim_t unit;
    const char* unitName;
    const char* what;
  } sizes[] = {{RLIMIT_AS, 144 * kMiB, kMiB, "MiB", "of address space (ulimit -v)"},
               {RLIMIT_DATA, 32 * kMiB, kMiB, "MiB", "of data (ulimit -d)"},
               {RLIMIT_STACK, 192 * kKiB, kKiB, "KiB", "of stack (ulimit -s)"}};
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
  ending::Name(programName);
  // A standard descriptor that was closed at start is the null device, so that none of Qt's own
  // descriptors ever becomes standard error: open takes the lowest number free.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) break;
  // A write to the display's connection once it is lost fails, where SIGPIPE would end the
  // program without a word: the loss is told. The signal is caught and let be, not ignored: a
  // caught signal has its default again in a program that a child runs (the session bus that
  // libdbus may launch, however it starts it), where an ignored one would stay ignored.
  struct sigaction brokenPipe {};
  brokenPipe.sa_handler = LetBe;
  brokenPipe.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &brokenPipe, nullptr);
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
  const Platforms tried;
  QtMessages::x11BeforeWayland = tried.x11 && tried.wayland;
  previous = qInstallMessageHandler(QtMessages::Handle);
}

void Started() {
  const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  const bool screens = !QGuiApplication::screens().isEmpty();
  bool noScreen = false;
  QString said;
  QString words;
  std::vector<Kept> kept;
  {
    const std::lock_guard lock(QtMessages::mutex);
    // Qt would abort at the first window, or show it nowhere: there is no screen at all (linuxfb
    // with no framebuffer), or only the stand-in that Qt's Wayland platform makes where the
    // display offers no output. The start has failed then, and a connection that breaks
    // meanwhile is part of that failure, not a display lost in play.
    noScreen =
        !screens || (wayland && QtMessages::said.contains(QLatin1String("Creating a fake screen")));
    if (!noScreen) QtMessages::starting = false;
    said = QtMessages::said;
    words = QtMessages::words;
    kept.swap(QtMessages::kept);
  }
  // Where Wayland serves, the X11 platform's talk is dropped: its words, and what the plugin
  // loader said between them (Qt 6.8's advice on a cursor library among it).
  auto from = kept.cbegin();
  if (wayland)
    for (auto message = kept.cbegin(); message != kept.cend(); ++message)
      if (message->ofX11) from = message + 1;
  for (; from != kept.cend(); ++from) from->Pass();
  if (noScreen)
    ending::End(1, "needs a graphical session, but " + WhyNoSession(said, words) + " (no screen)");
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
}

}  // namespace forms::startup
