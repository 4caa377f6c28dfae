#!/usr/bin/env python3
"""Plays an SWF movie in the Flash player emulator inside headless Chromium
and compares the pixels at chosen points of the stage with expected colours.

usage: media_ruffle.py RUFFLE_DIR MOVIE EXPECT WIDTH HEIGHT [SCREENSHOT]
EXPECT holds one point a line: x y r g b tolerance (stage pixels).
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

PAGE = """<!doctype html>
<html><head><style>html,body{margin:0;padding:0;background:#808080;overflow:hidden}</style></head>
<body><div id="c"></div>
<script src="ruffle/ruffle.js"></script>
<script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  letterbox: "off", contextMenu: "off", preferredRenderer: "canvas", quality: "high"};
window.addEventListener("load", () => {
  const player = window.RufflePlayer.newest().createPlayer();
  player.style.width = "%(w)dpx"; player.style.height = "%(h)dpx"; player.style.display = "block";
  document.getElementById("c").appendChild(player);
  player.load("movie.swf");
});
</script></body></html>
"""


# The page is larger than the stage, which sits at its top left corner.
WINDOW = (800, 600)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def screenshot(ruffle_dir, movie, width, height, out_png):
    with tempfile.TemporaryDirectory() as site:
        shutil.copytree(ruffle_dir, os.path.join(site, "ruffle"))
        shutil.copy(movie, os.path.join(site, "movie.swf"))
        with open(os.path.join(site, "page.html"), "w") as f:
            f.write(PAGE % {"w": width, "h": height})
        handler = functools.partial(QuietHandler, directory=site)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            url = "http://127.0.0.1:%d/page.html" % server.server_address[1]
            browser = shutil.which("chromium") or shutil.which("chromium-browser")
            with tempfile.TemporaryDirectory() as profile:
                subprocess.run([browser, "--headless=new", "--no-sandbox", "--disable-gpu",
                                "--hide-scrollbars", "--user-data-dir=" + profile,
                                "--window-size=%d,%d" % (WINDOW[0], WINDOW[1]),
                                "--virtual-time-budget=8000", "--screenshot=" + out_png, url],
                               check=True, timeout=120, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        finally:
            server.shutdown()


def pixels(png):
    raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", png, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
    if len(raw) != WINDOW[0] * WINDOW[1] * 3:
        raise SystemExit("screenshot is %d bytes, expected %d x %d pixels" % (len(raw), *WINDOW))
    return raw


def main():
    ruffle_dir, movie, expect, width, height = sys.argv[1:6]
    width, height = int(width), int(height)
    keep = sys.argv[6] if len(sys.argv) > 6 else None
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "shot.png")
        screenshot(ruffle_dir, movie, width, height, png)
        if keep:
            shutil.copy(png, keep)
        raw = pixels(png)
    failures = 0
    with open(expect) as f:
        for line in f:
            if not line.strip():
                continue
            x, y, r, g, b, tol = (int(v) for v in line.split())
            if not (0 <= x < width and 0 <= y < height):
                raise SystemExit("point (%d, %d) lies outside the stage" % (x, y))
            i = (y * WINDOW[0] + x) * 3
            got = tuple(raw[i:i + 3])
            if any(abs(a - e) > tol for a, e in zip(got, (r, g, b))):
                print("pixel (%d, %d) is %s, expected %s within %d" % (x, y, got, (r, g, b), tol))
                failures += 1
    if failures:
        raise SystemExit("%s: %d of the expected pixels differ" % (os.path.basename(movie), failures))
    print("%s: every expected pixel matches" % os.path.basename(movie))


if __name__ == "__main__":
    main()
