// The one-link model against its sample values, against the mechanics at chosen and random states
// and in an undamped run's energy, and its integrator's wrap, damping and edges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "Poisel.h"
#include "digits.h"

namespace {
constexpr double kPi = std::numbers::pi;

TPoisel GameModel() {
  return TPoisel(0.5, 0.6, 1.2, 9.81);
}

bool SameBits(const TPoisel& a, const TPoisel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct State {
  double CartPos, CartVel, Angle, AngVel;
};

TPoisel Started(State s, double drive = 0, double damping = 0.0025) {
  TPoisel model = GameModel();
  model.CartPos = s.CartPos;
  model.CartVel = s.CartVel;
  model.Angle = s.Angle;
  model.AngVel = s.AngVel;
  model.Drive = drive;
  model.Damping = damping;
  return model;
}
}  // namespace

TEST(PoiselModel, CoefficientsAndConstants) {
  const TPoisel model = GameModel();
  EXPECT_DOUBLE_EQ(model.Coef1, 4.905);
  EXPECT_DOUBLE_EQ(model.Coef2, 0.72);
  EXPECT_DOUBLE_EQ(model.Coef3, 1.6);
  EXPECT_DOUBLE_EQ(model.Coef4, 1.2);
  EXPECT_DOUBLE_EQ(model.Coef5, 3.0525);  // LinkMass added to Coef1 * CartMass
  EXPECT_DOUBLE_EQ(model.Coef6, 0.432);
  EXPECT_EQ(model.OneSixth, 0.16666666666666666);
  EXPECT_EQ(model.TwoPi, 6.283185307179586);
  EXPECT_EQ(model.CartPos, 0);
  EXPECT_EQ(model.CartVel, 0);
  EXPECT_EQ(model.Angle, 0);
  EXPECT_EQ(model.AngVel, 0);
  EXPECT_EQ(model.Drive, 0);
  EXPECT_EQ(model.Damping, 0);
}

TEST(PoiselModel, AccelerationsAtSampleArguments) {
  struct Row {
    double a, w, drive, cartAccel, angleAccel;
  };
  const Row rows[] = {
      {kPi + 0.1, 0, 0, 0.9629560617, 0.8364995989},
      {kPi + 0.1, 0.5, 1, 2.903803394, 2.445792249},
      {1.0, -2, -0.5, 4.491014859, -4.793799895},
      {0, 0, 1, 2, -1.666666667},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "a " << row.a << " w " << row.w << " drive " << row.drive);
    TPoisel model = GameModel();
    model.Drive = row.drive;
    EXPECT_TRUE(MatchesDigits(model.CartAccel(row.a, row.w), row.cartAccel, 10));
    EXPECT_TRUE(MatchesDigits(model.AngleAccel(row.a, row.w), row.angleAccel, 10));
  }
  // Level: the cart's acceleration is 0 in the mechanics, but cos(pi/2) is 6.1e-17 in doubles.
  const TPoisel level = GameModel();
  EXPECT_NEAR(level.CartAccel(kPi / 2, 0), 2.7e-16, 0.05e-16);
  EXPECT_TRUE(MatchesDigits(level.AngleAccel(kPi / 2, 0), -3.854166667, 10));
}

TEST(PoiselModel, ExactlyUprightLeavesTheTopByItself) {
  const TPoisel model = GameModel();
  EXPECT_TRUE(MatchesDigits(model.CartAccel(kPi, 0), -1.201e-15, 4));
  EXPECT_TRUE(MatchesDigits(model.AngleAccel(kPi, 0), -1.038e-15, 4));
}

TEST(PoiselModel, RestStaysExactlyAtRest) {
  TPoisel model = GameModel();
  model.Damping = 0.0025;
  const TPoisel before = model;
  for (int i = 0; i < 100; ++i) model.Advance(10, 0.03);
  EXPECT_TRUE(SameBits(model, before));
}

