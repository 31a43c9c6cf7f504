// The two-link model against its sample values, its symmetries, the mechanics at chosen and random
// states and in an undamped run's energy, and its integrator's edges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "Tandril.h"
#include "digits.h"

namespace {
constexpr double kPi = std::numbers::pi;

// The game's model: the cart's mass, the links' masses, half lengths and moments of inertia, and
// gravity, with its dampings.
TTandril GameModel() {
  TTandril model(0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81);
  model.CartDamping = 0.06;
  model.Damping1 = 0.03;
  model.Damping2 = 0.3;
  return model;
}

bool SameBits(const TTandril& a, const TTandril& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct State {
  double CartPos, CartVel, Angle1, AngVel1, Angle2, AngVel2;
};

void SetState(TTandril& m, const State& s) {
  m.CartPos = s.CartPos;
  m.CartVel = s.CartVel;
  m.Angle1 = s.Angle1;
  m.AngVel1 = s.AngVel1;
  m.Angle2 = s.Angle2;
  m.AngVel2 = s.AngVel2;
}

void ExpectState(const TTandril& m, const State& expected, int digits = 10) {
  EXPECT_TRUE(MatchesDigits(m.CartPos, expected.CartPos, digits)) << "CartPos";
  EXPECT_TRUE(MatchesDigits(m.CartVel, expected.CartVel, digits)) << "CartVel";
  EXPECT_TRUE(MatchesDigits(m.Angle1, expected.Angle1, digits)) << "Angle1";
  EXPECT_TRUE(MatchesDigits(m.AngVel1, expected.AngVel1, digits)) << "AngVel1";
  EXPECT_TRUE(MatchesDigits(m.Angle2, expected.Angle2, digits)) << "Angle2";
  EXPECT_TRUE(MatchesDigits(m.AngVel2, expected.AngVel2, digits)) << "AngVel2";
}

// The worked example: link 1 tipped by a milliradian, everything else at rest.
constexpr State kTipped = {0, 0, 0.001, 0, 0, 0};
constexpr State kTippedAfterOneCall = {-1.265048042e-05, -6.257864913e-04, 1.013946237e-03,
                                       6.944147346e-04,  -1.761280093e-05, -8.290754394e-04};
}  // namespace

TEST(TandrilModel, CoefficientsWithTheGamesParameters) {
  const TTandril m = GameModel();
  EXPECT_EQ(m.Gravity, 9.81);  // stored sixth, declared eighth
  EXPECT_EQ(m.Inertia1, 0);
  EXPECT_EQ(m.OneSixth, 1.0 / 6.0);
  EXPECT_EQ(m.TwoPi, 6.283185307179586);
  const struct {
    const char* name;
    double value, exact;
  } rows[] = {
      {"Length1", m.Length1, 3},
      {"TotalMass", m.TotalMass, 1.31},
      {"Moment1", m.Moment1, 1.23},
      {"Moment2", m.Moment2, 0.015},
      {"HingeInertia1", m.HingeInertia1, 1.89},
      {"Coupling", m.Coupling, 0.045},
      {"HingeInertia2", m.HingeInertia2, 0.0225},
      {"GravMoment1", m.GravMoment1, 12.0663},
      {"GravMoment2", m.GravMoment2, 0.14715},
      {"InertiaProduct", m.InertiaProduct, 0.042525},
      {"CouplingSq", m.CouplingSq, 0.002025},
      {"CartNum1", m.CartNum1, -0.100845},
      {"CartNum2", m.CartNum2, -0.001215},
      {"CartNum3", m.CartNum3, -0.001215},
      {"CartNum5", m.CartNum5, 0.3339348525},
      {"CartNum6", m.CartNum6, 0.0041717025},
      {"CartNum7", m.CartNum7, 0.1809945},
      {"CartNum8", m.CartNum8, 0.1809945},
      {"CartDen0", m.CartDen0, 0.1114155},
      {"CartDen1", m.CartDen1, 0.0680805},
      {"CartDen2", m.CartDen2, 0.0053055},
      {"CartDen3", m.CartDen3, 0.003321},
      {"CartDen4", m.CartDen4, 0.0008505},
      {"Link1Num1", m.Link1Num1, -0.03321},
      {"Link1Num2", m.Link1Num2, -0.0018225},
      {"Link1Num3", m.Link1Num3, -0.0026325},
      {"Link1Num4", m.Link1Num4, 0.0018225},
      {"Link1Num5", m.Link1Num5, 0.3556541925},
      {"Link1Num6", m.Link1Num6, 0.0027149175},
      {"Link1Num7", m.Link1Num7, 0.1927665},
      {"Link1Num8", m.Link1Num8, 0.05535},
      {"Link1Num9", m.Link1Num9, 0.0027149175},
      {"Link1Den0", m.Link1Den0, 0.1114155},
      {"Link1Den1", m.Link1Den1, 0.0680805},
      {"Link1Den2", m.Link1Den2, 0.0053055},
      {"Link1Den3", m.Link1Den3, 0.003321},
      {"Link1Den4", m.Link1Den4, 0.0008505},
      {"Link2Num1", m.Link2Num1, 0.02835},
      {"Link2Num2", m.Link2Num2, 0.711308385},
      {"Link2Num3", m.Link2Num3, 0.364328685},
      {"Link2Num4", m.Link2Num4, 0.222623235},
      {"Link2Num5", m.Link2Num5, 0.076545},
      {"Link2Num6", m.Link2Num6, -0.043335},
      {"Link2Num7", m.Link2Num7, 0.00091125},
      {"Link2Num8", m.Link2Num8, 0.0002025},
      {"Link2Den0", m.Link2Den0, 0.05570775},
      {"Link2Den1", m.Link2Den1, 0.03404025},
      {"Link2Den2", m.Link2Den2, 0.00265275},
      {"Link2Den3", m.Link2Den3, 0.0016605},
      {"Link2Den4", m.Link2Den4, 0.00042525},
  };
  // A handful of double roundings, each within 1.1e-16 relative, separate a value from the exact
  // decimal; the larger differences of a few terms (CartNum2, Link1Num2) allow a few more.
  for (const auto& row : rows)
    EXPECT_NEAR(row.value, row.exact, 1e-13 * std::abs(row.exact)) << row.name;
  EXPECT_NEAR(m.CartNum4, 0, 1e-19);  // zero in exact arithmetic, left as evaluated
  EXPECT_EQ(m.CartDen0, m.Link1Den0);
  EXPECT_EQ(m.CartDen4, m.Link1Den4);
}

TEST(TandrilModel, SecondConstructionIsBitIdentical) {
  EXPECT_TRUE(SameBits(GameModel(), GameModel()));
}

namespace {
struct AccelRow {
  double a1, a2, w1, w2, u;
  double cart, link1, link2;
};
constexpr AccelRow kAccelRows[] = {
    {0.1, 0, 0, 0, 0, -1.57104719073, 1.72353988550, -2.35657078609},
    {0, 0.1, 0, 0, 0, 0.0194758736226, -0.0425223240760, 0.698127220750},
    {0.1, 0.1, 0, 0, 0, -1.55356243852, 1.68344460977, -1.68344460977},
    {0, 0, 0, 0, 1, 2, -1.33333333333, 1.33333333333},
    {0.3, -0.2, 0.5, -0.7, 1, -2.02728204335, 3.30788762163, -5.44869359457},
    {2, -1, -1.5, 2.5, -3, 2.07207366575, 6.51539113422, 7.28942635069},
};

struct Accels {
  double cart, link1, link2;
};
Accels AccelsAt(double a1, double a2, double w1, double w2, double u) {
  TTandril m = GameModel();
  m.Drive = u;
  return {m.CartAccel(a1, a2, w1, w2), m.Angle1Accel(a1, a2, w1, w2),
          m.Angle2Accel(a1, a2, w1, w2)};
}
}  // namespace

TEST(TandrilModel, AccelerationsAtSampleArguments) {
  for (const AccelRow& r : kAccelRows) {
    SCOPED_TRACE(testing::Message() << "a1 " << r.a1 << " a2 " << r.a2 << " w1 " << r.w1 << " w2 "
                                    << r.w2 << " u " << r.u);
    const Accels got = AccelsAt(r.a1, r.a2, r.w1, r.w2, r.u);
    EXPECT_TRUE(MatchesDigits(got.cart, r.cart, 12));
    EXPECT_TRUE(MatchesDigits(got.link1, r.link1, 12));
    EXPECT_TRUE(MatchesDigits(got.link2, r.link2, 12));
  }
  // Standing upright at rest and undriven, where every sine is exactly 0: nothing moves at all.
  const Accels rest = AccelsAt(0, 0, 0, 0, 0);
  EXPECT_EQ(rest.cart, 0);
  EXPECT_EQ(rest.link1, 0);
  EXPECT_EQ(rest.link2, 0);
}

TEST(TandrilModel, HangingAtRestIsBalanced) {
  const Accels got = AccelsAt(kPi, kPi, 0, 0, 0);
  // sin(pi) is 1.2e-16 in doubles; multiplied by coefficients of order 1 over a denominator of
  // 0.04 that leaves a few 1e-15 at most.
  EXPECT_NEAR(got.cart, 0, 1e-14);
  EXPECT_NEAR(got.link1, 0, 1e-14);
  EXPECT_NEAR(got.link2, 0, 1e-14);
}

TEST(TandrilModel, MirrorImageNegatesEveryAcceleration) {
  for (const AccelRow& r : kAccelRows) {
    SCOPED_TRACE(testing::Message() << "a1 " << r.a1 << " a2 " << r.a2);
    const Accels got = AccelsAt(r.a1, r.a2, r.w1, r.w2, r.u);
    const Accels mirrored = AccelsAt(-r.a1, -r.a2, -r.w1, -r.w2, -r.u);
    EXPECT_EQ(mirrored.cart, -got.cart);
    EXPECT_EQ(mirrored.link1, -got.link1);
    EXPECT_EQ(mirrored.link2, -got.link2);
  }
}

TEST(TandrilModel, AFullTurnOfEitherAngleChangesOnlyTheLastBits) {
  for (const AccelRow& r : kAccelRows) {
    SCOPED_TRACE(testing::Message() << "a1 " << r.a1 << " a2 " << r.a2);
    const Accels got = AccelsAt(r.a1, r.a2, r.w1, r.w2, r.u);
    for (const Accels& turned : {AccelsAt(r.a1 + 2 * kPi, r.a2, r.w1, r.w2, r.u),
                                 AccelsAt(r.a1, r.a2 + 2 * kPi, r.w1, r.w2, r.u)}) {
      // Adding 2 pi rounds the angle by up to 4.4e-16; the results move by that times their
      // slope, a few units of 1e-15 for these magnitudes.
      EXPECT_NEAR(turned.cart, got.cart, 1e-13);
      EXPECT_NEAR(turned.link1, got.link1, 1e-13);
      EXPECT_NEAR(turned.link2, got.link2, 1e-13);
    }
  }
}

TEST(TandrilModel, EqualAnglesAreNoSpecialCase) {
  const Accels at = AccelsAt(0.7, 0.7, 0.3, 0.3, 0.5);
  const Accels near = AccelsAt(0.7, 0.7 + 1e-9, 0.3, 0.3, 0.5);
  EXPECT_TRUE(std::isfinite(at.cart) && std::isfinite(at.link1) && std::isfinite(at.link2));
  // The slopes are of order 10, so a 1e-9 step moves the results by 1e-8 at most.
  EXPECT_NEAR(near.cart, at.cart, 1e-7);
  EXPECT_NEAR(near.link1, at.link1, 1e-7);
  EXPECT_NEAR(near.link2, at.link2, 1e-7);
}

TEST(TandrilAdvance, WorkedExampleFirstSubStep) {
  // The first of the ten sub-steps of Advance(10, 0.04): the same length, and damping factors
  // of 1 / (1 + c / 10).
  TTandril tenth = GameModel();
  SetState(tenth, kTipped);
  tenth.CartDamping = 0.006;
  tenth.Damping1 = 0.003;
  tenth.Damping2 = 0.03;
  tenth.Advance(1, 0.004);
  ExpectState(tenth, {-1.287099560e-07, -6.397267419e-05, 1.000140508e-03, 7.004580931e-05,
                      -1.930666596e-07, -9.372474846e-05});
}

TEST(TandrilAdvance, SampleRuns) {
  struct Row {
    const char* name;
    State start;
    double drive;
    int calls;
    State end;
  };
  const Row rows[] = {
      {"worked example", kTipped, 0, 1, kTippedAfterOneCall},
      {"one simulated second",
       kTipped,
       0,
       25,
       {-1.953347867e-02, -7.741332058e-02, 2.565549045e-02, 9.889838056e-02, -1.638224361e-02,
        -6.399466114e-02}},
      {"drive held through the call",
       {0, 0, 0, 0, 0, 0},
       1,
       1,
       {1.571157282e-03, 7.764799369e-02, -1.058728807e-03, -5.271541679e-02, 9.739920034e-04,
        4.589167984e-02}},
      // The first sub-step's wrap takes the turn off.
      {"a turn beyond the worked example",
       {0, 0, 2 * kPi + 0.001, 0, 0, 0},
       0,
       1,
       kTippedAfterOneCall},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TTandril m = GameModel();
    SetState(m, row.start);
    m.Drive = row.drive;
    for (int i = 0; i < row.calls; ++i) m.Advance(10, 0.04);
    ExpectState(m, row.end);
    EXPECT_EQ(m.Drive, row.drive);
  }
}

TEST(TandrilAdvance, RestWithoutDriveStaysExactlyAtRest) {
  TTandril m = GameModel();
  const TTandril before = m;
  for (int i = 0; i < 100; ++i) m.Advance(10, 0.04);
  EXPECT_TRUE(SameBits(m, before));
}

TEST(TandrilAdvance, ZeroSpanOnlyDamps) {
  TTandril m = GameModel();
  SetState(m, {0.5, 1, 0, 1, 0, 1});
  m.Advance(10, 0);
  EXPECT_EQ(m.CartPos, 0.5);
  EXPECT_EQ(m.Angle1, 0);
  EXPECT_EQ(m.Angle2, 0);
  EXPECT_TRUE(MatchesDigits(m.CartVel, 0.9419333913, 10));
  EXPECT_TRUE(MatchesDigits(m.AngVel1, 0.9704891174, 10));
  EXPECT_TRUE(MatchesDigits(m.AngVel2, 0.7440939149, 10));
}

TEST(TandrilAdvance, WrapTakesOneTurnPerSubStep) {
  const double twoPi = GameModel().TwoPi;
  const struct {
    double angle;
    int32_t count;
    double expected;
  } rows[] = {
      {twoPi, 1, twoPi},    {-twoPi, 1, -twoPi},    {7, 1, 0.7168146928},  {-7, 1, -0.7168146928},
      {20, 1, 13.71681469}, {-20, 1, -13.71681469}, {20, 10, 1.150444078}, {-20, 10, -1.150444078},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.angle << " in " << row.count << " sub-steps");
    TTandril m = GameModel();
    m.Angle1 = row.angle;
    m.Angle2 = row.angle;
    m.Advance(row.count, 0);
    EXPECT_TRUE(MatchesDigits(m.Angle1, row.expected, 10));
    EXPECT_EQ(m.Angle2, m.Angle1);
  }
  // An angle of exactly one turn either way is kept, bit for bit.
  for (double turn : {twoPi, -twoPi}) {
    SCOPED_TRACE(turn);
    TTandril m = GameModel();
    m.Angle1 = turn;
    m.Advance(1, 0);
    EXPECT_EQ(m.Angle1, turn);
  }
}

