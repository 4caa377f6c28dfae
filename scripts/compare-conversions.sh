#!/usr/bin/env bash
# Converts the corpus with one build and compares two such runs file by
# file: the check that a change of the reader or of the writers left the
# converter's output as it was.
#
#   scripts/compare-conversions.sh convert BUILD-DIR OUT-DIR [DECK.ppt ...]
#   scripts/compare-conversions.sh compare OUT-A OUT-B
#
# convert runs BUILD-DIR/tree/pptconversion/qvconvert on every deck (without
# decks: every .ppt of ../shared/corpus/ppt), each into OUT-DIR/<deck name>/,
# with an empty configuration folder of its own, and writes qvconvert's exit
# status beside it as <deck name>.status. JOBS decks convert at once
# (default 4); the cores are the caller's (taskset). Use a build without
# sanitizers: under faketime a sanitizer build hangs as it starts. Date and time fields
# show the clock: where faketime is installed every run starts its clock at
# the same moment, so that they come out alike (without it a deck that
# shows the time differs between runs that fall in different seconds).
#
# compare walks both folders and prints every file that one run has and the
# other has not, and every file whose content differs. What differs from run
# to run is taken out first: compressed movies (CWS) are compared by their
# header and inflated body, so that a change of zlib's output alone is not
# counted; the font movies of a deck get names made afresh by each run, so
# each such name (in file names and contents alike) is replaced by its place
# in the order presentation.xml names them; Statistics.xml's conversion time
# is left out;
# and the conversion log (convertLog.html), which holds the run's times and
# paths, is not compared. Exit status 0 when the two runs are the same, 1
# when they differ, 2 for a wrong command line. The last line also counts
# the decks that neither run converted (an exit status other than 0 in
# both): they compare as the same, but show nothing of the converter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '6,7p' "$0" | sed 's/^# *//' >&2
  exit 2
}

convert() {
  local build=$1 out=$2
  shift 2
  local qvconvert=$build/tree/pptconversion/qvconvert
  # qvconvert starts QvSwfMaker beside it: without it every deck fails alike
  # and two runs would compare as the same.
  for program in qvconvert QvSwfMaker; do
    [ -x "$build/tree/pptconversion/$program" ] ||
      { echo "compare-conversions: $program not built in $build" >&2; exit 1; }
  done
  local decks=("$@")
  [ ${#decks[@]} -gt 0 ] || decks=("$root"/../shared/corpus/ppt/*.ppt)
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  start=""
  command -v faketime >/dev/null && start="@2001-02-03 04:05:06"
  export qvconvert out start
  printf '%s\0' "${decks[@]}" | xargs -0 -n 1 -P "${JOBS:-4}" bash -c '
    deck=$1
    name=$(basename "$deck" .ppt)
    rm -rf "$out/$name" "$out/$name.config"
    mkdir -p "$out/$name" "$out/$name.config"
    status=0
    run=("$qvconvert")
    [ -z "$start" ] || run=(faketime -f "$start" "$qvconvert")
    "${run[@]}" --config-folder "$out/$name.config" "$deck" "$out/$name" >/dev/null 2>&1 || status=$?
    rm -rf "$out/$name.config"
    echo "$status" >"$out/$name.status"
  ' _
  echo "compare-conversions: ${#decks[@]} deck(s) converted into $out"
}

compare() {
  python3 - "$1" "$2" <<'EOF'
import os
import re
import sys
import zlib

LEFT_OUT = {"convertLog.html"}
FONT = re.compile(rb"^fonts/([0-9A-F]{32})\.swf$")
TIME = re.compile(rb"<conversiontime>[^<]*</conversiontime>")


def inflated(data):
    if data[:3] == b"CWS" and len(data) >= 8:
        try:
            return b"FWS" + data[3:8] + zlib.decompress(data[8:])
        except zlib.error:
            pass
    return data


def run(top):
    """Relative path -> content, with what differs from run to run taken out."""
    raw = {}
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        for f in filenames:
            if f in LEFT_OUT:
                continue
            full = os.path.join(dirpath, f)
            raw[os.path.relpath(full, top)] = inflated(open(full, "rb").read())
    # The font movies' names, deck by deck: each becomes its place in the
    # order the deck's presentation.xml names them, as long as the name was
    # (so that lengths inside the movies hold).
    names = {}
    for rel, data in raw.items():
        deck, _, inner = rel.partition(os.sep)
        m = FONT.match(inner.replace(os.sep, "/").encode())
        if m:
            names.setdefault(deck, {})[m.group(1)] = None
    for deck, fonts in names.items():
        listed = raw.get(os.path.join(deck, "presentation.xml"), b"")
        order = sorted(fonts, key=lambda n: (listed.find(n) < 0, listed.find(n), n))
        for i, n in enumerate(order):
            fonts[n] = b"FONT%028d" % i
    out = {}
    for rel, data in raw.items():
        deck, _, inner = rel.partition(os.sep)
        for old, new in names.get(deck, {}).items():
            data = data.replace(old, new)
            rel = rel.replace(old.decode(), new.decode())
        if inner == "Statistics.xml":
            data = TIME.sub(b"<conversiontime/>", data)
        out[rel] = data
    return out


a, b = sys.argv[1], sys.argv[2]
for top in (a, b):
    if not os.path.isdir(top):
        sys.exit("compare-conversions: %s is not a folder" % top)
ra, rb = run(a), run(b)
problems = 0
for rel in sorted(set(ra) - set(rb)):
    print("only in %s: %s" % (a, rel))
    problems += 1
for rel in sorted(set(rb) - set(ra)):
    print("only in %s: %s" % (b, rel))
    problems += 1
same = sorted(set(ra) & set(rb))
for rel in same:
    if ra[rel] != rb[rel]:
        print("differs: %s" % rel)
        problems += 1
failed = [rel for rel in same if rel.endswith(".status") and ra[rel].strip() != b"0"]
print("compare-conversions: %d file(s) compared, %d difference(s), %d deck(s) that neither run converted"
      % (len(same), problems, len(failed)))
sys.exit(1 if problems else 0)
EOF
}

[ $# -ge 1 ] || usage
case "$1" in
  convert) [ $# -ge 3 ] || usage; shift; convert "$@" ;;
  compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
  *) usage ;;
esac