TEST(PoiselModel, AdvanceFromSampleStarts) {
  struct Row {
    const char* name;
    State start;
    double drive;
    int calls;
    State end;
    int cartPosDigits;
  };
  const Row rows[] = {
      {"near upright",
       {0, 0, kPi + 0.01, 0},
       0,
       1,
       {4.412840174e-5, 2.942144764e-3, 3.151630797, 2.543138296e-3},
       10},
      {"near upright, driven",
       {0, 0, kPi + 0.01, 0},
       1,
       1,
       {9.438236169e-4, 6.292518263e-2, 3.152380522, 5.252865994e-2},
       10},
      // The link swings down through the hanging position and the angle wraps past 2 pi.
      {"three seconds",
       {0, 0, kPi + 0.01, 0},
       0,
       100,
       {0.9418156138, 1.157036330, 1.609411986, 2.363115788},
       10},
      {"wrap from below",
       {0, 0, 0.01, -1},
       0,
       1,
       {8.8787923e-9, -1.682803625e-3, 6.263219019, -0.9960554286},
       8},
      {"wrap from above",
       {0, 0, 2 * kPi - 0.01, 1},
       0,
       1,
       {-8.8787923e-9, 1.682803625e-3, 0.01996628805, 0.9960554286},
       8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPoisel model = Started(row.start, row.drive);
    for (int i = 0; i < row.calls; ++i) model.Advance(10, 0.03);
    EXPECT_TRUE(MatchesDigits(model.CartPos, row.end.CartPos, row.cartPosDigits));
    EXPECT_TRUE(MatchesDigits(model.CartVel, row.end.CartVel, 10));
    EXPECT_TRUE(MatchesDigits(model.Angle, row.end.Angle, 10));
    EXPECT_TRUE(MatchesDigits(model.AngVel, row.end.AngVel, 10));
    EXPECT_EQ(model.Drive, row.drive);
  }
}

TEST(PoiselModel, WrapKeepsTheBoundsAndTakesOnePeriodPerSubStep) {
  struct Row {
    double angle;
    int32_t count;
    double span;
    double expected;
    double tolerance;
  };
  const TPoisel model = GameModel();
  // A span of 0 moves nothing, so one wrap is exact; three wraps round three times, and the
  // 1e-9 s sub-steps move the angle by about 1e-17.
  const Row rows[] = {
      {model.TwoPi, 1, 0, model.TwoPi, 0},    {0, 1, 0, 0, 0},
      {-1e-20, 1, 0, model.TwoPi, 0},  // -1e-20 + 2 pi rounds to 2 pi, which stays
      {20, 1, 1e-9, 20 - model.TwoPi, 1e-8},  {-20, 1, 1e-9, -20 + model.TwoPi, 1e-8},
      {20, 3, 0, 20 - 3 * model.TwoPi, 1e-8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "angle " << row.angle << " count " << row.count);
    TPoisel m = Started({0, 0, row.angle, 0});
    m.Advance(row.count, row.span);
    EXPECT_NEAR(m.Angle, row.expected, row.tolerance);
  }
}

TEST(PoiselModel, DampingDependsOnCountNotSpan) {
  TPoisel model = Started({0, 2, kPi + 0.01, 1});
  model.Advance(10, 0);
  EXPECT_EQ(model.CartPos, 0);
  EXPECT_EQ(model.Angle, kPi + 0.01);
  EXPECT_TRUE(MatchesDigits(model.CartVel, 1.995006868, 10));
  EXPECT_TRUE(MatchesDigits(model.AngVel, 0.9975034341, 10));

  TPoisel undamped = Started({0, 2, kPi + 0.01, 1}, 0, 0);
  undamped.Advance(10, 0);
  EXPECT_EQ(undamped.CartVel, 2);
  EXPECT_EQ(undamped.AngVel, 1);
}

TEST(PoiselModel, NoSubStepsChangeNothing) {
  for (int32_t count : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(count);
    TPoisel model = Started({0.3, -0.2, 2.5, 0.7}, 1.5);
    const TPoisel before = model;
    model.Advance(count, 0.03);
    EXPECT_TRUE(SameBits(model, before));
  }
}

TEST(PoiselModel, SecondConstructionIsBitIdentical) {
  EXPECT_TRUE(SameBits(GameModel(), GameModel()));
}

namespace {
// The accelerations written out from the model's coefficients, with their own sine and cosine:
// they share nothing with the model's evaluation but the coefficients.
double PlainCartAccel(const TPoisel& m, double a, double w) {
  const double s = std::sin(a), c = std::cos(a);
  return 2 * (s * (m.Coef1 * c + m.Coef2 * w * w) + m.Drive) /
         (m.Coef3 - m.LinkMass * (2 * c * c - 1));
}
double PlainAngleAccel(const TPoisel& m, double a, double w) {
  const double s = std::sin(a), c = std::cos(a);
  return (m.Coef4 * c * m.Drive + 2 * s * (m.Coef6 * c * w * w + m.Coef5)) /
         ((m.LinkMass * (2 * c * c - 1) - m.Coef3) * m.Coef2);
}

// Advance as a plain reading of the integrator, with the plain accelerations at each stage: what
// Advance must reproduce bit for bit.
void PlainAdvance(TPoisel& m, int count, double span) {
  const double h = span / count;
  const double F = 1 / (m.Damping / count + 1);
  for (int i = 0; i < count; ++i) {
    const double x = m.CartPos, v = m.CartVel, a = m.Angle, w = m.AngVel;
    double dx[4], da[4], dv[4], dw[4];
    for (int s = 0; s < 4; ++s) {
      const double k = s == 0 ? 0 : s == 3 ? 1 : 0.5;
      const int p = s == 0 ? 0 : s - 1;
      const double ak = a + (s ? da[p] : 0) * k, wk = w + (s ? dw[p] : 0) * k;
      dx[s] = h * (v + (s ? dv[p] : 0) * k);
      da[s] = h * (w + (s ? dw[p] : 0) * k);
      dv[s] = h * PlainCartAccel(m, ak, wk);
      dw[s] = h * PlainAngleAccel(m, ak, wk);
    }
    const auto sum = [&](double start, const double* d) {
      return start + m.OneSixth * (((d[1] + d[2]) * 2 + d[0]) + d[3]);
    };
    m.CartPos = sum(x, dx);
    m.Angle = sum(a, da);
    m.CartVel = sum(v, dv);
    m.AngVel = sum(w, dw);
    m.AngVel = m.AngVel * F;
    m.CartVel = m.CartVel * F;
    if (m.Angle > m.TwoPi) m.Angle = m.Angle - m.TwoPi;
    if (m.Angle < 0) m.Angle = m.Angle + m.TwoPi;
  }
}
}  // namespace

TEST(PoiselModel, AdvanceHasTheSameBitsAsAPlainTranscriptionOfTheFormulas) {
  const State starts[] = {{0, 0, kPi + 0.01, 0}, {0.5, -1, 2, 3}, {-2, 4, 0.3, -9}};
  for (const State& start : starts) {
    SCOPED_TRACE(start.Angle);
    EXPECT_TRUE(AdvancesAsTranscribed(Started(start), PlainAdvance, 6, 0.03, &TPoisel::CartPos,
                                      &TPoisel::CartVel, &TPoisel::Angle, &TPoisel::AngVel));
  }
}

namespace {
struct Params {
  double cartMass, linkMass, half, g;
};
struct Accels {
  double cart, link;
};

// The cart with one link from Lagrange's equations, built from the physical parameters alone.
// Generalized coordinates q = (x, a), a from hanging straight down, the link's mass m at L from
// the hinge, the cart's mass M:
//   M(q) = | M + m    m L c |     f = | u + m L s w^2 |
//          | m L c    m L^2 |         | -m g L s      |
// solved in long double.
Accels Mechanics(const Params& p, double a, double w, double u) {
  using L = long double;
  const L M = p.cartMass, mass = p.linkMass, len = p.half, sn = std::sin(L(a)), cs = std::cos(L(a));
  const L m11 = M + mass, m12 = mass * len * cs, m22 = mass * len * len;
  const L f1 = u + mass * len * sn * w * w, f2 = -mass * p.g * len * sn;
  const L det = m11 * m22 - m12 * m12;
  return {double((f1 * m22 - m12 * f2) / det), double((m11 * f2 - m12 * f1) / det)};
}

// The game's model with both departing coefficients given their mechanical values.
TPoisel MechanicalModel(const Params& p) {
  TPoisel m(p.cartMass, p.linkMass, p.half, p.g);
  m.Coef1 = p.g * p.linkMass;
  m.Coef5 = p.g * p.linkMass * (p.cartMass + p.linkMass);
  return m;
}
}  // namespace

// The game departs from it in two coefficients: Coef1 is Gravity * CartMass where the mechanics
// have Gravity * LinkMass, and Coef5 is Coef1 * CartMass + LinkMass where they have
// Gravity * LinkMass * (CartMass + LinkMass). Each acceleration agrees with the mechanics wherever
// its departure is multiplied by sin a = 0, and everywhere once that one coefficient takes its
// mechanical value; nothing else differs.
TEST(PoiselModel, AccelerationsAreTheMechanicsButForTheNamedDepartures) {
  const Params params[] = {{0.5, 0.6, 1.2, 9.81}, {1.7, 0.3, 0.45, 9.81}};
  const struct {
    const char* name;
    double a, w, u;
  } states[] = {
      {"hanging", 0, 0, 0},        {"hanging, driven", 0, 0, 1.5},
      {"upright", kPi, 0, 0},      {"upright, driven", kPi, 0, -2},
      {"tilted", kPi + 0.3, 0, 0}, {"spinning", 1, -2, 0},
      {"driven", 4, 3, -0.5},      {"level", kPi / 2, 1, 1},
  };
  for (const auto& p : params) {
    TPoisel m(p.cartMass, p.linkMass, p.half, p.g);
    const TPoisel mechanical = MechanicalModel(p);
    TPoisel mechanical1 = m, mechanical5 = m;
    mechanical1.Coef1 = mechanical.Coef1;
    mechanical5.Coef5 = mechanical.Coef5;
    const double scale = p.g / p.half;
    for (const auto& s : states) {
      SCOPED_TRACE(testing::Message() << s.name << ", masses " << p.cartMass << " " << p.linkMass);
      const auto [cart, link] = Mechanics(p, s.a, s.w, s.u);
      const auto agrees = [&](double model, double physics) {
        return std::abs(model - physics) <= 1e-12 * (std::abs(physics) + scale);
      };
      for (TPoisel* model : {&m, &mechanical1, &mechanical5}) model->Drive = s.u;
      // Coef1 enters as sin a cos a, Coef5 as sin a; sin pi and cos pi/2 are not exactly 0.
      const bool untouched1 = std::abs(std::sin(s.a) * std::cos(s.a)) < 1e-15;
      const bool untouched5 = std::abs(std::sin(s.a)) < 1e-15;
      EXPECT_TRUE(agrees(mechanical1.CartAccel(s.a, s.w), cart));
      EXPECT_TRUE(agrees(mechanical5.AngleAccel(s.a, s.w), link));
      EXPECT_EQ(agrees(m.CartAccel(s.a, s.w), cart), untouched1) << m.CartAccel(s.a, s.w);
      EXPECT_EQ(agrees(m.AngleAccel(s.a, s.w), link), untouched5) << m.AngleAccel(s.a, s.w);
    }
  }
}

namespace {
// The range of states a game can reach, for the model of parameters p: the angle anywhere round;
// velocities up to twice what a fall from upright at rest gives (the cart's drive adds to what the
// fall gives, and a player can swing the link up and over); drives up to what a cursor anywhere on
// a screen 4096 px wide gives from a cart at the track's end, 4096 + 400 px at 40 px per unit.
struct Reach {
  double angVel, cartVel, drive;
};
Reach ReachOf(const Params& p) {
  // Falling from upright to hanging frees m g 2L; with the cart free, the momentum (M + m) v +
  // m L w stays 0, so the kinetic energy at the bottom is (1/2) m L^2 w^2 M / (M + m).
  const double w = std::sqrt(4 * p.g * (p.cartMass + p.linkMass) / (p.half * p.cartMass));
  const double v = p.linkMass * p.half * w / (p.cartMass + p.linkMass);
  return {2 * w, 2 * v, (4096 + 400) / 40.0};
}
}  // namespace

// The model, with its departing coefficients given their mechanical values, against the long
// double mechanics at a few thousand random states over the whole reach of a game, for the game's
// parameters and for others with every ratio changed. A state that parts is printed in full.
TEST(PoiselModel, AccelerationsAreTheMechanicsAtRandomStates) {
  constexpr int kStates = 4000;
  // Each acceleration is a quotient of a few dozen double operations on terms up to the state's
  // scale (g / L, w^2, the drive over the cart's mass: what a single term can reach), each rounding
  // by 1.1e-16 of its size, and the sine and cosine are good to an ulp: a few 1e-15 of the scale at
  // most, and 4e-15 is the worst measured. 2e-14 leaves room for another libm's sine.
  constexpr double kTolerance = 2e-14;
  const Params params[] = {{0.5, 0.6, 1.2, 9.81}, {1.7, 0.3, 0.45, 9.81}, {0.2, 2.5, 3, 1.62}};
  double worst = 0;
  for (const Params& p : params) {
    const Reach reach = ReachOf(p);
    TPoisel m = MechanicalModel(p);
    std::mt19937_64 random(20270104);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < kStates; ++i) {
      const double a = kPi * (unit(random) + 1), w = reach.angVel * unit(random);
      m.Drive = reach.drive * unit(random);
      const Accels want = Mechanics(p, a, w, m.Drive);
      const double scale = p.g / p.half + w * w + std::abs(m.Drive) / p.cartMass;
      const double cart = std::abs(m.CartAccel(a, w) - want.cart) / scale;
      const double link = std::abs(m.AngleAccel(a, w) - want.link) / scale;
      worst = std::max({worst, cart, link});
      ASSERT_TRUE(cart <= kTolerance && link <= kTolerance)
          << std::setprecision(17) << "masses " << p.cartMass << " " << p.linkMass << ", half "
          << p.half << ", g " << p.g << ": a " << a << " w " << w << " drive " << m.Drive
          << " parts by " << cart << " and " << link << " of the scale " << scale;
    }
  }
  std::printf(
      "%d states each for %zu sets of parameters: worst difference %.2g of the scale, "
      "tolerance %.0g\n",
      kStates, std::size(params), worst, kTolerance);
}

