#!/usr/bin/env bash
# Plays a movie with pictures and embedded-font text, made by the converter's
# SWF tests, in the Flash player emulator and checks pixels of the stage.
# $1: the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?build folder}
tests="$build/converter/converter_lib_swf_tests"
scratch="$build/converter/converter_lib_swf_tests.scratch"
ruffle="$root/node_modules/@ruffle-rs/ruffle"
[ -f "$ruffle/ruffle.js" ] || bash "$root/scripts/setup.d/media.sh"
"$tests" --gtest_filter='MediaCheckMovie.*' >/dev/null
python3 "$root/scripts/checks.d/media_ruffle.py" "$ruffle" "$scratch/media_check.swf" \
  "$scratch/media_check.expect" 240 120 "$scratch/media_check.png"