TEST(TandrilAdvance, NoSubStepsChangeNothing) {
  for (int32_t count : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(count);
    TTandril m = GameModel();
    SetState(m, {0.3, -0.2, 2.5, 0.7, -1, 0.4});
    m.Drive = 1.5;
    const TTandril before = m;
    m.Advance(count, 0.04);
    EXPECT_TRUE(SameBits(m, before));
  }
}

namespace {
// The three accelerations written out from the model's coefficients, with their own sines and
// cosines: they share nothing with the model's evaluation but the coefficients.
struct PlainAccels {
  double cart, link1, link2;
};
PlainAccels PlainAccelerations(const TTandril& m, double a1, double a2, double w1, double w2) {
  const double s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2), c2 = std::cos(a2);
  const double c12 = std::cos(a1 - a2), u = m.Drive;
  // sin(a1 - 2 a2), sin(2 a1 - a2) and sin(2 (a1 - a2))
  const double sA = std::sin(a1 - 2 * a2), sB = std::sin(2 * a1 - a2), sD = std::sin(2 * (a1 - a2));
  // sin 2a1 in both places of link 1's acceleration, where the mechanics have sin 2a2 once
  const double s2a1 = s1 * 2 * c1;
  const auto det = [&](double d0, double d1, double d2, double d3, double d4) {
    return d0 - c1 * d1 * c1 - c12 * d2 * c12 + c1 * d3 * c12 * c2 - c2 * d4 * c2;
  };
  return {-(((sB * m.CartNum3 + s2 * m.CartNum4) * (w2 * w2) +
             (sA * m.CartNum2 + s1 * m.CartNum1) * (w1 * w1)) +
            2 * ((c12 * m.CouplingSq * c12 - m.InertiaProduct) * u + c1 * m.CartNum5 * s1 +
                 c2 * m.CartNum6 * s2 -
                 c12 * m.Coupling * (c2 * m.CartNum7 * s1 + c1 * m.CartNum8 * s2))) /
              det(m.CartDen0, m.CartDen1, m.CartDen2, m.CartDen3, m.CartDen4),
          ((((sD * m.Link1Num2 + s2a1 * m.Link1Num1) * (w1 * w1) +
             (w2 * w2) * (c2 * m.Link1Num3 * s1 + c1 * m.Link1Num4 * s2)) +
            2 * ((m.Link1Num5 - c2 * m.Link1Num6 * c2) * s1 +
                 c12 * m.Coupling * (u * m.Moment2 * c2 - s2 * m.Link1Num7))) +
           (s2a1 * m.Link1Num9 - u * m.Link1Num8) * c1) /
              det(m.Link1Den0, m.Link1Den1, m.Link1Den2, m.Link1Den3, m.Link1Den4),
          ((sD * m.Link2Num7 + m.Link2Num8 * 2 * s2 * c2) * (w2 * w2) +
           (((-u) * m.Link2Num1 * c2 - c12 * m.Link2Num2 * s1 +
             c1 * m.Moment1 * (u * m.Coupling * c12 + c2 * m.CartNum7 * s1) + s2 * m.Link2Num3 -
             c1 * m.Link2Num4 * c1 * s2) +
            (w1 * w1) * (c2 * m.Link2Num5 * s1 + c1 * m.Link2Num6 * s2))) /
              det(m.Link2Den0, m.Link2Den1, m.Link2Den2, m.Link2Den3, m.Link2Den4)};
}

