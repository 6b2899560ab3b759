"""What the package's tests share: the build's scrivet-render, run as a script runs it."""

import os
import subprocess
from pathlib import Path

import pytest


@pytest.fixture
def render_tool(tmp_path: Path):
    """Runs scrivet-render with the options, writing its picture to a file of that suffix, and
    gives the picture's bytes and the exit status."""

    def run(options: list, suffix: str = ".png"):
        out = tmp_path / f"tool{suffix}"
        done = subprocess.run([os.environ["SCRIVET_RENDER"], *options, "--out", str(out)],
                              capture_output=True, check=False)
        assert done.returncode in (0, 3), done.stderr.decode()
        return out.read_bytes(), done.returncode

    return run
