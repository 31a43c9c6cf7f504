// The one-link game's window and its handlers.
#include "MainUnit.h"

#include <cmath>
#include <numbers>

#include "Runtime.h"

namespace {
constexpr int kTrackY = 160;          // px, y of the cart's centre
constexpr double kCartScale = 50;     // px per model length unit
constexpr double kDriveDivisor = 40;  // px of cursor distance per unit of Drive
constexpr int kMargin = 5;            // px erased beyond the link's reach
constexpr int kSubSteps = 10;         // Runge-Kutta sub-steps in each tick's advance
constexpr double kHundredths = 100;   // the clock shows seconds to hundredths
// Within this many radians of hanging straight down the link has fallen.
constexpr double kFallBand = 0.2;
// The clock: its text's top-left corner, and the strip that each picture clears before the text
// is drawn, by its edges (the right and bottom ones exclusive).
constexpr int kClockX = 5, kClockY = 5;
struct Edges {
  int left, top, right, bottom;
};
constexpr Edges kClockStrip{6, 10, 150, 31};
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// The model the game plays, by its constructor's parameters in their order.
constexpr double kCartMass = 0.5, kLinkMass = 0.6;  // model mass units
constexpr double kHalfLength = 1.2;                 // model length units, hinge to the link's mass
constexpr double kGravity = 9.81;                   // length units / s^2

std::unique_ptr<TPoisel> NewModel() {
  auto model = std::make_unique<TPoisel>(kCartMass, kLinkMass, kHalfLength, kGravity);
  model->Angle = (forms::Random() - 0.5) * 0.1 + std::numbers::pi;
  model->Damping = 0.0025;
  return model;
}
}  // namespace

TForm1::TForm1() {
  SetCaption(QStringLiteral("Poisel%1Click screen to restart").arg(QString(50, QLatin1Char(' '))));
  SetClientSize(800, 260);
  Timer1 = new forms::Timer(this, 30, [this](QObject* sender) { Timer1Timer(sender); });
  Image = new forms::Image(this, QRect(0, 0, 105, 105),
                           [this](QObject* sender) { ImageClick(sender); });
  Image->OnRescale = [this](QObject* sender) { ImageRescale(sender); };
  OnActivate = [this](QObject* sender) { FormActivate(sender); };
  FormCreate(this);
}

void TForm1::FormCreate(QObject*) {
  Image->resize(ClientWidth(), ClientHeight());
  forms::Canvas& canvas = Image->GetCanvas();
  canvas.SetBrushColor(kWhite);
  canvas.FillRect(0, 0, ClientWidth(), ClientHeight());
  CenterX = ClientWidth() / 2;
  LinkPx = 120;
  CartRadius = 25;
  canvas.SetFont(QStringLiteral("arial"), 20);
  forms::Randomize();
  Model = NewModel();
  Elapsed = 0;
  FormatSettings = forms::GetFormatSettings();
  Fallen = false;
}

void TForm1::Timer1Timer(QObject*) {
  forms::Canvas& canvas = Image->GetCanvas();
  canvas.SetBrushColor(kWhite);
  const int X = CenterX + CartX;  // where the previous picture was drawn
  canvas.FillRect(X - LinkPx - kMargin, kTrackY - CartRadius - LinkPx - kMargin,
                  X + LinkPx + kMargin, kTrackY + LinkPx + kMargin);

  const double span = Timer1->Interval() / 1000.0;
  Model->Advance(kSubSteps, span);
  CartX = forms::Round(Model->CartPos * kCartScale);
  ViewAngle = Model->Angle;
  const double a = std::abs(Model->Angle);
  if (a < kFallBand || a > 2 * std::numbers::pi - kFallBand) Fallen = true;
  if (!Fallen) Elapsed = Elapsed + span;
  DrawPendulum();

  const std::optional<QPoint> cursor = ClientCursorPos();
  if (!cursor) return;  // the desktop cannot be read now: keep the drive, try again next tick
  Model->Drive = (cursor->x() - CenterX - CartX) / kDriveDivisor;
  if (CartX < -CenterX || CartX > CenterX) Timer1->SetEnabled(false);
}

void TForm1::DrawPendulum() {
  forms::Canvas& canvas = Image->GetCanvas();
  const int X = CenterX + CartX;
  const int r = CartRadius;
  const double s = std::sin(ViewAngle);
  const double c = std::cos(ViewAngle);

  canvas.FillRect(kClockStrip.left, kClockStrip.top, kClockStrip.right, kClockStrip.bottom);
  canvas.TextOut(
      kClockX, kClockY,
      forms::FloatToStr(forms::Round(Elapsed * kHundredths) / kHundredths, FormatSettings));

  canvas.SetBrushColor(kRed);
  canvas.SetPenColor(kRed);
  canvas.SetPenWidth(1);
  canvas.Ellipse(X - r, kTrackY - r, X + r, kTrackY + r);

  // Angle 0 hangs down, so the tip's offset from the hinge is added to y.
  canvas.SetPenColor(kBlue);
  canvas.SetPenWidth(5);
  canvas.MoveTo(X, kTrackY - r);
  const int x1 = X + forms::Round(LinkPx * s);
  const int y1 = kTrackY - r + forms::Round(LinkPx * c);
  canvas.LineTo(x1, y1);
  canvas.SetPenWidth(10);
  canvas.LineTo(x1, y1);
  Drawn = true;
}

void TForm1::SetMousePos(QPoint P) {
  SetClientCursorPos(P);
}

void TForm1::FormActivate(QObject*) {
  SetMousePos(ClientCenter());
}

void TForm1::ImageClick(QObject*) {
  CartX = 0;
  Model = NewModel();
  // The restart picture shows the new game's start: its tilt and a clock at 0.
  ViewAngle = Model->Angle;
  Elapsed = 0;
  FormatSettings = forms::GetFormatSettings();
  Fallen = false;
  forms::Canvas& canvas = Image->GetCanvas();
  canvas.SetBrushColor(kWhite);
  canvas.FillRect(0, 0, ClientWidth(), ClientHeight());
  DrawPendulum();
  SetMousePos(ClientCenter());
  Timer1->SetEnabled(true);
}

void TForm1::ImageRescale(QObject*) {
  // The bitmap is new and white: the game as it stands is drawn on it again, unchanged.
  if (!Drawn) return;  // nothing but white before the first tick
  Image->GetCanvas().SetBrushColor(kWhite);
  DrawPendulum();
}
