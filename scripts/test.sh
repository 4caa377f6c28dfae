#!/usr/bin/env bash
# Sets up the machine, builds the suite once and runs every test in that
# build: clang with AddressSanitizer and UndefinedBehaviorSanitizer (every
# report fatal) and the fuzzers' coverage counters in every library, so that
# the same objects serve the tests, the fuzz targets (each run for
# FW_FUZZ_SECONDS, default 20, as tests of the label fuzz) and the
# end-to-end checks of scripts/checks.d (label tools). One ctest run
# schedules them all over the machine's cores.
#
#   scripts/test.sh                 everything
#   scripts/test.sh -L unit         only the tests of one label (unit, corpus,
#                                   tools, fuzz); any ctest arguments pass on
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc)
build=${FW_TEST_BUILD:-build-test}
start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DFW_SANITIZE=ON -DFW_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs"
echo "test: built in $(( $(date +%s) - start ))s"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" "$@" 2>&1 | tee ctest.out

# Under CI every test runs: the one that may skip is the sound card's, as CI
# machines have no sound card.
if [ "${CI:-}" = "true" ]; then
  skipped=$(sed -n '/^The following tests did not run:/,/^$/p' ctest.out | grep -E '\(Skipped\)' |
    grep -v 'AudioTest\.AlsaCardRecordsAndPlaysWhereThereIsOne' || true)
  if [ -n "$skipped" ]; then
    echo "test: under CI these tests skipped:"
    echo "$skipped"
    exit 1
  fi
fi
echo "test: all tests passed in $(( $(date +%s) - start ))s"
