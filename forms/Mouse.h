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

  // Replaces the system cursor as the source of CursorPos, for tests; an empty one restores it.
  static void SetCursorSource(std::function<std::optional<QPoint>()> source);
};

}  // namespace forms
