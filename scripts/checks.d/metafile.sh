#!/usr/bin/env bash
# End-to-end check of the metafile interpreter: a real enhanced metafile
# written by LibreOffice (converter/metafile/tests/data/metafile/drawing.emf) is
# converted to vector shapes, text and bitmaps in a slide-sized movie, played
# in the Flash player emulator, and the main colours are checked where they
# belong (swf_play.py beside this script). The same metafile drawn as a
# bitmap must show those colours at those points too, and look like the
# played movie all over. Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: metafile.sh <build dir>}
tests="$build/converter/converter_metafile_tests"
[ -x "$tests" ] || { echo "metafile check: converter_metafile_tests not built in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FW_METAFILE_MOVIE_OUT="$work/metafile.swf" FW_METAFILE_RASTER_OUT="$work/raster.png" "$tests" --gtest_filter='MetafileMovieTest.*' >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; exit 1; }

# x,y,expected colour,tolerance per channel; stage 720 x 540 pixels. The
# drawing (400 x 300 px, in 0.01 mm from 364 units before the picture's
# corner) fills 720 x 527 pixels of the stage.
points=(
  157,109,ff0000,24     # red rectangle
  534,128,0000ff,24     # blue ellipse
  205,437,00c000,24     # green triangle
  553,263,ffffff,24     # white background between the shapes
  68,283,ffc000,40      # bitmap, orange half
  108,283,0080ff,40     # bitmap, blue half
  360,536,808080,8      # below the picture: the stage, cut off by the frame clip
)
args=()
for p in "${points[@]}"; do args+=(--point "$p"); done
python3 "$here/swf_play.py" --swf "$work/metafile.swf" --size 720x540 --timeout 90 \
  --screenshot "$build/metafile-movie.png" "${args[@]}"
cp "$work/raster.png" "$build/metafile-raster.png"

# The bitmap: the same points, and the played movie's pixels all over (edges
# and text are smoothed a little differently, so a few may differ).
python3 - "$here" "$build/metafile-raster.png" "$build/metafile-movie.png" "${points[@]}" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from swf_play import read_png
w, h, raster = read_png(open(sys.argv[2], "rb").read())
w2, h2, played = read_png(open(sys.argv[3], "rb").read())
if (w, h) != (w2, h2):
    sys.exit("metafile check: the bitmap is %dx%d, the movie %dx%d" % (w, h, w2, h2))
bad = []
for point in sys.argv[4:]:
    x, y, colour, tolerance = point.split(",")
    want = bytes.fromhex(colour)
    got = raster[int(y)][int(x)]
    if any(abs(a - b) > int(tolerance) for a, b in zip(got, want)):
        bad.append("%s,%s is %02x%02x%02x, not %s" % (x, y, got[0], got[1], got[2], colour))
differ = sum(1 for y in range(h) for x in range(w)
             if max(abs(a - b) for a, b in zip(raster[y][x], played[y][x])) > 48)
if differ > w * h // 50:
    bad.append("%d of %d pixels differ from the played movie" % (differ, w * h))
if bad:
    sys.exit("metafile check: the bitmap " + "; ".join(bad))
print("metafile check: the bitmap matches the played movie (%d pixels differ)" % differ)
PY
echo "metafile check: a real metafile plays with its colours where they belong, and its bitmap shows the same"
