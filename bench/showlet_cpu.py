#!/usr/bin/env python3
"""CPU time per timer tick of showlet in a real X window (Xvfb), against a bare Qt window of the
same size that repaints all of itself every 150 ms (bench/bare_window.cpp). Each program runs for
SECONDS after a start-up it is given to settle, in turn, ROUNDS times; the CPU time of all its
threads in that span (from /proc, in nanoseconds) is divided by the ticks it spans. The settling
lasts one full turn of showlet's sample line, whose first turn renders every run image it shows
once: what is measured is a tick as it goes on from then, not the warm-up.

    bench/showlet_cpu.py BUILD_DIR [ROUNDS [SECONDS [RATIO]]]

RATIO is the screen's device pixel ratio (QT_SCALE_FACTOR for both programs, default 1): at 2 a
window has four times the pixels, and showlet draws its caption at them. Starts its own Xvfb when
DISPLAY is not set, and registers the control in a private registry.
"""
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
ratio = sys.argv[4] if len(sys.argv) > 4 else "1"
settle = 3.0  # 18 ticks of 150 ms: one full turn of the sample line
tick = 0.150


def cpu_ns(pid):
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total


def per_tick(command, env):
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        if process.poll() is not None:
            sys.exit(f"{command[0]} ended early with status {process.returncode}")
        start = cpu_ns(process.pid)
        time.sleep(seconds)
        used = cpu_ns(process.pid) - start
    finally:
        process.terminate()
        process.wait()
    return used / 1000.0 / (seconds / tick)  # microseconds per tick


with tempfile.TemporaryDirectory() as folder:
    env = dict(os.environ, SCRIVET_REGISTRY=os.path.join(folder, "registry.json"),
               XDG_RUNTIME_DIR=folder)
    env.pop("QT_QPA_PLATFORM", None)
    env["QT_SCALE_FACTOR"] = ratio
    xvfb = None
    if "DISPLAY" not in env:
        display = f":{100 + os.getpid() % 800}"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1440x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = display
        time.sleep(1.0)
    try:
        subprocess.run([os.path.join(build, "bin", "scrivet-register"),
                        os.path.join(build, "lib", "libscrivet.so")],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        showlet = [os.path.join(build, "bin", "showlet")]
        bare = [os.path.join(build, "bin", "bare_window")]
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(per_tick(showlet, env))
            theirs.append(per_tick(bare, env))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

a, b = statistics.median(ours), statistics.median(theirs)
print(f"showlet      {a:7.1f} us CPU a tick (rounds: {', '.join(f'{x:.1f}' for x in ours)})")
print(f"bare window  {b:7.1f} us CPU a tick (rounds: {', '.join(f'{x:.1f}' for x in theirs)})")
print(f"ratio {a / b:.2f} over {rounds} rounds of {seconds:g} s, at a device pixel ratio of {ratio}")
