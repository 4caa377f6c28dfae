#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs every test: first a plain
# build, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc)
build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build
(cd build && ctest --output-on-failure --no-tests=error -j "$jobs")

build build-asan -DFW_SANITIZE=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp ctest --output-on-failure --no-tests=error -j "$jobs")

# Fuzz targets, built with clang; each runs FW_FUZZ_SECONDS (default 20).
# Each input is held to limits: the first fault fuzzing found was a 3 KB deck
# that made the reader allocate 2.1 GB over 8.5 seconds, which any one of
# these stops. Measured under these sanitizers, no seed takes a quarter of
# a second and no target grows past 600 MB in a run.
#   -timeout          seconds one input may run
#   -rss_limit_mb     the process's resident memory
#   -malloc_limit_mb  a single allocation
fuzz_limits=(-timeout=5 -rss_limit_mb=1536 -malloc_limit_mb=512)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFW_FUZZ=ON -DFW_TESTS=OFF >/dev/null
targets=$(cmake --build build-fuzz --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
if [ -n "$targets" ]; then
  cmake --build build-fuzz -j "$jobs" --target $targets
  for t in $targets; do
    corpus_src=""
    [ -f "build-fuzz/fuzz/$t.corpus" ] && corpus_src=$(cat "build-fuzz/fuzz/$t.corpus")
    work=build-fuzz/fuzz/$t.work
    # A temporary folder of the target's own: targets that write files put
    # them there, apart from other checkouts fuzzing on the same machine.
    tmp=$root/build-fuzz/fuzz/$t.tmp
    rm -rf "$work" "$tmp"; mkdir -p "$work" "$tmp"
    [ -n "$corpus_src" ] && [ -d "$corpus_src" ] && cp -r "$corpus_src"/. "$work"/
    echo "fuzz: $t for ${FW_FUZZ_SECONDS:-20}s"
    TMPDIR=$tmp LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp "build-fuzz/fuzz/$t" \
      -max_total_time="${FW_FUZZ_SECONDS:-20}" "${fuzz_limits[@]}" \
      -artifact_prefix="build-fuzz/fuzz/$t-" "$work" 2> "build-fuzz/fuzz/$t.log" \
      || { tail -50 "build-fuzz/fuzz/$t.log"; echo "fuzz: $t found a fault"; exit 1; }
  done
fi

# Further end-to-end checks (each a script that exits non-zero on failure).
for check in scripts/checks.d/*.sh; do
  [ -e "$check" ] || continue
  echo "check: $check"
  bash "$check" "$root/build"
done
echo "all tests passed"
