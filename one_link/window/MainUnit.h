// The one-link game's window: draws the cart and its link, steers the cart from the mouse,
// keeps the clock, and restarts on a click.
#pragma once

#include <cstdint>
#include <memory>

#include <QPoint>

#include "Form.h"
#include "Image.h"
#include "Poisel.h"
#include "Runtime.h"
#include "Timer.h"

class TForm1 : public forms::Form {
 public:
  TForm1();

  forms::Timer* Timer1;
  forms::Image* Image;

  std::unique_ptr<TPoisel> Model;
  int32_t CartX = 0;       // px, cart centre from CenterX
  double ViewAngle = 0;    // rad, the link angle drawn
  int32_t CenterX = 0;     // px, client x of the track's zero point
  int32_t CartRadius = 0;  // px
  int32_t LinkPx = 0;      // px, drawn link length
  double Elapsed = 0;      // s of simulated time with the link up
  bool Fallen = false;     // the link has swung down in this game
  bool Drawn = false;      // a picture of the game has been drawn
  // The clock's number format: the regional settings as they stood when the game began.
  forms::FormatSettings FormatSettings;

  void FormCreate(QObject* Sender);
  void Timer1Timer(QObject* Sender);
  void DrawPendulum();
  void SetMousePos(QPoint P);
  void FormActivate(QObject* Sender);
  void ImageClick(QObject* Sender);
  void ImageRescale(QObject* Sender);
};
