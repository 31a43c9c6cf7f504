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
  // Moves the cursor; where the platform does not allow it, nothing happens.
  static void SetCursorPos(QPoint screen);
  // Whether the cursor can be read only while it is over the program's own windows, as on
  // Wayland, where it reads in window coordinates, the window standing at (0, 0).
  static bool ReadOnlyOverOwnWindows();

  // Replaces the system cursor as the source of CursorPos, for tests; an empty one restores it.
  static void SetCursorSource(std::function<std::optional<QPoint>()> source);
};

}  // namespace forms
