// Cost of one whole tick of a game window on Qt's offscreen platform: erase, advance, draw and
// cursor read, through the real Timer1Timer. Built once per game.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>

#include "MainUnit.h"

namespace {
void WindowTick(benchmark::State& state) {
  TForm1 form;
  form.Timer1->SetEnabled(false);  // the benchmark ticks by itself
  form.ImageClick(nullptr);
  // A cursor a little right of the cart keeps the game moving without leaving the view at once.
  QCursor::setPos(form.ClientToScreen(QPoint(form.CenterX + 20, 100)));
  for (auto _ : state) {
    form.Timer1Timer(nullptr);
    if (!form.Timer1->Enabled() || form.Fallen) {
      state.PauseTiming();
      form.ImageClick(nullptr);
      state.ResumeTiming();
    }
  }
  state.counters["ratio"] = form.devicePixelRatioF();
}
BENCHMARK(WindowTick)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  // One 1024 x 768 screen at 96 dpi; set QT_SCALE_FACTOR=2 to measure a HiDPI screen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
