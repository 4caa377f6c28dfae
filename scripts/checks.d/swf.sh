#!/usr/bin/env bash
# End-to-end check of the SWF writer: the demo-movie test writes a movie with
# solid, gradient and bitmap fills, a line, a sprite, an embedded font with
# static and edit text, a button and frame actions; the movie is played in
# the Flash player emulator inside headless Chromium and the colours at chosen
# points of the screenshot are checked (swf_play.py beside this script, which
# other checks reuse for their own movies). Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: swf.sh <build dir>}
tests="$build/converter/converter_swf_tests"
[ -x "$tests" ] || { echo "swf check: converter_swf_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_SWF_DEMO_OUT="$work/demo.swf" "$tests" --gtest_filter='SwfDemoMovieTest.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# x,y,expected colour,tolerance per channel; stage 400 x 300 pixels.
points=(
  5,5,ffffff,8          # background
  60,50,ff0000,8        # solid fill inside a sprite
  140,50,000df2,24      # gradient, blue end
  230,50,00807f,24      # gradient, middle
  320,50,00f30c,24      # gradient, green end
  30,130,ff0000,8       # bitmap texels: red, green, blue, yellow
  70,130,00ff00,8
  30,170,0000ff,8
  70,170,ffff00,8
  250,205,000000,24     # 6-pixel line along y = 205
  250,198,ffffff,24     # beside the line
  340,150,ff8000,8      # button, up state
  225,275,ff00ff,8      # static text glyph
  267,241,00ffff,8      # edit text, first glyph
  307,241,00ffff,8      # second glyph: written by the frame actions
  287,241,ffffff,24     # between the glyphs
)
args=()
for p in "${points[@]}"; do args+=(--point "$p"); done
python3 "$here/swf_play.py" --swf "$work/demo.swf" --size 400x300 --timeout 90 \
  --screenshot "$build/swf-demo.png" "${args[@]}"
echo "swf check: demo movie plays with the expected colours"

# Edges longer than one edge record can move (65535 twips): the movie of a
# 200,000-twip line and a shape of long straight and curved edges is read
# by a parser of its own (swf_shapes.py), which must find every corner, then
# played: the area blue, the line red across the whole stage, white where
# the curve leaves the corner out.
FW_SWF_LONG_EDGE_OUT="$work/long_edges.swf" "$tests" --gtest_filter='SwfDemoMovieTest.WritesTheLongEdgeMovie' \
  >"$work/long.log" 2>&1 || { cat "$work/long.log"; exit 1; }
python3 "$here/swf_shapes.py" "$work/long_edges.swf" --visits 0:200000,0 --visits 0:200000,150000 \
  --visits 0:0,0 --visits 1:200000,75000 >/dev/null
long_points=(
  390,10,0000ff,24      # inside the area
  300,270,0000ff,24     # inside, above the curve
  300,293,ffffff,24     # below the curve
  10,290,ffffff,24      # the corner the curve leaves out
  20,150,ff0000,24      # the line, near its start
  200,150,ff0000,24
  385,150,ff0000,24     # near its end, 190,000 twips along
)
args=()
for p in "${long_points[@]}"; do args+=(--point "$p"); done
python3 "$here/swf_play.py" --swf "$work/long_edges.swf" --size 400x300 --timeout 90 \
  --screenshot "$build/swf-long-edges.png" "${args[@]}"
echo "swf check: long edges parse and play"