// Advance as a plain reading of the integrator, with the plain accelerations at each stage: what
// Advance must reproduce bit for bit.
void PlainAdvance(TTandril& m, int count, double span) {
  const double h = span / count;
  const double gC = 1 / (m.CartDamping / count + 1);
  const double g1 = 1 / (m.Damping1 / count + 1);
  const double g2 = 1 / (m.Damping2 / count + 1);
  for (int i = 0; i < count; ++i) {
    const double X = m.CartPos, V = m.CartVel, A1 = m.Angle1, W1 = m.AngVel1, A2 = m.Angle2,
                 W2 = m.AngVel2;
    double dx[4], da1[4], da2[4], dv[4], dw1[4], dw2[4];
    for (int s = 0; s < 4; ++s) {
      const double k = s == 0 ? 0 : s == 3 ? 1 : 0.5;
      const int p = s == 0 ? 0 : s - 1;  // stage 1 adds k = 0 times nothing
      const double a1 = A1 + (s ? da1[p] : 0) * k, a2 = A2 + (s ? da2[p] : 0) * k;
      const double w1 = W1 + (s ? dw1[p] : 0) * k, w2 = W2 + (s ? dw2[p] : 0) * k;
      dx[s] = h * (V + (s ? dv[p] : 0) * k);
      da1[s] = h * (W1 + (s ? dw1[p] : 0) * k);
      da2[s] = h * (W2 + (s ? dw2[p] : 0) * k);
      const PlainAccels accels = PlainAccelerations(m, a1, a2, w1, w2);
      dv[s] = h * accels.cart;
      dw1[s] = h * accels.link1;
      dw2[s] = h * accels.link2;
    }
    const auto sum = [&](double start, const double* d) {
      return start + ((d[1] + d[2]) * 2 + d[0] + d[3]) * m.OneSixth;
    };
    m.CartPos = sum(X, dx);
    m.Angle1 = sum(A1, da1);
    m.Angle2 = sum(A2, da2);
    m.CartVel = sum(V, dv) * gC;
    m.AngVel1 = sum(W1, dw1) * g1;
    m.AngVel2 = sum(W2, dw2) * g2;
    if (m.Angle1 > m.TwoPi) m.Angle1 = m.Angle1 - m.TwoPi;
    if (m.Angle1 < -m.TwoPi) m.Angle1 = m.Angle1 + m.TwoPi;
    if (m.Angle2 > m.TwoPi) m.Angle2 = m.Angle2 - m.TwoPi;
    if (m.Angle2 < -m.TwoPi) m.Angle2 = m.Angle2 + m.TwoPi;
  }
}
}  // namespace

