#!/usr/bin/env python3
"""Captions a second into PNG files, on one core: scrivet-render --batch with the demonstration's
caption at its eighteen angles, LINES lines in all, each a fresh control and its own PNG file,
against

- pango_batch: the same captions through Pango and cairo in one process, each on a fresh surface
  with fresh layouts, written with the same PNG writer and settings (like for like), and again
  with the zlib settings scrivet-render used before (libspng, run-length strategy, level 1);
- the same captions as one scrivet-render process each (a tenth as many lines, as a whole
  process is many times dearer);
- with --vs OTHER_BUILD, that build's scrivet-render --batch (a change's own effect).

Every contender is pinned to one core with taskset and counts the whole run, start-up and file
writes included, into a fresh folder each time (a file replaced costs the file system more than
a new one). The rounds run the contenders in turn, interleaved, so that a busy machine slows
them alike; the best and the median of ROUNDS runs are printed, and the ratios of the medians.

    bench/batch.py BUILD_DIR [LINES [ROUNDS]] [--vs OTHER_BUILD] [--core N]

The control is registered in a private registry in a temporary folder first.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("lines", nargs="?", type=int, default=2000)
parser.add_argument("rounds", nargs="?", type=int, default=5)
parser.add_argument("--vs")
parser.add_argument("--core", default="0")
args = parser.parse_args()
lines = args.lines


def caption(angle):
    # showlet's caption: the credit line stands upright, the sample line turns 20 degrees a tick.
    return ("<t=12><r=900><y=3000>Made with the Scrivet control"
            f"<r={angle * 10}><x=1537.5><y=1680>"
            "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!")


with tempfile.TemporaryDirectory() as folder:
    base_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    pinned = ["taskset", "-c", args.core]
    out = os.path.join(folder, "out")

    def registered(build, name):
        env = dict(base_env, SCRIVET_REGISTRY=os.path.join(folder, name + ".json"))
        subprocess.run([os.path.join(build, "bin", "scrivet-register"),
                        os.path.join(build, "lib", "libscrivet.so")],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        return env

    batch_file = os.path.join(folder, "jobs.jsonl")
    with open(batch_file, "w") as f:
        for i in range(lines):
            f.write(json.dumps({"set": [["Caption", caption((i % 18 + 1) * 20)]],
                                "out": os.path.join(out, f"c{i}.png")}) + "\n")

    def batch(build, env):
        render = os.path.join(build, "bin", "scrivet-render")

        def run():
            result = subprocess.run(pinned + [render, "--batch", batch_file], env=env,
                                    stdout=subprocess.PIPE, check=True)
            assert result.stdout.count(b'"status":0') == lines, "a line did not render"
        return run

    def pango(encoder):
        def run():
            subprocess.run(pinned + [os.path.join(args.build, "bin", "pango_batch"), str(lines),
                                     out, encoder], env=base_env, check=True)
        return run

    env = registered(args.build, "this")
    separate_lines = max(1, lines // 10)
    render = os.path.join(args.build, "bin", "scrivet-render")
    script = "\n".join(
        f"{render} --set 'Caption={caption((i % 18 + 1) * 20)}' --out '{out}/s{i}.png' || exit 1"
        for i in range(separate_lines))

    def separate():
        subprocess.run(pinned + ["sh", "-c", script], env=env, check=True)

    contenders = [("scrivet-render --batch", lines, batch(args.build, env)),
                  ("pango_batch, same PNG writer", lines, pango("ours")),
                  ("pango_batch, zlib run-length", lines, pango("zlib-rle")),
                  ("one scrivet-render a caption", separate_lines, separate)]
    if args.vs:
        contenders.append(("--vs build's --batch", lines,
                           batch(args.vs, registered(args.vs, "other"))))
    times = {name: [] for name, _, _ in contenders}
    for _ in range(args.rounds):
        for name, _, run in contenders:
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)
            start = time.perf_counter()
            run()
            times[name].append(time.perf_counter() - start)

with open("/proc/loadavg") as f:
    load = f.read().split()[0]
rates = {}
for name, count, _ in contenders:
    best, median = min(times[name]), statistics.median(times[name])
    rates[name] = count / median
    print(f"{name:30s} {count:6d} captions  best {best:6.3f} s  median {median:6.3f} s  "
          f"{count / median:7.0f} captions/s (median)")
ours = rates["scrivet-render --batch"]
print(f"--batch / pango_batch (same PNG writer): {ours / rates['pango_batch, same PNG writer']:.2f} x")
print(f"--batch / pango_batch (zlib run-length): {ours / rates['pango_batch, zlib run-length']:.2f} x")
print(f"--batch / one process a caption: {ours / rates['one scrivet-render a caption']:.1f} x")
if args.vs:
    other = rates["--vs build's --batch"]
    print(f"--batch / --vs build's --batch: {ours / other:.2f} x")
print(f"load average at the end: {load}")
