// Cost of one tick's worth of physics for each game: Advance with the windows' count and span.
#include <numbers>

#include <benchmark/benchmark.h>

#include "Poisel.h"
#include "Tandril.h"

namespace {
void PoiselAdvance(benchmark::State& state) {
  TPoisel model(0.5, 0.6, 1.2, 9.81);
  model.Angle = std::numbers::pi + 0.01;
  model.Damping = 0.0025;
  for (auto _ : state) {
    model.Advance(10, 0.03);
    benchmark::DoNotOptimize(model.Angle);
  }
}
BENCHMARK(PoiselAdvance);

void TandrilAdvance(benchmark::State& state) {
  TTandril model(0.5, 0.8, 0.01, 1.5, 1.5, 0, 0, 9.81);
  model.Angle1 = 0.001;
  model.CartDamping = 0.06;
  model.Damping1 = 0.03;
  model.Damping2 = 0.3;
  for (auto _ : state) {
    model.Advance(10, 0.04);
    benchmark::DoNotOptimize(model.Angle1);
  }
}
BENCHMARK(TandrilAdvance);
}  // namespace
