// What the window tests shared by both games know of a game: a small description of it, and a
// fixture that sets the model's links one way for either game.
#pragma once

#include <vector>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "MainUnit.h"
#include "window_fixture.h"

struct GameDescription {
  int interval;  // ms per tick
  struct DriveRow {
    int cartX, cursorX;
    double drive;
  };
  std::vector<DriveRow> drives;  // the cursor's distance from the cart as Drive
  QSize client;                  // px, the client area
  QPoint cursorHome;             // client px, where a new game puts the cursor
  int cartY;                     // client px, the row through the cart's centre
  QRect cart;                    // client px, the box of the centred cart, its outline included
  double scale;                  // px per model length unit
  double upright;                // rad, every link straight up
  double tilt;                   // rad, how far a new game's links may lean from upright
  QRect clockArea;               // client px, where the clock is drawn
  // A link has fallen strictly inside this band of |angle| (through 0 and 2 pi where `from` is
  // above `to`); its edges still count as up.
  struct {
    double from, to;
  } fallBand;
  std::vector<double> down, up;  // further angles that count as fallen and as up
  struct Swing {
    double angle, angVel;  // the last link, swinging down
  } toppling;
  struct ClockRow {
    int ticks;
    const char* text;  // shown with the C locale
    const char* german;
  };
  std::vector<ClockRow> clock;
  // Points that a tick erases, or leaves, where the previous picture stood at cart x 100 px.
  struct ErasedPoint {
    int x, y;
    bool erased;
  };
  std::vector<ErasedPoint> erasing;
  // Points inside the dots, off the lines, with every link straight up from the centred cart.
  struct DotPoint {
    int x, y;
    QColor colour;
  };
  std::vector<DotPoint> dots;
  // Rows across each link and each dot, with every link straight up from the centred cart: how
  // many pixels of its colour the row holds side by side through the centre column.
  struct Width {
    int y;
    QColor colour;
    int pixels;
  };
  std::vector<Width> widths;
};

// Defined by each game's description (poisel_game.cpp, tandril_game.cpp), which every window test
// binary of that game links.
extern const GameDescription kGame;

// Left as it is: clang-format's versions disagree on how a requires expression is laid out.
// clang-format off
template <class Window>
constexpr bool kOneLink = requires(Window window) { window.ViewAngle; };
// clang-format on

class GameWindow : public WindowTest<TForm1> {
 protected:
  static constexpr int kLinks = kOneLink<TForm1> ? 1 : 2;

  // Link n (from 1) of the model: its angle and angular velocity.
  struct Link {
    double& angle;
    double& angVel;
  };
  template <class Window>
  static Link LinkOf(int n, Window& form) {
    auto& m = *form.Model;
    if constexpr (kOneLink<Window>) {
      return {m.Angle, m.AngVel};
    } else {
      return n == 1 ? Link{m.Angle1, m.AngVel1} : Link{m.Angle2, m.AngVel2};
    }
  }
  template <class Window>
  static std::vector<double> ViewAngles(const Window& form) {
    if constexpr (kOneLink<Window>) {
      return {form.ViewAngle};
    } else {
      return {form.ViewAngle1, form.ViewAngle2};
    }
  }
  std::vector<double> LinkAngles() {
    std::vector<double> angles;
    for (int n = 1; n <= kLinks; ++n) angles.push_back(LinkOf(n, Form).angle);
    return angles;
  }

  // A model that stays put through a tick: no time passes, so the angles are tested as set.
  void Freeze(const std::vector<double>& angles) {
    Form.Timer1->SetInterval(0);
    for (int n = 1; n <= kLinks; ++n) LinkOf(n, Form).angle = angles[n - 1];
  }
  // The cart at rest cartX px from the centre, its links straight up and still, no drive.
  void PlaceCart(int cartX) {
    Form.Model->CartPos = cartX / kGame.scale;
    Form.Model->CartVel = Form.Model->Drive = 0;
    for (int n = 1; n <= kLinks; ++n) {
      LinkOf(n, Form).angle = kGame.upright;
      LinkOf(n, Form).angVel = 0;
    }
  }
};
