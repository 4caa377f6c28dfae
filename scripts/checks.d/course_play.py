#!/usr/bin/env python3
"""Opens a published course (its folder with start.html) in headless
Chromium, once served from a loopback web server and once from disk
(file://), checks the colours of slide 1 in the lesson player's stage, clicks
Next and checks slide 2 the same way. Standard library only.

    course_play.py COURSE-FOLDER --size 720x540 \
        --dark-box 1:57,57,663,142 --clear-box 1:0,400,720,540 \
        --dark-box 2:57,142,663,482 --point 2:700,520,ffffff,16 [--only http|disk]

Boxes and points are given in the slide's own pixels (--size), prefixed by
the slide they are checked on (1 or 2), and are checked as swf_play.py checks
them, scaled to where the player shows its stage. Slide 2 must also differ
from slide 1 and the player must say "Slide 2 of N". Exits 0 when every check
holds, 1 when some does not, 2 when the course could not be played at all.
Screenshots go to --screenshots (a folder) when given.
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_play import (Failure, DevTools, box_failures, mismatches, page_socket, parse_box,  # noqa: E402
                      parse_point, read_png, serve, start_chromium)

WINDOW = (1024, 768)


def slide_arg(text, parse):
    slide, _, rest = text.partition(":")
    if slide not in ("1", "2"):
        raise Failure("%s: name slide 1 or 2 before the colon" % text)
    return int(slide), parse(rest)


def wait_for(tools, slide, deadline):
    st = None
    while time.time() < deadline:
        st = tools.evaluate("JSON.stringify(window.fwPlayer || null)")
        st = json.loads(st) if st else None
        if st and st.get("phase") == "error":
            raise Failure("the player says: %s" % st.get("error"))
        if st and st.get("slide") == slide and st.get("phase") == "playing":
            return st
        time.sleep(0.25)
    raise Failure("slide %d did not play in time (player state %s)" % (slide, st))


def stage_rect(tools):
    r = tools.evaluate("(() => { const r = document.getElementById('stage').getBoundingClientRect();"
                       " return [r.left, r.top, r.width, r.height]; })()")
    if not r or r[2] < 10 or r[3] < 10:
        raise Failure("the player shows no stage (%s)" % r)
    return r


def scaled(rect, size, boxes, points):
    left, top, w, h = rect
    sx, sy = w / size[0], h / size[1]
    b = [(int(left + x0 * sx), int(top + y0 * sy), int(left + x1 * sx), int(top + y1 * sy))
         for x0, y0, x1, y1 in boxes]
    p = [(int(left + x * sx), int(top + y * sy), c, t) for x, y, c, t in points]
    return b, p


def crop(rows, rect):
    left, top, w, h = (int(v) for v in rect)
    return [row[left:left + w] for row in rows[top:top + h]]


def differing(a, b):
    n = total = 0
    for ra, rb in zip(a, b):
        for pa, pb in zip(ra, rb):
            total += 1
            if max(abs(x - y) for x, y in zip(pa, pb)) > 48:
                n += 1
    return n, total


def check_slide(tools, opts, size, slide, deadline, label, shots):
    """Screenshots until the slide's boxes and points hold or time runs out."""
    rect = stage_rect(tools)
    dark = [b for k, b in opts.dark_box if k == slide]
    clear = [b for k, b in opts.clear_box if k == slide]
    points = [p for k, p in opts.point if k == slide]
    dark, points_scaled = scaled(rect, size, dark, points)
    clear, _ = scaled(rect, size, clear, [])
    while True:
        shot = base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"])
        _, _, rows = read_png(shot)
        bad = ["(%d,%d) expected %s, found %s" % (x, y, w, g) for x, y, w, g in mismatches(rows, points_scaled)]
        bad += box_failures(rows, dark, clear, opts.dark)
        if not bad or time.time() >= deadline:
            break
        time.sleep(0.5)
    if shots:
        with open(os.path.join(shots, "%s-slide%d.png" % (label, slide)), "wb") as f:
            f.write(shot)
    return rows, rect, ["%s, slide %d: %s" % (label, slide, b) for b in bad]


