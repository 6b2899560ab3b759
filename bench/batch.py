#!/usr/bin/env python3
"""Captions a second into PNG files, on one core: scrivet-render --batch with the demonstration's
caption at its eighteen angles, LINES lines in all, each a fresh control and its own PNG file,
against the same captions as one scrivet-render process each (a tenth as many lines, as a whole
process is some twenty times dearer). Both are pinned to one core with taskset and count the
whole run, start-up and file writes included; the best of ROUNDS runs is printed.

    bench/batch.py BUILD_DIR [LINES [ROUNDS]]

The control is registered in a private registry in a temporary folder first.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
lines = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
render = os.path.join(build, "bin", "scrivet-render")


def caption(angle):
    # showlet's caption: the credit line stands upright, the sample line turns 20 degrees a tick.
    return ("<t=12><r=900><y=3000>Made with the Scrivet control"
            f"<r={angle * 10}><x=1537.5><y=1680>"
            "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!")


def best_seconds(run):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


with tempfile.TemporaryDirectory() as folder:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               SCRIVET_REGISTRY=os.path.join(folder, "registry.json"))
    subprocess.run([os.path.join(build, "bin", "scrivet-register"),
                    os.path.join(build, "lib", "libscrivet.so")],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    jobs = [(caption((i % 18 + 1) * 20), os.path.join(folder, f"c{i}.png")) for i in range(lines)]
    batch_file = os.path.join(folder, "jobs.jsonl")
    with open(batch_file, "w") as f:
        for text, out in jobs:
            f.write(json.dumps({"set": [["Caption", text]], "out": out}) + "\n")
    pinned = ["taskset", "-c", "0"]

    def batch():
        result = subprocess.run(pinned + [render, "--batch", batch_file], env=env,
                                stdout=subprocess.PIPE, check=True)
        assert result.stdout.count(b'"status":0') == lines, "a line did not render"

    processes = jobs[:max(1, lines // 10)]
    script = "\n".join(f"{render} --set 'Caption={text}' --out '{out}' || exit 1"
                       for text, out in processes)

    def separate():
        subprocess.run(pinned + ["sh", "-c", script], env=env, check=True)

    batch_s = best_seconds(batch)
    separate_s = best_seconds(separate)

print(f"scrivet-render --batch   {lines:6d} captions  {batch_s:6.2f} s  "
      f"{lines / batch_s:7.0f} captions/s")
print(f"one process a caption    {len(processes):6d} captions  {separate_s:6.2f} s  "
      f"{len(processes) / separate_s:7.0f} captions/s")
print(f"batch / separate processes: {(lines / batch_s) / (len(processes) / separate_s):.1f} x")
