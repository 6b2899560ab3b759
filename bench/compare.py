#!/usr/bin/env python3
"""Runs the headline benchmark, BM_CaptionAgainstReference (a Caption write counted until the
shown picture is up to date, a reference pass, a Pango pass and a whole clear, each timed in every
iteration, in a new order each time), in ROUNDS separate processes, and prints each round's
medians and the median over the rounds of each ratio, with the clear-only figure from the same
runs.

    bench/compare.py BUILD_DIR [ROUNDS [REPEATS]]

REPEATS is the benchmark's argument: how many times the sample line is repeated (1, 10, 100).
"""
import json
import os
import statistics
import subprocess
import sys

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
repeats = sys.argv[3] if len(sys.argv) > 3 else "1"
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
rows = []
for _ in range(rounds):
    out = subprocess.run(
        [os.path.join(build, "bin", "scrivet_bench"), "--benchmark_format=json",
         "--benchmark_min_time=0.3",
         f"--benchmark_filter=^BM_CaptionAgainstReference/{repeats}$"],
        env=env, check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    rows.append(run)
    print(f"caption {run['caption_us']:6.2f} us  reference {run['reference_us']:6.2f} us  "
          f"pango {run.get('pango_us', float('nan')):6.2f} us  clear {run['clear_us']:5.2f} us  "
          f"caption/reference {run['ratio']:.2f}  pango/caption "
          f"{run.get('pango_over_caption', float('nan')):.2f}")


def median(key):
    return statistics.median(row[key] for row in rows if key in row)


print(f"median over {rounds} rounds: caption {median('caption_us'):.2f} us, reference "
      f"{median('reference_us'):.2f} us, clear-only {median('clear_us'):.2f} us; "
      f"caption/reference {median('ratio'):.2f}", end="")
if "pango_us" in rows[0]:
    print(f"; Pango {median('pango_us'):.2f} us, Pango/caption {median('pango_over_caption'):.2f}")
else:
    print()
