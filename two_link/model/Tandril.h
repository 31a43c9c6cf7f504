// Physics of the two-link game: a cart on a straight track carrying two rigid links hinged end
// to end, link 1 on the cart and link 2 on link 1's far end.
//
// State: the cart's position x and velocity v along the track; each link's angle and angular
// velocity. Both angles are absolute, measured from the upward vertical: 0 points straight up,
// a positive angle tilts the link's upper end toward increasing x (clockwise when x is drawn to
// the right). The upper hinge lies at Length1 * (sin a1, cos a1) from the cart's hinge, and link
// 2's centre of mass at HalfLength2 along the direction a2 beyond it. Drive is a horizontal force
// on the cart. With Gravity 9.81 the length unit is the metre.
//
// Mechanics: generalized coordinates q = (x, a1, a2). With T = CartMass + Mass1 + Mass2 and the
// coefficients Moment1, Moment2, HingeInertia1, HingeInertia2 and Coupling below, Lagrange's
// equations give M(q) q'' = f(q, q', u) with
//   M(q) = | T             Moment1 c1       Moment2 c2      |
//          | Moment1 c1    HingeInertia1    Coupling c12    |
//          | Moment2 c2    Coupling c12     HingeInertia2   |
//   f    = | u + Moment1 s1 w1^2 + Moment2 s2 w2^2          |
//          | -Coupling sin(a1 - a2) w2^2 + GravMoment1 s1   |
//          |  Coupling sin(a1 - a2) w1^2 + GravMoment2 s2   |
// where si = sin ai, ci = cos ai, c12 = cos(a1 - a2) and u = Drive. The three accelerations are
// its solution by Cramer's rule written out in closed form: each is a quotient whose numerator
// and denominator are sums of products of sines and cosines with parameter-only products. Those
// fifty-one products are formed once by ComputeCoefficients; Advance evaluates each distinct sine
// and cosine of a stage once and hands them to all three accelerations.
//
// One term departs from the mechanics on purpose, and the game is tuned with it: in Angle1Accel
// the term H = (2 s1 c1 Link1Num9 - u Link1Num8) c1 takes sin 2a1 = 2 s1 c1 where the mechanics
// have sin 2a2 = 2 s2 c2. It stays: changing it changes how the game plays.
//
// Advance integrates the six state variables with classical fourth-order Runge-Kutta in equal
// sub-steps, damps the three velocities after each sub-step and keeps each angle within
// [-2 pi, 2 pi].
#pragma once

#include <cstdint>

class TTandril {
 public:
  TTandril(double CartMass, double Mass1, double Mass2, double HalfLength1, double HalfLength2,
           double Inertia1, double Inertia2, double Gravity);

  void ComputeCoefficients();
  // d(CartVel)/dt for link angles a1, a2 and angular velocities w1, w2, under the current Drive.
  double CartAccel(double a1, double a2, double w1, double w2) const;
  // d(AngVel1)/dt, same arguments.
  double Angle1Accel(double a1, double a2, double w1, double w2) const;
  // d(AngVel2)/dt, same arguments.
  double Angle2Accel(double a1, double a2, double w1, double w2) const;
  // Moves the state Span seconds forward in Count equal Runge-Kutta sub-steps.
  void Advance(int32_t Count, double Span);

  double CartMass;     // mass units
  double Mass1;        // mass units, the lower link
  double Mass2;        // mass units, the upper link
  double HalfLength1;  // length units, lower hinge to link 1's centre of mass
  double HalfLength2;  // length units, upper hinge to link 2's centre of mass
  double Gravity;      // length units / s^2
  double Inertia1;     // mass * length^2, link 1 about its centre of mass
  double Inertia2;     // mass * length^2, link 2 about its centre of mass

  double Length1;         // 2 HalfLength1: hinge to hinge
  double TotalMass;       // CartMass + Mass1 + Mass2
  double Moment1;         // Mass1 HalfLength1 + Mass2 Length1
  double Moment2;         // Mass2 HalfLength2
  double HingeInertia1;   // Mass1 HalfLength1^2 + Mass2 Length1^2 + Inertia1
  double Coupling;        // Moment2 Length1
  double HingeInertia2;   // Moment2 HalfLength2 + Inertia2
  double GravMoment1;     // Moment1 Gravity
  double GravMoment2;     // Moment2 Gravity
  double InertiaProduct;  // HingeInertia1 HingeInertia2
  double CouplingSq;      // Coupling^2
  double CartNum1;
  double CartNum2;
  double CartNum3;
  double CartNum4;
  double CartNum5;
  double CartNum6;
  double CartNum7;
  double CartNum8;
  double CartDen0;
  double CartDen1;
  double CartDen2;
  double CartDen3;
  double CartDen4;
  double Link1Num1;
  double Link1Num2;
  double Link1Num3;
  double Link1Num4;
  double Link1Num5;
  double Link1Num6;
  double Link1Num7;
  double Link1Num8;
  double Link1Num9;
  double Link1Den0;
  double Link1Den1;
  double Link1Den2;
  double Link1Den3;
  double Link1Den4;
  double Link2Num1;
  double Link2Num2;
  double Link2Num3;
  double Link2Num4;
  double Link2Num5;
  double Link2Num6;
  double Link2Num7;
  double Link2Num8;
  double Link2Den0;
  double Link2Den1;
  double Link2Den2;
  double Link2Den3;
  double Link2Den4;

  double OneSixth;  // Runge-Kutta weight
  double TwoPi;     // wrap period, rad

  double CartPos;      // length units, along the track
  double CartVel;      // length units / s
  double Angle1;       // rad from upward vertical; one TwoPi back per sub-step past [-TwoPi, TwoPi]
  double AngVel1;      // rad / s
  double Angle2;       // rad from upward vertical, absolute; brought back as Angle1 is
  double AngVel2;      // rad / s
  double Drive;        // force on the cart, positive toward increasing CartPos
  double CartDamping;  // dimensionless, loss of CartVel per Advance call
  double Damping1;     // dimensionless, loss of AngVel1 per Advance call
  double Damping2;     // dimensionless, loss of AngVel2 per Advance call

 private:
  // The sines and cosines of one pair of angles that the accelerations need, each evaluated once.
  struct Trig {
    double s1, c1, s2, c2;  // sin and cos of a1 and a2
    double c12;             // cos(a1 - a2)
    double sinA1Minus2A2;   // sin(a1 - 2 a2)
    double sin2A1MinusA2;   // sin(2 a1 - a2)
    double sin2Diff;        // sin(2 (a1 - a2))
    static Trig Of(double a1, double a2);
  };
  // The accelerations from the trigonometry of their angles, which Advance evaluates once per
  // stage for all three.
  double CartAccelFromTrig(const Trig& t, double w1, double w2) const;
  double Angle1AccelFromTrig(const Trig& t, double w1, double w2) const;
  double Angle2AccelFromTrig(const Trig& t, double w1, double w2) const;
};
