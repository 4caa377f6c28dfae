#!/usr/bin/env bash
# End-to-end check of pictures and embedded fonts: a converter test writes a
# movie with a colour-mapped picture, a JPEG picture, a picture with a
# transparent colour and the text "HI" in an embedded Liberation Sans font;
# swf_play.py (beside this script) plays it in the Flash player emulator and
# checks the colours at chosen points. Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: media.sh <build dir>}
tests="$build/converter/converter_media_tests"
[ -x "$tests" ] || { echo "media check: converter_media_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_MEDIA_CHECK_OUT="$work/media.swf" "$tests" --gtest_filter='MediaCheckMovie.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# x,y,expected colour,tolerance per channel; stage 240 x 120 pixels.
points=(
  15,30,ff0000,24       # colour-mapped picture, red half
  45,30,0000ff,24       # its blue half
  80,30,00c000,40       # JPEG picture, passed through
  115,30,ffd000,24      # picture with a transparent colour: the kept half
  145,30,ffffff,24      # the keyed half shows the white stage
  166,30,000000,60      # left stem of the H
  178,15,ffffff,60      # inside the H above its bar
  178,27,000000,60      # the bar of the H
  204,30,000000,60      # the I
  220,30,ffffff,24      # past the text
  120,100,ffffff,24     # stage below the pictures
)
args=()
for p in "${points[@]}"; do args+=(--point "$p"); done
python3 "$here/swf_play.py" --swf "$work/media.swf" --size 240x120 --timeout 90 \
  --screenshot "$build/media-check.png" "${args[@]}"
echo "media check: pictures and embedded-font text play with the expected colours"
