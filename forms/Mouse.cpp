// Cursor reads and moves through Qt.
#include "Mouse.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace forms {

namespace {
// Built on the first call, so it exists before any use; while empty, CursorPos reads the system
// cursor.
std::function<std::optional<QPoint>()>& Source() {
  static std::function<std::optional<QPoint>()> source;
  return source;
}
std::optional<bool>& WindowEventsOnlyOverride() {
  static std::optional<bool> only;
  return only;
}
}  // namespace

std::optional<QPoint> Mouse::CursorPos() {
  // A set source decides alone: its std::nullopt is returned as is, without falling back to the
  // screen.
  if (Source()) return Source()();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  return QCursor::pos(screen);
}

void Mouse::SetCursorPos(QPoint screen) {
  QCursor::setPos(screen);
}

bool Mouse::WindowEventsOnly() {
  // The prefix match takes "wayland-egl" as well as "wayland"; value_or's argument is evaluated
  // even when an override decides.
  return WindowEventsOnlyOverride().value_or(
      QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

void Mouse::SetCursorSource(std::function<std::optional<QPoint>()> source) {
  Source() = std::move(source);
}

void Mouse::SetWindowEventsOnly(std::optional<bool> only) {
  WindowEventsOnlyOverride() = only;
}

}  // namespace forms
