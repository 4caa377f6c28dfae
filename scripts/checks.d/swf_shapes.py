#!/usr/bin/env python3
"""Reads the shapes of an SWF movie with a parser of its own (written from
the file format's description, sharing nothing with the converter's
writer) and prints, for each DefineShape, its solid fill colours and the points its
pen visits.
Standard library only.

    swf_shapes.py movie.swf                  # one JSON line per shape
    swf_shapes.py movie.swf --visits N:X,Y [--visits ...]

With --visits the N-th shape of the file (from 0, shapes inside sprites
counted where they stand) must reach (X, Y) in
twips at the end of one of its edges or moves; the exit code is 1 when one
does not, 2 when the movie cannot be read (a malformed record, a tag that
runs past its length).
"""

import argparse
import json
import struct
import sys
import zlib


class Bits:
    def __init__(self, data, pos=0):
        self.data, self.pos, self.bit = data, pos, 0

    def u(self, n):
        v = 0
        for _ in range(n):
            if self.pos >= len(self.data):
                raise ValueError("shape runs past its tag")
            v = (v << 1) | ((self.data[self.pos] >> (7 - self.bit)) & 1)
            self.bit += 1
            if self.bit == 8:
                self.bit, self.pos = 0, self.pos + 1
        return v

    def s(self, n):
        v = self.u(n)
        return v - (1 << n) if n and v & (1 << (n - 1)) else v

    def align(self):
        if self.bit:
            self.bit, self.pos = 0, self.pos + 1

    def byte(self):
        self.align()
        v = self.data[self.pos]
        self.pos += 1
        return v

    def u16(self):
        self.align()
        v = struct.unpack_from("<H", self.data, self.pos)[0]
        self.pos += 2
        return v


def rect(b):
    n = b.u(5)
    return [b.s(n) for _ in range(4)]


def matrix(b):
    b.align()
    if b.u(1):
        n = b.u(5)
        b.s(n), b.s(n)
    if b.u(1):
        n = b.u(5)
        b.s(n), b.s(n)
    n = b.u(5)
    b.s(n), b.s(n)
    b.align()


def colour(b, alpha):
    return [b.byte() for _ in range(4 if alpha else 3)]


def fill_styles(b, code, solids=None):
    count = b.byte()
    if count == 0xFF and code != 2:
        count = b.u16()
    for _ in range(count):
        kind = b.byte()
        if kind == 0x00:
            c = colour(b, code == 32)
            if solids is not None:
                solids.append("%02x%02x%02x" % tuple(c[:3]))
        elif kind in (0x10, 0x12, 0x13):
            matrix(b)
            n = b.byte() & 0x0F
            for _ in range(n):
                b.byte()
                colour(b, code == 32)
            if kind == 0x13:
                b.u16()
        elif kind in (0x40, 0x41, 0x42, 0x43):
            b.u16()
            matrix(b)
        else:
            raise ValueError("unknown fill style 0x%02x" % kind)


def line_styles(b, code):
    count = b.byte()
    if count == 0xFF:
        count = b.u16()
    for _ in range(count):
        b.u16()
        colour(b, code == 32)


def shape_points(body, code):
    b = Bits(body)
    shape_id = b.u16()
    rect(b)
    b.align()
    solids = []
    fill_styles(b, code, solids)
    line_styles(b, code)
    fill_bits, line_bits = b.u(4), b.u(4)
    x = y = 0
    points, edges, largest = [], 0, 0
    while True:
        if b.u(1) == 0:  # style change or end
            flags = b.u(5)
            if flags == 0:
                break
            if flags & 0x01:
                n = b.u(5)
                x, y = b.s(n), b.s(n)
                points.append((x, y))
            if flags & 0x02:
                b.u(fill_bits)
            if flags & 0x04:
                b.u(fill_bits)
            if flags & 0x08:
                b.u(line_bits)
            if flags & 0x10:
                b.align()
                fill_styles(b, code)
                line_styles(b, code)
                fill_bits, line_bits = b.u(4), b.u(4)
            continue
        straight = b.u(1)
        n = b.u(4) + 2
        edges += 1
        if straight:
            if b.u(1):
                dx, dy = b.s(n), b.s(n)
            elif b.u(1):
                dx, dy = 0, b.s(n)
            else:
                dx, dy = b.s(n), 0
            x, y = x + dx, y + dy
            largest = max(largest, abs(dx), abs(dy))
        else:
            cdx, cdy, adx, ady = b.s(n), b.s(n), b.s(n), b.s(n)
            x, y = x + cdx + adx, y + cdy + ady
            largest = max(largest, abs(cdx), abs(cdy), abs(adx), abs(ady))
        points.append((x, y))
    b.align()
    if b.pos != len(body):
        raise ValueError("shape %d: %d bytes left after its end record" % (shape_id, len(body) - b.pos))
    return shape_id, points, edges, largest, solids


def shapes(data):
    if data[:3] == b"CWS":
        data = data[:8] + zlib.decompress(data[8:])
    elif data[:3] != b"FWS":
        raise ValueError("not an SWF movie")
    if struct.unpack_from("<I", data, 4)[0] != len(data):
        raise ValueError("the header's length is not the file's")
    b = Bits(data, 8)
    rect(b)
    b.align()
    yield from tags(data, b.pos + 4, len(data))


def tags(data, pos, end):
    """The shapes of the tags from pos to end; a sprite's own tags too."""
    while pos < end:
        head = struct.unpack_from("<H", data, pos)[0]
        code, length = head >> 6, head & 0x3F
        pos += 2
        if length == 0x3F:
            length = struct.unpack_from("<I", data, pos)[0]
            pos += 4
        if pos + length > end:
            raise ValueError("tag %d runs past its parent" % code)
        if code in (2, 22, 32):
            yield shape_points(data[pos:pos + length], code)
        elif code == 39:
            yield from tags(data, pos + 4, pos + length)
        pos += length
        if code == 0:
            break


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("swf")
    ap.add_argument("--visits", action="append", default=[])
    a = ap.parse_args()
    try:
        with open(a.swf, "rb") as f:
            found = list(shapes(f.read()))
    except (ValueError, struct.error, IndexError, zlib.error) as e:
        print("swf_shapes: %s: %s" % (a.swf, e), file=sys.stderr)
        return 2
    for sid, pts, edges, largest, solids in found:
        print(json.dumps({"id": sid, "edges": edges, "largest_move": largest, "solid_fills": solids,
                          "points": pts[:64]}))
    bad = 0
    for v in a.visits:
        n, xy = v.split(":")
        x, y = (int(t) for t in xy.split(","))
        if int(n) >= len(found) or (x, y) not in found[int(n)][1]:
            print("swf_shapes: shape %s does not reach (%d, %d)" % (n, x, y), file=sys.stderr)
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
