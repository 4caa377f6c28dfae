#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs the converter's start-up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DFW_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
