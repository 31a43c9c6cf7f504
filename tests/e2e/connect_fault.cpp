// Loaded into a game by hostile.sh (LD_PRELOAD): the X connection, made while Qt starts, fails as
// a library below Qt can make it fail, as CONNECT_FAULT says. "exit": exit(3), as Xlib ends the
// program where the connection breaks early; "abort": a line written, then abort(), as a failed
// assertion does; "segv": a line written, then SIGSEGV; "_exit": a line written, then _exit(5),
// which runs no handler at all. Anything else connects as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

extern "C" xcb_connection_t* xcb_connect(const char* display, int* screen) {
  const char* fault = std::getenv("CONNECT_FAULT");
  const auto is = [fault](const char* name) {
    return fault != nullptr && std::strcmp(fault, name) == 0;
  };
  if (is("exit")) std::exit(3);
  if (is("abort") || is("segv") || is("_exit")) {
    static const char said[] = "connect_fault: the connection fails\n";
    const ssize_t written = write(STDERR_FILENO, said, sizeof said - 1);
    static_cast<void>(written);
    if (is("abort")) std::abort();
    if (is("_exit")) _exit(5);
    std::raise(SIGSEGV);
  }
  using Connect = xcb_connection_t* (*)(const char*, int*);
  const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "xcb_connect"));
  return connect(display, screen);
}
