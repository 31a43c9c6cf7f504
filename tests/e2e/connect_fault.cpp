// Loaded into a game by hostile.sh (LD_PRELOAD): the X connection, made while Qt starts, fails as
// a library below Qt can make it fail, as CONNECT_FAULT says. "exit": exit(3), as Xlib ends the
// program where the connection breaks early; "abort": a line written, then abort(), as a failed
// assertion does; "segv": a line written, then SIGSEGV. Anything else connects as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

extern "C" xcb_connection_t* xcb_connect(const char* display, int* screen) {
  const char* fault = std::getenv("CONNECT_FAULT");
  if (fault != nullptr && std::strcmp(fault, "exit") == 0) std::exit(3);
  if (fault != nullptr && (std::strcmp(fault, "abort") == 0 || std::strcmp(fault, "segv") == 0)) {
    static const char said[] = "connect_fault: the connection fails\n";
    const ssize_t written = write(STDERR_FILENO, said, sizeof said - 1);
    static_cast<void>(written);
    if (std::strcmp(fault, "abort") == 0) std::abort();
    std::raise(SIGSEGV);
  }
  using Connect = xcb_connection_t* (*)(const char*, int*);
  const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "xcb_connect"));
  return connect(display, screen);
}
