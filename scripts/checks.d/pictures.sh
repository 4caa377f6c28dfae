#!/usr/bin/env bash
# End-to-end check of the picture movies: a converter test writes the movies
# of one picture (left half red, right half green) shown in colour, in grey
# and in black and white by three shapes; swf_play.py (beside this script)
# plays each in the Flash player emulator and checks both halves. The colour
# movie is shared and carries no shape's brightness. Gets the build folder
# as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: pictures.sh <build dir>}
tests="$build/converter/converter_shapes_tests"
[ -x "$tests" ] || { echo "pictures check: converter_shapes_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_PICTURES_CHECK_OUT="$work" "$tests" --gtest_filter='PictureCheckMovie.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# play <movie> <left colour> <right colour>: the stage is the picture, 100 x 60 pixels.
play() {
  printf '%q ' --swf "$work/$1.swf" --size 100x60 --timeout 90 \
    --screenshot "$build/pictures-check-$1.png" --point "25,30,$2,16" --point "75,30,$3,16" >>"$work/jobs"
  echo >>"$work/jobs"
}
play picture_00001 ff0000 00ff00
play picture_00001_0000000006 4c4c4c 959595
play picture_00001_0000000007 000000 ffffff
python3 "$here/swf_play.py" --jobs "$work/jobs"
echo "pictures check: the colour, grey and black-and-white movies show the picture in their colours"
