// The system mouse cursor, in screen coordinates.
#pragma once

#include <functional>
#include <optional>

#include <QPoint>

namespace forms {

class Mouse {
 public:
  // The cursor's position, or nothing when the desktop cannot be read.
  static std::optional<QPoint> CursorPos();
  // Moves the cursor.
  static void SetCursorPos(QPoint screen);
  // Whether the platform shows a program the pointer only through its own windows' events, as
  // Wayland does: there the cursor can be neither read from the desktop nor moved.
  static bool WindowEventsOnly();

  // For tests: replaces the system cursor as the source of CursorPos; an empty one restores it.
  static void SetCursorSource(std::function<std::optional<QPoint>()> source);
  // For tests: makes WindowEventsOnly answer `only`; std::nullopt restores the platform's answer.
  static void SetWindowEventsOnly(std::optional<bool> only);
};

}  // namespace forms
