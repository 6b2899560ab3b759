#!/usr/bin/env python3
"""A whole process from start to saved picture: scrivet-render rendering the demonstration
caption to a PNG, paired with pango-view rendering the same text in the same faces, styles,
colours and turn to a PNG. The two are run in pairs, ROUNDS pairs, each first in every other
pair, so that both see the same moments of a machine other work may share; the medians, their
ratio and the median of the ratios within a pair are printed.

    bench/cold_start.py BUILD_DIR [ROUNDS]

The control is registered in a private registry in a temporary folder first.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
caption = ("<t=12><r=900><y=3000>Made with the Scrivet control<r=200><x=1537.5><y=1680>"
           "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!")
# The same runs in Pango's mark-up: 10 points at 96 dpi, bold, italic, underlined, magenta; the
# margin makes its picture 321 x 240 pixels, as large as the control's.
markup = ("<span foreground='#0C0000'>Made with the Scrivet control\n"
          "<b>This</b> <i>is</i> <u>a</u> <span foreground='#FF00FF'>demo!</span></span>")

with tempfile.TemporaryDirectory() as folder:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               SCRIVET_REGISTRY=os.path.join(folder, "registry.json"))
    subprocess.run([os.path.join(build, "bin", "scrivet-register"),
                    os.path.join(build, "lib", "libscrivet.so")],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    ours = [os.path.join(build, "bin", "scrivet-render"), "--set", "Caption=" + caption,
            "--out", os.path.join(folder, "scrivet.png")]
    pango = ["pango-view", "-q", "--markup", "--font=Arial 10", "--dpi=96", "--rotate=20",
             "--antialias=gray", "--hinting=none", "--margin=65", "-t", markup,
             "-o", os.path.join(folder, "pango.png")]

    cpu = {}

    def timed(command):
        # Wall time, and the CPU time of the process (user and system), which other work on the
        # machine disturbs less.
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = (time.perf_counter() - start) * 1000
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{command[0]} failed")
        cpu.setdefault(command[0], []).append((usage.ru_utime + usage.ru_stime) * 1000)
        return wall

    for command in (ours, pango):  # warm the file cache
        timed(command)
    ours_ms, pango_ms, ratios = [], [], []
    for i in range(rounds):
        # Each goes first in every other pair, so that neither always starts on the moments
        # the other leaves behind (its files in the page cache, a CPU just woken).
        if i % 2 == 0:
            a = timed(ours)
            b = timed(pango)
        else:
            b = timed(pango)
            a = timed(ours)
        ours_ms.append(a)
        pango_ms.append(b)
        ratios.append(a / b)

ours_cpu = statistics.median(cpu[ours[0]][1:])
pango_cpu = statistics.median(cpu[pango[0]][1:])
ours_median = statistics.median(ours_ms)
pango_median = statistics.median(pango_ms)
print(f"scrivet-render --out x.png  median {ours_median:6.2f} ms  min {min(ours_ms):6.2f} ms")
print(f"pango-view -o x.png         median {pango_median:6.2f} ms  min {min(pango_ms):6.2f} ms")
print(f"ratio of medians {ours_median / pango_median:.2f}; median ratio within a pair "
      f"{statistics.median(ratios):.2f} over {rounds} pairs")
print(f"CPU time: scrivet-render {ours_cpu:.2f} ms, pango-view {pango_cpu:.2f} ms, ratio "
      f"{ours_cpu / pango_cpu:.2f}")
