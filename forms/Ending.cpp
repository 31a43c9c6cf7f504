// Standard error held in a memory file while Qt starts, and the program's one way to end.
#include "Ending.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace forms::ending {

namespace {
// Set by Hold on the main thread before any other thread runs, and never changed: the program's
// name (in its command line, which lasts as long as the program), the memory file (closed by
// Release, after which nothing reads it) and the player's standard error (closed by the one that
// takes what is held).
const char* program = "";
int file = -1;
int player = -1;
// Whether standard error is held still. Exchanged to false by the one ending that takes it.
std::atomic<bool> holding = false;

constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction before[std::size(kFatalSignals)];
// The handler runs here, so that a stack that has overflowed still lets it copy.
char signalStack[64 * 1024];

// Copies the held bytes from `from` up to `to` (or the end) to standard error, in the kernel: safe
// in a signal handler. Where there are none, nothing is written at all.
void Copy(off_t from, off_t to) {
  struct stat held {};
  if (fstat(file, &held) != 0) return;
  to = std::min(to, held.st_size);
  while (from < to)
    if (sendfile(STDERR_FILENO, file, &from, to - from) <= 0) return;
}

constexpr off_t kEnd = std::numeric_limits<off_t>::max();

// Takes what is held, where nothing else has: standard error is the player's again, and what was
// held goes there, but the bytes from `dropFrom` to `dropTo`. Safe in a signal handler.
bool Take(off_t dropFrom = 0, off_t dropTo = 0) {
  if (!holding.exchange(false)) return false;
  dup2(player, STDERR_FILENO);
  close(player);
  Copy(0, dropFrom);
  Copy(dropTo, kEnd);
  return true;
}

// A pipe or connection whose reader has gone fails a write, on every thread; it does not end the
// program with SIGPIPE instead. Safe in a signal handler.
void IgnoreBrokenPipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

// A fatal signal while standard error is held: what is held goes out, then the signal ends the
// program as it would have (the disposition is the default again once this returns).
void OnFatalSignal(int signal) {
  IgnoreBrokenPipe();
  Take();
  raise(signal);
}

// exit() while standard error is held: what is held goes out, and exit goes on with its status.
void OnExit() {
  IgnoreBrokenPipe();
  Take();
}
}  // namespace

void Hold(const char* programName) {
  // The display's connection too: once lost, a write to it fails, and the loss is told.
  IgnoreBrokenPipe();
  const char* slash = std::strrchr(programName, '/');
  program = slash ? slash + 1 : programName;
  file = memfd_create("stderr", MFD_CLOEXEC);
  player = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (file < 0 || player < 0 || dup2(file, STDERR_FILENO) < 0) return;
  holding = true;
  std::atexit(OnExit);
  const stack_t stack{signalStack, 0, sizeof signalStack};
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &action, &before[i]);
}

QByteArray Held() {
  struct stat held {};
  if (!holding || fstat(file, &held) != 0 || held.st_size == 0) return {};
  // Mapped, not read: standard error shares the file's offset, where the next write goes.
  void* bytes = mmap(nullptr, held.st_size, PROT_READ, MAP_SHARED, file, 0);
  if (bytes == MAP_FAILED) return {};
  QByteArray text(static_cast<const char*>(bytes), held.st_size);
  munmap(bytes, held.st_size);
  return text;
}

void Release(qsizetype dropFrom, qsizetype dropTo) {
  if (!Take(dropFrom, dropTo)) return;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &before[i], nullptr);
  close(file);
}

void End(int status, const QString& line, HeldText held) {
  static std::atomic_flag ending;
  if (ending.test_and_set()) {
    for (;;) pause();
  }
  IgnoreBrokenPipe();
  std::fflush(nullptr);
  if (held == HeldText::kDropped) {
    Take(0, kEnd);
  } else {
    Take();
  }
  if (!line.isEmpty()) {
    const QByteArray text = QByteArray(program) + (": " + line + '\n').toLocal8Bit();
    // One write, whole: a pipe takes a line this short at once, or not at all.
    const ssize_t written = write(STDERR_FILENO, text.constData(), text.size());
    static_cast<void>(written);
  }
  std::_Exit(status);
}

}  // namespace forms::ending
