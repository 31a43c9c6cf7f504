// What the program decides before and while Qt starts, and how it ends, from the settings in its
// environment and from what Qt says: the decisions without any platform, the start and its
// endings in child processes (Qt's offscreen platform, where one is needed), standard error read
// back.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include "Application.h"
#include "Ending.h"
#include "Startup.h"

namespace ending = forms::ending;
namespace startup = forms::startup;

namespace {
// Environment settings for one test: each set (or, where the value is null, unset) until the end
// of the scope, then restored.
class Settings {
 public:
  Settings(std::initializer_list<std::pair<const char*, const char*>> settings) {
    for (const auto& [name, value] : settings) {
      saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
      if (value != nullptr) {
        qputenv(name, value);
      } else {
        qunsetenv(name);
      }
    }
  }
  ~Settings() {
    for (const Saved& s : saved_) {
      if (s.set) {
        qputenv(s.name, s.value);
      } else {
        qunsetenv(s.name);
      }
    }
  }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

 private:
  struct Saved {
    const char* name;
    bool set;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

// AddressSanitizer maps terabytes for its shadow memory, and its allocator maps its own memory
// in large pieces, which count as data: a limit on address space or data stops it first.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string Text(const std::optional<QString>& text) {
  return text ? text->toStdString() : "(nothing)";
}
}  // namespace

TEST(Startup, WhyNoSessionNamesTheDisplayThatCannotBeReachedOrGivesQtsWords) {
  // What Qt says as Qt 6.4 says it, a message a line.
  const QString xcbFailed = QStringLiteral(
      "could not connect to display :5\n"
      "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.\n");
  const QString waylandFailed = QStringLiteral(
      "Failed to create wl_display (No such file or directory)\n"
      "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.\n");
  const struct {
    const char* platform;  // QT_QPA_PLATFORM
    const char* display;   // DISPLAY
    const char* wayland;   // WAYLAND_DISPLAY
    QString said;          // by Qt, while it started
    const char* words;     // Qt's own account
    const char* why;
  } rows[] = {
      {nullptr, nullptr, nullptr, xcbFailed, "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {nullptr, ":5", nullptr, xcbFailed, "", "cannot open the X display \":5\" (DISPLAY)"},
      {"wayland", nullptr, "wayland-9", waylandFailed, "",
       "cannot connect to the Wayland display \"wayland-9\" (WAYLAND_DISPLAY)"},
      {"wayland", nullptr, nullptr, waylandFailed, "",
       "cannot connect to the Wayland display \"wayland-0\" (WAYLAND_DISPLAY is not set)"},
      {"wayland", nullptr, "wayland-9",
       QStringLiteral("The Wayland connection broke. Did the compositor die?\n"), "",
       "the Wayland display \"wayland-9\" (WAYLAND_DISPLAY) does not answer as a compositor"},
      {"wayland", nullptr, "wayland-9",
       QStringLiteral("Creating a fake screen in order for Qt not to crash\n"), "",
       "the Wayland display \"wayland-9\" (WAYLAND_DISPLAY) does not answer as a compositor"},
      {"wayland", nullptr, "wayland-9",
       QStringLiteral("Could not find the Qt platform plugin \"wayland\" in \"\"\n"), "",
       "Qt's Wayland platform (Debian package qt6-wayland), needed for the Wayland display "
       "\"wayland-9\" (WAYLAND_DISPLAY), is not installed"},
      {"xcb;wayland", ":5", "wayland-9", xcbFailed + waylandFailed, "",
       "cannot open the X display \":5\" (DISPLAY), and cannot connect to the Wayland display "
       "\"wayland-9\" (WAYLAND_DISPLAY)"},
      // One of the two without a reason of its own: Qt's words stand for both.
      {"xcb;wayland", ":5", "wayland-9", xcbFailed, "could not connect to display :5",
       "Qt's platform \"xcb;wayland\" cannot start: could not connect to display :5"},
      {"eglfs", ":5", nullptr, QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set\n"),
       "Could not find DRM device!",
       "Qt's platform \"eglfs\" cannot start: Could not find DRM device!"},
      {"linuxfb", ":5", nullptr, QString(),
       "Unable to figure out framebuffer device.\nSpecify it manually.",
       "Qt's platform \"linuxfb\" cannot start: Unable to figure out framebuffer device. Specify "
       "it manually."},
      {nullptr, ":5", nullptr,
       QStringLiteral("Detected locale \"C\" with character encoding \"ANSI\"\n"), "",
       "Qt's platform \"xcb\" cannot start: no reason given"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const Settings settings{{"QT_QPA_PLATFORM", row.platform},
                            {"DISPLAY", row.display},
                            {"WAYLAND_DISPLAY", row.wayland}};
    EXPECT_EQ(startup::WhyNoSession(row.said, QString::fromUtf8(row.words)).toStdString(), row.why);
  }
}

TEST(Startup, AWindowCanBeDrawnFromATenthToThirtyTwoDevicePixelsToThePixel) {
  const struct {
    double ratio;
    bool usable;
  } rows[] = {{1, true},         {0.1, true}, {32, true},  {2.5, true},           {0.0999, false},
              {32.001, false},   {0, false},  {-1, false}, {std::nan(""), false}, {HUGE_VAL, false},
              {-HUGE_VAL, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ratio);
    EXPECT_EQ(startup::UsableRatio(row.ratio), row.usable);
  }
}

TEST(Startup, SettingsAreNamedAsThePlayerWouldLookForThem) {
  const Settings settings{{"DISPLAY", ":3"}, {"WAYLAND_DISPLAY", nullptr}};
  EXPECT_EQ(startup::Named("DISPLAY").toStdString(), "\":3\" (DISPLAY)");
  EXPECT_EQ(startup::Named("WAYLAND_DISPLAY").toStdString(),
            "\"wayland-0\" (WAYLAND_DISPLAY is not set)");
  qunsetenv("DISPLAY");
  EXPECT_EQ(startup::Named("DISPLAY").toStdString(), "(DISPLAY is not set)");
}

TEST(Startup, NoSessionBusIsLaunchedWhereTheSessionHasNone) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QByteArray folder = QFile::encodeName(runtime.path());
  {
    const Settings settings{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}};
    EXPECT_EQ(startup::BusAddressWithoutLaunch(), std::nullopt);  // the session names its bus
  }
  const Settings settings{{"DBUS_SESSION_BUS_ADDRESS", nullptr},
                          {"XDG_RUNTIME_DIR", folder.constData()}};
  EXPECT_EQ(startup::BusAddressWithoutLaunch(), QByteArray("disabled:"));  // nothing there
  {
    QFile file(runtime.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(startup::BusAddressWithoutLaunch(), QByteArray("disabled:"));  // a file, no socket
  ASSERT_TRUE(QFile::remove(runtime.filePath(QStringLiteral("bus"))));
  const int bus = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(bus, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = folder + "/bus";
  ASSERT_LT(path.size(), static_cast<int>(sizeof address.sun_path));
  std::memcpy(address.sun_path, path.constData(), path.size());
  ASSERT_EQ(bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(startup::BusAddressWithoutLaunch(), std::nullopt);  // libdbus's own default serves
  qputenv("XDG_RUNTIME_DIR", "relative");
  EXPECT_EQ(startup::BusAddressWithoutLaunch(), QByteArray("disabled:"));
  close(bus);
}

namespace {
// Closes every descriptor but the standard three, as a program started by a desktop has them.
void OnlyStandardDescriptors() {
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
}
}  // namespace

// Each in a child process of its own, whose limits it lowers: what ResourceShortage says, and the
// soft limit after.
TEST(StartupDeathTest, ResourceLimitsAreRaisedWhereTheyCanBeAndNamedWhereTheyCannot) {
  constexpr rlim_t kKiB = 1 << 10;
  constexpr rlim_t kMiB = 1 << 20;
  const struct {
    int resource;
    rlim_t soft;
    rlim_t hard;
    int alsoOpen;      // a descriptor open besides the standard three, or -1
    const char* said;  // a regular expression
  } rows[] = {
      // 16 descriptors beyond those open: 3 and 16 take the numbers below 19.
      {RLIMIT_NOFILE, 18, 18, -1,
       R"(\[18 open files \(ulimit -n\) are too few: 3 are open already, and it needs 16 )"
       R"(more\] soft 18)"},
      {RLIMIT_NOFILE, 19, 19, -1, R"(\[\(nothing\)\] soft 19)"},
      {RLIMIT_NOFILE, 20, 20, -1, R"(\[\(nothing\)\] soft 20)"},
      // One more open, above the free numbers: the 16 end a number later.
      {RLIMIT_NOFILE, 19, 19, 10,
       R"(\[19 open files \(ulimit -n\) are too few: 4 are open already, and it needs 16 )"
       R"(more\] soft 19)"},
      {RLIMIT_NOFILE, 8, 4096, 10, R"(\[\(nothing\)\] soft 20)"},  // raised as far as needed
      {RLIMIT_NOFILE, 64, 64, -1, R"(\[\(nothing\)\] soft 64)"},
      {RLIMIT_AS, 100 * kMiB, 100 * kMiB, -1,
       R"(\[100 MiB of address space \(ulimit -v\) are too little: it needs 144 MiB\] soft )"
       R"(104857600)"},
      {RLIMIT_AS, 100 * kMiB, 144 * kMiB, -1,
       R"(\[\(nothing\)\] soft 150994944)"},  // the hard at the need
      {RLIMIT_AS, 100 * kMiB, 144 * kMiB - 1, -1,
       R"(\[100 MiB of address space \(ulimit -v\) are too little: it needs 144 MiB\] soft )"
       R"(104857600)"},
      {RLIMIT_DATA, 16 * kMiB, 16 * kMiB, -1,
       R"(\[16 MiB of data \(ulimit -d\) are too little: it needs 32 MiB\] soft 16777216)"},
      {RLIMIT_STACK, 64 * kKiB, 64 * kKiB, -1,
       R"(\[64 KiB of stack \(ulimit -s\) are too little: it needs 192 KiB\] soft 65536)"},
      {RLIMIT_STACK, 64 * kKiB, 256 * kKiB, -1, R"(\[\(nothing\)\] soft 196608)"},
      {RLIMIT_STACK, 16 * kKiB, RLIM_INFINITY, -1, R"(\[\(nothing\)\] soft 196608)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.said);
    if ((row.resource == RLIMIT_AS || row.resource == RLIMIT_DATA) && kAddressSanitizer) continue;
    EXPECT_EXIT(
        {
          OnlyStandardDescriptors();
          if (row.alsoOpen >= 0 && dup2(STDIN_FILENO, row.alsoOpen) != row.alsoOpen) std::_Exit(3);
          rlimit limit{};
          limit.rlim_cur = row.soft;
          limit.rlim_max = row.hard;
          if (setrlimit(row.resource, &limit) != 0) std::_Exit(3);
          const std::string said = Text(startup::ResourceShortage());
          rlimit now{};
          getrlimit(row.resource, &now);
          std::fprintf(stderr, "[%s] soft %llu", said.c_str(),
                       static_cast<unsigned long long>(now.rlim_cur));
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), std::string("^") + row.said + "$");
  }
}

namespace {
// A regular expression that matches `text` alone, whole.
std::string Whole(const std::string& text) {
  std::string expression = "^";
  for (char c : text) {
    if (std::strchr(".[]{}()*+?^$|\\", c)) expression += '\\';
    expression += c;
  }
  return expression + "$";
}

// The program's name as a desktop starts it: by its path.
char kPath[] = "/usr/games/Poisel";

// A child process's settings for a Qt start of its own on the offscreen platform.
void OffscreenStart() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A UTF-8 locale, whatever the build's: without one, Qt 6.8 and later say so as they start.
  qputenv("LC_ALL", "C.UTF-8");
  qunsetenv("QT_MESSAGE_PATTERN");
  qunsetenv("QT_LOGGING_RULES");
  qunsetenv("QT_FATAL_WARNINGS");
  const QByteArray runtime = qgetenv("STARTUP_TEST_RUNTIME");
  qputenv("XDG_RUNTIME_DIR", runtime);
}

// Qt's application object, made once in a child process and never torn down, as in the program.
void MakeQtApplication() {
  static int argc = 1;
  static char* argv[] = {kPath, nullptr};
  new QGuiApplication(argc, argv);
}

// Starts Qt as a program does: the main thread's steps in their order.
void StartQt() {
  startup::BeforeQtStarts(kPath);
  MakeQtApplication();
  startup::Started();
}

// Makes standard error a pipe whose reader has gone, as a launcher's logger that ended leaves it.
void ReaderGone() {
  int ends[2];
  if (pipe(ends) != 0) std::_Exit(3);
  close(ends[0]);
  dup2(ends[1], STDERR_FILENO);
}
}  // namespace

// Such a pipe takes nothing: the program's ending keeps its status.
TEST(EndingDeathTest, AStandardErrorWhoseReaderHasGoneLeavesTheStatus) {
  EXPECT_EXIT(
      {
        ReaderGone();
        startup::BeforeQtStarts(kPath);
        ending::End(2, QStringLiteral("lost the connection to the X display"));
      },
      testing::ExitedWithCode(2), "");
}

// A write to a connection whose other end has gone, as the display's once the display is lost,
// fails, on any thread, and the program goes on to say what happened; a child it starts has the
// broken pipe's default again.
TEST(EndingDeathTest, AWriteToAConnectionThatHasGoneFailsWithoutEndingTheProgram) {
  const auto writeToGone = [] {
    startup::BeforeQtStarts(kPath);
    std::thread writer([] {
      int ends[2];
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::_Exit(3);
      close(ends[1]);
      const bool failed = write(ends[0], "x", 1) < 0 && errno == EPIPE;
      ending::End(2, failed ? QStringLiteral("the write failed") : QStringLiteral("it wrote"));
    });
    writer.join();
  };
  EXPECT_EXIT(writeToGone(), testing::ExitedWithCode(2), "^Poisel: the write failed\n$");
  const auto startChild = [] {
    startup::BeforeQtStarts(kPath);
    // As a library starts a program: the shell sends itself the signal.
    const int status = std::system("kill -PIPE $$");
    ending::End(2, WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE
                       ? QStringLiteral("the default")
                       : QStringLiteral("not the default"));
  };
  EXPECT_EXIT(startChild(), testing::ExitedWithCode(2), "^Poisel: the default\n$");
}

TEST(EndingDeathTest, TwoThreadsEndingAtOnceGiveOneLine) {
  const auto endTwice = [] {
    ending::Name(kPath);
    std::thread other([] { ending::End(2, QStringLiteral("second")); });
    ending::End(2, QStringLiteral("first"));
  };
  EXPECT_EXIT(endTwice(), testing::ExitedWithCode(2), "^Poisel: (first|second)\n$");
}

// Qt started in a child process, on its offscreen platform, as the program starts it.
class QtStartDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    qputenv("STARTUP_TEST_RUNTIME", QFile::encodeName(runtime_.path()));
  }

 private:
  QTemporaryDir runtime_;
};

TEST_F(QtStartDeathTest, AGoodStartWritesWhatWasSaidInItsOrderAsQtPrintsIt) {
  EXPECT_EXIT(
      {
        OffscreenStart();
        qputenv("QT_MESSAGE_PATTERN", "[%{category}] %{message}");
        qputenv("QT_LOGGING_RULES", "qt.qpa.offscreen.debug=true;startup.test.debug=true");
        startup::BeforeQtStarts(kPath);
        const QLoggingCategory category("startup.test");
        qCDebug(category) << "first";
        const ssize_t written = write(STDERR_FILENO, "a library's\n", 12);
        static_cast<void>(written);
        qCWarning(category) << "third";
        MakeQtApplication();
        startup::Started();
        qCInfo(category) << "after the start";
        std::_Exit(0);
      },
      testing::ExitedWithCode(0),
      Whole("[startup.test] first\na library's\n[startup.test] third\n"
            "[startup.test] after the start\n"));
}

// However a start ends before it is done (the player's Ctrl-C while a display does not answer, a
// library that exits, a failed assertion), what Qt and the libraries said is on standard error
// already, and the ending keeps its status.
TEST_F(QtStartDeathTest, WhatWasSaidStaysHoweverTheStartEnds) {
  const std::string said =
      "Unknown scale factor rounding policy: nonsense\\. Supported values are: [^\n]*\n"
      "a library's\n";
  const auto start = [] {
    OffscreenStart();
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "nonsense");
    startup::BeforeQtStarts(kPath);
    MakeQtApplication();
    const ssize_t written = write(STDERR_FILENO, "a library's\n", 12);
    static_cast<void>(written);
  };
  EXPECT_EXIT(
      {
        start();
        raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "^" + said + "$");
  EXPECT_EXIT(
      {
        start();
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "^" + said + "$");
  EXPECT_EXIT(
      {
        start();
        _exit(5);
      },
      testing::ExitedWithCode(5), "^" + said + "$");
  EXPECT_EXIT(
      {
        start();
        std::quick_exit(6);
      },
      testing::ExitedWithCode(6), "^" + said + "$");
  EXPECT_EXIT(
      {
        start();
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^" + said + "$");
  EXPECT_EXIT(
      {
        start();
        std::abort();
      },
      testing::KilledBySignal(SIGABRT), "^" + said + "$");
}

// Limits that a plain Qt program plays within: nothing of the start counts against them.
TEST_F(QtStartDeathTest, AStartWithinLimitsAPlainQtProgramPlaysWithinPlays) {
  EXPECT_EXIT(
      {
        // A file-size limit that the debug output, written as it comes, never meets.
        OffscreenStart();
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        qputenv("QT_LOGGING_RULES", "*.debug=true");
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
        StartQt();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        OffscreenStart();
        OnlyStandardDescriptors();
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 20;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(3);
        StartQt();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// A standard descriptor closed at start is the null device after the start, not one of Qt's
// descriptors that took its number.
TEST_F(QtStartDeathTest, AClosedStandardDescriptorIsTheNullDevice) {
  EXPECT_EXIT(
      {
        OffscreenStart();
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        StartQt();
        int null = 0;
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
          char target[64] = {};
          const std::string link = "/proc/self/fd/" + std::to_string(fd);
          if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
              std::strcmp(target, "/dev/null") == 0)
            ++null;
        }
        std::_Exit(null);
      },
      testing::ExitedWithCode(3), "");
}

TEST_F(QtStartDeathTest, AFatalMessageWhileQtStartsIsTheProgramsLineAfterWhatQtSaid) {
  EXPECT_EXIT(
      {
        OffscreenStart();
        qputenv("QT_QPA_PLATFORM", "no-such");
        qputenv("DISPLAY", ":5");
        StartQt();
        std::_Exit(0);
      },
      testing::ExitedWithCode(1),
      Whole("qt.qpa.plugin: Could not find the Qt platform plugin \"no-such\" in \"\"\n"
            "Poisel: needs a graphical session, but Qt's platform \"no-such\" cannot start: Could "
            "not find the Qt platform plugin \"no-such\" in \"\"\n"));
}

// The application object starts Qt through the start-up, before and after: a platform that cannot
// start, and a pixel ratio no window can be drawn at, each end in the program's line.
TEST_F(QtStartDeathTest, TheApplicationStartsQtThroughTheStartUp) {
  const struct {
    const char* setting;
    const char* value;
    const char* line;  // a regular expression for the program's line, the last
  } rows[] = {
      {"QT_QPA_PLATFORM", "no-such", "needs a graphical session, but Qt's platform \"no-such\""},
      {"QT_SCALE_FACTOR", "100", "cannot draw its window at 100 device pixels to the pixel"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EXIT(
        {
          OffscreenStart();
          qputenv(row.setting, row.value);
          const forms::Application application(kPath);
          std::_Exit(0);
        },
        testing::ExitedWithCode(1), std::string("(^|\n)Poisel: ") + row.line + "[^\n]*\n$");
  }
}

TEST_F(QtStartDeathTest, AWarningMadeFatalWhileQtStartsIsPrintedBeforeTheAbort) {
  EXPECT_EXIT(
      {
        OffscreenStart();
        qputenv("QT_FATAL_WARNINGS", "1");
        startup::BeforeQtStarts(kPath);
        qWarning("a warning made fatal");
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGABRT), Whole("a warning made fatal\n"));
}
TEST_F(QtStartDeathTest, AThreadThatCannotStartIsOneLine) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer needs more address space than any limit";
  EXPECT_EXIT(
      {
        OffscreenStart();
        startup::BeforeQtStarts(kPath);
        // Too little address space for the thread's stack.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 256 << 20;
        setrlimit(RLIMIT_AS, &limit);
        QThread thread;
        thread.setStackSize(512u << 20);
        thread.start();
        std::_Exit(0);
      },
      testing::ExitedWithCode(1),
      Whole("Poisel: cannot start a thread (Resource temporarily unavailable): too little "
            "memory, or too many processes\n"));
}

// The pixel ratio that Qt gives the window is judged, whatever setting gives it; a setting for a
// screen that is not there, or one that Qt ignores, refuses nothing.
TEST_F(QtStartDeathTest, APixelRatioNoUsableWindowCanBeDrawnAtIsOneLine) {
  const struct {
    const char* setting;
    const char* value;
    const char* line;  // null where the game plays
  } rows[] = {
      {"QT_SCALE_FACTOR", "2", nullptr},
      {"QT_SCALE_FACTOR", "100",
       "cannot draw its window at 100 device pixels to the pixel (from \"100\" "
       "(QT_SCALE_FACTOR)): it must be from 0.1 to 32"},
      {"QT_SCALE_FACTOR", "0.05",
       "cannot draw its window at 0.05 device pixels to the pixel (from \"0.05\" "
       "(QT_SCALE_FACTOR)): it must be from 0.1 to 32"},
      {"QT_SCALE_FACTOR", "1e309", nullptr},  // no number to Qt
      {"QT_FONT_DPI", "4000",
       "cannot draw its window at 41.6667 device pixels to the pixel (from \"4000\" "
       "(QT_FONT_DPI)): it must be from 0.1 to 32"},
      {"QT_SCREEN_SCALE_FACTORS", "40",
       "cannot draw its window at 40 device pixels to the pixel (from \"40\" "
       "(QT_SCREEN_SCALE_FACTORS)): it must be from 0.1 to 32"},
      {"QT_SCREEN_SCALE_FACTORS", "1;40", nullptr},  // the second screen is not there
      {"QT_SCREEN_SCALE_FACTORS", "HDMI-9=40", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EXIT(
        {
          OffscreenStart();
          qputenv(row.setting, row.value);
          StartQt();
          std::_Exit(0);
        },
        testing::ExitedWithCode(row.line ? 1 : 0),
        Whole(row.line ? std::string("Poisel: ") + row.line + "\n" : std::string()));
  }
}

// The platform Qt is to try: in a Wayland session X11 first (through XWayland) where there is an
// X display, unless the user chose one.
TEST_F(QtStartDeathTest, TheUsersOwnPlatformIsKeptInAWaylandSession) {
  const struct {
    const char* platform;  // QT_QPA_PLATFORM; null where not set
    const char* display;   // DISPLAY
    const char* wayland;   // WAYLAND_DISPLAY
    const char* tried;
  } rows[] = {
      {nullptr, ":1", "wayland-1", "xcb;wayland"},
      {nullptr, nullptr, "wayland-1", "wayland"},
      {"xcb", ":1", "wayland-1", "xcb"},
      {"wayland", ":1", "wayland-1", "wayland"},
      {"", ":1", "wayland-1", ""},  // set, if empty: Qt's own default
      {nullptr, ":1", nullptr, "(not set)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tried);
    const Settings settings{{"QT_QPA_PLATFORM", row.platform},
                            {"DISPLAY", row.display},
                            {"WAYLAND_DISPLAY", row.wayland}};
    EXPECT_EXIT(
        {
          startup::BeforeQtStarts(kPath);
          ending::End(0, qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                             ? "[" + qEnvironmentVariable("QT_QPA_PLATFORM") + "]"
                             : QStringLiteral("[(not set)]"));
        },
        testing::ExitedWithCode(0), Whole(std::string("Poisel: [") + row.tried + "]\n"));
  }
}
