#!/usr/bin/env bash
# End-to-end check of whole conversions: qvconvert converts samples/sample.ppt
# and converter/tests/data/effects.ppt (effects.fodp saved by LibreOffice:
# an entrance, a fill-colour emphasis, an exit and a motion path that play
# one after the other without clicks) into a temporary export folder.
# swf_holders.py adds to each slide movie the loads the player makes (every
# element movie of slide_<k>.xml into its holder) and swf_play.py plays it
# from the export folder. The expected boxes and points come from the decks'
# shapes (page 25.4 x 19.05 cm shown at 720 x 540 pixels, 28.35 pixels a cm).
# Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:?usage: conversion.sh <build dir>}
qvconvert="$build/tree/pptconversion/qvconvert"
[ -x "$qvconvert" ] || { echo "conversion check: qvconvert not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert() {
  "$qvconvert" "$1" "$work/$2" >"$work/$2.log" 2>&1 || { cat "$work/$2.log"; exit 1; }
  grep -q "Conversion successfully done." "$work/$2.log" || { cat "$work/$2.log"; exit 1; }
}

# play <export> <k> <name> [swf_play arguments]: slide k with its element
# movies loaded. Every slide is played, all in one browser at the end.
play() {
  local export=$work/$1 k=$2 name=$3
  shift 3
  movie=$(python3 "$here/swf_holders.py" "$export" "$k")
  # shellcheck disable=SC2086
  printf '%q ' --folder "$export" --swf "$movie" --size 720x540 --timeout 120 \
    --networking internal --screenshot "$build/conversion-check-$name.png" "$@" ${SWF_PLAY_ARGS:-} >>"$work/jobs"
  echo >>"$work/jobs"
}

convert "$root/samples/sample.ppt" sample
# Slide 1: title (2..23.4 x 2..5 cm) and subtitle (y 7..13 cm) on white.
play sample 1 sample-1 --dark-box 57,57,663,142 --dark-box 57,198,663,369 \
  --point 20,520,ffffff,16 --clear-box 0,400,720,540
# Slide 2: title (y 1..4 cm) and the three bullets (y 5..17 cm).
play sample 2 sample-2 --dark-box 57,28,663,113 --dark-box 57,142,663,482 --point 700,520,ffffff,16
# Slide 3: title, the red rectangle (3..11 x 6..12 cm) and the blue ellipse
# (14..22 x 6..12 cm), sampled away from their words; nothing below them.
play sample 3 sample-3 --dark-box 57,28,663,113 --point 113,198,cc2222,30 --point 510,204,2244cc,30 \
  --point 360,450,ffffff,16 --clear-box 0,400,720,540

convert "$root/converter/tests/data/effects.ppt" effects
# Red box "In" 1..8 x 1..6 cm appears after 1 s; blue box "Tint" 10..17 cm
# turns yellow; the green picture 19..24 cm disappears; the grey box "Go"
# (1..6 x 10..15 cm) moves 12.7 cm (360 pixels) to the right over 2 s.
# Frame 10: before every effect.
play effects 1 effects-10 --frame 10 --point 60,150,ffffff,16 --point 450,150,2244cc,30 \
  --point 610,100,22aa44,30 --point 100,400,555555,30 --point 270,400,ffffff,16 --point 460,400,ffffff,16
# Frame 80: shown, tinted and gone; the grey box half way.
play effects 1 effects-80 --frame 80 --point 60,150,cc2222,30 --point 450,150,ffcc00,40 \
  --point 610,100,ffffff,16 --point 50,400,ffffff,16 --point 270,400,555555,30 --point 460,400,ffffff,16
# Last frame: the grey box at the end of its path.
play effects 1 effects-end --frame 106 --point 60,150,cc2222,30 --point 450,150,ffcc00,40 \
  --point 610,100,ffffff,16 --point 100,400,ffffff,16 --point 270,400,ffffff,16 --point 460,400,555555,30
python3 "$here/swf_play.py" --jobs "$work/jobs" ||
  { echo "conversion check: screenshots differ (see $build/conversion-check-*.png)" >&2; exit 1; }
echo "conversion check: converted slides show the sample's shapes and the effects play as saved"
