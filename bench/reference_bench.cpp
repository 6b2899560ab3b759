// Benchmarks of the reference renderer (reference_renderer.h): clearing alone, and whole passes
// of the demonstration caption with either way of blending.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdlib>
#include <cstring>

#include "fixed_iterations.h"
#include "reference_renderer.h"

namespace {

using scrivet_bench::Blending;
using scrivet_bench::kAngles;
using scrivet_bench::kHeight;
using scrivet_bench::kWidth;
using scrivet_bench::ReferenceRenderer;

void BM_ReferenceClear(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    std::memset(image.bits(), 0, std::size_t(image.sizeInBytes()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReferenceClear)->Apply(scrivet_bench::FixedIterations);

// Argument: repeats of the sample line, as for the real pass.
void ReferencePass(benchmark::State& state, Blending blending) {
  // Made once: the library calls a benchmark again for every trial count.
  static ReferenceRenderer renderer(scrivet_bench::KeepRule::kFullRepaint);
  const int repeats = static_cast<int>(state.range(0));
  int tick = 0;
  for (auto _ : state) {
    renderer.Pass(tick % kAngles + 1, repeats, blending);
    ++tick;
    benchmark::ClobberMemory();
  }
  // SCRIVET_BENCH_SNAPSHOT=FILE.png keeps the last frame, to look at what was timed.
  if (const char* file = std::getenv("SCRIVET_BENCH_SNAPSHOT"); file && repeats == 1) {
    renderer.image().save(QString::fromLocal8Bit(file));
  }
}
void BM_ReferencePass(benchmark::State& state) {
  ReferencePass(state, Blending::kLoop);
}
BENCHMARK(BM_ReferencePass)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

void BM_ReferencePassQtBlend(benchmark::State& state) {
  ReferencePass(state, Blending::kPainter);
}
BENCHMARK(BM_ReferencePassQtBlend)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Apply(scrivet_bench::FixedIterations);

}  // namespace
