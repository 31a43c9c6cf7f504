// Two-link cart model: coefficients, closed-form accelerations and the Runge-Kutta step.
#include "Tandril.h"

#include <cmath>
#include <numbers>

// Steps a cart with two hinged links through time. Construction stores the parameters, zeroes the
// six state variables, Drive and the damping coefficients, and forms the parameter products the
// accelerations read. Advance does the work: each Runge-Kutta stage builds one Trig from trial
// angles and passes it to the three FromTrig methods, which read those products and Drive but
// change nothing. Changing a parameter field later leaves the products stale until
// ComputeCoefficients runs again.
TTandril::TTandril(double CartMass, double Mass1, double Mass2, double HalfLength1,
                   double HalfLength2, double Inertia1, double Inertia2, double Gravity)
    : CartMass(CartMass),
      Mass1(Mass1),
      Mass2(Mass2),
      HalfLength1(HalfLength1),
      HalfLength2(HalfLength2),
      Gravity(Gravity),
      Inertia1(Inertia1),
      Inertia2(Inertia2),
      OneSixth(1.0 / 6.0),
      TwoPi(2 * std::numbers::pi),
      CartPos(0),
      CartVel(0),
      Angle1(0),
      AngVel1(0),
      Angle2(0),
      AngVel2(0),
      Drive(0),
      CartDamping(0),
      Damping1(0),
      Damping2(0) {
  // The product fields have no initializer, so they are indeterminate until this call.
  ComputeCoefficients();
}

// Statement order matters because later products reuse earlier ones: Length1 feeds Moment1,
// HingeInertia1 and Coupling, and CartNum8 feeds Link1Num9 and Link2Num4. No state variable is
// touched, so it can run again in mid-game. With the game's values Length1 = 3, Moment1 = 0.8 *
// 1.5 + 0.01 * 3 = 1.23 and Coupling = 0.015 * 3 = 0.045.
void TTandril::ComputeCoefficients() {
  Length1 = 2 * HalfLength1;
  TotalMass = CartMass + Mass1 + Mass2;
  Moment1 = Mass1 * HalfLength1 + Mass2 * Length1;
  Moment2 = Mass2 * HalfLength2;
  // Link 2 counts here as a point mass at the far hinge: 0.8 * 2.25 + 0.01 * 9 + 0 = 1.89 with the
  // game's values.
  HingeInertia1 = Mass1 * HalfLength1 * HalfLength1 + Mass2 * Length1 * Length1 + Inertia1;
  Coupling = Moment2 * Length1;
  HingeInertia2 = Moment2 * HalfLength2 + Inertia2;
  GravMoment1 = Moment1 * Gravity;
  GravMoment2 = Moment2 * Gravity;
  InertiaProduct = HingeInertia1 * HingeInertia2;
  CouplingSq = Coupling * Coupling;
  // Needed by CartNum1, CartNum2, CartNum6, CartDen4 and Link1Den4.
  Link2Num1 = Moment2 * HingeInertia1;

  // CartNum1 to CartNum4 belong to a numerator multiplied by 2, which clears the halves left by
  // turning products of sines and cosines into sums. CartDen0 to CartDen4 carry the same 2.
  CartNum1 = Link2Num1 * Coupling + Moment1 * CouplingSq - 2 * Moment1 * InertiaProduct;
  CartNum2 = (Link2Num1 - Moment1 * Coupling) * Coupling;
  CartNum3 = (Moment2 * Coupling - Moment1 * HingeInertia2) * Coupling;
  CartNum4 =
      Moment2 * CouplingSq - 2 * Moment2 * InertiaProduct + Moment1 * Coupling * HingeInertia2;
  CartNum5 = Moment1 * HingeInertia2 * GravMoment1;
  CartNum6 = Link2Num1 * GravMoment2;
  CartNum7 = Moment2 * GravMoment1;
  CartNum8 = Moment1 * GravMoment2;
  CartDen0 = 2 * TotalMass * InertiaProduct;
  CartDen1 = 2 * Moment1 * Moment1 * HingeInertia2;
  CartDen2 = 2 * TotalMass * CouplingSq;
  CartDen3 = 4 * Moment1 * Moment2 * Coupling;
  CartDen4 = 2 * Moment2 * Link2Num1;

  Link1Num1 = (Moment2 * Coupling - Moment1 * HingeInertia2) * Moment1;
  Link1Num2 = (Moment1 * Moment2 - TotalMass * Coupling) * Coupling;
  Link1Num3 = 2 * Coupling * (Moment2 * Moment2 - TotalMass * HingeInertia2);
  Link1Num4 = 2 * HingeInertia2 * (TotalMass * Coupling - Moment1 * Moment2);
  Link1Num5 = GravMoment1 * TotalMass * HingeInertia2;
  Link1Num6 = GravMoment1 * Moment2 * Moment2;
  Link1Num7 = TotalMass * GravMoment2;
  Link1Num8 = 2 * Moment1 * HingeInertia2;
  Link1Num9 = CartNum8 * Moment2;
  // Link 1's fraction is doubled too, so these five equal CartDen0 to CartDen4. A set rescaled
  // without its numerators would rescale the acceleration.
  Link1Den0 = 2 * TotalMass * InertiaProduct;
  Link1Den1 = 2 * Moment1 * Moment1 * HingeInertia2;
  Link1Den2 = 2 * TotalMass * CouplingSq;
  Link1Den3 = 4 * Moment1 * Moment2 * Coupling;
  Link1Den4 = 2 * Moment2 * Link2Num1;

  Link2Num2 = TotalMass * Coupling * GravMoment1;
  Link2Num3 = TotalMass * HingeInertia1 * GravMoment2;
  Link2Num4 = CartNum8 * Moment1;
  Link2Num5 = (TotalMass * Coupling - Moment1 * Moment2) * HingeInertia1;
  Link2Num6 = (Moment1 * Moment1 - TotalMass * HingeInertia1) * Coupling;
  // The halves stay in this coefficient and the next because link 2's fraction is not doubled:
  // Link2Den0 to Link2Den4 are half the cart's.
  Link2Num7 = 0.5 * Coupling * (TotalMass * Coupling - Moment1 * Moment2);
  Link2Num8 = 0.5 * Moment2 * (Moment1 * Coupling - Moment2 * HingeInertia1);
  Link2Den0 = TotalMass * InertiaProduct;
  Link2Den1 = Moment1 * Moment1 * HingeInertia2;
  Link2Den2 = TotalMass * CouplingSq;
  Link2Den3 = 2 * Moment1 * Moment2 * Coupling;
  Link2Den4 = Moment2 * Link2Num1;
}

