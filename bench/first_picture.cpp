// Time from start to first picture, for scripts/measure: starts a program on one core and waits
// until a point of the X screen turns red, as a game's cart does when it is first drawn; prints
// the program's process id and the milliseconds from its start, and leaves it running.
// Usage: first_picture CORE X Y PROGRAM [ARGUMENTS...]
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <xcb/xcb.h>

namespace {
// Whether the root window's pixel at (x, y) is pure red, in the 24-bit colour of Xvfb's screen.
bool IsRed(xcb_connection_t* connection, xcb_window_t root, int x, int y) {
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), 1, 1, ~0U);
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(connection, cookie, nullptr), &std::free);
  if (!reply || xcb_get_image_data_length(reply.get()) < 4) return false;
  uint32_t pixel;
  std::memcpy(&pixel, xcb_get_image_data(reply.get()), sizeof pixel);
  return (pixel & 0xffffff) == 0xff0000;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s CORE X Y PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const int core = std::atoi(argv[1]), x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The window of the program run before may take a moment to go.
  for (int polls = 0; IsRed(connection, root, x, y); ++polls) {
    if (polls == 2000) {
      std::fprintf(stderr, "%s: the point stays red before the start\n", argv[0]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
    execv(argv[4], argv + 4);
    _exit(127);
  }
  // Polled every half millisecond for up to 10 s; each poll is one round trip to the server.
  for (int polls = 0; polls < 20000; ++polls) {
    if (IsRed(connection, root, x, y)) {
      const auto elapsed = std::chrono::steady_clock::now() - start;
      std::printf("%d %.1f\n", pid, std::chrono::duration<double, std::milli>(elapsed).count());
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  std::printf("%d none\n", pid);
  return 1;
}
