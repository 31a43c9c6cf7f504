// How the program starts: what is settled before Qt starts (the standard descriptors, the
// resources, the session bus, the runtime folder, the platform), and what Qt says while its
// platform starts.
//
// The steps, on the main thread: BeforeQtStarts, then Qt's application object is made, then
// Started. From BeforeQtStarts on, Qt's messages pass through one handler, which Qt calls on the
// thread that says them: the main thread, or Qt's Wayland event thread (a connection that broke).
// What Qt and the libraries below it say goes out as they say it, with Qt's own formatting. The
// handler has four jobs: it puts the program's line (Ending.h) in place of Qt's fatal start
// message, and of a lost connection to the display or a thread that cannot start, and it drops
// Qt's warning of a stale pixel ratio. Where X11 is tried before Wayland, it keeps what Qt says
// from the X11 platform's first words until the start is decided, and drops the X11 platform's
// talk where Wayland serves. The handler's state is guarded by one mutex; nothing done under it
// prints, calls Qt's own handler or ends the program. Messages go on to Qt's own handler under
// standard error's lock (Ending.h), so that the program's line comes after them.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace forms::startup {

// Settles everything before Qt starts; ends the program with its line and status 1 where the
// resource limits cannot serve.
void BeforeQtStarts(const char* programName);
// Qt's application object exists. Where its platform has no screen, or gives the window a pixel
// ratio that no usable window can be made with, the program ends with its line and status 1;
// from now on a lost connection to the display ends the program with its line and status 2.
void Started();

// Whether a window can be drawn at `ratio` device pixels to the pixel: from a tenth to 32.
bool UsableRatio(double ratio);
// Why the resource limits do not leave enough to start, after raising each soft limit as far as
// its hard limit allows; nothing where they do.
std::optional<QString> ResourceShortage();
// The session bus address that keeps libdbus from launching a bus of its own (its "autolaunch",
// which leaves a daemon running): "disabled:" where the session names none and has none in its
// runtime folder; nothing where it has one.
std::optional<QByteArray> BusAddressWithoutLaunch();

// Why Qt's platform could not start, from its settings in the environment and from what Qt `said`
// meanwhile, one message a line: a display that cannot be reached, named, or else Qt's own words.
QString WhyNoSession(const QString& said, const QString& qtsWords);

// A setting named as the player would look for it: its value and name, or that it is not set (and,
// where the program then uses a default, which).
QString Named(const char* variable);

}  // namespace forms::startup
