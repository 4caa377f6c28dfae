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
# other has not, and every file whose content differs. Movies (SWF) are
# compared tag by tag after decompression: the movie's body inflated (CWS),
# then in each tag the zlib data inflated (lossless bitmaps, the alpha plane
# of a JPEG with alpha; movie clips tag by tag too), so that the compressor
# and its level may change while what a player shows stays the same; the
# header's file length, which follows from them, is left out. A movie that
# differs is told with its first differing tag (its place, code and name)
# and how many differ. What differs from run to run is taken out first: the
# font movies of a deck get names made afresh by each run, so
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


TAG_NAMES = {0: "End", 1: "ShowFrame", 2: "DefineShape", 9: "SetBackgroundColor", 12: "DoAction",
             19: "SoundStreamBlock", 20: "DefineBitsLossless", 21: "DefineBitsJPEG2",
             26: "PlaceObject2", 32: "DefineShape3", 33: "DefineText2", 34: "DefineButton2",
             35: "DefineBitsJPEG3", 36: "DefineBitsLossless2", 37: "DefineEditText",
             39: "DefineSprite", 45: "SoundStreamHead2", 48: "DefineFont2", 56: "ExportAssets",
             57: "ImportAssets", 62: "DefineFontInfo2"}
INFLATED = b"\0inflated\0"


def inflate_or_keep(head, packed):
    try:
        return head + INFLATED + zlib.decompress(packed)
    except zlib.error:
        return head + packed


def canonical_tag(code, body, depth):
    """A tag's body with its zlib data inflated."""
    if code in (20, 36) and len(body) >= 7:
        head = 8 if body[2] == 3 else 7
        return inflate_or_keep(body[:head], body[head:])
    if code == 35 and len(body) >= 6:
        offset = int.from_bytes(body[2:6], "little")
        if 6 + offset <= len(body):
            return inflate_or_keep(body[:6 + offset], body[6 + offset:])
    if code == 39 and len(body) >= 4 and depth < 8:
        return body[:4] + canonical_tags(body, 4, depth + 1)
    return body


def canonical_tags(data, pos, depth):
    """The tags from pos on, each as code (2 bytes), length (4) and body."""
    out = bytearray()
    while pos + 2 <= len(data):
        word = int.from_bytes(data[pos:pos + 2], "little")
        pos += 2
        code, length = word >> 6, word & 0x3F
        if length == 0x3F:
            length = int.from_bytes(data[pos:pos + 4], "little")
            pos += 4
        body = canonical_tag(code, data[pos:pos + length], depth)
        pos += length
        out += code.to_bytes(2, "little") + len(body).to_bytes(4, "little") + body
        if code == 0:
            break
    return bytes(out) + data[pos:]


def canonical_movie(data):
    """A movie as "SWF", version, stage, rate and count, then its tags."""
    if data[:3] == b"CWS" and len(data) >= 8:
        try:
            data = b"FWS" + data[3:8] + zlib.decompress(data[8:])
        except zlib.error:
            return data
    if data[:3] != b"FWS" or len(data) < 9:
        return data
    bits = data[8] >> 3
    start = 8 + (5 + 4 * bits + 7) // 8 + 4
    return b"SWF" + data[3:4] + data[8:start] + canonical_tags(data, start, 0)


def split_tags(movie):
    """The tags of a canonical movie: (code, bytes) each, then what follows."""
    if movie[:3] != b"SWF" or len(movie) < 5:
        return None
    bits = movie[4] >> 3
    pos = 4 + (5 + 4 * bits + 7) // 8 + 4
    tags = []
    while pos + 6 <= len(movie):
        code = int.from_bytes(movie[pos:pos + 2], "little")
        length = int.from_bytes(movie[pos + 2:pos + 6], "little")
        tags.append((code, movie[pos:pos + 6 + length]))
        pos += 6 + length
        if code == 0:
            break
    return tags


def tag_difference(a, b):
    """Where two canonical movies part: the first differing tag and the count."""
    ta, tb = split_tags(a), split_tags(b)
    if ta is None or tb is None:
        return ""
    if a[:4 + (5 + 4 * (a[4] >> 3) + 7) // 8 + 4] != b[:4 + (5 + 4 * (b[4] >> 3) + 7) // 8 + 4]:
        return " (header)"
    differing = [i for i in range(max(len(ta), len(tb)))
                 if i >= len(ta) or i >= len(tb) or ta[i] != tb[i]]
    if not differing:
        return ""
    i = differing[0]
    code = (ta[i] if i < len(ta) else tb[i])[0]
    return " (tag %d, %d %s, first of %d differing tags; %d and %d tags)" % (
        i, code, TAG_NAMES.get(code, "?"), len(differing), len(ta), len(tb))


def run(top):
    """Relative path -> content, with what differs from run to run taken out."""
    raw = {}
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        for f in filenames:
            if f in LEFT_OUT:
                continue
            full = os.path.join(dirpath, f)
            raw[os.path.relpath(full, top)] = canonical_movie(open(full, "rb").read())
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
        print("differs: %s%s" % (rel, tag_difference(ra[rel], rb[rel])))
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
