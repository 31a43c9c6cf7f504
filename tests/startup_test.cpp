// What the program decides before and while Qt starts, and how it ends early, from the settings
// in its environment and from what Qt says, without starting any platform.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "Startup.h"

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

std::string Text(const std::optional<QString>& text) {
  return text ? text->toStdString() : "(nothing)";
}
}  // namespace

TEST(Startup, ScaleFactorsNoUsableWindowCanBeMadeWithAreNamedWithTheirSetting) {
  const struct {
    const char* factor;     // QT_SCALE_FACTOR
    const char* perScreen;  // QT_SCREEN_SCALE_FACTORS
    const char* named;      // what the refusal names; null where the factors serve
  } rows[] = {
      {nullptr, nullptr, nullptr},
      {"1", nullptr, nullptr},
      {"0.1", nullptr, nullptr},
      {"32", nullptr, nullptr},
      {"two", nullptr, nullptr},  // no number: Qt ignores it, and so does the program
      {"0.09", nullptr, "\"0.09\" (QT_SCALE_FACTOR)"},
      {"32.5", nullptr, "\"32.5\" (QT_SCALE_FACTOR)"},
      {"0", nullptr, "\"0\" (QT_SCALE_FACTOR)"},
      {"-2", nullptr, "\"-2\" (QT_SCALE_FACTOR)"},
      {"inf", nullptr, "\"inf\" (QT_SCALE_FACTOR)"},
      {"1e309", nullptr, "\"1e309\" (QT_SCALE_FACTOR)"},    // overflows to infinity
      {"1e-400", nullptr, "\"1e-400\" (QT_SCALE_FACTOR)"},  // and to zero
      {nullptr, "1;2", nullptr},
      {nullptr, "HDMI-1=2;DP-1=1", nullptr},
      {nullptr, "1;0.01", "\"0.01\" in \"1;0.01\" (QT_SCREEN_SCALE_FACTORS)"},
      {nullptr, "HDMI-1=2;DP-1=100", "\"100\" in \"HDMI-1=2;DP-1=100\" (QT_SCREEN_SCALE_FACTORS)"},
      {"100", "1;0.01", "\"100\" (QT_SCALE_FACTOR)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.factor ? row.factor : "-") << " / "
                                    << (row.perScreen ? row.perScreen : "-"));
    const Settings settings{{"QT_SCALE_FACTOR", row.factor},
                            {"QT_SCREEN_SCALE_FACTORS", row.perScreen}};
    EXPECT_EQ(Text(startup::UnusableScaleFactor()), row.named ? row.named : "(nothing)");
  }
}

