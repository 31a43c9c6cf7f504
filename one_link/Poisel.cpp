// One-link cart model: coefficients, closed-form accelerations and the Runge-Kutta step.
#include "Poisel.h"

#include <cmath>
#include <numbers>

// Four physical parameters become cached products, from which two closed-form accelerations are
// evaluated four times per sub-step to carry position, angle and both velocities forward. Drive is
// read by every evaluation but never changed here, so it acts as a constant force throughout one
// Advance call. After a mass, HalfLength or Gravity is changed, ComputeCoefficients must run again
// before the next Advance.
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

// Coef5 reads Coef1 and Coef6 reads Coef2, so those two must be assigned first.
void TPoisel::ComputeCoefficients() {
  Coef1 = Gravity * CartMass;
  Coef2 = HalfLength * LinkMass;
  Coef3 = 2 * CartMass + LinkMass;
  Coef4 = 2 * LinkMass;
  Coef5 = Coef1 * CartMass + LinkMass;
  Coef6 = Coef2 * LinkMass;
}

double TPoisel::CartAccel(double a, double w) const {
  const double s = std::sin(a);
  const double c = std::cos(a);
  const double q = 2 * c * c - 1;
  // As q is cos 2a, the divisor equals 2 * (CartMass + LinkMass * s * s), which stays above zero
  // for a positive cart mass and non-negative link mass.
  return 2 * (s * (Coef1 * c + Coef2 * w * w) + Drive) / (Coef3 - LinkMass * q);
}

double TPoisel::AngleAccel(double a, double w) const {
  const double s = std::sin(a);
  const double c = std::cos(a);
  const double q = 2 * c * c - 1;
  // The divisor also contains Coef2, so a zero HalfLength or LinkMass would divide by zero.
  return (Coef4 * c * Drive + 2 * s * (Coef6 * c * w * w + Coef5)) /
         ((LinkMass * q - Coef3) * Coef2);
}

void TPoisel::Advance(int32_t Count, double Span) {
  // Keeps a zero Count out of the divisions below; the state stays as it was.
  if (Count <= 0) return;
  const double h = Span / Count;
  // Divides by the number of sub-steps, not by h: one call loses about Damping of each velocity
  // whatever its span.
  const double F = 1 / (Damping / Count + 1);

  for (int32_t i = 0; i < Count; ++i) {
    const double x = CartPos;
    const double v = CartVel;
    const double a = Angle;
    const double w = AngVel;

    const double dx1 = h * v;
    const double da1 = h * w;
    const double dv1 = h * CartAccel(a, w);
    const double dw1 = h * AngleAccel(a, w);

    // Stages 2 and 3 sample the midpoint, each using half the previous stage's increments.
    const double dx2 = h * (v + dv1 / 2);
    const double da2 = h * (w + dw1 / 2);
    const double a2 = a + da1 / 2;
    const double w2 = w + dw1 / 2;
    const double dv2 = h * CartAccel(a2, w2);
    const double dw2 = h * AngleAccel(a2, w2);

    const double dx3 = h * (v + dv2 / 2);
    const double da3 = h * (w + dw2 / 2);
    const double a3 = a + da2 / 2;
    const double w3 = w + dw2 / 2;
    const double dv3 = h * CartAccel(a3, w3);
    const double dw3 = h * AngleAccel(a3, w3);

    const double dx4 = h * (v + dv3);
    const double da4 = h * (w + dw3);
    const double a4 = a + da3;
    const double w4 = w + dw3;
    const double dv4 = h * CartAccel(a4, w4);
    const double dw4 = h * AngleAccel(a4, w4);

    CartPos = x + OneSixth * (((dx2 + dx3) * 2 + dx1) + dx4);
    Angle = a + OneSixth * (((da2 + da3) * 2 + da1) + da4);
    CartVel = v + OneSixth * (((dv2 + dv3) * 2 + dv1) + dv4);
    AngVel = w + OneSixth * (((dw2 + dw3) * 2 + dw1) + dw4);

    // With Damping 0.0025 and Count 10, F is 1 / 1.00025, and ten sub-steps leave about 0.9975 of
    // the velocity.
    AngVel = AngVel * F;
    CartVel = CartVel * F;

    // Takes off one turn at most: 6.30 becomes about 0.017, while exactly TwoPi stays.
    if (Angle > TwoPi) Angle = Angle - TwoPi;
    if (Angle < 0) Angle = Angle + TwoPi;
  }
}
