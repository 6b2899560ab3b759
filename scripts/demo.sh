#!/usr/bin/env bash
# Installs what is missing, builds, registers the control in the user's registry and starts
# showlet on the user's display. Where no display is set, it says so, runs the demo in a
# virtual X server, saves a screenshot after two seconds and says where.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build/bin/scrivet-register build/lib/libscrivet.so

if [ -n "${DISPLAY:-}" ]; then
  echo "demo: starting showlet on display $DISPLAY (close its window to end it)"
  exec build/bin/showlet
fi

echo "demo: no display is set (DISPLAY is empty), so showlet runs in a virtual X server (Xvfb)"
work=$(mktemp -d)
xvfb_pid=
showlet_pid=
cleanup() {
  [ -n "$showlet_pid" ] && kill "$showlet_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "demo: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "demo: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

DISPLAY=$display build/bin/showlet &
showlet_pid=$!
sleep 2
if ! kill -0 "$showlet_pid" 2>/dev/null; then
  wait "$showlet_pid" || true
  echo "demo: showlet ended early" >&2
  exit 1
fi

shot="$PWD/build/showlet-screenshot.png"
title="Scrivet ActiveX Control Demo"
window=$(DISPLAY=$display xwininfo -name "$title" 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
DISPLAY=$display import -window "${window:-root}" "$shot"
echo "demo: showlet ran on virtual display $display; screenshot after two seconds saved to $shot"
