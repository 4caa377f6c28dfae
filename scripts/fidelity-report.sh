#!/usr/bin/env bash
# Fidelity report (run by hand, not by the test command): converts every deck
# of the corpus with qvconvert, renders each slide with the Flash player
# emulator (checks.d/swf_play.py, the element movies loaded into their holders
# by checks.d/swf_holders.py) and with LibreOffice Impress (the deck as PDF,
# one picture a page), compares the two as grey pictures of 96 x 72 pixels
# (structural similarity, scripts/checks.d/slide_similarity.py) and prints the
# median, the worst slides and, for every slide below 0.5, what the reader
# can check as its cause. Installs libreoffice-impress and poppler-utils
# where they are missing.
#
#   scripts/fidelity-report.sh [--build DIR] [--max-slides N] [--jobs N] [DECK.ppt ...]
#
# Without decks: every .ppt of ../shared/corpus/ppt. The pictures and a
# table (similarity, deck, slide) stay in $FIDELITY_OUT (default
# build/fidelity); --jobs N works on N decks at once (default 1).
#
# Both sides show the same thing at the same scale:
# - the slide area: the converter draws a slide into the top left 800 x 600
#   pixels of a 826 x 620 movie, and the lesson player shows that area alone;
#   the movie is played at its own size and cut to the area, LibreOffice's
#   page is drawn at 800 x 600;
# - the slide's end state: LibreOffice prints a slide with every shape shown,
#   so the movie is stopped on its last frame, after every build (on click
#   or timed) has run, not on its first frame, where on-click builds are
#   still hidden;
# - white stage and page, both anti-aliased, and box-averaged to 96 x 72
#   before comparing, so that a pixel's worth of placement or of glyph
#   hinting does not count.
# Slides are matched by position: the player's slide k is the k-th slide
# presentation.xml lists and the k-th page LibreOffice prints (both leave
# hidden slides out).
#
# Causes. For a slide below 0.5 the report prints what the converted slide
# holds that a still picture cannot show or that LibreOffice draws another
# way (a video or sound with its controls, an interaction, a Flash movie,
# an exit effect that hides a shape at the end, a picture the converter
# could not read), from the slide's description file and the conversion
# log, and then the cause found by looking, from
# scripts/fidelity-causes.txt ("DECK SLIDE cause" a line).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
max_slides=1000000
parallel=1
decks=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --max-slides) max_slides=$2; shift 2 ;;
    --jobs) parallel=$2; shift 2 ;;
    *) decks+=("$1"); shift ;;
  esac