TEST(TandrilAdvance, SameBitsAsAPlainTranscriptionOfTheFormulas) {
  const State starts[] = {
      {0, 0, 0.001, 0, 0, 0},
      {0.3, -0.2, 0.4, 1.5, -0.6, -2},
      {-1, 2, 3, -4, -2.5, 6},
  };
  for (const State& start : starts) {
    SCOPED_TRACE(start.Angle1);
    TTandril model = GameModel();
    SetState(model, start);
    EXPECT_TRUE(AdvancesAsTranscribed(model, PlainAdvance, 8, 0.04, &TTandril::CartPos,
                                      &TTandril::CartVel, &TTandril::Angle1, &TTandril::AngVel1,
                                      &TTandril::Angle2, &TTandril::AngVel2));
  }
}

namespace {
// The cart with two links from Lagrange's equations, built from the physical parameters alone.
// Generalized coordinates q = (x, a1, a2), both angles from the upward vertical. With
// T = CartMass + Mass1 + Mass2, m1 = Mass1 HalfLength1 + Mass2 Length1, m2 = Mass2 HalfLength2,
// J1 = Mass1 HalfLength1^2 + Mass2 Length1^2 + Inertia1, J2 = Mass2 HalfLength2^2 + Inertia2 and
// k = Mass2 HalfLength2 Length1:
//   M(q) = | T        m1 c1     m2 c2  |     f = | u + m1 s1 w1^2 + m2 s2 w2^2  |
//          | m1 c1    J1        k c12  |         | -k sin(a1 - a2) w2^2 + m1 g s1 |
//          | m2 c2    k c12     J2     |         |  k sin(a1 - a2) w1^2 + m2 g s2 |
// solved for q'' in long double by Cramer's rule.
struct Physics {
  double cartMass, mass1, mass2, half1, half2, inertia1, inertia2, g;

