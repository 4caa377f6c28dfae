#!/usr/bin/env bash
# Fidelity report (run by hand, not by the test command): converts every deck
# of the corpus with qvconvert, renders each slide with the Flash player
# emulator (checks.d/swf_play.py, the element movies loaded into their holders
# by checks.d/swf_holders.py) and with LibreOffice Impress (the deck as PDF,
# one picture a page), compares the two as grey pictures of 96 x 72 pixels
# (structural similarity, scripts/checks.d/slide_similarity.py) and prints the median
# and the worst slides. Installs libreoffice-impress and poppler-utils where
# they are missing.
#
#   scripts/fidelity-report.sh [--build DIR] [--max-slides N] [DECK.ppt ...]
#
# Without decks: every .ppt of ../shared/corpus/ppt. The pictures and a
# table (deck, slide, similarity) stay in $FIDELITY_OUT (default
# build/fidelity). Slides are matched by position: the player's slide k is
# the k-th slide presentation.xml lists and the k-th page LibreOffice prints
# (both leave hidden slides out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
max_slides=1000000
decks=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --max-slides) max_slides=$2; shift 2 ;;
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
: >"$table"
for deck in "${decks[@]}"; do
  name=$(basename "$deck" .ppt)
  export=$work/$name
  if ! "$qvconvert" "$deck" "$export" >"$work/$name.log" 2>&1 || [ ! -f "$export/presentation.xml" ]; then
    echo "fidelity: $name: not converted ($(tail -2 "$work/$name.log" | head -1))"
    continue
  fi
  soffice -env:UserInstallation="file://$work/lo-profile" --headless --convert-to pdf \
    --outdir "$work/pdf" "$deck" >/dev/null 2>&1 || true
  if [ ! -f "$work/pdf/$name.pdf" ]; then
    echo "fidelity: $name: LibreOffice did not render it"
    continue
  fi
  pdftoppm -png -scale-to-x 720 -scale-to-y 540 "$work/pdf/$name.pdf" "$out/$name-lo"
  count=$(python3 -c "import sys,xml.etree.ElementTree as E; print(len(E.parse(sys.argv[1]).findall('./slides/slide')))" \
    "$export/presentation.xml" 2>"$work/count.log") ||
    { echo "fidelity: $name: presentation.xml unreadable: $(tail -1 "$work/count.log")"; continue; }
  for k in $(seq 1 "$count"); do
    [ "$k" -le "$max_slides" ] || break
    lo=$(ls "$out/$name-lo-"*.png 2>/dev/null | sed -n "${k}p")
    [ -n "$lo" ] || { echo "fidelity: $name slide $k: no LibreOffice page"; continue; }
    player=$out/$name-player-$k.png
    movie=$(python3 "$root/scripts/checks.d/swf_holders.py" "$export" "$k" 2>"$work/holders.log") ||
      { echo "fidelity: $name slide $k: $(cat "$work/holders.log")"; continue; }
    python3 "$root/scripts/checks.d/swf_play.py" --folder "$export" --swf "$movie" --size 720x540 \
      --networking internal --wait "${FIDELITY_WAIT:-5}" --timeout 120 --screenshot "$player" \
      ${SWF_PLAY_ARGS:-} >"$work/play.log" 2>&1 ||
      { echo "fidelity: $name slide $k: not played: $(tail -1 "$work/play.log")"; continue; }
    score=$(python3 "$root/scripts/checks.d/slide_similarity.py" "$player" "$lo")
    echo "$score $name $k" | tee -a "$table"
  done
done
[ -s "$table" ] || { echo "fidelity: no slide compared"; exit 1; }
sort -n "$table" | python3 -c '
import sys
rows = [l.split() for l in sys.stdin if l.strip()]
scores = [float(r[0]) for r in rows]
n = len(scores)
median = scores[n // 2] if n % 2 else (scores[n // 2 - 1] + scores[n // 2]) / 2
print("fidelity: %d slides, median similarity %.3f" % (n, median))
print("fidelity: worst slides:")
for r in rows[:10]:
    print("  %s  %s slide %s" % (r[0], r[1], r[2]))
'
echo "fidelity: pictures and table in $out"
