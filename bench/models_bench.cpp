// Cost of one tick's worth of physics for each game.
#include <numbers>

#include <benchmark/benchmark.h>

#include "Poisel.h"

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
}  // namespace
