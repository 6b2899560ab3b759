#include <benchmark/benchmark.h>

#include "demo_runs.h"
#include "fixed_iterations.h"
#include "gdi/caches.h"
#include "surface/control_hosting.h"
#include "surface/device_picture.h"
#include "surface/surface.h"

namespace {

using scrivet_bench::PaintDemoPass;

// Clearing the whole surface: before each Cls a run is painted directly (caches off), which
// leaves the whole surface to clear; only the Cls is timed.
void BM_ClsWholeSurface(benchmark::State& state) {
  host::gdi::SetCachesEnabled(false);
  host::UserControl control;
  for (auto _ : state) {
    state.PauseTiming();
    control.SetCurrentX(0);
    control.Print(u"i");
    state.ResumeTiming();
    control.Cls();
    benchmark::ClobberMemory();
  }
  host::gdi::SetCachesEnabled(true);
}
BENCHMARK(BM_ClsWholeSurface)->Apply(scrivet_bench::FixedIterations);

// One pass per iteration, the angle cycling through the demonstration's eighteen (200 ... 3600)
// as the timer turns it; the reported time is per pass. Argument: repeats of the sample line.
void BM_DemoRuns(benchmark::State& state) {
  host::gdi::SetCachesEnabled(true);
  host::UserControl control;
  const int repeats = static_cast<int>(state.range(0));
  int tick = 0;
  for (auto _ : state) {
    PaintDemoPass(control, 200 * (tick % 18 + 1), repeats);
    ++tick;
    benchmark::ClobberMemory();
  }
  state.counters["runs"] = 2 + 7 * repeats;
}
BENCHMARK(BM_DemoRuns)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

// The same with every cache off: each run is matched, shaped and rasterised afresh.
void BM_DemoRunsUncached(benchmark::State& state) {
  host::gdi::SetCachesEnabled(false);
  host::UserControl control;
  int tick = 0;
  for (auto _ : state) {
    PaintDemoPass(control, 200 * (tick % 18 + 1));
    ++tick;
    benchmark::ClobberMemory();
  }
  host::gdi::SetCachesEnabled(true);
}
BENCHMARK(BM_DemoRunsUncached)->Apply(scrivet_bench::FixedIterations);

// A pass followed by what showing it costs: the drawing composed over background and border.
void BM_DemoRunsShown(benchmark::State& state) {
  host::UserControl control;
  int tick = 0;
  for (auto _ : state) {
    PaintDemoPass(control, 200 * (tick % 18 + 1));
    benchmark::DoNotOptimize(host::SurfaceOf(control).Composed());
    ++tick;
  }
}
BENCHMARK(BM_DemoRunsShown)->Apply(scrivet_bench::FixedIterations);

// A pass and what a window at a device pixel ratio does to show it: the surface records the
// pass, the window takes the area it changed and brings its picture up to date there (at 1 the
// surface's own picture, at any other ratio the picture drawn afresh from the record, which
// keeps the surface's own up to date as well). Argument: the ratio in hundredths.
void BM_DemoRunsShownAtRatio(benchmark::State& state) {
  host::UserControl control;
  host::Surface& surface = host::SurfaceOf(control);
  surface.SetRecording(true);
  const double ratio = double(state.range(0)) / 100;
  host::DevicePicture device;
  int tick = 0;
  for (auto _ : state) {
    PaintDemoPass(control, 200 * (tick % 18 + 1));
    const QRect changed = surface.TakeChangedArea();
    if (ratio == 1) {
      benchmark::DoNotOptimize(surface.Drawing());
    } else {
      device.Changed(changed);
      benchmark::DoNotOptimize(device.Get(surface, ratio));
    }
    ++tick;
  }
}
BENCHMARK(BM_DemoRunsShownAtRatio)
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Apply(scrivet_bench::FixedIterations);

}  // namespace
