#!/usr/bin/env bash
# Makes the Debian packages with Debian's own tools (debian/, dpkg-buildpackage): installs what
# is missing, copies the sources (what git tracks, and new files it does not ignore) into
# build-package/, builds the binary packages there and prints their paths, one a line; the
# build's log is build-package/build.log.
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
out=$(realpath -m "${1:-build-package}")
version=$(dpkg-parsechangelog -S Version)
source_dir=$out/scrivet-${version%-*}
rm -rf "$source_dir"
mkdir -p "$source_dir"
# The sources: what git knows of in a clone, else everything but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} find {} -maxdepth 0 -type f -print0 # files the work tree still has
else
  find . -path './build*' -prune -o -path ./.git -prune -o -type f -print0
fi | tar --null -T - -cf - | tar -xf - -C "$source_dir"
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes
(cd "$source_dir" && dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
ls "$out"/*.deb
