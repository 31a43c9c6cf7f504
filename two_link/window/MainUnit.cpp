// The two-link game's window and its handlers.
#include "MainUnit.h"

#include <cmath>
#include <numbers>

#include "Runtime.h"

namespace {
constexpr int kTrackY = 285;          // px, y of the cart's centre
constexpr double kCartScale = 42;     // px per model length unit
constexpr double kDriveDivisor = 15;  // px of cursor distance per unit of Drive
constexpr int kMargin = 5;            // px erased beyond the links' reach
constexpr int kSubSteps = 10;         // Runge-Kutta sub-steps in each tick's advance
constexpr double kHundredths = 100;   // the clock shows seconds to hundredths
constexpr double kPi = std::numbers::pi;
// The clock: its text's top-left corner, and the strip that each picture clears before the text
// is drawn, by its edges (the right and bottom ones exclusive).
constexpr int kClockX = 5, kClockY = 5;
struct Edges {
  int left, top, right, bottom;
};
constexpr Edges kClockStrip{6, 10, 100, 31};
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 187, 0);

// Within this many radians of pointing straight down a link has fallen.
constexpr double kFallBand = 0.5;

bool IsDown(double angle) {
  const double a = std::abs(angle);
  return kPi - kFallBand < a && a < kPi + kFallBand;
}

// The model the game plays, by its constructor's parameters in their order.
constexpr double kCartMass = 0.5, kMass1 = 0.8, kMass2 = 0.01;  // model mass units
constexpr double kHalfLength1 = 1.5, kHalfLength2 = 1.5;        // model length units
constexpr double kInertia1 = 0, kInertia2 = 0;  // each link's, about its centre of mass
constexpr double kGravity = 9.81;               // length units / s^2

std::unique_ptr<TTandril> NewModel() {
  auto model = std::make_unique<TTandril>(kCartMass, kMass1, kMass2, kHalfLength1, kHalfLength2,
                                          kInertia1, kInertia2, kGravity);
  model->Angle1 = (forms::Random() - 0.5) * 0.001;
  model->Angle2 = (forms::Random() - 0.5) * 0.001;
  model->CartDamping = 0.06;
  model->Damping1 = 0.03;
  model->Damping2 = 0.3;
  return model;
}
}  // namespace

TForm1::TForm1() {
  SetCaption(QStringLiteral("Poisel%1Click screen to restart").arg(QString(50, QLatin1Char(' '))));
  SetClientSize(800, 459);
  Timer1 = new forms::Timer(this, 40, [this](QObject* sender) { Timer1Timer(sender); });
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
  Link1Px = 126;
  Link2Px = 126;
  CartRadius = 21;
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
  const int S = Link1Px + Link2Px;
  canvas.FillRect(X - S - kMargin, kTrackY - CartRadius - S - kMargin, X + S + kMargin,
                  kTrackY + S + kMargin);

  const double span = Timer1->Interval() / 1000.0;
  Model->Advance(kSubSteps, span);
  CartX = forms::Round(Model->CartPos * kCartScale);
  ViewAngle1 = Model->Angle1;
  ViewAngle2 = Model->Angle2;
  if (IsDown(Model->Angle1) || IsDown(Model->Angle2)) Fallen = true;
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

  canvas.FillRect(kClockStrip.left, kClockStrip.top, kClockStrip.right, kClockStrip.bottom);
  canvas.TextOut(
      kClockX, kClockY,
      forms::FloatToStr(forms::Round(Elapsed * kHundredths) / kHundredths, FormatSettings));

  canvas.SetBrushColor(kRed);
  canvas.SetPenColor(kRed);
  canvas.SetPenWidth(1);
  canvas.Ellipse(X - r, kTrackY - r, X + r, kTrackY + r);

  // Angles are absolute and 0 points up, so each link's upward offset is subtracted from y.
  canvas.SetPenColor(kBlue);
  canvas.SetPenWidth(5);
  canvas.MoveTo(X, kTrackY - r);
  const int x1 = X + forms::Round(Link1Px * std::sin(ViewAngle1));
  const int y1 = kTrackY - r - forms::Round(Link1Px * std::cos(ViewAngle1));
  canvas.LineTo(x1, y1);
  canvas.SetPenWidth(10);
  canvas.LineTo(x1, y1);

  canvas.SetPenColor(kGreen);
  canvas.SetPenWidth(5);
  const int x2 = x1 + forms::Round(Link2Px * std::sin(ViewAngle2));
  const int y2 = y1 - forms::Round(Link2Px * std::cos(ViewAngle2));
  canvas.LineTo(x2, y2);
  canvas.SetPenWidth(10);
  canvas.LineTo(x2, y2);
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
  // The restart picture shows the new game's start: its tilts and a clock at 0.
  ViewAngle1 = Model->Angle1;
  ViewAngle2 = Model->Angle2;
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
