// A top-level window with a fixed client size and a dialog frame, centred on its screen, that
// keeps its size in layout pixels on a screen of any scale, and reads and moves the mouse cursor
// in client coordinates.
#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QString>
#include <QWidget>

namespace forms {

class Form : public QWidget {
 public:
  Form();

  // Fixes the client area: the window cannot be resized.
  void SetClientSize(int width, int height);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  QPoint ClientToScreen(QPoint client) const { return mapToGlobal(client); }
  QPoint ScreenToClient(QPoint screen) const { return mapFromGlobal(screen); }
  QPoint ClientCenter() const { return QPoint(ClientWidth() / 2, ClientHeight() / 2); }
  // The mouse cursor in client coordinates, or nothing when it cannot be known: on a desktop that
  // cannot be read now, or, where the platform shows the pointer only through the window's own
  // events, before the pointer has been over this window; there, its last position over it.
  std::optional<QPoint> ClientCursorPos() const;
  // Moves the cursor to a client point; where the platform lets no program move the pointer,
  // nothing happens.
  void SetClientCursorPos(QPoint client);

  // Shows the window with its client area centred on the screen's free area and makes it active;
  // a window too large for that area has its top-left corner kept on the screen instead.
  void ShowCentered();

  // Runs once, when the window is first shown and so becomes the program's active window, before
  // any timer tick; switching away and back does not run it again. It does not wait for the
  // window manager's activation, which can come ticks later.
  std::function<void(QObject* sender)> OnActivate;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowScreen();

  bool activated_ = false;
  // The pointer's last position over the window, in client coordinates, from its own events.
  std::optional<QPoint> pointer_;
};

}  // namespace forms