  Accels Solve(double a1, double a2, double w1, double w2, double u) const {
    using L = long double;
    const L len1 = 2 * L(half1);
    const L T = L(cartMass) + mass1 + mass2;
    const L m1 = mass1 * L(half1) + mass2 * len1, m2 = mass2 * L(half2);
    const L J1 = mass1 * L(half1) * half1 + mass2 * len1 * len1 + inertia1;
    const L J2 = mass2 * L(half2) * half2 + inertia2;
    const L k = mass2 * L(half2) * len1;
    const L s1 = std::sin(L(a1)), c1 = std::cos(L(a1)), s2 = std::sin(L(a2)), c2 = std::cos(L(a2));
    const L s12 = std::sin(L(a1) - a2), c12 = std::cos(L(a1) - a2);
    const L M[3][3] = {{T, m1 * c1, m2 * c2}, {m1 * c1, J1, k * c12}, {m2 * c2, k * c12, J2}};
    const L f[3] = {u + m1 * s1 * w1 * w1 + m2 * s2 * w2 * w2, -k * s12 * w2 * w2 + m1 * g * s1,
                    k * s12 * w1 * w1 + m2 * g * s2};
    const auto det = [](const L(&A)[3][3]) {
      return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
             A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
             A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    };
    const L d = det(M);
    L q[3];
    for (int col = 0; col < 3; ++col) {
      L A[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) A[r][c] = c == col ? f[r] : M[r][c];
      q[col] = det(A) / d;
    }
    return {double(q[0]), double(q[1]), double(q[2])};
  }
};

// Agreement to about 1e-12 of the accelerations' own scale: the closed forms round a few dozen
// double operations of terms up to g / HalfLength in size, some 1e-15 each.
testing::AssertionResult Agrees(double model, double physics, double scale) {
  if (std::abs(model - physics) <= 1e-12 * (std::abs(physics) + scale))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << model << " against " << physics;
}
}  // namespace

