#!/usr/bin/env python3
"""Where a cold start's memory is: the resident memory of each file a process has mapped, and of
its heap, anonymous memory and stack, read as it ends, for scrivet-render rendering the
demonstration caption to a PNG (bench/cold_start.py's command) and for pango-view rendering the
same text. Prints the files only one of the two maps (64 KB and more), and the totals of what
only one maps, of the files both map and of their memory that no file backs.

    bench/memory_map.py BUILD_DIR

The build's smaps_at_exit library is preloaded into both; it copies /proc/self/smaps as the
process ends. Peak resident memory (cold_start.py's figure) is at most a few hundred kilobytes
more than what is resident at the end.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

import cold_commands

build = os.path.abspath(sys.argv[1])
no_file = {"[heap]", "[anon]", "[stack]", "[vvar]", "[vdso]", "[vsyscall]", "[vvar_vclock]"}


def resident(path):
    """Resident kilobytes by the file mapped (or by the kind of memory)."""
    found = collections.Counter()
    name = None
    with open(path) as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                fields = line.split()
                name = fields[5] if len(fields) > 5 else "[anon]"
            elif line.startswith("Rss:"):
                found[name] += int(line.split()[1])
    return found


with tempfile.TemporaryDirectory() as folder:
    preload = os.path.join(build, "lib", "smaps_at_exit.so")
    render, env = cold_commands.scrivet_render(
        build, folder, "x", dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    commands = {"scrivet-render": render,
                "pango-view": cold_commands.pango_view(os.path.join(folder, "pango.png"))}
    maps = {}
    for name, command in commands.items():
        out = os.path.join(folder, name + ".smaps")
        subprocess.run(command, env=dict(env, LD_PRELOAD=preload, SMAPS_OUT=out), check=True)
        found = resident(out)
        found.pop(preload, None)
        maps[name] = found

ours, peer = maps["scrivet-render"], maps["pango-view"]
for name, this, other in (("scrivet-render", ours, peer), ("pango-view", peer, ours)):
    only = {k: v for k, v in this.items() if k not in other and k not in no_file}
    both = sum(v for k, v in this.items() if k in other and k not in no_file)
    memory = sum(v for k, v in this.items() if k in no_file)
    print(f"{name}: {sum(this.values()) / 1024:.1f} MB resident at the end: "
          f"{sum(only.values()) / 1024:.1f} MB in files only it maps, {both / 1024:.1f} MB in "
          f"files both map, {memory / 1024:.1f} MB of heap, anonymous memory and stack")
    for key, kilobytes in sorted(only.items(), key=lambda item: -item[1]):
        if kilobytes >= 64:
            print(f"  {kilobytes:6d} kB  {os.path.basename(key)}")
