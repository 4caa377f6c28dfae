#!/usr/bin/env bash
# End-to-end check of the mask movies: a converter test writes a wipe and a
# closing circle that rest at chosen frames (the movies the build installs,
# cut after that frame); swf_play.py (beside this script) plays each in the
# Flash player emulator and checks where the mask's shape covers the stage
# (black) and where it does not (white). Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: masks.sh <build dir>}
tests="$build/converter/converter_timeline_tests"
[ -x "$tests" ] || { echo "masks check: converter_timeline_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_MASKS_CHECK_OUT="$work" "$tests" --gtest_filter='MaskCheckMovie.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# play <movie> <point>...: x,y,expected colour,tolerance; stage 100 x 100 pixels.
play() {
  local movie=$1
  shift
  local args=()
  for p in "$@"; do args+=(--point "$p"); done
  printf '%q ' --swf "$work/$movie.swf" --size 100x100 --timeout 90 \
    --screenshot "$build/masks-check-$movie.png" "${args[@]}" >>"$work/jobs"
  echo >>"$work/jobs"
}

# The wipe from the right at 10 and 20 of 25 frames: the right 40 %, then 80 %.
play wipe_right_entrance_10 80,50,000000,16 65,10,000000,16 55,50,ffffff,16 20,90,ffffff,16
play wipe_right_entrance_20 30,50,000000,16 25,90,000000,16 15,50,ffffff,16 5,10,ffffff,16
# The circle closing in: a ring round a hole of radius 14 pixels, then only
# the corners outside a radius of 57 pixels.
play circle_in_entrance_20 50,50,ffffff,16 50,30,000000,16 5,5,000000,16 95,50,000000,16
play circle_in_entrance_5 50,50,ffffff,16 50,5,ffffff,16 3,3,000000,16 97,97,000000,16 10,50,ffffff,16
python3 "$here/swf_play.py" --jobs "$work/jobs"
echo "masks check: the wipe and the circle cover the expected parts of the stage"