TEST(Startup, WhyNoSessionNamesTheDisplayThatCannotBeReachedOrGivesQtsWords) {
  const QString reinstall = QStringLiteral(
      "This application failed to start because no Qt platform plugin could be initialized. "
      "Reinstalling the application may fix this problem.");
  const struct {
    const char* platform;  // QT_QPA_PLATFORM
    const char* display;   // DISPLAY
    const char* wayland;   // WAYLAND_DISPLAY
    std::vector<const char*> said;
    QString fatal;
    QByteArray written;  // by the libraries below Qt, on standard error
    const char* why;
  } rows[] = {
      {nullptr, nullptr, nullptr, {}, reinstall, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {nullptr,
       ":5",
       nullptr,
       {"could not connect to display :5"},
       reinstall,
       {},
       "cannot open the X display \":5\" (DISPLAY)"},
      {nullptr,
       ":5",
       nullptr,
       {"could not connect to display :5"},
       reinstall,
       "Authorization required, but no authorization protocol specified\n",
       "cannot open the X display \":5\" (DISPLAY): Authorization required, but no "
       "authorization protocol specified"},
      {"wayland",
       nullptr,
       "wayland-9",
       {"Failed to create wl_display (No such file or directory)"},
       reinstall,
       {},
       "cannot connect to the Wayland display \"wayland-9\" (WAYLAND_DISPLAY)"},
      {"wayland",
       nullptr,
       nullptr,
       {"Failed to create wl_display (No such file or directory)"},
       reinstall,
       {},
       "cannot connect to the Wayland display \"wayland-0\" (WAYLAND_DISPLAY is not set)"},
      {"wayland",
       nullptr,
       "wayland-9",
       {"The Wayland connection broke. Did the compositor die?"},
       {},
       {},
       "the Wayland display \"wayland-9\" (WAYLAND_DISPLAY) does not answer as a compositor"},
      {"wayland",
       nullptr,
       "wayland-9",
       {"Creating a fake screen in order for Qt not to crash"},
       {},
       {},
       "the Wayland display \"wayland-9\" (WAYLAND_DISPLAY) does not answer as a compositor"},
      {"wayland",
       nullptr,
       "wayland-9",
       {"Could not find the Qt platform plugin \"wayland\" in \"\""},
       reinstall,
       {},
       "Qt's Wayland platform (Debian package qt6-wayland), needed for the Wayland display "
       "\"wayland-9\" (WAYLAND_DISPLAY), is not installed"},
      {"xcb;wayland",
       ":5",
       "wayland-9",
       {"could not connect to display :5", "Failed to create wl_display (Connection refused)"},
       reinstall,
       {},
       "cannot open the X display \":5\" (DISPLAY), and cannot connect to the Wayland display "
       "\"wayland-9\" (WAYLAND_DISPLAY)"},
      // One of the two without a reason of its own: Qt's words stand for both.
      {"xcb;wayland",
       ":5",
       "wayland-9",
       {"could not connect to display :5"},
       reinstall,
       {},
       "Qt's platform \"xcb;wayland\" cannot start: could not connect to display :5"},
      {"eglfs",
       ":5",
       nullptr,
       {"QStandardPaths: XDG_RUNTIME_DIR not set"},
       QStringLiteral("Could not find DRM device!"),
       {},
       "Qt's platform \"eglfs\" cannot start: Could not find DRM device!"},
      {"linuxfb",
       ":5",
       nullptr,
       {"QStandardPaths: XDG_RUNTIME_DIR not set",
        "Unable to figure out framebuffer device. Specify it manually."},
       {},
       {},
       "Qt's platform \"linuxfb\" cannot start: Unable to figure out framebuffer device. Specify "
       "it manually."},
      {nullptr,
       ":5",
       nullptr,
       {"Detected locale \"C\" with character encoding \"ANSI\""},
       reinstall,
       {},
       "Qt's platform \"xcb\" cannot start: no reason given"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const Settings settings{{"QT_QPA_PLATFORM", row.platform},
                            {"DISPLAY", row.display},
                            {"WAYLAND_DISPLAY", row.wayland}};
    QList<startup::QtMessage> said;
    for (const char* text : row.said) said.append({QtWarningMsg, {}, QString::fromUtf8(text)});
    EXPECT_EQ(startup::WhyNoSession(said, row.fatal, row.written).toStdString(), row.why);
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

// Each in a child process of its own, whose limits it lowers.
TEST(StartupDeathTest, ResourceLimitsAreRaisedWhereTheyCanBeAndNamedWhereTheyCannot) {
  const auto lower = [](int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    if (setrlimit(resource, &limit) != 0) std::_Exit(3);
  };
  const auto report = [] {
    std::fprintf(stderr, "[%s]", Text(startup::ResourceShortage()).c_str());
    std::_Exit(0);
  };
  EXPECT_EXIT(
      {
        lower(RLIMIT_NOFILE, 20, 20);
        report();
      },
      testing::ExitedWithCode(0),
      R"(\[20 open files \(ulimit -n\) are too few: [0-9]+ are open )"
      R"(already, and it needs 16 more\])");
  EXPECT_EXIT(
      {
        lower(RLIMIT_NOFILE, 8, 4096);
        if (startup::ResourceShortage()) std::_Exit(1);
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        std::_Exit(now.rlim_cur >= 16 ? 0 : 2);  // raised
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        lower(RLIMIT_AS, 100 << 20, 100 << 20);
        report();
      },
      testing::ExitedWithCode(0),
      R"(\[100 MiB of address space \(ulimit -v\) are too little: it needs 192 MiB\])");
  EXPECT_EXIT(
      {
        lower(RLIMIT_DATA, 16 << 20, 16 << 20);
        report();
      },
      testing::ExitedWithCode(0),
      R"(\[16 MiB of data \(ulimit -d\) are too little: it needs 64 MiB\])");
}

TEST(StartupDeathTest, AnEarlyEndIsOneLineAndItsStatus) {
  EXPECT_EXIT(startup::Exit(2, QStringLiteral("lost the connection")), testing::ExitedWithCode(2),
              "^: lost the connection\n$");
}
