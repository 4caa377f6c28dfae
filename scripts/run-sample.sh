#!/usr/bin/env bash
# Sets up the machine, builds the suite and converts the sample presentation
# into build/sample-out/ the way the publishing library runs the converter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target QvSwfMaker qvconvert
rm -rf build/sample-out && mkdir -p build/sample-out
build/tree/pptconversion/qvconvert samples/sample.ppt build/sample-out
echo "output: build/sample-out (presentation.xml, slide movies, convertLog.html, Statistics.xml)"
