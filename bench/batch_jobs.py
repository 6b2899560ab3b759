#!/usr/bin/env python3
"""scrivet-render --batch --jobs N against --jobs 1: LINES demonstration captions to PNG files,
each count of jobs run in turn in each of ROUNDS rounds (interleaved, so that the machine's other
work falls on all alike), into a fresh folder each time, pinned to the cores CORES (taskset list,
default: all), the pictures spread over FOLDERS folders (default 1). Prints the median captions a
second of each count, its speed-up over one job and that over the count (and the speed-up of the
best runs), and how busy the machine's cores were (from /proc/stat, over the whole run) and the
load average, so that the figures can be read against the cores really free.

The system creates and renames the files of one folder one at a time: with every picture in one
folder, that is what more jobs end up waiting for; --folders shows the batch's own scaling.

    bench/batch_jobs.py BUILD_DIR [LINES [ROUNDS]] [--jobs 1,2,4,8] [--cores 0-7] [--folders 16]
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
parser.add_argument("lines", nargs="?", type=int, default=20000)
parser.add_argument("rounds", nargs="?", type=int, default=3)
parser.add_argument("--jobs", default="1,2,4,8")
parser.add_argument("--cores")
parser.add_argument("--folders", type=int, default=1)
args = parser.parse_args()
counts = [int(n) for n in args.jobs.split(",")]


def caption(angle):
    return ("<t=12><r=900><y=3000>Made with the Scrivet control"
            f"<r={angle * 10}><x=1537.5><y=1680>"
            "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!")


def cpu_times():
    with open("/proc/stat") as f:
        fields = [int(v) for v in f.readline().split()[1:]]
    return sum(fields), fields[3] + fields[4]  # all, idle + iowait


with tempfile.TemporaryDirectory() as folder:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               SCRIVET_REGISTRY=os.path.join(folder, "registry.json"))
    subprocess.run([os.path.join(args.build, "bin", "scrivet-register"),
                    os.path.join(args.build, "lib", "libscrivet.so")],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    out = os.path.join(folder, "out")
    batch_file = os.path.join(folder, "jobs.jsonl")
    with open(batch_file, "w") as f:
        for i in range(args.lines):
            f.write(json.dumps({"set": [["Caption", caption((i % 18 + 1) * 20)]],
                                "out": os.path.join(out, str(i % args.folders), f"c{i}.png")})
                    + "\n")
    pinned = ["taskset", "-c", args.cores] if args.cores else []
    render = os.path.join(args.build, "bin", "scrivet-render")
    times = {n: [] for n in counts}
    busy_start = cpu_times()
    for _ in range(args.rounds):
        for n in counts:
            shutil.rmtree(out, ignore_errors=True)
            for k in range(args.folders):
                os.makedirs(os.path.join(out, str(k)))
            start = time.perf_counter()
            result = subprocess.run(pinned + [render, "--batch", batch_file, "--jobs", str(n)],
                                    env=env, stdout=subprocess.PIPE, check=True)
            times[n].append(time.perf_counter() - start)
            assert result.stdout.count(b'"status":0') == args.lines, "a line did not render"
    busy_end = cpu_times()

all_ticks = busy_end[0] - busy_start[0]
idle_ticks = busy_end[1] - busy_start[1]
with open("/proc/loadavg") as f:
    load = f.read().split()[:3]
one = args.lines / statistics.median(times[counts[0]])
best_one = args.lines / min(times[counts[0]])
for n in counts:
    rate = args.lines / statistics.median(times[n])
    best = args.lines / min(times[n])
    print(f"--jobs {n:2d}: median {statistics.median(times[n]):6.2f} s  {rate:7.0f} captions/s  "
          f"{rate / one:5.2f} x --jobs {counts[0]}  ({rate / one / n * counts[0]:.2f} of N); "
          f"best {min(times[n]):6.2f} s  {best / best_one:5.2f} x")
print(f"pictures in {args.folders} folder(s); machine: {os.cpu_count()} cores, busy {100 * (1 - idle_ticks / all_ticks):.0f}% over the "
      f"run (all processes, this one included); load average {' '.join(load)}")
