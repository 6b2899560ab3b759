#!/usr/bin/env python3
"""A whole process from start to saved picture: scrivet-render rendering the demonstration
caption to a PNG, paired with pango-view rendering the same text in the same faces, styles,
colours and turn to a PNG. The two are run in pairs, ROUNDS pairs, each first in every other
pair, so that both see the same moments of a machine other work may share; the medians, their
ratio and the median of the ratios within a pair are printed, with the CPU time and the peak
resident memory (the kernel's count of the finished process) of each. Each round also runs
qt_text_png, which draws the same text and saves it as a PNG with Qt alone: the floor of the
peak memory of any program on Qt doing the job.

    bench/cold_start.py BUILD_DIR [ROUNDS] [--against OTHER_BUILD_DIR]

With --against, the peer is the scrivet-render of another build (an older commit, say) in
place of pango-view: the same pairs, for a change's own effect on the start.

Each build's control is registered in a private registry in a temporary folder first.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import cold_commands

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("rounds", nargs="?", type=int, default=20)
parser.add_argument("--against", metavar="OTHER_BUILD_DIR")
arguments = parser.parse_args()
rounds = arguments.rounds

with tempfile.TemporaryDirectory() as folder:
    base_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    ours, ours_env = cold_commands.scrivet_render(arguments.build, folder, "ours", base_env)
    if arguments.against:
        peer, peer_env = cold_commands.scrivet_render(arguments.against, folder, "other", base_env)
        labels = ("scrivet-render --out x.png", "other build --out x.png   ")
    else:
        peer = cold_commands.pango_view(os.path.join(folder, "pango.png"))
        peer_env = base_env
        labels = ("scrivet-render --out x.png", "pango-view -o x.png       ")

    # The floor of any program on Qt: the same text drawn and saved as a PNG by Qt alone.
    floor = [os.path.join(arguments.build, "bin", "qt_text_png"), os.path.join(folder, "qt.png")]
    floor_env = dict(base_env, XDG_RUNTIME_DIR=folder)

    cpu = {"ours": [], "peer": [], "floor": []}
    peak = {"ours": [], "peer": [], "floor": []}  # kilobytes

    def timed(command, env, side):
        # Wall time, and the CPU time of the process (user and system), which other work on the
        # machine disturbs less.
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = (time.perf_counter() - start) * 1000
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{command[0]} failed")
        cpu[side].append((usage.ru_utime + usage.ru_stime) * 1000)
        peak[side].append(usage.ru_maxrss)
        return wall

    # Warm the file cache; these first runs are not counted.
    timed(ours, ours_env, "ours")
    timed(peer, peer_env, "peer")
    ours_ms, peer_ms, ratios = [], [], []
    for i in range(rounds):
        # Each goes first in every other pair, so that neither always starts on the moments
        # the other leaves behind (its files in the page cache, a CPU just woken).
        if i % 2 == 0:
            a = timed(ours, ours_env, "ours")
            b = timed(peer, peer_env, "peer")
        else:
            b = timed(peer, peer_env, "peer")
            a = timed(ours, ours_env, "ours")
        timed(floor, floor_env, "floor")
        ours_ms.append(a)
        peer_ms.append(b)
        ratios.append(a / b)

ours_cpu = statistics.median(cpu["ours"][1:])
peer_cpu = statistics.median(cpu["peer"][1:])
ours_median = statistics.median(ours_ms)
peer_median = statistics.median(peer_ms)
print(f"{labels[0]}  median {ours_median:6.2f} ms  min {min(ours_ms):6.2f} ms")
print(f"{labels[1]}  median {peer_median:6.2f} ms  min {min(peer_ms):6.2f} ms")
print(f"ratio of medians {ours_median / peer_median:.2f}; median ratio within a pair "
      f"{statistics.median(ratios):.2f} over {rounds} pairs")
print(f"CPU time: ours {ours_cpu:.2f} ms, the peer's {peer_cpu:.2f} ms, ratio "
      f"{ours_cpu / peer_cpu:.2f}")
ours_peak = statistics.median(peak["ours"]) / 1024
peer_peak = statistics.median(peak["peer"]) / 1024
print(f"peak resident memory: ours {ours_peak:.1f} MiB, the peer's {peer_peak:.1f} MiB, ratio "
      f"{ours_peak / peer_peak:.2f}")
floor_peak = statistics.median(peak["floor"]) / 1024
print(f"Qt alone drawing the same text to a PNG (bench/qt_text_png): peak {floor_peak:.1f} MiB, "
      f"{floor_peak / peer_peak:.2f} the peer's; ours is {ours_peak / floor_peak:.2f} of it")

