#!/bin/sh
# Instructions per iteration of one benchmark, counted by callgrind: repeatable where timings on a
# busy machine are not. The benchmark runs for exactly W and then W + N iterations
# (SCRIVET_BENCH_ITERATIONS); the difference leaves out its start-up and warm-up (font matching,
# the first rasterisation of every run at every angle) and is divided by N.
#   bench/instructions.sh BUILD_DIR BENCHMARK_NAME [N [W]]
set -eu
build=$1
name=$2
n=${3:-1000}
w=${4:-200}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  SCRIVET_BENCH_ITERATIONS=$1 QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind \
    --toggle-collect="*BM_*" --callgrind-out-file="$out/cg" "$build/bin/scrivet_bench" \
    --benchmark_filter="^$name(/iterations:[0-9]+)?\$" >"$out/log" 2>&1
  sed -n 's/.*refs: *//p' "$out/log" | tr -d ,
}
one=$(count "$w")
many=$(count $((w + n)))
echo "$name: $(( (many - one) / n )) instructions per iteration"