TTandril::Trig TTandril::Trig::Of(double a1, double a2) {
  // The values fill Trig by position, and the accelerations unpack it by position, so a reordered
  // field must be reordered in all of these places.
  return {std::sin(a1),      std::cos(a1),          std::sin(a2),          std::cos(a2),
          std::cos(a1 - a2), std::sin(a1 - 2 * a2), std::sin(2 * a1 - a2), std::sin(2 * (a1 - a2))};
}

namespace {
// The denominator all three accelerations share in shape: a multiple of the determinant of the
// mass matrix, each with its own five coefficients.
double Denominator(double c1, double c2, double c12, double d0, double d1, double d2, double d3,
                   double d4) {
  // Upright, with the game's values, the Link2Den set gives 0.05570775 - 0.03404025 - 0.00265275 +
  // 0.0016605 - 0.00042525 = 0.02025, and the other two sets give 0.0405. The result must not be
  // zero, since callers divide by it; Mass2 and Inertia2 both zero would make every term vanish.
  return d0 - c1 * d1 * c1 - c12 * d2 * c12 + c1 * d3 * c12 * c2 - c2 * d4 * c2;
}
}  // namespace

// Takes angles and velocities from its arguments, not from the state fields, but the force from
// Drive. The same holds for the next two methods.
double TTandril::CartAccel(double a1, double a2, double w1, double w2) const {
  return CartAccelFromTrig(Trig::Of(a1, a2), w1, w2);
}

