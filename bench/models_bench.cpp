// Cost of one tick's worth of physics for each game: Advance with the windows' count and span,
// beside the floor that its sines and cosines alone set.
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Poisel.h"
#include "Tandril.h"

namespace {
// The windows' models, started as the benchmarks start them.
TPoisel StartedPoisel() {
  TPoisel model(0.5, 0.6, 1.2, 9.81);
  model.Angle = std::numbers::pi + 0.01;
  model.Damping = 0.0025;
  return model;
}

TTandril StartedTandril() {
  // The cart's mass, the links' masses, half lengths and moments of inertia, and gravity.
  TTandril model(0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81);
  model.Angle1 = 0.001;
  model.CartDamping = 0.06;
  model.Damping1 = 0.03;
  model.Damping2 = 0.3;
  return model;
}

// The cost of a sine depends on its argument, so the floors take theirs from the trajectory that
// the Advance benchmarks follow: the angles after each of its first calls, swept a little over
// the 40 stages of one call.
constexpr int kCalls = 20000;
constexpr int kStages = 40;  // 10 sub-steps of 4 stages
constexpr double kSweep = 1e-4;

void PoiselAdvance(benchmark::State& state) {
  TPoisel model = StartedPoisel();
  for (auto _ : state) {
    model.Advance(10, 0.03);
    benchmark::DoNotOptimize(model.Angle);
  }
}
BENCHMARK(PoiselAdvance);

// The sine and cosine of the angle at each stage.
void PoiselTrigFloor(benchmark::State& state) {
  TPoisel model = StartedPoisel();
  std::vector<double> angles;
  for (int i = 0; i < kCalls; ++i) {
    model.Advance(10, 0.03);
    angles.push_back(model.Angle);
  }
  size_t call = 0;
  for (auto _ : state) {
    const double a = angles[call];
    call = (call + 1) % angles.size();
    double sum = 0;
    for (int k = 0; k < kStages; ++k) {
      const double ak = a + k * kSweep;
      sum += std::sin(ak) + std::cos(ak);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(PoiselTrigFloor);

void TandrilAdvance(benchmark::State& state) {
  TTandril model = StartedTandril();
  for (auto _ : state) {
    model.Advance(10, 0.04);
    benchmark::DoNotOptimize(model.Angle1);
  }
}
BENCHMARK(TandrilAdvance);

// The eight distinct values at each stage: sine and cosine of each angle, the cosine of their
// difference, and the sines of a1 - 2 a2, 2 a1 - a2 and 2 (a1 - a2).
void TandrilTrigFloor(benchmark::State& state) {
  TTandril model = StartedTandril();
  std::vector<std::pair<double, double>> angles;
  for (int i = 0; i < kCalls; ++i) {
    model.Advance(10, 0.04);
    angles.emplace_back(model.Angle1, model.Angle2);
  }
  size_t call = 0;
  for (auto _ : state) {
    const auto [a1, a2] = angles[call];
    call = (call + 1) % angles.size();
    double sum = 0;
    for (int k = 0; k < kStages; ++k) {
      const double b1 = a1 + k * kSweep, b2 = a2 - k * kSweep;
      sum += std::sin(b1) + std::cos(b1) + std::sin(b2) + std::cos(b2) + std::cos(b1 - b2) +
             std::sin(b1 - 2 * b2) + std::sin(2 * b1 - b2) + std::sin(2 * (b1 - b2));
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(TandrilTrigFloor);
}  // namespace