def click(tools, element_id):
    x, y = tools.evaluate("(() => { const r = document.getElementById(%s).getBoundingClientRect();"
                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(element_id))
    for kind in ("mousePressed", "mouseReleased"):
        tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


def play(opts, url, label, size):
    work = tempfile.mkdtemp(prefix="courseplay-")
    chrome = None
    try:
        deadline = time.time() + opts.timeout
        profile = os.path.join(work, "profile")
        chrome = start_chromium(opts.chromium, profile, *WINDOW)
        tools = DevTools(page_socket(profile, deadline), timeout=max(5, opts.timeout))
        tools.call("Emulation.setDeviceMetricsOverride", width=WINDOW[0], height=WINDOW[1], deviceScaleFactor=1,
                   mobile=False)
        tools.call("Page.enable")
        tools.call("Page.navigate", url=url)
        wait_for(tools, 1, deadline)
        first, rect, bad = check_slide(tools, opts, size, 1, deadline, label, opts.screenshots)
        deadline = time.time() + opts.timeout
        click(tools, "next")
        deadline = time.time() + opts.timeout
        wait_for(tools, 2, deadline)
        second, rect2, bad2 = check_slide(tools, opts, size, 2, deadline, label, opts.screenshots)
        bad += bad2
        n, total = differing(crop(first, rect), crop(second, rect2))
        if total == 0 or n < total // 100:
            bad.append("%s: slide 2 looks like slide 1 (%d of %d pixels differ)" % (label, n, total))
        text = tools.evaluate("document.getElementById('indicator').textContent")
        count = tools.evaluate("window.fwPlayer.count")
        if text != "Slide 2 of %s" % count:
            bad.append("%s: the indicator says %r" % (label, text))
        if bad:
            for line in json.loads(tools.evaluate("JSON.stringify(window.fwPlayer.log)") or "[]"):
                bad.append("%s: player: %s" % (label, line[:300]))
        return bad
    finally:
        if chrome:
            chrome.terminate()
            try:
                chrome.wait(timeout=10)
            except subprocess.TimeoutExpired:
                chrome.kill()
                chrome.wait()
        shutil.rmtree(work, ignore_errors=True)


def run(opts):
    size = tuple(int(v) for v in opts.size.lower().split("x"))
    folder = os.path.realpath(opts.course)
    if not os.path.isfile(os.path.join(folder, "start.html")):
        raise Failure("%s holds no start.html" % opts.course)
    if opts.screenshots:
        os.makedirs(opts.screenshots, exist_ok=True)
    bad = []
    if opts.only in (None, "http"):
        server = serve(folder)
        try:
            bad += play(opts, "http://127.0.0.1:%d/start.html" % server.server_address[1], "http", size)
        finally:
            server.shutdown()
    if opts.only in (None, "disk"):
        bad += play(opts, "file://" + urllib.parse.quote(os.path.join(folder, "start.html")), "disk", size)
    for line in bad:
        print("course_play: %s" % line)
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("course")
    parser.add_argument("--size", required=True, help="the slides' size in pixels, WxH")
    parser.add_argument("--dark-box", action="append", default=[], type=lambda t: slide_arg(t, parse_box))
    parser.add_argument("--clear-box", action="append", default=[], type=lambda t: slide_arg(t, parse_box))
    parser.add_argument("--point", action="append", default=[], type=lambda t: slide_arg(t, parse_point))
    parser.add_argument("--dark", type=int, default=96, help="a pixel is dark when every channel is below")
    parser.add_argument("--only", choices=["http", "disk"])
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--screenshots")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    try:
        opts = parser.parse_args()
        sys.exit(run(opts))
    except Failure as e:
        print("course_play: %s" % e)
        sys.exit(2)


if __name__ == "__main__":
    main()
