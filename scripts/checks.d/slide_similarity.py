#!/usr/bin/env python3
"""Structural similarity of two slide pictures (PNG), compared as grey
images at a small size. Standard library only (the PNG reader of
swf_play.py beside it).

    slide_similarity.py A.png B.png [--size 96x72] [--area 800x600]

Prints the similarity (1 is the same picture; about 0 unrelated). With
--area both pictures are cut to their top left W x H pixels first (a slide
movie is larger than the slide it shows).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_play import read_png  # noqa: E402


def grey_small(path, width, height, area=None):
    """The picture as grey values (0..255), box-averaged to width x height;
    only its top left area (w, h) when given."""
    with open(path, "rb") as f:
        w, h, rows = read_png(f.read())
    if area:
        if area[0] > w or area[1] > h:
            raise SystemExit("slide_similarity: %s is %dx%d, smaller than the area %dx%d" % ((path, w, h) + area))
        w, h = area
    out = []
    for j in range(height):
        y0, y1 = j * h // height, max(j * h // height + 1, (j + 1) * h // height)
        line = []
        for i in range(width):
            x0, x1 = i * w // width, max(i * w // width + 1, (i + 1) * w // width)
            total = n = 0
            for y in range(y0, y1):
                row = rows[y]
                for x in range(x0, x1):
                    r, g, b = row[x]
                    total += 0.299 * r + 0.587 * g + 0.114 * b
                    n += 1
            line.append(total / n)
        out.append(line)
    return out


def ssim(a, b, window=8):
    """Mean SSIM over windows of window x window pixels, stepped by half a window."""
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    h, w = len(a), len(a[0])
    step, scores = max(1, window // 2), []
    for y in range(0, max(1, h - window + 1), step):
        for x in range(0, max(1, w - window + 1), step):
            xa = [a[j][i] for j in range(y, min(h, y + window)) for i in range(x, min(w, x + window))]
            xb = [b[j][i] for j in range(y, min(h, y + window)) for i in range(x, min(w, x + window))]
            n = len(xa)
            ma, mb = sum(xa) / n, sum(xb) / n
            va = sum((v - ma) ** 2 for v in xa) / n
            vb = sum((v - mb) ** 2 for v in xb) / n
            cov = sum((p - ma) * (q - mb) for p, q in zip(xa, xb)) / n
            scores.append(((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2)))
    return sum(scores) / len(scores)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--size", default="96x72")
    parser.add_argument("--area", help="compare the top left WxH pixels of both pictures")
    opts = parser.parse_args()
    w, h = (int(v) for v in opts.size.lower().split("x"))
    area = tuple(int(v) for v in opts.area.lower().split("x")) if opts.area else None
    print("%.4f" % ssim(grey_small(opts.a, w, h, area), grey_small(opts.b, w, h, area)))


if __name__ == "__main__":
    main()
