// The Pango yardstick's own benchmark (pango_renderer.h).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "fixed_iterations.h"
#include "pango_renderer.h"

namespace {

// Argument: repeats of the sample line, as for the other passes.
void BM_PangoPass(benchmark::State& state) {
  static scrivet_bench::PangoRenderer renderer(scrivet_bench::KeepRule::kFullRepaint);
  const int repeats = static_cast<int>(state.range(0));
  int tick = 0;
  for (auto _ : state) {
    renderer.Pass(tick % 18 + 1, repeats);
    ++tick;
    benchmark::ClobberMemory();
  }
  if (const char* file = std::getenv("SCRIVET_BENCH_SNAPSHOT"); file && repeats == 1) {
    renderer.Save(file);
  }
}
BENCHMARK(BM_PangoPass)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

}  // namespace
