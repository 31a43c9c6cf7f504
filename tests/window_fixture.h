// Helpers for driving a game window's handlers offscreen and reading back its pixels.
#pragma once

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QLocale>
#include <QPoint>

#include "Image.h"
#include "Mouse.h"

// The client's top-left corner on the screen until a test shows the window.
inline constexpr QPoint kAway(137, 91);

template <class Window>
class WindowTest : public testing::Test {
 protected:
  // Away from the screen's origin, so that screen and client coordinates differ, as they do on
  // any desktop: a position taken in the one for the other shows.
  WindowTest() { Form.move(kAway); }
  ~WindowTest() override {
    forms::Mouse::SetCursorSource(nullptr);
    forms::Mouse::SetWindowEventsOnly(std::nullopt);
    QLocale::setDefault(QLocale::c());
  }

  void PlaceCursor(int clientX, int clientY = 100) {
    QCursor::setPos(Form.ClientToScreen(QPoint(clientX, clientY)));
  }
  QColor At(int x, int y) { return Form.Image->GetCanvas().Pixel(x, y); }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) Form.Timer1Timer(nullptr);
  }
  // Paints the whole picture black, so that what a tick erases shows white.
  void Blacken() {
    forms::Canvas& canvas = Form.Image->GetCanvas();
    canvas.SetBrushColor(Qt::black);
    canvas.FillRect(0, 0, Form.ClientWidth(), Form.ClientHeight());
  }
  // Whether the clock area shows exactly what the canvas draws for text on white.
  bool ClockShows(const QString& text, QRect area) {
    forms::Image reference(nullptr);
    reference.resize(Form.ClientWidth(), Form.ClientHeight());
    forms::Canvas& canvas = reference.GetCanvas();
    canvas.SetFont(QStringLiteral("arial"), 20);
    canvas.SetBrushColor(Qt::white);
    canvas.TextOut(5, 5, text);
    return Form.Image->Bitmap().copy(area) == reference.Bitmap().copy(area);
  }

  Window Form;
};

inline const QColor kWhite(255, 255, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kGreen(0, 187, 0);  // the upper of two links
