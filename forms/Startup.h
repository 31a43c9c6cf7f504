// How the program starts and how it ends where it cannot go on: what is settled before Qt starts
// (the scale factors, the resources, the session bus, the platform), Qt's messages held while its
// platform starts, and the one line that the program prints where it ends early.
#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace forms::startup {

// Settles everything before Qt starts; ends the program with one line and status 1 where a scale
// factor or a resource limit cannot serve. From here until Started, Qt's messages, and whatever
// the libraries below Qt write on standard error, are held back.
void BeforeQtStarts(const char* programName);
// Qt's application object exists. Where its platform has no screen the program ends with one line
// and status 1; otherwise what was held goes out as it would have, and from now on a lost
// connection to the display ends the program with one line and status 2.
void Started();

// The first scale factor in Qt's settings that no usable window can be made with, named with its
// setting: below 0.1 or above 32, or no finite number (an overflowing number such as 1e309
// included).
std::optional<QString> UnusableScaleFactor();
// Why the resource limits do not leave enough to start, after raising each soft limit as far as
// its hard limit allows; nothing where they do.
std::optional<QString> ResourceShortage();
// The session bus address that keeps libdbus from launching a bus of its own (its "autolaunch",
// which leaves a daemon running): "disabled:" where the session names none and has none in its
// runtime folder; nothing where it has one.
std::optional<QByteArray> BusAddressWithoutLaunch();

// A message of Qt's, held while its platform starts.
struct QtMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
// Why Qt's platform could not start, from its settings in the environment, what Qt said meanwhile
// (and the fatal message that ended the start, if one did) and what the libraries below it wrote
// on standard error: a display that cannot be reached, named, or else Qt's own last words.
QString WhyNoSession(const QList<QtMessage>& said, const QString& fatal, const QByteArray& written);

// A setting named as the player would look for it: its value and name, or that it is not set (and,
// where the program then uses a default, which).
QString Named(const char* variable);

// Prints "PROGRAM: LINE" on standard error and ends the program at once with `status`, from any
// thread. Nothing is torn down: the program holds nothing that needs releasing, and Qt's teardown
// is what cannot be trusted here (a display that is gone, a platform half started).
[[noreturn]] void Exit(int status, const QString& line);

}  // namespace forms::startup
