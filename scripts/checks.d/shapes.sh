#!/usr/bin/env bash
# End-to-end check of the shape export: a converter test draws preset shapes
# through the shape export (solid, gradient and turned fills, a dashed line,
# a flipped triangle, a group, a shape with a hyperlink, a filled and an
# unfilled action button, a scheme-coloured line with an arrowhead) into a
# slide-sized movie; swf_play.py (beside this
# script) plays it in the Flash player emulator and checks the colours at
# chosen points. Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: shapes.sh <build dir>}
tests="$build/converter/converter_shapes_tests"
[ -x "$tests" ] || { echo "shapes check: converter_shapes_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_SHAPES_CHECK_OUT="$work/shapes.swf" "$tests" --gtest_filter='ShapeCheckMovie.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# x,y,expected colour,tolerance per channel; stage 720 x 540 pixels.
points=(
  70,60,ff0000,16       # red rectangle
  210,60,0000ff,16      # blue ellipse, centre
  153,23,ffffff,16      # outside the ellipse, inside its box
  350,60,800080,48      # red-to-blue gradient, halfway
  460,40,000000,40      # first long dash (430..486)
  502,40,ffffff,40      # the gap after it
  90,200,00ff00,16      # green square turned 45 degrees: centre
  90,140,00ff00,16      # above its box's top edge, inside the turned square
  44,154,ffffff,16      # the box's corner, left bare by the turn
  290,160,ffff00,16     # flipped right triangle: filled at the top right
  210,160,ffffff,16     # bare at the top left
  375,175,ff00ff,16     # the group's child, top left quarter of the group
  425,225,ffffff,16     # the rest of the group's box
  550,200,ff8000,16     # the linked shape: its button is invisible
  120,350,0000ff,40     # filled action button, face
  330,350,ffffff,16     # unfilled action button: transparent face
  250,350,000000,80     # and its outline
  650,450,ffffff,8      # bare stage
  560,500,00c000,24     # the scheme-coloured line (scheme colour 6)
  684,507,00c000,24     # its arrowhead, beside the line: the line's colour
  684,515,ffffff,24     # beside the head
)
args=()
for p in "${points[@]}"; do args+=(--point "$p"); done
# Every movie is played in one browser at the end.
queue() { printf '%q ' "$@" >>"$work/jobs"; echo >>"$work/jobs"; }
queue --swf "$work/shapes.swf" --size 720x540 --timeout 90 --screenshot "$build/shapes-check.png" "${args[@]}"

# Preset shapes of real slides (53446.ppt and the Jankovic deck of the
# corpus), with their texts: the test writes one folder per slide with its
# movie, the font movie its texts import (fonts/<name>.swf), its stage size
# and the points and colours its shapes must show, moved off the texts. Each
# movie is played from its folder so that the import resolves.
mkdir -p "$work/corpus"
FW_SHAPES_CORPUS_OUT="$work/corpus" "$tests" --gtest_filter='ShapeCorpusMovie.*' >"$work/corpus.log" 2>&1 ||
  { cat "$work/corpus.log"; exit 1; }
slides=$(find "$work/corpus" -name slide.swf | sort)
if [ -z "$slides" ]; then
  if [ "${CI:-}" = true ]; then echo "shapes check: no corpus under CI" >&2; exit 1; fi
  echo "shapes check: no corpus here, the real slides are not played"
fi
for swf in $slides; do
  dir=$(dirname "$swf")
  args=()
  while read -r p; do args+=(--point "$p"); done <"$dir/points.txt"
  [ -n "$(find "$dir/fonts" -name '*.swf' 2>/dev/null)" ] ||
    { echo "shapes check: no font movie beside $swf" >&2; exit 1; }
  queue --folder "$dir" --swf slide.swf --size "$(cat "$dir/size.txt")" --timeout 90 \
    --screenshot "$build/shapes-$(basename "$dir").png" "${args[@]}"
done
python3 "$here/swf_play.py" --jobs "$work/jobs"
echo "shapes check: drawn shapes play with the expected colours"
echo "shapes check: the preset shapes of real slides play in their fill colours, beside their texts"
