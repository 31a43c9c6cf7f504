// A virtual mouse for the Wayland tests: connects to a VNC server without authentication (as
// wayvnc offers on loopback) and sends pointer events, which the compositor's seat then takes as a
// real mouse's. Usage: vnc_pointer PORT ACTION...   where ACTION is "move X Y", "press", "release"
// or "click" (press and release where the pointer stands); X and Y are output pixels.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "vnc_pointer: %s\n", what);
  std::exit(1);
}

void ReadExactly(int fd, void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) Fail("the server closed the connection");
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteAll(int fd, const void* buffer, size_t size) {
  if (write(fd, buffer, size) != static_cast<ssize_t>(size)) Fail("cannot write to the server");
}

uint32_t ReadU32(int fd) {
  uint8_t b[4];
  ReadExactly(fd, b, 4);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// RFB 3.8: version, the security type None, then ClientInit and ServerInit.
void Handshake(int fd) {
  char version[12];
  ReadExactly(fd, version, sizeof version);
  if (std::memcmp(version, "RFB 003.", 8) != 0) Fail("not a VNC server");
  WriteAll(fd, "RFB 003.008\n", 12);
  uint8_t count = 0;
  ReadExactly(fd, &count, 1);
  if (count == 0) Fail("the server refused the connection");
  std::vector<uint8_t> types(count);
  ReadExactly(fd, types.data(), count);
  bool none = false;
  for (uint8_t type : types) none = none || type == 1;
  if (!none) Fail("the server asks for authentication");
  const uint8_t chosen = 1;
  WriteAll(fd, &chosen, 1);
  if (ReadU32(fd) != 0) Fail("the server rejected the connection");
  const uint8_t shared = 1;
  WriteAll(fd, &shared, 1);
  uint8_t init[20];  // width, height, pixel format
  ReadExactly(fd, init, sizeof init);
  std::vector<char> name(ReadU32(fd));
  ReadExactly(fd, name.data(), name.size());
}

void Pointer(int fd, uint8_t buttons, uint16_t x, uint16_t y) {
  const uint8_t event[6] = {5, buttons, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y)};
  WriteAll(fd, event, sizeof event);
  // A press and its release in the same instant can reach a client as no click at all.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: vnc_pointer PORT ACTION...");
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Fail("cannot connect to the server");
  Handshake(fd);
  uint16_t x = 0, y = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string action = argv[i];
    if (action == "move" && i + 2 < argc) {
      x = static_cast<uint16_t>(std::atoi(argv[++i]));
      y = static_cast<uint16_t>(std::atoi(argv[++i]));
      Pointer(fd, 0, x, y);
    } else if (action == "press") {
      Pointer(fd, 1, x, y);
    } else if (action == "release") {
      Pointer(fd, 0, x, y);
    } else if (action == "click") {
      Pointer(fd, 1, x, y);
      Pointer(fd, 0, x, y);
    } else {
      Fail("unknown action");
    }
  }
  close(fd);
  return 0;
}
