// One-link cart model: coefficients, closed-form accelerations and the Runge-Kutta step.
#include "Poisel.h"

#include <cmath>
#include <numbers>

TPoisel::TPoisel(double CartMass, double LinkMass, double HalfLength, double Gravity)
    : CartMass(CartMass),
      LinkMass(LinkMass),
      HalfLength(HalfLength),
      Gravity(Gravity),
      Coef1(0),
      Coef2(0),
      Coef3(0),
      Coef4(0),
      Coef5(0),
      Coef6(0),
      OneSixth(1.0 / 6.0),
      TwoPi(2 * std::numbers::pi),
      CartPos(0),
      CartVel(0),
      Angle(0),
      AngVel(0),
      Drive(0),
      Damping(0) {
  ComputeCoefficients();
}

void TPoisel::ComputeCoefficients() {
  Coef1 = Gravity * CartMass;
  Coef2 = HalfLength * LinkMass;
  Coef3 = 2 * CartMass + LinkMass;
  Coef4 = 2 * LinkMass;
  Coef5 = Coef1 * CartMass + LinkMass;
  Coef6 = Coef2 * LinkMass;
}

double TPoisel::CartAccel(double a, double w) const {
  return CartAccelFromSinCos(std::sin(a), std::cos(a), w);
}

double TPoisel::AngleAccel(double a, double w) const {
  return AngleAccelFromSinCos(std::sin(a), std::cos(a), w);
}

double TPoisel::CartAccelFromSinCos(double s, double c, double w) const {
  const double q = 2 * c * c - 1;
  return 2 * (s * (Coef1 * c + Coef2 * w * w) + Drive) / (Coef3 - LinkMass * q);
}

double TPoisel::AngleAccelFromSinCos(double s, double c, double w) const {
  const double q = 2 * c * c - 1;
  return (Coef4 * c * Drive + 2 * s * (Coef6 * c * w * w + Coef5)) /
         ((LinkMass * q - Coef3) * Coef2);
}

namespace {
// One Runge-Kutta stage's increments of the four state variables over a sub-step.
struct Increments {
  double x, a, v, w;
};
}  // namespace

void TPoisel::Advance(int32_t Count, double Span) {
  if (Count <= 0) return;
  const double h = Span / Count;
  // Divides by the number of sub-steps, not by h: one call loses about Damping of each velocity
  // whatever its span.
  const double F = 1 / (Damping / Count + 1);

  for (int32_t i = 0; i < Count; ++i) {
    // Every stage reads the sub-step's start values; the fields change only after stage 4.
    const double x = CartPos, v = CartVel, a = Angle, w = AngVel;
    // The increments of one stage, taken at the start plus k times the previous stage's.
    const auto stage = [&](const Increments& p, double k) {
      const double ak = a + p.a * k, wk = w + p.w * k;
      // Both accelerations share one sine and one cosine of the stage's angle.
      const double s = std::sin(ak), c = std::cos(ak);
      return Increments{h * (v + p.v * k), h * (w + p.w * k), h * CartAccelFromSinCos(s, c, wk),
                        h * AngleAccelFromSinCos(s, c, wk)};
    };
    const Increments d1 = stage(Increments{}, 0);
    const Increments d2 = stage(d1, 0.5);
    const Increments d3 = stage(d2, 0.5);
    const Increments d4 = stage(d3, 1);
    // One variable's four stage increments k1 to k4, weighted.
    const auto combine = [&](double start, double k1, double k2, double k3, double k4) {
      return start + OneSixth * (((k2 + k3) * 2 + k1) + k4);
    };

    CartPos = combine(x, d1.x, d2.x, d3.x, d4.x);
    Angle = combine(a, d1.a, d2.a, d3.a, d4.a);
    CartVel = combine(v, d1.v, d2.v, d3.v, d4.v);
    AngVel = combine(w, d1.w, d2.w, d3.w, d4.w);

    AngVel = AngVel * F;
    CartVel = CartVel * F;

    if (Angle > TwoPi) Angle = Angle - TwoPi;
    if (Angle < 0) Angle = Angle + TwoPi;
  }
}
