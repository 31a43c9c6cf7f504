// The one way the program ends early: what was written goes out, the program's line comes last,
// and the program ends at once.
#pragma once

#include <QString>

namespace forms::ending {

// Names the program by the last part of `programName` in its line.
void Name(const char* programName);

// Flushes what was written, prints "PROGRAM: LINE" on standard error (no line where `line` is
// empty) and ends the program at once with `status`. Nothing is torn down: the program holds
// nothing that outlives it, and Qt's teardown is what cannot be trusted here (a display that is
// gone, a platform half started, event threads that wait for good). Callable on any thread;
// where two threads end the program at once, the second waits for the first to end it. A standard
// error whose reader has gone takes nothing, and the status stays.
[[noreturn]] void End(int status, const QString& line = {});

}  // namespace forms::ending