namespace {
// What Angle1Accel lacks of the mechanics at angles a1 and a2 (the departure below).
double Departure(const TTandril& m, double a1, double a2) {
  const double s1 = std::sin(a1), c1 = std::cos(a1);
  const double s2 = std::sin(a2), c2 = std::cos(a2), c12 = std::cos(a1 - a2);
  const double d = m.Link1Den0 - c1 * m.Link1Den1 * c1 - c12 * m.Link1Den2 * c12 +
                   c1 * m.Link1Den3 * c12 * c2 - c2 * m.Link1Den4 * c2;
  return (2 * s2 * c2 - 2 * s1 * c1) * m.Link1Num9 * c1 / d;
}
}  // namespace

// The one departure from the mechanics: in H of Angle1Accel the product 2 s c is formed from a1,
// where the mechanics have 2 s2 c2. Adding back the difference, (2 s2 c2 - 2 s1 c1) Link1Num9 c1
// over the same denominator, gives the mechanics exactly; nothing else differs.
TEST(TandrilModel, AccelerationsAreTheMechanicsButForTheNamedDeparture) {
  const Physics game{0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81};        // as GameModel's
  const Physics heavy{1.2, 0.7, 0.4, 0.6, 0.9, 0.02, 0.05, 9.81};  // every parameter at work
  const struct {
    const char* name;
    double a1, a2, w1, w2, u;
  } states[] = {
      {"upright", 0, 0, 0, 0, 0},       {"upright, driven", 0, 0, 0, 0, 1},
      {"hanging", kPi, kPi, 0, 0, 0},   {"link 1 up, link 2 down", 0, kPi, 0, 0, -2},
      {"tilted", 0.3, -0.2, 0, 0, 0},   {"tilted, spinning", 0.3, -0.2, 0.5, -0.7, 0},
      {"driven", 2, -1, -1.5, 2.5, -3}, {"equal angles", 0.7, 0.7, 0.3, 0.3, 0.5},
      {"far round", 5.9, -4, 6, -8, 4}, {"link 1 level", kPi / 2, 0, 2, 0, 1},
  };
  for (const Physics& p : {game, heavy}) {
    TTandril m(p.cartMass, p.mass1, p.mass2, p.half1, p.half2, p.inertia1, p.inertia2, p.g);
    const double scale = p.g / std::min(p.half1, p.half2);
    for (const auto& s : states) {
      SCOPED_TRACE(testing::Message()
                   << s.name << ", masses " << p.cartMass << " " << p.mass1 << " " << p.mass2);
      m.Drive = s.u;
      const Accels want = p.Solve(s.a1, s.a2, s.w1, s.w2, s.u);
      EXPECT_TRUE(Agrees(m.CartAccel(s.a1, s.a2, s.w1, s.w2), want.cart, scale));
      EXPECT_TRUE(Agrees(m.Angle2Accel(s.a1, s.a2, s.w1, s.w2), want.link2, scale));

      const double departure = Departure(m, s.a1, s.a2);
      const double link1 = m.Angle1Accel(s.a1, s.a2, s.w1, s.w2);
      EXPECT_TRUE(Agrees(link1 + departure, want.link1, scale));
      EXPECT_EQ(Agrees(link1, want.link1, scale), std::abs(departure) <= 1e-12 * scale)
          << "the departure is " << departure;
    }
  }
}

