// SCRIVET_BENCH_ITERATIONS=N runs every benchmark for exactly N iterations in one trial, so that
// an instruction count (bench/instructions.sh) divides by the iterations really run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace scrivet_bench {

inline void FixedIterations(benchmark::internal::Benchmark* benchmark) {
  if (const char* iterations = std::getenv("SCRIVET_BENCH_ITERATIONS")) {
    benchmark->Iterations(std::atoll(iterations));
  }
}

}  // namespace scrivet_bench
