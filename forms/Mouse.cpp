// Cursor reads and moves through Qt.
#include "Mouse.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace forms {

namespace {
std::function<std::optional<QPoint>()>& Source() {
  static std::function<std::optional<QPoint>()> source;
  return source;
}
}  // namespace

std::optional<QPoint> Mouse::CursorPos() {
  if (Source()) return Source()();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  return QCursor::pos(screen);
}

void Mouse::SetCursorPos(QPoint screen) {
  // Wayland lets no client move the pointer: Qt would only warn.
  if (ReadOnlyOverOwnWindows()) return;
  QCursor::setPos(screen);
}

bool Mouse::ReadOnlyOverOwnWindows() {
  return !Source() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void Mouse::SetCursorSource(std::function<std::optional<QPoint>()> source) {
  Source() = std::move(source);
}

}  // namespace forms
