// The one way the program ends early: what was written goes out, the program's line comes last,
// and the program ends at once.
#pragma once

#include <mutex>

#include <QString>

namespace forms::ending {

// Standard error's order between threads: whoever writes a message under this lock writes it
// whole, and the ending's line, written under it, comes after whatever another thread was
// writing. Recursive, so that a message that calls out to something that writes again does not
// wait for itself.
std::recursive_mutex& StandardError();

// Names the program by the last part of `programName` in its line.
void Name(const char* programName);

// Flushes what was written, prints "PROGRAM: LINE" on standard error, last, (no line where `line`
// is empty) and ends the program at once with `status`. Nothing is torn down: the program holds
// nothing that outlives it, and Qt's teardown is what cannot be trusted here (a display that is
// gone, a platform half started, event threads that wait for good). Callable on any thread;
// where two threads end the program at once, the second waits for the first to end it. A standard
// error whose reader has gone takes nothing, and the status stays.
[[noreturn]] void End(int status, const QString& line = {});

}  // namespace forms::ending