done
[ ${#decks[@]} -gt 0 ] || decks=("$root"/../shared/corpus/ppt/*.ppt)
qvconvert=$build/tree/pptconversion/qvconvert
[ -x "$qvconvert" ] || { echo "fidelity: qvconvert not built in $build" >&2; exit 1; }

need=()
command -v soffice >/dev/null || need+=(libreoffice-impress)
command -v pdftoppm >/dev/null || need+=(poppler-utils)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "fidelity: installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

out=${FIDELITY_OUT:-$build/fidelity}
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$out/similarity.txt
checks=$root/scripts/checks.d

# The movies of one converted deck to play, one line each for swf_play.py
# --jobs (in DIR/jobs.txt), and a line "k screenshot reasons" for each slide
# (in DIR/slides.txt). Arguments: export folder, deck name, DIR, the most
# slides, the checks folder, the folder of the pictures.
slide_jobs() {
  python3 - "$@" <<'EOF'
import os, re, sys, xml.etree.ElementTree as ET
sys.path.insert(0, sys.argv[5])
from swf_holders import add_loads, bits, matrix_size
from swf_play import swf_tags


def hidden_at_end(folder, movie):
    """A shape placed on the slide's timeline is gone or fully transparent
    on its last frame."""
    with open(os.path.join(folder, movie), "rb") as f:
        _, _, tags = swf_tags(f.read())
    alpha, gone = {}, set()
    for code, body in tags:
        if code == 28 and len(body) >= 2:  # RemoveObject2
            depth = body[0] | body[1] << 8
            if depth in alpha:
                gone.add(depth)
        elif code == 26 and len(body) >= 3:  # PlaceObject2
            flags, depth = body[0], body[1] | body[2] << 8
            if flags & 0x02:
                alpha.setdefault(depth, 256)
                gone.discard(depth)
            if flags & 0x08:
                pos = 3 + (2 if flags & 0x02 else 0)
                if flags & 0x04:
                    pos += matrix_size(body, pos)
                has_add, bit = bits(body, pos, 0, 1)
                has_mult, bit = bits(body, pos, bit, 1)
                n, bit = bits(body, pos, bit, 4)
                if has_mult and n:
                    vals = []
                    for _ in range(4):
                        v, bit = bits(body, pos, bit, n)
                        vals.append(v - (1 << n) if v >> (n - 1) else v)
                    alpha[depth] = vals[3]
                else:
                    alpha[depth] = 256
    return bool(gone) or any(a <= 0 for d, a in alpha.items())
folder, name, outdir, max_slides, pictures = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[6]
slides = ET.parse(os.path.join(folder, "presentation.xml")).findall("./slides/slide")
log = ""
try:
    with open(os.path.join(folder, "convertLog.html"), encoding="utf-8", errors="replace") as f:
        log = f.read()
except OSError:
    pass
with open(os.path.join(outdir, "jobs.txt"), "w") as jobs, open(os.path.join(outdir, "slides.txt"), "w") as info:
    for k, entry in enumerate(slides[:max_slides], 1):
        try:
            slide = ET.parse(os.path.join(folder, entry.get("fileName"))).getroot()
            movie = add_loads(folder, k)
        except Exception as e:  # noqa: BLE001 - reported as the slide's outcome
            print("fidelity: %s slide %d: %s" % (name, k, e))
            continue
        last = int(slide.find("./parts/part").get("totalFrames") or 1)
        reasons = []
        def listed(tag):
            e = slide.find(tag)
            return list(e) if e is not None else []
        kinds = {}
        for e in listed("independentObjects"):
            kind = e.get("controlType") or "media file"
            kinds[kind] = kinds.get(kind, 0) + 1
        for kind, n in sorted(kinds.items()):
            reasons.append("a %s with its player controls" % kind if n == 1 else "%d %ss with player controls" % (n, kind))
        if listed("externalObjects"):
            reasons.append("a Flash movie or animated picture, played in its own time")
        if listed("smartObjects"):
            reasons.append("an interaction, drawn by its own movie")
        masks = [m.get("name") or "" for m in slide.iter("mask")]
        if any(m.endswith("_exit") or m == "dissolve_out" for m in masks) or hidden_at_end(folder, movie):
            reasons.append("an exit effect: a shape is hidden at the end")
        # The log's warnings that name this slide.
        for m in sorted(set(re.findall(r"[^<>]*\bslide %d\b[^<>]*(?:picture|image|bitmap|blip)[^<>]*" % k, log, re.I))):
            reasons.append("log: " + m.strip()[:120])
        shot = os.path.join(pictures, "%s-player-%d.png" % (name, k))
        wait = max(1.0, last / 25.0) + float(os.environ.get("FIDELITY_WAIT", "2"))
        jobs.write("--folder %s --swf %s --size 826x620 --networking internal --frame %d --wait %.1f "
                   "--timeout 120 --screenshot %s %s\n" % (folder, movie, last, wait, shot,
                                                          os.environ.get("SWF_PLAY_ARGS", "")))
        info.write("%d\t%s\t%s\n" % (k, shot, "; ".join(reasons)))
EOF
}

one_deck() {
  local deck=$1 name export dir
  name=$(basename "$deck" .ppt)
  dir=$work/$name
  export=$dir/export
  mkdir -p "$dir"
  # A run that logs errors may still write the course: its slides count.
  local converted=0
  "$qvconvert" "$deck" "$export" >"$dir/convert.log" 2>&1 || converted=$?
  if [ ! -f "$export/presentation.xml" ]; then
    echo "fidelity: $name: not converted ($(tail -2 "$dir/convert.log" | head -1))"
    return
  fi
  [ "$converted" -eq 0 ] || echo "fidelity: $name: converted with errors (exit status $converted)"
  soffice -env:UserInstallation="file://$dir/lo-profile" --headless --convert-to pdf \
    --outdir "$dir/pdf" "$deck" >/dev/null 2>&1 || true
  if [ ! -f "$dir/pdf/$name.pdf" ]; then
    echo "fidelity: $name: LibreOffice did not render it"
    return
  fi
  pdftoppm -png -scale-to-x 800 -scale-to-y 600 "$dir/pdf/$name.pdf" "$out/$name-lo"
  slide_jobs "$export" "$name" "$dir" "$max_slides" "$checks" "$out" || return
  [ -s "$dir/jobs.txt" ] || return
  python3 "$checks/swf_play.py" --jobs "$dir/jobs.txt" >"$dir/play.log" 2>&1 || true
  local k shot reasons lo score
  while IFS=$'\t' read -r k shot reasons; do
    lo=$(ls "$out/$name-lo-"*.png 2>/dev/null | sed -n "${k}p")
    [ -n "$lo" ] || { echo "fidelity: $name slide $k: no LibreOffice page"; continue; }
    [ -f "$shot" ] || { echo "fidelity: $name slide $k: not played: $(grep -m1 "$(basename "$shot")\|swf_play:" "$dir/play.log" || true)"; continue; }
    score=$(python3 "$checks/slide_similarity.py" --area 800x600 "$shot" "$lo")
    printf '%s %s %s\t%s\n' "$score" "$name" "$k" "$reasons" >>"$dir/table.txt"
    echo "$score $name $k"
  done <"$dir/slides.txt"
}

for deck in "${decks[@]}"; do
  one_deck "$deck" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done
wait
cat "$work"/*/table.txt 2>/dev/null | sort -n >"$table" || true
[ -s "$table" ] || { echo "fidelity: no slide compared"; exit 1; }
python3 - "$table" "$root/scripts/fidelity-causes.txt" <<'EOF'
import sys
rows = []
with open(sys.argv[1]) as f:
    for line in f:
        head, _, reasons = line.rstrip("\n").partition("\t")
        score, deck, k = head.split()
        rows.append((float(score), deck, int(k), reasons))
causes = {}
try:
    with open(sys.argv[2]) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                deck, k, cause = line.rstrip("\n").split(None, 2)
                causes[(deck, int(k))] = cause
except OSError:
    pass
scores = [r[0] for r in rows]
n = len(scores)
median = scores[n // 2] if n % 2 else (scores[n // 2 - 1] + scores[n // 2]) / 2
print("fidelity: %d slides, median similarity %.3f, %d below 0.5" % (n, median, sum(s < 0.5 for s in scores)))
print("fidelity: worst slides:")
for score, deck, k, reasons in rows[:10]:
    print("  %.4f  %s slide %d" % (score, deck, k))
low = [r for r in rows if r[0] < 0.5]
if low:
    print("fidelity: slides below 0.5 and their causes:")
    for score, deck, k, reasons in low:
        found = "; ".join(x for x in (reasons, causes.get((deck, k), "")) if x) or "no cause known"
        print("  %.4f  %s slide %d: %s" % (score, deck, k, found))
EOF
echo "fidelity: pictures and table in $out"
