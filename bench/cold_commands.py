"""The two commands a cold start is measured with (bench/cold_start.py, bench/memory_map.py):
scrivet-render rendering the demonstration caption to a PNG, and pango-view rendering the same
text in the same faces, styles, colours and turn."""
import os
import subprocess

CAPTION = ("<t=12><r=900><y=3000>Made with the Scrivet control<r=200><x=1537.5><y=1680>"
           "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!")
# The same runs in Pango's mark-up: 10 points at 96 dpi, bold, italic, underlined, magenta; the
# margin makes its picture 321 x 240 pixels, as large as the control's.
MARKUP = ("<span foreground='#0C0000'>Made with the Scrivet control\n"
          "<b>This</b> <i>is</i> <u>a</u> <span foreground='#FF00FF'>demo!</span></span>")


def scrivet_render(build, folder, name, env):
    """The build's scrivet-render writing FOLDER/NAME.png, with its own control registered in a
    registry of its own in FOLDER; returns the command and its environment."""
    env = dict(env, SCRIVET_REGISTRY=os.path.join(folder, name + "-registry.json"))
    subprocess.run([os.path.join(build, "bin", "scrivet-register"),
                    os.path.join(build, "lib", "libscrivet.so")],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    command = [os.path.join(build, "bin", "scrivet-render"), "--set", "Caption=" + CAPTION,
               "--out", os.path.join(folder, name + ".png")]
    return command, env


def pango_view(out):
    """pango-view writing the same text to OUT."""
    return ["pango-view", "-q", "--markup", "--font=Arial 10", "--dpi=96", "--rotate=20",
            "--antialias=gray", "--hinting=none", "--margin=65", "-t", MARKUP, "-o", out]
