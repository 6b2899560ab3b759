#!/usr/bin/env python3
"""Captions a second from Python, on one core: scrivet.render of the demonstration's caption at
its eighteen angles to PNG, LINES captions in all, each a fresh control, against
scrivet-render --batch with the same captions in the same run. Every contender runs as its own
process pinned to one core with taskset and is timed whole (interpreter or program start, the
platform's start and the control library's loading included); the best of ROUNDS runs is
printed.

  scrivet.render             the PNG's bytes in memory, what a Python caller waits for
  scrivet.render + file      each PNG also written to its own file, as the batch writes it
  scrivet-render --batch     one JSON line a caption, each PNG written to its own file

    bench/python_render.py BUILD_DIR [LINES [ROUNDS]]

Runs with Debian's Python (/usr/bin/python3) and the build's package (BUILD_DIR/python); the
control is registered in a private registry in a temporary folder first.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
lines = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
python = "/usr/bin/python3"


def caption(angle):
    # showlet's caption, as bench/batch.py renders it.
    return ("<t=12><r=900><y=3000>Made with the Scrivet control"
            f"<r={angle * 10}><x=1537.5><y=1680>"
            "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!")


# The Python contenders: the captions as the batch has them, rendered one after another.
PROGRAM = """
import json, sys, scrivet
jobs = [json.loads(line) for line in open(sys.argv[1])]
write = sys.argv[2] == "file"
for job in jobs:
    png = scrivet.render(job["set"][0][1])
    if write:
        with open(job["out"], "wb") as out:
            out.write(png)
"""


def best_seconds(command, env):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", "0", *command], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


with tempfile.TemporaryDirectory() as folder:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               SCRIVET_REGISTRY=os.path.join(folder, "registry.json"),
               PYTHONPATH=os.path.join(build, "python"), PYTHONDONTWRITEBYTECODE="1")
    subprocess.run([os.path.join(build, "bin", "scrivet-register"),
                    os.path.join(build, "lib", "libscrivet.so")],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    batch_file = os.path.join(folder, "jobs.jsonl")
    with open(batch_file, "w") as f:
        for i in range(lines):
            out = os.path.join(folder, f"c{i}.png")
            f.write(json.dumps({"set": [["Caption", caption((i % 18 + 1) * 20)]], "out": out})
                    + "\n")
    # The same picture both ways, or the figures would not compare.
    subprocess.run([python, "-c", PROGRAM, batch_file, "file"], env=env, check=True)
    first = open(os.path.join(folder, "c0.png"), "rb").read()
    subprocess.run([os.path.join(build, "bin", "scrivet-render"), "--batch", batch_file],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    assert open(os.path.join(folder, "c0.png"), "rb").read() == first, "different pictures"

    figures = [
        ("scrivet.render", best_seconds([python, "-c", PROGRAM, batch_file, "memory"], env)),
        ("scrivet.render + file", best_seconds([python, "-c", PROGRAM, batch_file, "file"], env)),
        ("scrivet-render --batch", best_seconds(
            [os.path.join(build, "bin", "scrivet-render"), "--batch", batch_file], env)),
    ]

for name, seconds in figures:
    print(f"{name:24s} {lines:6d} captions  {seconds:6.2f} s  {lines / seconds:7.0f} captions/s")
