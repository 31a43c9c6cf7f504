// The program's one way to end early.
#include "Ending.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QByteArray>

namespace forms::ending {

namespace {
// Set on the main thread before any other thread runs, and never changed: the program's name, in
// its command line, which lasts as long as the program.
const char* program = "";
}  // namespace

std::recursive_mutex& StandardError() {
  static std::recursive_mutex lock;
  return lock;
}

void Name(const char* programName) {
  const char* slash = std::strrchr(programName, '/');
  program = slash ? slash + 1 : programName;
}

void End(int status, const QString& line) {
  static std::atomic_flag ending;
  if (ending.test_and_set()) {
    for (;;) pause();
  }
  // Held until the program has ended.
  StandardError().lock();
  std::fflush(nullptr);
  if (!line.isEmpty()) {
    const QByteArray text = QByteArray(program) + (": " + line + '\n').toLocal8Bit();
    // One write, whole: a pipe takes a line this short at once, or not at all.
    const ssize_t written = write(STDERR_FILENO, text.constData(), text.size());
    static_cast<void>(written);
  }
  std::_Exit(status);
}

}  // namespace forms::ending
