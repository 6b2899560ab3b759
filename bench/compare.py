#!/usr/bin/env python3
"""Runs the pass benchmarks several times, interleaved, and prints the fastest time of each with
the ratios that judge the real pass: the control's Caption pass against the reference renderer
(cached glyph masks blended onto a cleared surface) and against clearing alone. The fastest of
many runs is the figure least disturbed by other work on the machine; the ratio is also taken
within each round (both measured moments apart) and its median reported.

    bench/compare.py BUILD_DIR [ROUNDS]
"""
import json
import os
import subprocess
import sys

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
names = [
    "BM_ReferenceClear", "BM_ClsWholeSurface", "BM_ReferencePass/1", "BM_ReferencePassQtBlend/1",
    "BM_DemoRuns/1", "BM_LetCaption/1", "BM_LetCaption/10", "BM_LetCaption/100",
    "BM_ReferencePassQtBlend/10", "BM_ReferencePassQtBlend/100", "BM_PangoPass/1",
]
best = {}
ratios = []
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
for _ in range(rounds):
    this_round = {}
    out = subprocess.run(
        [os.path.join(build, "bin", "scrivet_bench"), "--benchmark_format=json",
         "--benchmark_min_time=0.2",
         "--benchmark_filter=^(" + "|".join(n.replace("/", "/") for n in names) + ")$"],
        env=env, check=True, capture_output=True, text=True).stdout
    for run in json.loads(out)["benchmarks"]:
        us = run["cpu_time"] / 1000.0 if run["time_unit"] == "ns" else run["cpu_time"]
        best[run["name"]] = min(best.get(run["name"], us), us)
        this_round[run["name"]] = us
    if "BM_LetCaption/1" in this_round and "BM_ReferencePassQtBlend/1" in this_round:
        ratios.append(this_round["BM_LetCaption/1"] / this_round["BM_ReferencePassQtBlend/1"])

for name in names:
    if name in best:
        print(f"{name:32s} {best[name]:10.2f} us")
let, ref, clear = (best.get(n) for n in
                   ("BM_LetCaption/1", "BM_ReferencePassQtBlend/1", "BM_ReferenceClear"))
if let and ref and clear:
    print(f"LetCaption {let:.1f} us vs reference {ref:.1f} us: ratio {let / ref:.2f}; "
          f"clear-only {clear:.1f} us")
    ratios.sort()
    print(f"ratio within a round: median {ratios[len(ratios) // 2]:.2f}, "
          f"range {ratios[0]:.2f} - {ratios[-1]:.2f} over {len(ratios)} rounds")
if "BM_PangoPass/1" in best and let:
    print(f"Pango {best['BM_PangoPass/1']:.1f} us: {best['BM_PangoPass/1'] / let:.1f} times LetCaption")
if all(f"BM_LetCaption/{n}" in best for n in (1, 10, 100)):
    one, ten, hundred = (best[f"BM_LetCaption/{n}"] for n in (1, 10, 100))
    print(f"growth: x10 caption {ten / one:.1f} times the time, x100 {hundred / one:.1f} times; "
          f"per added sample line {(hundred - ten) / 90:.2f} us")
