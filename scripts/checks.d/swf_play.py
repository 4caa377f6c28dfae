#!/usr/bin/env python3
"""Plays an SWF movie in the Flash player emulator (Ruffle, self-hosted web
build) inside headless Chromium, takes a screenshot and checks the colours at
chosen points. Standard library only.

    swf_play.py --swf movie.swf --size 400x300 \
        --point 10,10,ff0000,24 --point 200,150,#00ff00,30 [--screenshot out.png]

A point is x,y (pixels of the stage, origin top left), the expected colour as
six hex digits and the largest allowed difference per channel.

    swf_play.py --folder export --swf slide.swf --size 720x540 \
        --dark-box 10,10,200,40 --clear-box 0,300,720,540

With --folder the movie (--swf, a path inside that folder) is played from a
copy of the whole folder, so that the movies it imports by relative name
(fonts/<name>.swf) load from the same server. A dark box (x0,y0,x1,y1) must
hold at least one dark pixel (every channel below --dark, default 96); a
clear box none. The page is
served from a loopback HTTP server (the player loads WebAssembly). The check
waits until the movie is loaded, then takes screenshots until every point
matches or the time runs out (--timeout seconds); it exits 0 when all points
match, 1 when some do not, 2 when the movie could not be played at all.

With --frame N the copy played gets a stop action on its N-th frame, so
the screenshots show that frame of the main timeline once it is reached (the
frames before it play, with their actions, at the movie's rate).
--wait S waits S seconds after the load before the first screenshot (for a
screenshot without points, once loaded movies have come in).
--networking sets the player's allowNetworking ("internal" lets a movie load
others by loadMovie; the default "none" does not).

    swf_play.py --jobs movies.txt

With --jobs every line of the file is the argument list of one movie (split
as a shell would); one Chromium plays them all in turn, each from a folder
of its own, and the exit code is the worst of theirs.

Reused by the checks of every helper that writes movies: see swf.sh beside it.
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shlex
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_RUFFLE = os.path.join(ROOT, ".cache", "ruffle", "node_modules", "@ruffle-rs", "ruffle")

PAGE = """<!doctype html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;overflow:hidden;background:#808080}
#stage{position:absolute;left:0;top:0;width:%(w)dpx;height:%(h)dpx}
ruffle-player,ruffle-object,ruffle-embed{width:%(w)dpx;height:%(h)dpx;display:block}</style>
<script>
window.__fwState = "loading";
window.__fwLog = [];
for (const level of ["log", "info", "warn", "error"]) {
  const original = console[level].bind(console);
  console[level] = (...args) => { window.__fwLog.push((performance.now() / 1000).toFixed(2) + " " + level + ": " + args.join(" ")); original(...args); };
}
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "off",
  contextMenu: "off", showSwfDownload: false, warnOnUnsupportedContent: false,
  logLevel: %(log_level)s, publicPath: "/ruffle/", polyfills: false, openUrlMode: "deny",
  allowNetworking: %(networking)s, scale: "exactFit", base: %(base)s
};
window.addEventListener("error", e => window.__fwLog.push(String(e.message)));
window.addEventListener("DOMContentLoaded", () => {
  try {
    const player = window.RufflePlayer.newest().createPlayer();
    player.id = "player";
    document.getElementById("stage").appendChild(player);
    player.addEventListener("loadeddata", () => { window.__fwState = "loaded"; });
    const api = player.ruffle ? player.ruffle() : player;
    Promise.resolve(api.load({url: %(url)s})).catch(e => {
      window.__fwState = "error"; window.__fwLog.push(String(e));
    });
  } catch (e) { window.__fwState = "error"; window.__fwLog.push(String(e)); }
});
</script>
<script src="/ruffle/ruffle.js"></script>
</head><body><div id="stage"></div></body></html>
"""


class Failure(Exception):
    pass


# ---------------------------------------------------------------- PNG reading

def read_png(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("screenshot is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise Failure("unexpected PNG format %d/%d/%d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        ftype, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 0xFF
            elif ftype == 2:
                line[i] = (line[i] + b) & 0xFF
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


# ------------------------------------------------------- DevTools over a socket

class DevTools:
    """A minimal WebSocket client speaking the DevTools protocol."""

    def __init__(self, ws_url, timeout):
        rest = ws_url.split("://", 1)[1]
        hostport, path = rest.split("/", 1)
        host, port = hostport.rsplit(":", 1)
        self.sock = socket.create_connection((host, int(port)), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = ("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key))
        self.sock.sendall(request.encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Failure("DevTools closed the connection")
            head += chunk
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise Failure("DevTools refused the WebSocket: %r" % head[:80])
        self.buffer = head.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0

    def _recv_exact(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise Failure("DevTools closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _send(self, text):
        payload = text.encode()
        header = bytearray([0x81])
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        header += mask
        self.sock.sendall(bytes(header) + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def _message(self):
        parts = []
        while True:
            b0, b1 = self._recv_exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._recv_exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._recv_exact(8))[0]
            payload = self._recv_exact(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise Failure("DevTools closed the WebSocket")
            if opcode in (0, 1, 2):
                parts.append(payload)
                if b0 & 0x80:
                    return json.loads(b"".join(parts))

    def call(self, method, **params):
        self.next_id += 1
        self._send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = self._message()
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise Failure("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})

    def evaluate(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return r.get("result", {}).get("value")


# --------------------------------------------------------------------- serving

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".swf": "application/x-shockwave-flash"})

    def log_message(self, *args):
        pass

    def end_headers(self):
        # The player's own files lie at one address for every movie of a
        # session, so the browser compiles its WebAssembly once.
        if self.path.startswith("/ruffle/"):
            self.send_header("Cache-Control", "max-age=3600")
        super().end_headers()


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(binary, profile, width, height):
    args = [binary, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--autoplay-policy=no-user-gesture-required", "--hide-scrollbars",
            "--user-data-dir=" + profile, "--remote-debugging-port=0",
            "--window-size=%d,%d" % (width, height), "about:blank"]
    return subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def page_socket(profile, deadline):
    port_file = os.path.join(profile, "DevToolsActivePort")
    while time.time() < deadline:
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if lines:
                port = int(lines[0])
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
                    targets = json.load(r)
                pages = [t for t in targets if t.get("type") == "page"]
                if pages:
                    return pages[0]["webSocketDebuggerUrl"]
        time.sleep(0.2)
    raise Failure("Chromium did not open its DevTools port")


# ------------------------------------------------------------ movie rewriting

def swf_tags(data):
    """(version, frame header bytes, [(code, body)]) of an FWS or CWS movie."""
    if data[:3] == b"CWS":
        body = zlib.decompress(data[8:])
    elif data[:3] == b"FWS":
        body = data[8:]
    else:
        raise Failure("not an SWF movie")
    nbits = body[0] >> 3
    pos = (5 + 4 * nbits + 7) // 8 + 4
    header, tags = body[:pos], []
    while pos + 2 <= len(body):
        code_len = struct.unpack("<H", body[pos:pos + 2])[0]
        pos += 2
        code, length = code_len >> 6, code_len & 0x3F
        if length == 0x3F:
            length = struct.unpack("<I", body[pos:pos + 4])[0]
            pos += 4
        if pos + length > len(body):
            raise Failure("tag %d runs past the end of the movie" % code)
        tags.append((code, body[pos:pos + length]))
        pos += length
        if code == 0:
            break
    return data[3], header, tags


def tag_bytes(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def with_frame_actions(data, actions):
    """The movie (uncompressed) with a DoAction of the given action bytes
    before the ShowFrame of each frame (1-based) that `actions` names."""
    version, header, tags = swf_tags(data)
    out, frame = [header], 1
    for code, body in tags:
        if code in (1, 0) and frame in actions:
            out.append(tag_bytes(12, actions.pop(frame) + b"\x00"))
        out.append(tag_bytes(code, body))
        frame += code == 1
    if actions:
        raise Failure("the movie has no frame %s" % ", ".join(str(f) for f in sorted(actions)))
    body = b"".join(out)
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body


# ---------------------------------------------------------------------- checks

def parse_point(text):
    x, y, colour, tol = text.split(",")
    colour = colour.lstrip("#")
    return int(x), int(y), tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)), int(tol)


def mismatches(rows, points):
    bad = []
    for x, y, want, tol in points:
        if y >= len(rows) or x >= len(rows[0]):
            bad.append((x, y, want, None))
            continue
        got = rows[y][x]
        if any(abs(g - w) > tol for g, w in zip(got, want)):
            bad.append((x, y, want, got))
    return bad


def parse_box(text):
    x0, y0, x1, y1 = (int(v) for v in text.split(","))
    if x1 < x0 or y1 < y0:
        raise Failure("box %s has its corners the wrong way round" % text)
    return x0, y0, x1, y1


def dark_in(rows, box, level):
    """Dark pixels inside the box (clipped to the screenshot)."""
    x0, y0, x1, y1 = box
    n = 0
    for y in range(max(0, y0), min(len(rows), y1 + 1)):
        row = rows[y]
        for x in range(max(0, x0), min(len(row), x1 + 1)):
            if max(row[x]) < level:
                n += 1
    return n


def box_failures(rows, dark_boxes, clear_boxes, level):
    bad = []
    for box in dark_boxes:
        if dark_in(rows, box, level) == 0:
            bad.append("no dark pixel inside %s" % (box,))
    for box in clear_boxes:
        n = dark_in(rows, box, level)
        if n:
            bad.append("%d dark pixels inside %s, which should be clear" % (n, box))
    return bad


def movie_site(opts, site):
    """Lays the movie out in the served folder; the url the player loads."""
    if not opts.folder:
        shutil.copyfile(opts.swf, os.path.join(site, "movie.swf"))
        url = "movie.swf"
    else:
        folder = os.path.realpath(opts.folder)
        movie = os.path.realpath(os.path.join(folder, opts.swf))
        if os.path.commonpath([folder, movie]) != folder or not os.path.isfile(movie):
            raise Failure("%s is not a movie inside %s" % (opts.swf, opts.folder))
        shutil.copytree(folder, os.path.join(site, "export"), symlinks=False)
        url = "export/" + "/".join(os.path.relpath(movie, folder).split(os.sep))
    if opts.frame:
        copy = os.path.join(site, *url.split("/"))
        with open(copy, "rb") as f:
            data = f.read()
        with open(copy, "wb") as f:
            f.write(with_frame_actions(data, {opts.frame: b"\x07"}))  # ActionStop
    return url


def hexc(c):
    return "none" if c is None else "#%02x%02x%02x" % c


class Session:
    """One Chromium and one loopback server, for as many movies as asked:
    each movie gets a folder of its own under the served root."""

    def __init__(self, opts):
        if not os.path.isfile(os.path.join(opts.ruffle, "ruffle.js")):
            raise Failure("Ruffle is not installed at %s (run scripts/setup.d/swf.sh)" % opts.ruffle)
        self.work = tempfile.mkdtemp(prefix="swfplay-")
        self.root = os.path.join(self.work, "site")
        os.makedirs(self.root)
        self.chromium = opts.chromium
        self.ruffle = opts.ruffle
        self.chrome = None
        self.tools = None
        os.symlink(self.ruffle, os.path.join(self.root, "ruffle"))
        self.server = serve(self.root)
        self.count = 0

    def page(self, width, height, deadline, timeout):
        if self.chrome is None:
            profile = os.path.join(self.work, "profile")
            self.chrome = start_chromium(self.chromium, profile, width, height)
            self.tools = DevTools(page_socket(profile, deadline), timeout=max(5, timeout))
            self.tools.call("Page.enable")
        self.tools.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                        mobile=False)
        return self.tools

    def close(self):
        if self.chrome:
            self.chrome.terminate()
            try:
                self.chrome.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.chrome.kill()
                self.chrome.wait()
        self.server.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)


def run(opts, session):
    width, height = (int(v) for v in opts.size.lower().split("x"))
    points = [parse_point(p) for p in opts.point]
    dark_boxes = [parse_box(b) for b in opts.dark_box]
    clear_boxes = [parse_box(b) for b in opts.clear_box]
    session.count += 1
    name = "movie%d" % session.count
    site = os.path.join(session.root, name)
    os.makedirs(site)
    url = movie_site(opts, site)
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(PAGE % {"w": width, "h": height, "url": json.dumps(url),
                        "log_level": json.dumps(opts.log_level),
                        "networking": json.dumps(opts.networking),
                        # What the movie loads by relative name (imports)
                        # resolves beside it, not beside the page.
                        "base": json.dumps(url.rsplit("/", 1)[0] + "/" if "/" in url else "./")})
    deadline = time.time() + opts.timeout
    tools = session.page(width, height, deadline, opts.timeout)
    tools.call("Page.navigate",
               url="http://127.0.0.1:%d/%s/index.html" % (session.server.server_address[1], name))
    state = None
    while time.time() < deadline:
        state = tools.evaluate("window.__fwState")
        if state in ("loaded", "error"):
            break
        time.sleep(0.25)
    if state != "loaded":
        log = tools.evaluate("JSON.stringify(window.__fwLog || [])")
        raise Failure("movie did not load (state %s) %s" % (state, log))
    if opts.wait:
        time.sleep(min(opts.wait, max(0, deadline - time.time())))
    bad, boxes, shot = points, [], None
    while True:
        shot = base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"])
        _, _, rows = read_png(shot)
        bad = mismatches(rows, points)
        boxes = box_failures(rows, dark_boxes, clear_boxes, opts.dark)
        if (not bad and not boxes) or time.time() >= deadline:
            break
        time.sleep(0.5)
    if opts.screenshot:
        with open(opts.screenshot, "wb") as f:
            f.write(shot)
    for x, y, want, got in bad:
        print("swf_play: %s at (%d,%d): expected %s, found %s" % (opts.swf, x, y, hexc(want), hexc(got)))
    for text in boxes:
        print("swf_play: %s: %s" % (opts.swf, text))
    if (bad or boxes) and opts.log_level != "warn" or opts.show_log:
        for line in json.loads(tools.evaluate("JSON.stringify(window.__fwLog || [])") or "[]"):
            print("swf_play: player: %s" % line[:400])
    # The next movie starts on an empty page, with nothing of this one left.
    tools.call("Page.navigate", url="about:blank")
    shutil.rmtree(site, ignore_errors=True)
    return 1 if bad or boxes else 0


def parser():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--swf")
    parser.add_argument("--jobs", help="a file of movies to play in one browser, one argument list a line")
    parser.add_argument("--size", help="stage size in pixels, WxH")
    parser.add_argument("--point", action="append", default=[], help="x,y,rrggbb,tolerance")
    parser.add_argument("--folder", help="export folder the movie (--swf, inside it) is played from")
    parser.add_argument("--dark-box", action="append", default=[], help="x0,y0,x1,y1 holding a dark pixel")
    parser.add_argument("--clear-box", action="append", default=[], help="x0,y0,x1,y1 without dark pixels")
    parser.add_argument("--frame", type=int, help="stop the main timeline on this frame (1-based)")
    parser.add_argument("--wait", type=float, default=0,
                        help="seconds to wait after the movie loads before the first screenshot")
    parser.add_argument("--networking", default="none", choices=["none", "internal", "all"])
    parser.add_argument("--log-level", default="warn")
    parser.add_argument("--show-log", action="store_true")
    parser.add_argument("--dark", type=int, default=96, help="a pixel is dark when every channel is below")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--screenshot", help="keep the last screenshot here")
    parser.add_argument("--ruffle", default=DEFAULT_RUFFLE, help="folder of ruffle.js")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    return parser


def main():
    opts = parser().parse_args()
    if opts.jobs:
        # Each line: the arguments of one movie, as a shell would split
        # them; lines that are empty or start with # are skipped.
        with open(opts.jobs) as f:
            jobs = [shlex.split(line) for line in f if line.strip() and not line.lstrip().startswith("#")]
        all_opts = [parser().parse_args(j) for j in jobs]
    else:
        all_opts = [opts]
    for o in all_opts:
        if not o.swf or not o.size:
            print("swf_play: each movie needs --swf and --size")
            sys.exit(2)
    session = None
    worst = 0
    try:
        session = Session(opts)
        for o in all_opts:
            try:
                worst = max(worst, run(o, session))
            except Failure as e:
                print("swf_play: %s: %s" % (o.swf, e))
                worst = 2
    except Failure as e:
        print("swf_play: %s" % e)
        worst = 2
    finally:
        if session:
            session.close()
    if opts.jobs:
        print("swf_play: %d movie(s) played, %s" % (len(all_opts), "all as expected" if worst == 0 else
                                                     "some differ" if worst == 1 else "some could not play"))
    sys.exit(worst)


if __name__ == "__main__":
    main()
