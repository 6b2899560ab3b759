#!/usr/bin/env bash
# Renders the pictures of docs/markup.md with scrivet-render itself, one batch line each, each
# cut to its ink with a margin of 8 pixels ("trim"). Usage: scripts/markup-pictures.sh [BUILD]
# (default build/, which scripts/setup.sh makes). The control is registered in a private
# registry in a temporary folder; nothing of the user's is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/markup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SCRIVET_REGISTRY=$work/registry.json QT_QPA_PLATFORM=offscreen
"$build/bin/scrivet-register" "$build/lib/libscrivet.so" >/dev/null
mkdir -p "$out"

# name|caption: each picture is one caption on a fresh control, its pen 8 pixels (120 twips) in
# from the top left unless it moves, so that the margin is not cut off at the surface's edge.
pictures=(
  'plain|Plain text in Arial 10 points'
  'italic|upright <i>italic</i> upright'
  'underline|plain <u>underlined</u> plain'
  'strike|plain <s>struck out</s> plain'
  'weight|<w=1>w=1 <w=4>w=4 (400, normal) <w=7>w=7 (700, bold) <w=9>w=9'
  'size|<z=8>8 pt <z=10>10 pt <z=14>14 pt <z=20>20 pt'
  'face|<f=Arial>Arial <f=Times New Roman>Times New Roman <f=Courier New>Courier New'
  'colour-number|<t=255>255 is red <t=16711680>16711680 is blue'
  'colour-rgb|<t=rgb(0,128,0)>rgb(0,128,0) <t=rgb(255, 128, 0)>rgb(255, 128, 0)'
  'colour-qbcolor|<t=qbcolor(1)>1 <t=qbcolor(4)>4 <t=qbcolor(9)>9 <t=qbcolor(12)>12 <t=qbcolor(13)>13'
  'rotate|<y=1500><r=450>up at 45 degrees<r=0><x=2400><y=600>level<r=-900><x=2400><y=900>down'
  'position|<x=0><y=0>top left<x=2880><y=1650>x=2880 y=1650<x=120><y=3240>x=120 y=3240'
  'escape-bracket|Type \<i> for italic'
  'escape-backslash|C:\\<i>italic after one backslash'
  'demo|<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!'
)
# A caption as a JSON string: backslashes and quotes escaped (the captions hold no other
# character JSON must escape).
json() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}
pen='["DrawX", 120], ["DrawY", 120]'
jobs=$work/jobs.jsonl
for entry in "${pictures[@]}"; do
  name=${entry%%|*}
  echo "{\"set\": [$pen, [\"Caption\", $(json "${entry#*|}")]], \"out\": $(json "$out/$name.png"), \"trim\": 8}"
done >"$jobs"
# Word wrap: the same long run without and with WrapText, from the left edge, where wrapped lines
# start.
wrapped=$(json "A run of text that is far longer than the control is wide, printed word by word")
echo "{\"set\": [[\"DrawY\", 120], [\"Caption\", $wrapped]], \"out\": $(json "$out/wrap-off.png"), \"trim\": 8}" >>"$jobs"
echo "{\"set\": [[\"DrawY\", 120], [\"WrapText\", true], [\"Caption\", $wrapped]], \"out\": $(json "$out/wrap-on.png"), \"trim\": 8}" >>"$jobs"
# A picture to lay over anything: transparent, cut to its ink with a small margin.
title=$(json "<z=20><w=7><t=rgb(200,40,40)>Scrivet <w=4><i><t=rgb(40,40,160)>titles")
echo "{\"set\": [$pen, [\"Caption\", $title]], \"out\": $(json "$out/transparent.png"), \"trim\": 4, \"transparent\": true}" >>"$jobs"
"$build/bin/scrivet-render" --batch "$jobs" >"$work/results.jsonl"
if grep -v '"status":0' "$work/results.jsonl"; then
  echo "markup-pictures: a caption did not render cleanly (above)" >&2
  exit 1
fi
echo "markup-pictures: wrote $(wc -l <"$jobs") pictures to $out/"
