// Physics of the one-link game: a cart on a straight track with one rigid link hinged on top.
//
// State: the cart's position x and velocity v along the track, the link's angle a and angular
// velocity w. Angle 0 hangs straight down, pi stands straight up; the link's mass sits at
// HalfLength * (sin a, -cos a) from the hinge, so a grows counterclockwise when increasing x is
// drawn to the right. A horizontal force Drive acts on the cart.
//
// Mechanics: with the cart's mass M, the link's mass m at L = HalfLength from the hinge and
// generalized coordinates q = (x, a), Lagrange's equations give M(q) q'' = f(q, q', u) with
//   M(q) = | M + m    m L c |     f = | u + m L s w^2 |     s = sin a, c = cos a,
//          | m L c    m L^2 |         | -m g L s      |     u = Drive.
// CartAccel and AngleAccel are its solution in closed form, with cos 2a = 2c^2 - 1 (the code's q)
// in the denominators; the products of parameters alone (Coef1..Coef6) are formed once at
// construction, so that an evaluation costs one sine-and-cosine and a handful of multiplications.
//
// Two coefficients depart from the mechanics on purpose, and the game is tuned with them:
// - Coef1 is Gravity * CartMass; the mechanics have Gravity * LinkMass (g m in the gravity term
//   s (Coef1 c + ...) of CartAccel).
// - Coef5 is Coef1 * CartMass + LinkMass, the link's mass added to the product; the mechanics
//   have Gravity * LinkMass * (CartMass + LinkMass) (g m (M + m) in AngleAccel).
// They stay: changing either changes how the game plays.
//
// Advance integrates (x, v, a, w) with classical fourth-order Runge-Kutta in equal sub-steps,
// damps both velocities after each sub-step and keeps the angle within [0, 2 pi].
#pragma once

#include <cstdint>

class TPoisel {
 public:
  TPoisel(double CartMass, double LinkMass, double HalfLength, double Gravity);

  void ComputeCoefficients();
  // d(CartVel)/dt at link angle a and angular velocity w, under the current Drive.
  double CartAccel(double a, double w) const;
  // d(AngVel)/dt at link angle a and angular velocity w, under the current Drive.
  double AngleAccel(double a, double w) const;
  // Moves the state Span seconds forward in Count equal Runge-Kutta sub-steps.
  void Advance(int32_t Count, double Span);

  double CartMass;    // model mass units
  double LinkMass;    // model mass units
  double HalfLength;  // model length units, hinge to the link's mass
  double Gravity;     // length units / s^2
  double Coef1;       // Gravity * CartMass
  double Coef2;       // HalfLength * LinkMass
  double Coef3;       // 2 * CartMass + LinkMass
  double Coef4;       // 2 * LinkMass
  double Coef5;       // Coef1 * CartMass + LinkMass
  double Coef6;       // Coef2 * LinkMass
  double OneSixth;    // Runge-Kutta weight
  double TwoPi;       // wrap period, rad
  double CartPos;     // length units, along the track
  double CartVel;     // length units / s
  double Angle;       // rad, 0 down, pi upright; one TwoPi back per sub-step past [0, TwoPi]
  double AngVel;      // rad / s
  double Drive;       // force on the cart, positive toward increasing CartPos
  double Damping;     // dimensionless, velocity loss per Advance call

 private:
  // The accelerations from s = sin a and c = cos a, which Advance evaluates once per stage.
  double CartAccelFromSinCos(double s, double c, double w) const;
  double AngleAccelFromSinCos(double s, double c, double w) const;
};
