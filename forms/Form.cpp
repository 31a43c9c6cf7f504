// Fixed-size, screen-centred main window, following its screen's scale, with the cursor in client
// coordinates.
#include "Form.h"

#include <algorithm>

#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "Mouse.h"

namespace forms {

Form::Form()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {}

std::optional<QPoint> Form::ClientCursorPos() const {
  // Such a platform reports (0, 0) until the pointer has moved over the window, and the position
  // it reports then is not the client's: the window's own pointer events give it instead.
  if (Mouse::WindowEventsOnly()) return pointer_;
  const std::optional<QPoint> screen = Mouse::CursorPos();
  if (!screen) return std::nullopt;
  return ScreenToClient(*screen);
}

void Form::SetClientCursorPos(QPoint client) {
  // Qt would only warn.
  if (!Mouse::WindowEventsOnly()) Mouse::SetCursorPos(ClientToScreen(client));
}

void Form::SetClientSize(int width, int height) {
  setFixedSize(width, height);
}

void Form::FollowScreen() {
  // Qt gives the window manager a fixed size in the pixels of the screen the window is on, and
  // keeps them when it moves to a screen of another factor: the size is fixed anew there.
  const QSize fixed = minimumSize();
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setFixedSize(fixed);
}

void Form::ShowCentered() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    QRect client(QPoint(0, 0), size());
    client.moveCenter(free.center());
    if (free.contains(client)) {
      // setGeometry places the client area, not the frame, so the client lands centred.
      setGeometry(client);
    } else {
      // Too large to centre: move places the frame, so the title bar and the top-left corner of
      // the picture stay on the screen.
      move(std::max(client.left(), free.left()), std::max(client.top(), free.top()));
    }
  }
  show();
  activateWindow();
}

bool Form::event(QEvent* event) {
  // A window is shown before it can become active, so its first show is its first activation.
  if (event->type() == QEvent::Show && !activated_) {
    activated_ = true;
    if (QWindow* window = windowHandle()) {
      window->installEventFilter(this);
      connect(window, &QWindow::screenChanged, this, &Form::FollowScreen);
    }
    if (OnActivate) OnActivate(this);
  }
  return QWidget::event(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
  // The window's events carry the pointer in client coordinates, whichever widget it is over.
  if (event->type() == QEvent::Enter)
    pointer_ = static_cast<QEnterEvent*>(event)->position().toPoint();
  if (event->type() == QEvent::MouseMove)
    pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
  return QWidget::eventFilter(watched, event);
}

}  // namespace forms
