#!/usr/bin/env python3
"""Runs the headline benchmark, BM_CaptionAgainstReference (a Caption write counted until the
shown picture is up to date; the reference pass and the Pango pass, each under the control's keep
rule and as a full repaint; and a whole clear; each timed in every iteration, in a new order each
time, and each picture checked against a full render), in ROUNDS separate processes, and prints
each round's medians and the median over the rounds of each ratio, with the clear-only figure from
the same runs. "like for like" compares the control with contenders that keep what it keeps;
"full repaint" with contenders that clear and redraw every run.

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
nan = float("nan")
for _ in range(rounds):
    out = subprocess.run(
        [os.path.join(build, "bin", "scrivet_bench"), "--benchmark_format=json",
         "--benchmark_min_time=0.3",
         f"--benchmark_filter=^BM_CaptionAgainstReference/{repeats}$"],
        env=env, check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    if run.get("error_occurred"):
        sys.exit(f"compare.py: {run['error_message']}")
    rows.append(run)
    print(f"caption {run['caption_us']:6.2f} us  reference {run['reference_us']:6.2f} "
          f"(full {run['reference_full_us']:6.2f}) us  pango {run.get('pango_us', nan):6.2f} "
          f"(full {run.get('pango_full_us', nan):6.2f}) us  clear {run['clear_us']:5.2f} us")


def median(key):
    values = [row[key] for row in rows if key in row]
    return statistics.median(values) if values else nan


print(f"median over {rounds} rounds: caption {median('caption_us'):.2f} us, clear-only "
      f"{median('clear_us'):.2f} us")
print(f"  like for like: reference {median('reference_us'):.2f} us, caption/reference "
      f"{median('ratio'):.2f}; Pango {median('pango_us'):.2f} us, Pango/caption "
      f"{median('pango_over_caption'):.2f}")
print(f"  full repaint:  reference {median('reference_full_us'):.2f} us, caption/reference "
      f"{median('ratio_full'):.2f}; Pango {median('pango_full_us'):.2f} us, Pango/caption "
      f"{median('pango_full_over_caption'):.2f}")
