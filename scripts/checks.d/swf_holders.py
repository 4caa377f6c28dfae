#!/usr/bin/env python3
"""Adds to a converted slide movie the loads the player makes: on the frame
where a holder sprite is first placed, loadMovie(element file, holder) for
every holder the slide's description file lists, so that the movie shows
the slide's shapes when played on its own from the export folder.

    swf_holders.py EXPORT-FOLDER K [--out NAME]

K is the slide's position in presentation.xml (1-based). Reads the slide's
description file (as presentation.xml names it), writes the first part's
movie with the loads as NAME (default check_slide_<k>.swf) inside the export
folder and prints NAME. Standard library only.
"""

import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_play import Failure, swf_tags, with_frame_actions  # noqa: E402

HOLDER_KINDS = ("object", "independent", "external", "smart")


def inside(folder, name):
    """The path of a bare file name inside the folder; refuses others."""
    path = os.path.realpath(os.path.join(folder, name))
    if os.path.commonpath([os.path.realpath(folder), path]) != os.path.realpath(folder):
        raise Failure("%s leaves the export folder" % name)
    return path


def slide_description(folder, k):
    slides = ET.parse(os.path.join(folder, "presentation.xml")).getroot().findall("./slides/slide")
    if not 1 <= k <= len(slides):
        raise Failure("presentation.xml has %d slides, no slide %d" % (len(slides), k))
    return ET.parse(inside(folder, slides[k - 1].get("fileName"))).getroot()


def holders(slide):
    """{holder name: element file} of every object the slide lists."""
    out = {}
    for kind in HOLDER_KINDS:
        for e in slide.iter(kind):
            if e.get("holderName") and e.get("fileName"):
                out[e.get("holderName")] = e.get("fileName")
    return out


def placed_names(data):
    """{instance name: frame (1-based) of its first placement} of the main timeline."""
    _, _, tags = swf_tags(data)
    frame, names = 1, {}
    for code, body in tags:
        if code == 1:
            frame += 1
        elif code in (26, 70) and body and body[0] & 0x20:
            flags = body[0]
            pos = 3 if code == 26 else 4  # flags (and PlaceObject3's second byte), depth
            if code == 70 and body[1] & 0x08 or code == 70 and body[1] & 0x10 and flags & 0x02:
                pos = pos + body[pos:].index(b"\0") + 1  # class name
            if flags & 0x02:
                pos += 2
            if flags & 0x04:
                pos += matrix_size(body, pos)
            if flags & 0x08:
                pos += cxform_size(body, pos)
            if flags & 0x10:
                pos += 2
            name = body[pos:body.index(b"\0", pos)].decode("latin-1")
            names.setdefault(name, frame)
    return names


def bits(body, pos, bit, n):
    v = 0
    for _ in range(n):
        v = v << 1 | (body[pos + (bit >> 3)] >> (7 - (bit & 7))) & 1
        bit += 1
    return v, bit


def matrix_size(body, pos):
    bit = 0
    for _ in range(2):  # scale, rotate-skew
        has, bit = bits(body, pos, bit, 1)
        if has:
            n, bit = bits(body, pos, bit, 5)
            bit += 2 * n
    n, bit = bits(body, pos, bit, 5)
    bit += 2 * n
    return (bit + 7) >> 3


def cxform_size(body, pos):
    has_add, bit = bits(body, pos, 0, 1)
    has_mult, bit = bits(body, pos, bit, 1)
    n, bit = bits(body, pos, bit, 4)
    bit += 4 * n * (has_add + has_mult)
    return (bit + 7) >> 3


def push_string(text):
    payload = b"\0" + text.encode("latin-1") + b"\0"
    return b"\x96" + struct.pack("<H", len(payload)) + payload


def load_actions(loads):
    # loadMovie(url, target): push url, push target, GetURL2 with LoadTargetFlag.
    return b"".join(push_string(url) + push_string(target) + b"\x9a\x01\x00\x40" for target, url in loads)


def add_loads(folder, k, out_name=None):
    slide = slide_description(folder, k)
    part = slide.find("./parts/part")
    if part is None:
        raise Failure("slide %d has no part" % k)
    movie = inside(folder, part.get("fileName"))
    with open(movie, "rb") as f:
        data = f.read()
    placed = placed_names(data)
    by_frame = {}
    for holder, element in sorted(holders(slide).items()):
        inside(folder, element)
        if holder not in placed:
            raise Failure("slide %d lists holder %s, which its movie never places" % (k, holder))
        by_frame.setdefault(placed[holder], []).append((holder, element))
    out_name = out_name or "check_slide_%d.swf" % k
    with open(inside(folder, out_name), "wb") as f:
        f.write(with_frame_actions(data, {fr: load_actions(l) for fr, l in by_frame.items()}))
    return out_name


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("k", type=int)
    parser.add_argument("--out")
    opts = parser.parse_args()
    try:
        print(add_loads(opts.folder, opts.k, opts.out))
    except (Failure, OSError, ET.ParseError, ValueError) as e:
        print("swf_holders: %s" % e, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
