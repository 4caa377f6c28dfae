#!/usr/bin/env bash
# End-to-end check of the picture movies: a converter test writes the movies
# of one picture (left half red, right half green) shown in colour, in grey
# and in black and white by three shapes; swf_play.py (beside this script)
# plays each in the Flash player emulator and checks both halves. The colour
# movie is shared and carries no shape's brightness. A metafile picture with
# the run's VectorToRaster setting is a bitmap movie of four times the size
# it is shown at. Then a deck of slide and master backgrounds (gradients,
# metafile pictures) is converted whole and its background movies are
# played against LibreOffice's pages of the same deck. Gets the build
# folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: pictures.sh <build dir>}
tests="$build/converter/converter_shapes_tests"
[ -x "$tests" ] || { echo "pictures check: converter_shapes_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_PICTURES_CHECK_OUT="$work" "$tests" --gtest_filter='PictureCheckMovie.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# play <movie> <left colour> <right colour>: the stage is the picture, 100 x 60 pixels.
play() {
  printf '%q ' --swf "$work/$1.swf" --size 100x60 --timeout 90 \
    --screenshot "$build/pictures-check-$1.png" --point "25,30,$2,16" --point "75,30,$3,16" >>"$work/jobs"
  echo >>"$work/jobs"
}
play picture_00001 ff0000 00ff00
play picture_00001_0000000006 4c4c4c 959595
play picture_00001_0000000007 000000 ffffff

# The metafile as a bitmap: its movie is the bitmap's size (100 x 60 shown,
# times 4 at JPEG quality 100), bands red, green and blue.
size=$(python3 - "$work/raster/picture_00001.swf" <<'PY'
import sys
b = open(sys.argv[1], "rb").read()
n = b[8] >> 3
bits = "".join(format(x, "08b") for x in b[8:8 + (5 + 4 * n + 7) // 8])[5:]
v = [int(bits[i * n:(i + 1) * n], 2) for i in range(4)]
print("%dx%d" % ((v[1] - v[0]) // 20, (v[3] - v[2]) // 20))
PY
)
[ "$size" = 400x240 ] || { echo "pictures check: the raster metafile's movie is $size, not 400x240" >&2; exit 1; }
printf '%q ' --swf "$work/raster/picture_00001.swf" --size 400x240 --timeout 90 \
  --screenshot "$build/pictures-check-raster.png" --point 67,120,ff0000,16 --point 200,120,00ff00,16 \
  --point 333,120,0000ff,16 >>"$work/jobs"
echo >>"$work/jobs"

# Backgrounds against LibreOffice: the background tests write their deck;
# qvconvert converts it as a run would, LibreOffice prints its pages (80
# pixels an inch: a page is 800 x 600, the size the background movies draw
# at), and each background movie must show the colours of its page at three
# points: the first master's dark gradient (top, middle, bottom), a slide's
# own metafile picture and the second master's (each band).
if ! command -v soffice >/dev/null || ! command -v pdftoppm >/dev/null; then
  if [ "${CI:-}" = true ]; then echo "pictures check: LibreOffice and pdftoppm are needed under CI" >&2; exit 1; fi
  echo "pictures check: no LibreOffice or pdftoppm here, backgrounds are not compared"
else
  bg=$work/backgrounds
  mkdir -p "$bg/cfg"
  FW_BACKGROUNDS_CHECK_OUT="$bg" "$build/converter/converter_export_tests" --gtest_filter='Backgrounds.*' \
    >"$bg/test.log" 2>&1 || { cat "$bg/test.log"; exit 1; }
  echo '<xml><mode>normal</mode></xml>' >"$bg/cfg/pptconversion_config.xml"
  "$build/tree/pptconversion/qvconvert" --config-folder "$bg/cfg" "$bg/backgrounds.ppt" "$bg/out" \
    >"$bg/convert.log" 2>&1 || { cat "$bg/convert.log"; exit 1; }
  soffice -env:UserInstallation="file://$bg/lo-profile" --headless --convert-to pdf --outdir "$bg" \
    "$bg/backgrounds.ppt" >"$bg/soffice.log" 2>&1 || true
  [ -f "$bg/backgrounds.pdf" ] || { cat "$bg/soffice.log"; echo "pictures check: LibreOffice did not print the deck" >&2; exit 1; }
  pdftoppm -png -r 80 "$bg/backgrounds.pdf" "$bg/page"
  # movie, stage size, page, tolerance, then the points.
  python3 - "$here" "$bg" "$build" >>"$work/jobs" <<'PY'
import glob, os, shlex, sys
sys.path.insert(0, sys.argv[1])
from swf_play import read_png
bg, build = sys.argv[2], sys.argv[3]
pages = sorted(glob.glob(os.path.join(bg, "page-*.png")))
if len(pages) != 7:
    sys.exit("pictures check: LibreOffice printed %d pages, not 7" % len(pages))
bands = [(133, 300), (400, 300), (667, 300)]
for movie, stage, page, tolerance, points in [
        ("master_slide_background_-2147483648.swf", "826x620", 1, 24, [(400, 90), (400, 300), (400, 510)]),
        ("slide_background_257.swf", "800x600", 2, 16, bands),
        ("master_slide_background_-2147483647.swf", "826x620", 7, 16, bands)]:
    w, h, rows = read_png(open(pages[page - 1], "rb").read())
    if (w, h) != (800, 600):
        sys.exit("pictures check: LibreOffice's page is %dx%d" % (w, h))
    args = ["--swf", os.path.join(bg, "out", movie), "--size", stage, "--timeout", "90",
            "--screenshot", os.path.join(build, "pictures-check-" + movie.replace(".swf", ".png"))]
    for x, y in points:
        args += ["--point", "%d,%d,%02x%02x%02x,%d" % ((x, y) + rows[y][x] + (tolerance,))]
    print(" ".join(shlex.quote(a) for a in args))
PY
fi
python3 "$here/swf_play.py" --jobs "$work/jobs"
echo "pictures check: the colour, grey and black-and-white movies show the picture in their colours;"
echo "  a raster metafile is a bitmap of four times its shown size; backgrounds show LibreOffice's colours"
