#!/bin/sh
# Instructions per iteration of one benchmark, counted by callgrind: repeatable where timings on a
# busy machine are not. The first iteration (font matching, first rasterisations) is counted in
# a run of its own and taken off.
#   bench/instructions.sh BUILD_DIR BENCHMARK_NAME [MIN_TIME]
set -eu
build=$1
name=$2
min_time=${3:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --toggle-collect="*BM_*" \
    --callgrind-out-file="$out/cg.$1" "$build/bin/scrivet_bench" \
    --benchmark_filter="^$name\$" --benchmark_min_time="$2" >"$out/log.$1" 2>&1
  instructions=$(sed -n 's/.*refs: *//p' "$out/log.$1" | tr -d ,)
  # The iterations follow the second "ns" (time, then CPU time) on the benchmark's line.
  iterations=$(awk -v n="$name" '$1 == n { k = 0; for (i = 2; i <= NF; ++i) if ($i == "ns" && ++k == 2) print $(i + 1) }' "$out/log.$1" | tail -1)
  echo "$instructions $iterations"
}
set -- $(count one 0.000001) $(count many "$min_time")
echo "$name: $(( ($3 - $1) / ($4 - $2) )) instructions per iteration ($4 iterations)"
