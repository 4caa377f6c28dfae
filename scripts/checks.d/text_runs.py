#!/usr/bin/env python3
"""Checks a played slide of runs and faces (the picture swf_play.py kept):

  text_runs.py SCREENSHOT BOXES

BOXES holds lines "line x0,y0,x1,y1 words N blanks B1,B2,...",
"bullet x0,y0,x1,y1" and "serif x0,y0,x1,y1" in stage pixels. In the line
box the dark pixels fall into N words set in capitals: their lowest dark
rows (the baseline) agree within one pixel, and the gap after word i is no
wider than Bi, the blank of its face and size, and the glyphs' side bearings
(3 pixels). In the
bullet box the ink is a filled symbol: the middle of its box is dark (a
missing-glyph box is hollow). In the serif box the one capital I is wider at
its foot than in its middle, as only a serif face draws it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_play import read_png  # noqa: E402

DARK = 96


def dark(px):
    return max(px) < DARK


def box_of(text):
    return [int(v) for v in text.split(",")]


def ink(rows, x0, y0, x1, y1):
    cols = [x for x in range(x0, x1) if any(dark(rows[y][x]) for y in range(y0, y1))]
    return cols


def words(rows, x0, y0, x1, y1, count):
    cols = ink(rows, x0, y0, x1, y1)
    if not cols:
        return []
    # The widest gaps between dark columns part the words.
    gaps = sorted(((cols[i + 1] - cols[i], i) for i in range(len(cols) - 1)), reverse=True)[:count - 1]
    cuts = sorted(i for _, i in gaps)
    out, start = [], 0
    for c in cuts + [len(cols) - 1]:
        out.append((cols[start], cols[c]))
        start = c + 1
    return out


def check(path, boxes):
    with open(path, "rb") as f:
        width, height, rows = read_png(f.read())
    failures = []
    for line in open(boxes):
        parts = line.split()
        if not parts:
            continue
        kind, (x0, y0, x1, y1) = parts[0], box_of(parts[1])
        if kind == "line":
            n = int(parts[3])
            blanks = [int(v) for v in parts[5].split(",")] if len(parts) > 5 else []
            ws = words(rows, x0, y0, x1, y1, n)
            if len(ws) != n:
                failures.append("line: %d words found, %d expected" % (len(ws), n))
                continue
            bottoms, tops = [], []
            for a, b in ws:
                ys = [y for y in range(y0, y1) if any(dark(rows[y][x]) for x in range(a, b + 1))]
                tops.append(ys[0])
                bottoms.append(ys[-1])
            if max(bottoms) - min(bottoms) > 1:
                failures.append("line: the words stand on rows %s, not on one baseline" % bottoms)
            for i in range(n - 1):
                gap = ws[i + 1][0] - ws[i][1]
                if i >= len(blanks):
                    continue
                blank = blanks[i] + 3
                if gap > blank:
                    failures.append("line: a gap of %d pixels after word %d, at most %d" % (gap, i + 1, blank))
            print("text runs: words %s, bottoms %s" % (ws, bottoms))
        elif kind == "bullet":
            cols = ink(rows, x0, y0, x1, y1)
            if not cols:
                failures.append("bullet: no ink")
                continue
            ys = [y for y in range(y0, y1) if any(dark(rows[y][x]) for x in range(cols[0], cols[-1] + 1))]
            cx, cy = (cols[0] + cols[-1]) // 2, (ys[0] + ys[-1]) // 2
            if not dark(rows[cy][cx]):
                failures.append("bullet: the middle of its ink (%d,%d) is not dark: a hollow box" % (cx, cy))
        elif kind == "serif":
            ys = [y for y in range(y0, y1) if any(dark(rows[y][x]) for x in range(x0, x1))]
            if not ys:
                failures.append("serif: no ink")
                continue

            def span(y):
                xs = [x for x in range(x0, x1) if dark(rows[y][x])]
                return xs[-1] - xs[0] + 1 if xs else 0
            foot, middle = span(ys[-1] - 1), span((ys[0] + ys[-1]) // 2)
            if foot < 2 * middle:
                failures.append("serif: the I is %d pixels wide at its foot and %d in its middle: no serifs"
                                % (foot, middle))
        else:
            failures.append("unknown line in %s: %s" % (boxes, line.strip()))
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failures = check(sys.argv[1], sys.argv[2])
    for f in failures:
        print("text runs: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
