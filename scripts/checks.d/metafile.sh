#!/usr/bin/env bash
# End-to-end check of the metafile interpreter: a real enhanced metafile
# written by LibreOffice (converter/metafile/tests/data/metafile/drawing.emf) is
# converted to vector shapes, text and bitmaps in a slide-sized movie, played
# in the Flash player emulator, and the main colours are checked where they
# belong (swf_play.py beside this script). Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: metafile.sh <build dir>}
tests="$build/converter/converter_metafile_tests"
[ -x "$tests" ] || { echo "metafile check: converter_metafile_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_METAFILE_MOVIE_OUT="$work/metafile.swf" "$tests" --gtest_filter='MetafileMovieTest.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# x,y,expected colour,tolerance per channel; stage 720 x 540 pixels. The
# drawing (400 x 300 px, in 0.01 mm from 364 units before the picture's
# corner) fills 720 x 527 pixels of the stage.
points=(
  157,109,ff0000,24     # red rectangle
  534,128,0000ff,24     # blue ellipse
  205,437,00c000,24     # green triangle
  553,263,ffffff,24     # white background between the shapes
  68,283,ffc000,40      # bitmap, orange half
  108,283,0080ff,40     # bitmap, blue half
  360,536,808080,8      # below the picture: the stage, cut off by the frame clip
)
args=()
for p in "${points[@]}"; do args+=(--point "$p"); done
python3 "$here/swf_play.py" --swf "$work/metafile.swf" --size 720x540 --timeout 90 \
  --screenshot "$build/metafile-movie.png" "${args[@]}"
echo "metafile check: a real metafile plays with its colours where they belong"