double TTandril::Angle1Accel(double a1, double a2, double w1, double w2) const {
  return Angle1AccelFromTrig(Trig::Of(a1, a2), w1, w2);
}

double TTandril::Angle2Accel(double a1, double a2, double w1, double w2) const {
  return Angle2AccelFromTrig(Trig::Of(a1, a2), w1, w2);
}

double TTandril::CartAccelFromTrig(const Trig& t, double w1, double w2) const {
  const auto [s1, c1, s2, c2, c12, sinA1Minus2A2, sin2A1MinusA2, sin2Diff] = t;
  const double u = Drive;
  // The combined angle comes from cos(a1 - a2) sin a2 = (sin a1 - sin(a1 - 2 a2)) / 2.
  const double W1 = (sinA1Minus2A2 * CartNum2 + s1 * CartNum1) * (w1 * w1);
  const double W2 = (sin2A1MinusA2 * CartNum3 + s2 * CartNum4) * (w2 * w2);
  const double G = (c12 * CouplingSq * c12 - InertiaProduct) * u + c1 * CartNum5 * s1 +
                   c2 * CartNum6 * s2 - c12 * Coupling * (c2 * CartNum7 * s1 + c1 * CartNum8 * s2);
  // G holds drive and gravity with reversed sign, hence the minus. Upright and at rest with Drive
  // 1, G = 0.002025 - 0.042525 = -0.0405, so n = 0.081 and the result is 0.081 / 0.0405 = 2.
  const double n = -((W2 + W1) + 2 * G);
  const double d = Denominator(c1, c2, c12, CartDen0, CartDen1, CartDen2, CartDen3, CartDen4);
  return n / d;
}

double TTandril::Angle1AccelFromTrig(const Trig& t, double w1, double w2) const {
  const auto [s1, c1, s2, c2, c12, sinA1Minus2A2, sin2A1MinusA2, sin2Diff] = t;
  const double u = Drive;
  const double sc = s1 * 2 * c1;
  const double W1 = (sin2Diff * Link1Num2 + sc * Link1Num1) * (w1 * w1);
  const double W2 = (w2 * w2) * (c2 * Link1Num3 * s1 + c1 * Link1Num4 * s2);
  const double G =
      (Link1Num5 - c2 * Link1Num6 * c2) * s1 + c12 * Coupling * (u * Moment2 * c2 - s2 * Link1Num7);
  // sc is sin 2a1 here as well, where the mechanics have sin 2a2: see the header.
  const double H = (sc * Link1Num9 - u * Link1Num8) * c1;
  // Pushing the cart one way tips an upright link 1 the other way: at rest with Drive 1, n = 2 *
  // 0.000675 - 0.05535 = -0.054, and -0.054 / 0.0405 is about -1.33.
  const double n = ((W1 + W2) + 2 * G) + H;
  const double d = Denominator(c1, c2, c12, Link1Den0, Link1Den1, Link1Den2, Link1Den3, Link1Den4);
  return n / d;
}

double TTandril::Angle2AccelFromTrig(const Trig& t, double w1, double w2) const {
  const auto [s1, c1, s2, c2, c12, sinA1Minus2A2, sin2A1MinusA2, sin2Diff] = t;
  const double u = Drive;
  const double W2 = (sin2Diff * Link2Num7 + Link2Num8 * 2 * s2 * c2) * (w2 * w2);
  const double G = (-u) * Link2Num1 * c2 - c12 * Link2Num2 * s1 +
                   c1 * Moment1 * (u * Coupling * c12 + c2 * CartNum7 * s1) + s2 * Link2Num3 -
                   c1 * Link2Num4 * c1 * s2;
  const double W1 = (w1 * w1) * (c2 * Link2Num5 * s1 + c1 * Link2Num6 * s2);
  // Link 2 reacts opposite to link 1 in the same case: n = -0.02835 + 0.05535 = 0.027, and 0.027 /
  // 0.02025 is about 1.33.
  const double n = W2 + (G + W1);
  const double d = Denominator(c1, c2, c12, Link2Den0, Link2Den1, Link2Den2, Link2Den3, Link2Den4);
  return n / d;
}