// Undamped and undriven, the mechanical model keeps its energy: the fourth-order steps of the
// game's 3 ms lose it by their truncation error alone, of order (h w)^5 per step.
TEST(PoiselModel, AnUndampedRunKeepsItsEnergy) {
  const Params p{0.5, 0.6, 1.2, 9.81};
  const auto energy = [&](const TPoisel& m) {
    const double s = std::sin(m.Angle), c = std::cos(m.Angle), L = p.half;
    return 0.5 * p.cartMass * m.CartVel * m.CartVel +
           0.5 * p.linkMass *
               ((m.CartVel + L * c * m.AngVel) * (m.CartVel + L * c * m.AngVel) +
                (L * s * m.AngVel) * (L * s * m.AngVel)) -
           p.linkMass * p.g * L * c;
  };
  const struct {
    const char* name;
    double angle, angVel;
  } starts[] = {{"falling from near upright", kPi + 0.01, 0}, {"spinning over the top", 0, 9}};
  // The energy's swing over two minutes of play (4000 ticks of ten sub-steps), as a fraction of
  // m g L: measured up to 1.2e-7 with the spin, the faster of the two, growing with the run's
  // length as a non-symplectic method's does; the bound is about ten times that.
  constexpr double kBound = 1e-6;
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    TPoisel m = MechanicalModel(p);
    m.Angle = start.angle;
    m.AngVel = start.angVel;
    const double e0 = energy(m);
    double drift = 0;
    for (int tick = 0; tick < 4000; ++tick) {
      m.Advance(10, 0.03);
      drift = std::max(drift, std::abs(energy(m) - e0) / (p.linkMass * p.g * p.half));
    }
    EXPECT_LE(drift, kBound);
    std::printf("%s: energy within %.2g of m g L\n", start.name, drift);
  }
}
