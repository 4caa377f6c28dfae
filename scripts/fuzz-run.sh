#!/usr/bin/env bash
# Runs one fuzz target for FW_FUZZ_SECONDS (default 20), seeded from the
# folder its .corpus file names; ctest runs it as a test of the label fuzz.
#   fuzz-run.sh <build>/fuzz <target>
# Each input is held to limits: the first fault fuzzing found was a 3 KB deck
# that made the reader allocate 2.1 GB over 8.5 seconds, which any one of
# these stops. Measured under these sanitizers, no seed takes a quarter of
# a second.
#   -timeout          seconds one input may run
#   -rss_limit_mb     the process's resident memory
#   -malloc_limit_mb  a single allocation
# Any report of AddressSanitizer or UndefinedBehaviorSanitizer ends the run
# as a fault (the build makes every such report fatal). A fault leaves its
# input beside the target as <target>-crash-<hash> (or -leak-, -timeout-,
# -oom-) and the log's tail on the output.
set -euo pipefail
dir=${1:?usage: fuzz-run.sh <fuzz folder> <target>}
t=${2:?usage: fuzz-run.sh <fuzz folder> <target>}
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FW_FUZZ_SECONDS:-20}
limits=(-timeout=5 -rss_limit_mb=1536 -malloc_limit_mb=512)
work=$dir/$t.work
# A temporary folder of the target's own: targets that write files put them
# there, apart from other checkouts fuzzing on the same machine.
tmp=$dir/$t.tmp
rm -rf "$work" "$tmp"
mkdir -p "$work" "$tmp"
if [ -f "$dir/$t.corpus" ]; then
  seeds=$(cat "$dir/$t.corpus")
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
fi
echo "fuzz: $t for ${seconds}s"
if ! TMPDIR=$tmp \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
  "$dir/$t" -max_total_time="$seconds" "${limits[@]}" -artifact_prefix="$dir/$t-" "$work" \
  2>"$dir/$t.log"; then
  tail -60 "$dir/$t.log"
  echo "fuzz: $t found a fault; its input is in $dir"
  exit 1
fi
grep -E '^(Done|#[0-9]+ *DONE)' "$dir/$t.log" | tail -1 || true
rm -rf "$tmp"