namespace {
// One Runge-Kutta stage's increments of the six state variables over a sub-step.
struct Increments {
  // Already multiplied by h; the stage lambda fills them by position, so this order must match its
  // return.
  double x, a1, a2, v, w1, w2;
};
}  // namespace

void TTandril::Advance(int32_t Count, double Span) {
  // Leaves the state untouched, damping included, and keeps Count = 0 out of the divisions below.
  if (Count <= 0) return;
  const double h = Span / Count;
  // Each divides by the number of sub-steps, not by h: one call loses about the coefficient's
  // share of each velocity whatever its span.
  const double gC = 1 / (CartDamping / Count + 1);
  const double g1 = 1 / (Damping1 / Count + 1);
  // With Damping2 = 0.3 and Count = 10 the factor is 1 / 1.03, and ten sub-steps keep about 74% of
  // the velocity. For a coefficient of zero or more the factor stays in (0, 1], so damping cannot
  // reverse a velocity.
  const double g2 = 1 / (Damping2 / Count + 1);

  for (int32_t i = 0; i < Count; ++i) {
    // Every stage reads the sub-step's start values; the fields change only after stage 4.
    const double X = CartPos, V = CartVel;
    const double A1 = Angle1, W1 = AngVel1;
    const double A2 = Angle2, W2 = AngVel2;
    // The increments of one stage, taken at the start plus k times the previous stage's.
    const auto stage = [&](const Increments& p, double k) {
      // p.x has no use here, because no acceleration depends on where the cart stands.
      const double a1 = A1 + p.a1 * k, a2 = A2 + p.a2 * k;
      const double w1 = W1 + p.w1 * k, w2 = W2 + p.w2 * k;
      // The three accelerations share one evaluation of each sine and cosine.
      const Trig t = Trig::Of(a1, a2);
      return Increments{h * (V + p.v * k),
                        h * (W1 + p.w1 * k),
                        h * (W2 + p.w2 * k),
                        h * CartAccelFromTrig(t, w1, w2),
                        h * Angle1AccelFromTrig(t, w1, w2),
                        h * Angle2AccelFromTrig(t, w1, w2)};
    };
    // Zero increments with k = 0 evaluate the start state itself.
    const Increments d1 = stage(Increments{}, 0);
    const Increments d2 = stage(d1, 0.5);
    const Increments d3 = stage(d2, 0.5);
    const Increments d4 = stage(d3, 1);
    // One variable's four stage increments k1 to k4, weighted.
    const auto combine = [&](double start, double k1, double k2, double k3, double k4) {
      // The weights 1, 2, 2, 1 sum to 6, so four equal increments k give exactly one k, up to
      // rounding.
      return start + ((k2 + k3) * 2 + k1 + k4) * OneSixth;
    };

    CartPos = combine(X, d1.x, d2.x, d3.x, d4.x);
    Angle1 = combine(A1, d1.a1, d2.a1, d3.a1, d4.a1);
    Angle2 = combine(A2, d1.a2, d2.a2, d3.a2, d4.a2);
    CartVel = combine(V, d1.v, d2.v, d3.v, d4.v);
    AngVel1 = combine(W1, d1.w1, d2.w1, d3.w1, d4.w1);
    AngVel2 = combine(W2, d1.w2, d2.w2, d3.w2, d4.w2);

    // Damping acts outside the stages, so the accelerations know nothing of it, and the next
    // sub-step starts from the reduced velocities.
    CartVel = CartVel * gC;
    AngVel1 = AngVel1 * g1;
    AngVel2 = AngVel2 * g2;

    // A whole turn changes no sine or cosine used above, so the motion is unaffected: 6.30 becomes
    // about 0.017. The window's fall test relies on this range, since it looks only for magnitudes
    // near pi.
    if (Angle1 > TwoPi) Angle1 = Angle1 - TwoPi;
    if (Angle1 < -TwoPi) Angle1 = Angle1 + TwoPi;
    if (Angle2 > TwoPi) Angle2 = Angle2 - TwoPi;
    if (Angle2 < -TwoPi) Angle2 = Angle2 + TwoPi;
  }
}