namespace {
TTandril ModelOf(const Physics& p) {
  return TTandril(p.cartMass, p.mass1, p.mass2, p.half1, p.half2, p.inertia1, p.inertia2, p.g);
}

// The velocities a game reaches: twice the fastest of 20 s of an undamped, undriven fall from
// links tipped a milliradian (the drive adds to what a fall gives, and a player can swing the links
// over the top).
State FallReach(const Physics& p) {
  TTandril m = ModelOf(p);
  m.Angle1 = m.Angle2 = 0.001;
  State most{};
  for (int tick = 0; tick < 500; ++tick) {
    m.Advance(10, 0.04);
    most.CartVel = std::max(most.CartVel, 2 * std::abs(m.CartVel));
    most.AngVel1 = std::max(most.AngVel1, 2 * std::abs(m.AngVel1));
    most.AngVel2 = std::max(most.AngVel2, 2 * std::abs(m.AngVel2));
  }
  return most;
}
}  // namespace

// The model against the long double mechanics at a few thousand random states over the whole
// reach of a game: both angles anywhere in [-2 pi, 2 pi], velocities up to FallReach's, drives up
// to what a cursor anywhere on a screen 4096 px wide gives from a cart at the track's end,
// 4096 + 400 px at 15 px per unit; with the departure of Angle1Accel added back. For the game's
// parameters and for others with every parameter at work. A state that parts is printed in full.
TEST(TandrilModel, AccelerationsAreTheMechanicsAtRandomStates) {
  constexpr int kStates = 4000;
  // Each acceleration is a quotient of some sixty double operations on terms up to the state's
  // scale (g over the shorter half length, the squared angular velocities, the drive over the
  // cart's mass: what a single term can reach), each rounding by 1.1e-16 of its size: a few 1e-15
  // of the scale, and 1.2e-15 is the worst measured. 1e-14 leaves room for another libm's sine.
  constexpr double kTolerance = 1e-14;
  const Physics params[] = {{0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81},
                            {1.2, 0.7, 0.4, 0.6, 0.9, 0.02, 0.05, 9.81}};
  constexpr double kDrive = (4096 + 400) / 15.0;
  double worst = 0;
  for (const Physics& p : params) {
    const State reach = FallReach(p);
    TTandril m = ModelOf(p);
    std::mt19937_64 random(20270104);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < kStates; ++i) {
      const double a1 = 2 * kPi * unit(random), a2 = 2 * kPi * unit(random);
      const double w1 = reach.AngVel1 * unit(random), w2 = reach.AngVel2 * unit(random);
      m.Drive = kDrive * unit(random);
      const Accels want = p.Solve(a1, a2, w1, w2, m.Drive);
      const double scale =
          p.g / std::min(p.half1, p.half2) + w1 * w1 + w2 * w2 + std::abs(m.Drive) / p.cartMass;
      const double cart = std::abs(m.CartAccel(a1, a2, w1, w2) - want.cart) / scale;
      const double link1 =
          std::abs(m.Angle1Accel(a1, a2, w1, w2) + Departure(m, a1, a2) - want.link1) / scale;
      const double link2 = std::abs(m.Angle2Accel(a1, a2, w1, w2) - want.link2) / scale;
      worst = std::max({worst, cart, link1, link2});
      ASSERT_TRUE(cart <= kTolerance && link1 <= kTolerance && link2 <= kTolerance)
          << std::setprecision(17) << "parameters " << p.cartMass << " " << p.mass1 << " "
          << p.mass2 << " " << p.half1 << " " << p.half2 << " " << p.inertia1 << " " << p.inertia2
          << " " << p.g << ": a1 " << a1 << " a2 " << a2 << " w1 " << w1 << " w2 " << w2
          << " drive " << m.Drive << " parts by " << cart << ", " << link1 << " and " << link2
          << " of the scale " << scale;
    }
  }
  std::printf(
      "%d states each for %zu sets of parameters: worst difference %.2g of the scale, "
      "tolerance %.0g\n",
      kStates, std::size(params), worst, kTolerance);
}

