#!/usr/bin/env bash
# End-to-end check of static text: a converter test writes a slide of texts
# in the installed fonts (bulleted paragraphs, a tabbed line, a text box
# turned a quarter turn, a text hyperlink) and the font movie they import,
# into one folder; swf_play.py (beside this script) plays the slide from
# that folder, so the import of fonts/<name>.swf resolves, and looks for dark
# pixels inside each line's box and none far from the texts; then plays the
# second slide of runs and faces and checks it with text_runs.py. Gets the
# build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: text.sh <build dir>}
tests="$build/converter/converter_shapes_tests"
[ -x "$tests" ] || { echo "text check: converter_shapes_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/export"
FW_TEXT_CHECK_OUT="$work/export" "$tests" --gtest_filter='TextCheckMovie.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }
[ -n "$(find "$work/export/fonts" -name '*.swf')" ] || { echo "text check: no font movie written" >&2; exit 1; }

args=()
while read -r kind box; do
  case "$kind" in
    dark) args+=(--dark-box "$box") ;;
    clear) args+=(--clear-box "$box") ;;
    *) echo "text check: unknown line in boxes.txt: $kind" >&2; exit 1 ;;
  esac
done <"$work/export/boxes.txt"
python3 "$here/swf_play.py" --folder "$work/export" --swf slide.swf --size 720x540 --timeout 90 \
  --screenshot "$build/text-check.png" "${args[@]}" ${SWF_PLAY_ARGS:-}
echo "text check: texts play in their fonts inside their boxes"

# The second slide: runs of three faces and sizes on one baseline without
# gaps, a Wingdings bullet as its symbol, a missing roman face with serifs.
python3 "$here/swf_play.py" --folder "$work/export" --swf runs.swf --size 720x540 --timeout 90 \
  --wait 2 --dark-box 40,40,680,120 --dark-box 40,180,100,260 --dark-box 40,300,680,460 \
  --screenshot "$build/text-runs-check.png" ${SWF_PLAY_ARGS:-}
python3 "$here/text_runs.py" "$build/text-runs-check.png" "$work/export/runs.txt"
echo "text check: runs share a baseline, symbol bullets and serif faces show"
