// The one way the program ends, and standard error held while Qt starts.
//
// The steps, on the main thread: Hold before Qt's application object is made, Release once it has
// started. Between the two, everything written on standard error (Qt's messages, what the
// libraries below Qt and the C++ runtime write) goes into one memory file, in the order written.
// The first of these to come copies it out to the player's standard error, and nothing else
// does: Release (the start succeeded), End (the program's own ending, on any thread: the main
// thread, or Qt's Wayland event thread through the message handler), exit() called by a library
// (a handler run by exit), or a fatal signal (SIGABRT, as from abort() and std::terminate;
// SIGSEGV, SIGBUS, SIGFPE, SIGILL: a handler run on the thread that caused it, on the main thread
// on a stack of its own, so that an overflowed stack still copies). Which one that is
// is decided by one atomic exchange; the copy uses only calls that are safe in a signal handler,
// and none of them waits on another thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace forms::ending {

// Names the program by the last part of `programName` in its lines, and holds standard error.
// From here on a write to a pipe or connection whose reader has gone fails, on every thread,
// where SIGPIPE would end the program without a word: a lost display is told as lost.
void Hold(const char* programName);
// What has been held so far (empty where nothing is held, or nothing was written).
QByteArray Held();
// Standard error is the player's again, and what was held goes out, except the bytes from
// `dropFrom` to `dropTo` of it.
void Release(qsizetype dropFrom = 0, qsizetype dropTo = 0);

// What an ending does with what is held.
enum class HeldText { kCopied, kDropped };
// Prints "PROGRAM: LINE" on standard error (no line where `line` is empty) after what is held,
// unless it is dropped, and ends the program at once with `status`. Nothing is torn down: the
// program holds nothing that outlives it, and Qt's teardown is what cannot be trusted here (a
// display that is gone, a platform half started, event threads that wait for good). Where two
// threads end the program at once, the second waits for the first to end it. A standard error
// whose reader has gone takes nothing, and the status stays.
[[noreturn]] void End(int status, const QString& line = {}, HeldText held = HeldText::kCopied);

}  // namespace forms::ending