// Undamped and undriven, the model keeps its energy where its departure vanishes: without gravity
// (the departure's Link1Num9 is a product with it), every mass, inertia and coupling at work; and
// with gravity but a massless upper link, whose moment makes Link1Num9 0. The fourth-order steps
// of the game's 4 ms lose energy by their truncation error alone.
TEST(TandrilAdvance, AnUndampedRunKeepsItsEnergy) {
  // Each run's bound on the energy's swing over two minutes of play (3000 ticks of ten sub-steps),
  // as a fraction of its scale (its start's energy, or the links' weight times their reach where
  // that is larger), is about five times what was measured: 1.7e-5 for the fast spin without
  // gravity, 2.9e-7 for the slow fall. It is truncation alone: with twice the sub-steps the
  // swing is some thirty times smaller, as a fourth-order method's is.
  const struct {
    const char* name;
    Physics p;
    State start;
    double bound;
  } runs[] = {
      {"no gravity", {1.2, 0.7, 0.4, 0.6, 0.9, 0.02, 0.05, 0}, {0, 0.5, 0.3, 4, -1, -6}, 1e-4},
      {"a massless upper link",
       {0.5, 0.8, 0, 1.5, 1.5, 0, 0.05, 9.81},
       {0, 0, 0.001, 0, 1, 3},
       1.5e-6},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const Physics& p = run.p;
    TTandril m = ModelOf(p);
    ASSERT_EQ(m.Link1Num9, 0);
    SetState(m, run.start);
    const double len1 = 2 * p.half1, T = p.cartMass + p.mass1 + p.mass2;
    const double m1 = p.mass1 * p.half1 + p.mass2 * len1, m2 = p.mass2 * p.half2;
    const double J1 = p.mass1 * p.half1 * p.half1 + p.mass2 * len1 * len1 + p.inertia1;
    const double J2 = p.mass2 * p.half2 * p.half2 + p.inertia2, k = p.mass2 * p.half2 * len1;
    // The kinetic energy (1/2) q'^T M(q) q' and the links' height, both angles from upright.
    const auto energy = [&](const TTandril& s) {
      const double v = s.CartVel, w1 = s.AngVel1, w2 = s.AngVel2;
      const double c1 = std::cos(s.Angle1), c2 = std::cos(s.Angle2);
      return 0.5 * (T * v * v + J1 * w1 * w1 + J2 * w2 * w2) + m1 * c1 * v * w1 + m2 * c2 * v * w2 +
             k * std::cos(s.Angle1 - s.Angle2) * w1 * w2 + p.g * (m1 * c1 + m2 * c2);
    };
    const double e0 = energy(m);
    const double scale = std::max(std::abs(e0), p.g * (m1 + m2));
    double drift = 0;
    for (int tick = 0; tick < 3000; ++tick) {
      m.Advance(10, 0.04);
      drift = std::max(drift, std::abs(energy(m) - e0) / scale);
    }
    EXPECT_LE(drift, run.bound);
    std::printf("%s: energy within %.2g of the scale\n", run.name, drift);
  }
}
