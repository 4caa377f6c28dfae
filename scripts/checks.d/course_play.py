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
them, scaled to where the player shows its stage. On slide 1 the page's
security policy must refuse a load from another host. Slide 2 must also differ
from slide 1 and the player must say "Slide 2 of N". Exits 0 when every check
holds, 1 when some does not, 2 when the course could not be played at all.
With --window-mode the player must start in that mode and its toggle must
switch to the other one and back (the slide indicator shows only in the normal mode).
With --lms the course (published with the SCORM package) is also played in
a frame of a page that offers a SCORM 1.2 API, and must report its start,
every slide's location and, for three slides, on the last the status its
rules give a course seen to its end (completed, or passed);
with --result (for example failed,40) an interaction's result then reaches
the LMS as the raw score and the lesson status.
With --slides 1 only slide 1 is checked. With --keys the player moves from slide 1 to 2 by the Right arrow key.
--corners K:RRGGBB,TOL checks the stage's four corner pixels on slide K (a
full-bleed background reaches every edge); --progress-title the first entry
of the progress list; --advance K:S that slide K moves on to K+1 by itself
S seconds (within one) after it began to play.
With --narration NHZ,BHZ,S the course is instead listened to through a
tap on the page's audio: on slide 1 its narration (a tone of NHZ) and the
background audio (BHZ) sound; after "Mute Narration" the narration is
silent and the background still sounds; slide 1 moves on to slide 2 by
itself S seconds (within one) after it began, and the setting holds there.
Screenshots go to --screenshots (a folder) when given. One Chromium serves
all the ways a course is opened.

    course_play.py --plan plan.json [--screenshots DIR]

With --plan several courses are played in one Chromium, each through the
steps its plan gives, as a learner would (see "plans" below).
"""

import argparse
import base64
import contextlib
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


def marked(rows, box):
    """Pixels inside the box (clipped to the rows) that are not near white:
    text, lines and coloured fills on a white slide."""
    x0, y0, x1, y1 = box
    n = 0
    for y in range(max(0, y0), min(len(rows), y1 + 1)):
        row = rows[y]
        for x in range(max(0, x0), min(len(row), x1 + 1)):
            if min(row[x]) < 128:
                n += 1
    return n

WINDOW = (1024, 768)
opts_timeout = 90
opts_result = ""
opts_on_complete = "completed"  # the status the course's rules give a course seen to its end


def slide_arg(text, parse):
    slide, _, rest = text.partition(":")
    if slide not in ("1", "2"):
        raise Failure("%s: name slide 1 or 2 before the colon" % text)
    return int(slide), parse(rest)


def ask(tools, expression):
    """The expression's value; None while the page is between documents
    (start.html hands over to the player's page)."""
    try:
        return tools.evaluate(expression)
    except Failure as e:
        if "navigated or closed" in str(e) or "context" in str(e):
            return None
        raise


def wait_for(tools, slide, deadline, scope="window"):
    st = None
    while time.time() < deadline:
        st = ask(tools, "JSON.stringify(%s.fwPlayer || null)" % scope)
        st = json.loads(st) if st else None
        if st and st.get("phase") == "error":
            raise Failure("the player says: %s" % st.get("error"))
        if st and st.get("slide") == slide and st.get("phase") == "playing":
            return st
        time.sleep(0.25)
    raise Failure("slide %d did not play in time (player state %s)" % (slide, st))


def stage_rect(tools, scope):
    r = tools.evaluate("(() => { const r = %s.document.getElementById('stage').getBoundingClientRect();"
                       " return [r.left, r.top, r.width, r.height]; })()" % scope)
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


def check_slide(tools, opts, size, slide, deadline, label, shots, scope):
    """Screenshots until the slide's boxes and points hold or time runs out."""
    rect = stage_rect(tools, scope)
    dark = [b for k, b in opts.dark_box if k == slide]
    clear = [b for k, b in opts.clear_box if k == slide]
    points = [p for k, p in opts.point if k == slide]
    dark, points_scaled = scaled(rect, size, dark, points)
    clear, _ = scaled(rect, size, clear, [])
    points_scaled += corner_points(rect, opts.corners, slide)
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


def corner_points(rect, corners, slide):
    """The stage's corner pixels, 3 pixels inside, with the colour they must have."""
    left, top, w, h = (int(v) for v in rect)
    return [(x, y, colour, tol) for k, (colour, tol) in corners if k == slide
            for x in (left + 3, left + w - 4) for y in (top + 3, top + h - 4)]


def parse_colour_tolerance(text):
    colour, _, tol = text.partition(",")
    if len(colour) != 6:
        raise Failure("%s: give the colour as RRGGBB" % text)
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)), int(tol or 24)


def key(tools, name, code):
    for kind in ("rawKeyDown", "keyUp"):
        tools.call("Input.dispatchKeyEvent", type=kind, key=name, code=name, windowsVirtualKeyCode=code,
                   nativeVirtualKeyCode=code)


def advance_failures(tools, scope, slide, seconds, label):
    """Slide `slide` goes on to the next by itself `seconds` after it began
    to play, within one second: the player's history tells when."""
    deadline = time.time() + seconds + 10
    while time.time() < deadline:
        history = json.loads(tools.evaluate("JSON.stringify(%s.fwPlayer.history)" % scope) or "[]")
        began = [h for h in history if h["slide"] == slide and h["playing"]]
        after = [h for h in history if began and h["slide"] == slide + 1 and h["shown"] >= began[-1]["playing"]]
        if after:
            took = (after[0]["shown"] - began[-1]["playing"]) / 1000.0
            if abs(took - seconds) > 1:
                return ["%s: slide %d moved on after %.2f s, not %.2f s" % (label, slide, took, seconds)]
            return []
        time.sleep(0.1)
    return ["%s: slide %d did not move on by itself within %.0f s" % (label, slide, seconds + 10)]


# Before the page's own scripts: every audio context the page makes gets an
# analyser on what goes to its speakers.
AUDIO_TAP = """(() => {
  window.__taps = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    try {
      if (target instanceof AudioDestinationNode) {
        const context = target.context;
        if (!context.__tap) {
          context.__tap = context.createAnalyser();
          context.__tap.fftSize = 8192;
          context.__tap.smoothingTimeConstant = 0;
          window.__taps.push(context.__tap);
        }
        connect.call(this, context.__tap);
      }
    } catch (e) {}
    return result;
  };
})();"""

# The loudest level (dB) any running audio context sends near each frequency.
AUDIO_LEVELS = """((hz) => hz.map(f => {
  let best = -200;
  for (const tap of window.__taps || []) {
    if (tap.context.state !== "running") continue;
    const data = new Float32Array(tap.frequencyBinCount);
    tap.getFloatFrequencyData(data);
    const bin = Math.round(f * tap.fftSize / tap.context.sampleRate);
    for (let b = Math.max(0, bin - 3); b <= Math.min(data.length - 1, bin + 3); ++b)
      if (data[b] > best) best = data[b];
  }
  return best;
}))(%s)"""


def levels(tools, freqs, seconds=1.5, enough=None):
    """The loudest level of each frequency over a short while; with
    `enough`, ends as soon as every frequency has reached it (a loaded
    machine may start the sound late)."""
    best = [-200.0] * len(freqs)
    end = time.time() + seconds
    while time.time() < end:
        got = tools.evaluate(AUDIO_LEVELS % json.dumps(freqs)) or []
        best = [max(b, g if g is not None else -200) for b, g in zip(best, got)]
        if enough is not None and all(b >= enough for b in best):
            break
        time.sleep(0.1)
    return best


@contextlib.contextmanager
def browser(opts):
    """DevTools of a fresh headless Chromium with the player's window size;
    the browser and its profile go when the block ends."""
    work = tempfile.mkdtemp(prefix="courseplay-")
    chrome = None
    try:
        profile = os.path.join(work, "profile")
        chrome = start_chromium(opts.chromium, profile, *WINDOW)
        tools = DevTools(page_socket(profile, time.time() + opts.timeout), timeout=max(5, opts.timeout))
        tools.call("Emulation.setDeviceMetricsOverride", width=WINDOW[0], height=WINDOW[1], deviceScaleFactor=1,
                   mobile=False)
        tools.call("Page.enable")
        yield tools
    finally:
        if chrome:
            chrome.terminate()
            try:
                chrome.wait(timeout=10)
            except subprocess.TimeoutExpired:
                chrome.kill()
                chrome.wait()
        shutil.rmtree(work, ignore_errors=True)


def navigate(tools, url):
    """Opens the address in the page (which shows about:blank between
    courses) and waits until the new document is there: a question asked
    while the old one goes is not answered."""
    blank = url == "about:blank"
    tools.call("Page.navigate", url=url)
    deadline = time.time() + 30
    while time.time() < deadline:
        here = ask(tools, "document.readyState !== 'loading' && location.href")
        if here and (here == "about:blank") == blank:
            return
        time.sleep(0.1)
    raise Failure("the page did not open %s" % url)


def player_log(tools, scope, label, bad):
    """The player's own log lines, to explain failures (none when all held)."""
    if not bad:
        return []
    return ["%s: player: %s" % (label, line[:300])
            for line in json.loads(tools.evaluate("JSON.stringify(%s.fwPlayer.log)" % scope) or "[]")]


def listen(tools, opts, url, label):
    """Narration and background audio of slide 1, Mute Narration, and slide
    1 moving on to slide 2 after its narration."""
    narration_hz, background_hz, seconds = opts.narration
    loud = -70
    deadline = time.time() + opts.timeout
    navigate(tools, url)
    wait_for(tools, 1, deadline)
    bad = []
    n, b = levels(tools, [narration_hz, background_hz], seconds=min(10, seconds), enough=loud)
    if n < loud:
        bad.append("%s: no narration at %d Hz on slide 1 (%.0f dB)" % (label, narration_hz, n))
    if b < loud:
        bad.append("%s: no background audio at %d Hz on slide 1 (%.0f dB)" % (label, background_hz, b))
    click(tools, "audioButton", "window")
    time.sleep(0.3)
    click(tools, "muteNarrationLabel", "window")
    if not tools.evaluate("document.getElementById('muteNarration').checked"):
        bad.append("%s: clicking Mute Narration did not tick it" % label)
    # What the emulator had already sent to the speakers still plays for a
    # moment, longer on a loaded machine: the narration must fall silent
    # within three seconds, well before its tone ends by itself.
    silent_by = time.time() + 3
    while True:
        n, b = levels(tools, [narration_hz, background_hz], seconds=0.5)
        if n < loud or time.time() >= silent_by:
            break
    if n >= loud:
        bad.append("%s: the narration still sounds after Mute Narration (%.0f dB)" % (label, n))
    if b < loud:
        bad.append("%s: Mute Narration silenced the background audio too (%.0f dB)" % (label, b))
    bad += advance_failures(tools, "window", 1, seconds, label)
    wait_for(tools, 2, time.time() + opts.timeout)
    still = tools.evaluate("document.getElementById('muteNarration').checked && fwPlayer.audio.narration")
    if not still:
        bad.append("%s: slide 2 forgot Mute Narration" % label)
    return bad + player_log(tools, "window", label, bad)


def click(tools, element_id, scope):
    x, y = tools.evaluate("(() => { const r = %s.document.getElementById(%s).getBoundingClientRect();"
                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                          % (scope, json.dumps(element_id)))
    for kind in ("mousePressed", "mouseReleased"):
        tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


def play(tools, opts, url, label, size, scope="window"):
    """Slide 1, Next, slide 2 in the player of `scope` (a window expression)."""
    deadline = time.time() + opts.timeout
    navigate(tools, url)
    wait_for(tools, 1, deadline, scope)
    first, rect, bad = check_slide(tools, opts, size, 1, deadline, label, opts.screenshots, scope)
    bad += outside_host_failures(tools, scope, label)
    if opts.progress_title is not None:
        title = tools.evaluate("%s.document.querySelector('#progressList li').textContent" % scope)
        if title != opts.progress_title:
            bad.append("%s: the progress list reads %r, not %r" % (label, title, opts.progress_title))
    if opts.slides == 1:
        return bad + player_log(tools, scope, label, bad)
    deadline = time.time() + opts.timeout
    if opts.keys:
        key(tools, "ArrowRight", 39)
    else:
        click(tools, "next", scope)
    wait_for(tools, 2, deadline, scope)
    second, rect2, bad2 = check_slide(tools, opts, size, 2, deadline, label, opts.screenshots, scope)
    bad += bad2
    n, total = differing(crop(first, rect), crop(second, rect2))
    if total == 0 or n < total // 100:
        bad.append("%s: slide 2 looks like slide 1 (%d of %d pixels differ)" % (label, n, total))
    text = tools.evaluate("%s.document.getElementById('indicator').textContent" % scope)
    count = tools.evaluate("%s.fwPlayer.count" % scope)
    if text != "Slide 2 of %s" % count and 2 not in [k for k, _ in opts.advance]:
        bad.append("%s: the indicator says %r" % (label, text))
    if opts.window_mode:
        bad += mode_failures(tools, scope, opts.window_mode, label)
    for slide, seconds in opts.advance:
        bad += advance_failures(tools, scope, slide, seconds, label)
    if scope != "window":
        bad += lms_failures(tools, scope, count, label)
    return bad + player_log(tools, scope, label, bad)


def outside_host_failures(tools, scope, label):
    """The page's security policy refuses a load from another host."""
    tools.evaluate("""(() => {
      const w = %s;
      w.fwViolation = false;
      w.fwOutside = "";
      w.document.addEventListener("securitypolicyviolation", () => { w.fwViolation = true; });
      w.fetch("http://127.0.0.2:9/elsewhere.swf").then(() => { w.fwOutside = "loaded"; },
                                                       () => { w.fwOutside = "failed"; });
    })()""" % scope)
    deadline = time.time() + 10
    while time.time() < deadline and not tools.evaluate("%s.fwOutside" % scope):
        time.sleep(0.1)
    time.sleep(0.5)  # the violation's event follows the refused load
    if not tools.evaluate("%s.fwViolation" % scope):
        return ["%s: a load from another host was not refused by the page's policy (%s)"
                % (label, tools.evaluate("%s.fwOutside" % scope) or "no answer")]
    return []


def mode_failures(tools, scope, mode, label):
    """The window mode of presentation.xml, the other one after the toggle
    and the first again after a second toggle: the slide indicator shows
    only in the normal mode."""
    bad = []
    other = "maximized" if mode == "normal" else "normal"
    for step, expected in enumerate((mode, other, mode)):
        got = tools.evaluate("%s.document.body.className" % scope)
        indicator = tools.evaluate("%s.document.getElementById('indicator').hidden" % scope)
        if got != "mode-" + expected or indicator != (expected == "maximized"):
            bad.append("%s: expected the %s mode, found %s with the indicator %s" %
                       (label, expected, got, "hidden" if indicator else "shown"))
        if step < 2:
            click(tools, "toggle", scope)
    return bad


# A learning management system's page: a SCORM 1.2 API that records the
# calls, with the course in a frame.
LMS_PAGE = """<!doctype html><html><head><meta charset="utf-8"><script>
window.__calls = [];
const values = {"cmi.core.lesson_status": "not attempted", "cmi.core.student_name": "Doe, Jane"};
const record = (name, answer) => (...args) => { window.__calls.push([name, ...args.map(String)]); return answer(...args); };
window.API = {
  LMSInitialize: record("LMSInitialize", () => "true"),
  LMSFinish: record("LMSFinish", () => "true"),
  LMSGetValue: record("LMSGetValue", k => values[k] || ""),
  LMSSetValue: record("LMSSetValue", (k, v) => { values[k] = String(v); return "true"; }),
  LMSCommit: record("LMSCommit", () => "true"),
  LMSGetLastError: () => "0", LMSGetErrorString: () => "", LMSGetDiagnostic: () => ""};
</script><style>html,body{margin:0;height:100%}
iframe{position:fixed;left:0;top:0;width:100%;height:100%;border:0}</style></head>
<body><iframe src="course/Presentation_Files/index.html"></iframe></body></html>
"""
FRAME = "document.querySelector('iframe').contentWindow"


def lms_failures(tools, scope, count, label):
    """The reports so far (slide 2 shown); for a course of three slides also
    the last slide's, which completes it."""
    expected = [("LMSInitialize", ""), ("LMSSetValue", "cmi.core.lesson_status", "incomplete"),
                ("LMSSetValue", "cmi.core.lesson_location", "1"), ("LMSSetValue", "cmi.core.lesson_location", "2")]
    if count == 3:
        click(tools, "next", scope)
        wait_for(tools, 3, time.time() + opts_timeout, scope)
        expected += [("LMSSetValue", "cmi.core.lesson_location", "3"),
                     ("LMSSetValue", "cmi.core.lesson_status", opts_on_complete)]
    if opts_result:
        # What an interaction movie's loadVariables call asks of the page.
        tools.evaluate("%s.fetch('fwcall?c=xoResult&a=%s').then(r => r.text())" % (scope, opts_result))
        time.sleep(0.5)
        verdict, _, score = opts_result.partition(",")
        expected += [("LMSSetValue", "cmi.core.score.raw", score),
                     ("LMSSetValue", "cmi.core.lesson_status", verdict)]
    calls = [tuple(c) for c in json.loads(tools.evaluate("JSON.stringify(window.__calls)"))]
    bad = []
    at = 0
    for call in calls:
        if at < len(expected) and call == expected[at]:
            at += 1
    if at < len(expected):
        bad.append("%s: the course did not report %s (calls: %s)" % (label, expected[at], calls))
    student = tools.evaluate("%s.document.getElementById('student').textContent" % scope)
    if student != "Doe, Jane":
        bad.append("%s: the student's name shows as %r" % (label, student))
    return bad


# ------------------------------------------------------------------ plans
#
# A plan (--plan FILE, JSON) plays several courses in one browser, each
# through a list of steps that act as a learner does and check what the
# course shows, says and reports:
#
#   {"courses": [{"folder": F, "via": "http"|"disk"|"lms", "label": L,
#                 "size": [W, H], "steps": [STEP, ...]}, ...]}
#
# Places and boxes are in the slide's own pixels (size), scaled to where
# the player shows its stage. Steps ({"do": NAME, ...}):
#   slide     is K: slide K plays (the player's counter says so)
#   settle    the slide has stopped at a stop or at its end
#   next      Next is clicked; the slide stops again or another one plays
#   key       name, code: a key is pressed
#   click     at [X, Y]: the mouse clicks there on the stage
#   press     selector: the mouse clicks the page's element
#   point     at [X, Y], colour RRGGBB, tol: the pixel has the colour
#   shows     boxes [[X0, Y0, X1, Y1], ...]: something shows in each (a
#             pixel far from white: text, a line, a coloured fill)
#   clear     boxes: nothing shows in any (checked once)
#   appears   box, at S, within T, clear [boxes]: something first shows in
#             the box S seconds (within T) after the slide began to play
#             (with since "previous": after the box of the step before
#             showed), while nothing shows in the clear boxes
#   advance   seconds S: the slide moves on to the next by itself S seconds
#             (within one) after it began to play
#   opened    is ADDRESS, or ends TEXT: the page asked the browser to open
#             the address (one ending so); not PREFIX: it opened none
#             starting so
#   sound     hz F, on true|false: the page's audio sounds at F, or not
#             (with within S: falls silent within S seconds, a second
#             after the step begins, so that a sound that merely ends
#             later does not pass)
#   count     selector, is N: the page holds N elements the selector matches
#   lms       calls [[NAME, ARG...], ...]: the SCORM API heard these, in
#             this order, among others (via lms only)
#   sleep     seconds S
#   baseline  runs [[X0, Y0, X1, Y1], ...], gap G: the runs of one line
#             (each box holds one run's ink) stand on one baseline: the
#             row most of a run's ink columns end on agrees within one
#             pixel for every run (descenders are the few); the blank
#             from one run's ink to the next one's is at most G
#   serif     box: the one stem letter in the box (l, I) is wider at its
#             foot than in its middle, as only a serif face draws it
#   filled    box: the symbol in the box is ink at its middle (the
#             missing-glyph box is hollow)
# Ink is what differs from the colour of the box's edge (the slide behind
# the text), so light text on a dark or shaded fill counts as well.
# A step with "shot": true leaves a screenshot once it holds (--screenshots).
# A step that does not hold within the course's timeout fails the course;
# the next course is still played.

# Before the page's own scripts: window.open only notes what it is asked
# to open (a check needs no second window).
OPEN_NOTE = """(() => {
  window.__opened = [];
  window.open = (url) => { window.__opened.push(String(url)); return null; };
})();"""


class Course:
    """One course of a plan in the browser: where its stage is and what its
    player says."""

    def __init__(self, tools, entry, timeout):
        self.tools = tools
        self.label = entry.get("label") or os.path.basename(entry["folder"])
        self.size = tuple(entry.get("size", (800, 600)))
        self.scope = FRAME if entry.get("via") == "lms" else "window"
        self.timeout = timeout
        self.stop_frame = None
        self.appeared = None  # when the last "appears" step saw its box show

    def state(self):
        st = ask(self.tools, "JSON.stringify(%s.fwPlayer || null)" % self.scope)
        st = json.loads(st) if st else None
        if st and st.get("phase") == "error":
            raise Failure("the player says: %s" % st.get("error"))
        return st

    def until(self, test, what, within=None):
        deadline = time.time() + (self.timeout if within is None else within)
        last = None
        while time.time() < deadline:
            last = test()
            if last:
                return last
            time.sleep(0.2)
        raise Failure(what)

    def page_point(self, x, y):
        left, top, w, h = stage_rect(self.tools, self.scope)
        return left + x * w / self.size[0], top + y * h / self.size[1]

    def page_box(self, box):
        x0, y0 = self.page_point(box[0], box[1])
        x1, y1 = self.page_point(box[2], box[3])
        return int(x0), int(y0), int(x1 + 0.999), int(y1 + 0.999)

    def region(self, box):
        """The screen's pixels inside a box of page pixels, as rows."""
        x0, y0, x1, y1 = box
        shot = self.tools.call("Page.captureScreenshot", format="png",
                               clip={"x": x0, "y": y0, "width": max(1, x1 - x0 + 1),
                                     "height": max(1, y1 - y0 + 1), "scale": 1})
        return read_png(base64.b64decode(shot["data"]))[2]

    def marked(self, box):
        return marked(self.region(self.page_box(box)), (0, 0, 1 << 20, 1 << 20))

    def began(self):
        """When the current slide began to play (milliseconds)."""
        st = self.state()
        history = [h for h in st["history"] if h["slide"] == st["slide"] and h["playing"]]
        return history[-1]["playing"] / 1000.0 if history else None

    def now(self):
        return self.tools.evaluate("Date.now()") / 1000.0


def ink_columns(rows):
    """Per column of the rows, the rows that are ink: those far from the
    colour behind them, the commonest of the rows' edge (in steps of 32, so
    that a gradient's neighbouring shades count as one)."""
    width = min(len(r) for r in rows)
    edge = list(rows[0][:width]) + list(rows[-1][:width]) + [r[0] for r in rows] + [r[width - 1] for r in rows]
    bins = {}
    for px in edge:
        bins.setdefault(tuple(v // 32 for v in px), []).append(px)
    common = max(bins.values(), key=len)
    back = tuple(sum(px[i] for px in common) / len(common) for i in range(3))
    far = lambda px: max(abs(a - b) for a, b in zip(px, back)) > 96
    return [[y for y in range(len(rows)) if far(rows[y][x])] for x in range(width)]


def run_baseline(rows):
    """The row most ink columns end on, and the first and last ink column."""
    cols = ink_columns(rows)
    ends = {}
    for ys in cols:
        if ys:
            ends[ys[-1]] = ends.get(ys[-1], 0) + 1
    if not ends:
        return None
    inked = [x for x, ys in enumerate(cols) if ys]
    return max(ends, key=lambda y: (ends[y], y)), inked[0], inked[-1]


def ink_width(cols, y):
    xs = [x for x, ys in enumerate(cols) if y in ys]
    return xs[-1] - xs[0] + 1 if xs else 0


def text_step(c, step):
    """One look at a text step (baseline, serif, filled)."""
    what = step["do"]
    if what == "baseline":
        boxes = [c.page_box(b) for b in step["runs"]]
        scale = (boxes[0][2] - boxes[0][0]) / max(1, step["runs"][0][2] - step["runs"][0][0])
        found = []
        for b, page in zip(step["runs"], boxes):
            seen = run_baseline(c.region(page))
            if not seen:
                raise Failure("no ink in the run %s" % (b,))
            found.append((page[1] + seen[0], page[0] + seen[1], page[0] + seen[2]))
        bottoms = [f[0] for f in found]
        if max(bottoms) - min(bottoms) > 1:
            raise Failure("the runs stand on the page rows %s, not on one baseline" % bottoms)
        for (_, _, end), (_, start, _), b in zip(found, found[1:], step["runs"][1:]):
            if start - end - 1 > step.get("gap", 1 << 20) * scale + 1:
                raise Failure("a blank of %d page pixels before the run %s, wider than a space" % (start - end - 1, b))
    elif what == "serif":
        cols = ink_columns(c.region(c.page_box(step["box"])))
        rows = sorted({y for ys in cols for y in ys})
        if not rows:
            raise Failure("no letter in %s" % (step["box"],))
        foot, middle = ink_width(cols, rows[-1]), ink_width(cols, (rows[0] + rows[-1]) // 2)
        if foot <= middle + 1:
            raise Failure("the letter in %s is %d pixels wide at its foot and %d in its middle: no serifs"
                          % (step["box"], foot, middle))
    elif what == "filled":
        cols = ink_columns(c.region(c.page_box(step["box"])))
        inked = [x for x, ys in enumerate(cols) if ys]
        if not inked:
            raise Failure("no symbol in %s" % (step["box"],))
        rows = sorted({y for ys in cols for y in ys})
        mx, my = (inked[0] + inked[-1]) // 2, (rows[0] + rows[-1]) // 2
        if not any(y in cols[x] for x in (mx - 1, mx, mx + 1) for y in (my - 1, my, my + 1)):
            raise Failure("the symbol in %s is hollow at its middle (a missing-glyph box?)" % (step["box"],))


def plan_step(c, step, lms_calls):
    what = step["do"]
    if what == "slide":
        k = step["is"]
        st = c.until(lambda: (lambda s: s if s and s["slide"] == k and s["phase"] == "playing" else None)(c.state()),
                     "slide %d did not play" % k)
        c.stop_frame = (st.get("stopped") or {}).get("frame")
    elif what == "settle":
        k = c.state()["slide"]
        st = c.until(lambda: (lambda s: s if s and s.get("stopped") and s["slide"] == k else None)(c.state()),
                     "slide %d did not stop" % k)
        c.stop_frame = st["stopped"]["frame"]
    elif what == "next":
        before = c.state()
        click(c.tools, "next", c.scope)

        def moved():
            s = c.state()
            if not s or s["phase"] != "playing":
                return None
            if s["slide"] != before["slide"]:
                return s
            stopped = s.get("stopped")
            return s if stopped and stopped["frame"] > (c.stop_frame or 0) else None
        st = c.until(moved, "Next did not lead to another stop or slide")
        c.stop_frame = (st.get("stopped") or {}).get("frame")
    elif what == "key":
        key(c.tools, step["name"], step["code"])
    elif what == "click":
        x, y = c.page_point(*step["at"])
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            c.tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
            time.sleep(0.1)
    elif what == "press":
        x, y = c.tools.evaluate("(() => { const r = %s.document.querySelector(%s).getBoundingClientRect();"
                                " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                                % (c.scope, json.dumps(step["selector"])))
        for kind in ("mousePressed", "mouseReleased"):
            c.tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
    elif what == "point":
        x, y = c.page_point(*step["at"])
        want = tuple(int(step["colour"][i:i + 2], 16) for i in (0, 2, 4))
        tol = step.get("tol", 24)
        got = [None]

        def matches():
            got[0] = c.region((int(x), int(y), int(x), int(y)))[0][0]
            return all(abs(g - w) <= tol for g, w in zip(got[0], want))
        try:
            c.until(matches, "")
        except Failure:
            raise Failure("(%d,%d) of the slide shows %s, not %s" % (step["at"][0], step["at"][1], got[0], want))
    elif what == "shows":
        for box in step["boxes"]:
            c.until(lambda: c.marked(box) > 0, "nothing shows inside %s" % (box,))
    elif what == "clear":
        for box in step["boxes"]:
            n = c.marked(box)
            if n:
                raise Failure("%d pixels show inside %s, which should be clear" % (n, box))
    elif what == "appears":
        start = c.until(c.began, "the slide did not begin to play")
        since = "the slide began"
        if step.get("since") == "previous" and c.appeared:
            start, since = c.appeared, "the one before showed"
        box = c.page_box(step["box"])
        clear = [c.page_box(b) for b in step.get("clear", [])]
        everything = (min([box[0]] + [b[0] for b in clear]), min([box[1]] + [b[1] for b in clear]),
                      max([box[2]] + [b[2] for b in clear]), max([box[3]] + [b[3] for b in clear]))
        deadline = time.time() + step["at"] + step["within"] + c.timeout
        while time.time() < deadline:
            taken = c.now()
            rows = c.region(everything)
            shift = lambda b: (b[0] - everything[0], b[1] - everything[1], b[2] - everything[0], b[3] - everything[1])
            if marked(rows, shift(box)):
                took = taken - start
                c.appeared = taken
                if abs(took - step["at"]) > step["within"]:
                    raise Failure("%s showed %.2f s after %s, not %.2f s" % (step["box"], took, since, step["at"]))
                for b, page in zip(step.get("clear", []), clear):
                    if marked(rows, shift(page)):
                        raise Failure("%s showed together with %s" % (b, step["box"]))
                return
            time.sleep(0.05)
        raise Failure("%s never showed" % (step["box"],))
    elif what == "advance":
        bad = advance_failures(c.tools, c.scope, c.state()["slide"], step["seconds"], c.label)
        if bad:
            raise Failure(bad[0].split(": ", 1)[1])
    elif what == "opened":
        opened = lambda: ask(c.tools, "%s.__opened" % c.scope) or []
        if "is" in step:
            c.until(lambda: step["is"] in opened(), "the page did not open %s (it opened %s)" % (step["is"], opened()))
        if "ends" in step:
            c.until(lambda: any(a.endswith(step["ends"]) for a in opened()),
                    "the page opened no address ending in %s (it opened %s)" % (step["ends"], opened()))
        if "not" in step:
            time.sleep(1.5)  # what a click sets off has been told by then
            if any(a.startswith(step["not"]) for a in opened()):
                raise Failure("the page opened %s (it opened %s)" % (step["not"], opened()))
    elif what == "sound":
        hz, on = step["hz"], step["on"]
        if on:
            c.until(lambda: levels(c.tools, [hz], 1.0)[0] >= -70, "no sound at %d Hz" % hz)
        else:
            time.sleep(1)  # what the emulator had already sent to the speakers
            c.until(lambda: levels(c.tools, [hz], 1.0)[0] < -70, "the sound at %d Hz goes on" % hz,
                    step.get("within"))
    elif what == "lms":
        want = [tuple(call) for call in step["calls"]]

        def heard():
            calls = [tuple(x) for x in json.loads(c.tools.evaluate("JSON.stringify(window.__calls || [])"))]
            at = 0
            for call in calls:
                if at < len(want) and call == want[at]:
                    at += 1
            lms_calls[:] = calls
            return at == len(want)
        try:
            c.until(heard, "")
        except Failure:
            raise Failure("the LMS did not hear %s in this order (it heard %s)" % (want, lms_calls))
    elif what == "count":
        query = "%s.document.querySelectorAll(%s).length" % (c.scope, json.dumps(step["selector"]))
        got = [None]

        def counted():
            got[0] = c.tools.evaluate(query)
            return got[0] == step["is"]
        try:
            c.until(counted, "")
        except Failure:
            raise Failure("%d elements match %s, not %d" % (got[0], step["selector"], step["is"]))
    elif what == "sleep":
        time.sleep(step["seconds"])
    elif what in ("baseline", "serif", "filled"):
        # Text shows once its font movie has loaded: checked until it holds.
        why = [None]

        def holds():
            try:
                text_step(c, step)
                return True
            except Failure as e:
                why[0] = e
                return False
        try:
            c.until(holds, "")
        except Failure:
            raise why[0]
    else:
        raise Failure("a plan step %r is not known" % what)


def run_plan(opts):
    with open(opts.plan) as f:
        plan = json.load(f)
    bad = []
    with browser(opts) as tools:
        tools.call("Page.addScriptToEvaluateOnNewDocument", source=AUDIO_TAP)
        tools.call("Page.addScriptToEvaluateOnNewDocument", source=OPEN_NOTE)
        for entry in plan["courses"]:
            folder = os.path.realpath(entry["folder"])
            c = Course(tools, entry, opts.timeout)
            via = entry.get("via", "http")
            site = server = None
            try:
                if via == "disk":
                    url = "file://" + urllib.parse.quote(os.path.join(folder, "start.html"))
                elif via == "lms":
                    site = tempfile.mkdtemp(prefix="courselms-")
                    os.symlink(folder, os.path.join(site, "course"))
                    with open(os.path.join(site, "lms.html"), "w") as f:
                        f.write(LMS_PAGE)
                    server = serve(site)
                    url = "http://127.0.0.1:%d/lms.html" % server.server_address[1]
                else:
                    server = serve(folder)
                    url = "http://127.0.0.1:%d/start.html" % server.server_address[1]
                navigate(tools, url)
                lms_calls = []
                for n, step in enumerate(entry["steps"], 1):
                    try:
                        plan_step(c, step, lms_calls)
                        if step.get("shot") and opts.screenshots:
                            os.makedirs(opts.screenshots, exist_ok=True)
                            shot = base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"])
                            with open(os.path.join(opts.screenshots, "%s-step%d.png" % (c.label, n)), "wb") as f:
                                f.write(shot)
                    except Failure as e:
                        bad.append("%s, step %d (%s): %s" % (c.label, n, step["do"], e))
                        if opts.screenshots:
                            os.makedirs(opts.screenshots, exist_ok=True)
                            shot = base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"])
                            with open(os.path.join(opts.screenshots, "%s-step%d.png" % (c.label, n)), "wb") as f:
                                f.write(shot)
                        bad += player_log(tools, c.scope, c.label, [e])
                        break
            finally:
                if server:
                    server.shutdown()
                if site:
                    shutil.rmtree(site, ignore_errors=True)
            navigate(tools, "about:blank")
    for line in bad:
        print("course_play: %s" % line)
    return 1 if bad else 0


def on_complete(folder):
    """What presentation.xml's rules report for a course seen to its end."""
    try:
        text = open(os.path.join(folder, "Presentation_Files", "presentation.xml"), encoding="utf-8").read()
    except OSError:
        return "completed"
    return "passed" if "<onComplete>passed</onComplete>" in text else "completed"


def run(opts):
    global opts_on_complete
    if opts.plan:
        return run_plan(opts)
    if not opts.course:
        raise Failure("name a course folder, or a plan with --plan")
    size = tuple(int(v) for v in opts.size.lower().split("x"))
    folder = os.path.realpath(opts.course)
    if not os.path.isfile(os.path.join(folder, "start.html")):
        raise Failure("%s holds no start.html" % opts.course)
    opts_on_complete = on_complete(folder)
    if opts.screenshots:
        os.makedirs(opts.screenshots, exist_ok=True)
    bad = []
    # One browser for every way the course is opened: each opening is a
    # fresh page in it.
    with browser(opts) as tools:
        tools.call("Page.addScriptToEvaluateOnNewDocument", source=AUDIO_TAP)
        run_one = ((lambda u, l: listen(tools, opts, u, l)) if opts.narration else
                   (lambda u, l: play(tools, opts, u, l, size)))
        if opts.only in (None, "http"):
            server = serve(folder)
            try:
                bad += run_one("http://127.0.0.1:%d/start.html" % server.server_address[1], "http")
            finally:
                server.shutdown()
            navigate(tools, "about:blank")
        if opts.lms and opts.only in (None, "lms"):
            site = tempfile.mkdtemp(prefix="courselms-")
            try:
                os.symlink(folder, os.path.join(site, "course"))
                with open(os.path.join(site, "lms.html"), "w") as f:
                    f.write(LMS_PAGE)
                server = serve(site)
                try:
                    bad += play(tools, opts, "http://127.0.0.1:%d/lms.html" % server.server_address[1], "lms", size,
                                FRAME)
                finally:
                    server.shutdown()
            finally:
                shutil.rmtree(site, ignore_errors=True)
            navigate(tools, "about:blank")
        if opts.only in (None, "disk"):
            bad += run_one("file://" + urllib.parse.quote(os.path.join(folder, "start.html")), "disk")
    for line in bad:
        print("course_play: %s" % line)
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("course", nargs="?")
    parser.add_argument("--plan", help="a JSON file of courses and the steps to play them through")
    parser.add_argument("--size", default="800x600", help="the slides' size in pixels, WxH")
    parser.add_argument("--dark-box", action="append", default=[], type=lambda t: slide_arg(t, parse_box))
    parser.add_argument("--clear-box", action="append", default=[], type=lambda t: slide_arg(t, parse_box))
    parser.add_argument("--point", action="append", default=[], type=lambda t: slide_arg(t, parse_point))
    parser.add_argument("--dark", type=int, default=96, help="a pixel is dark when every channel is below")
    parser.add_argument("--only", choices=["http", "disk", "lms"])
    parser.add_argument("--window-mode", choices=["normal", "maximized"],
                        help="the mode the player must start in; the toggle must switch to the other")
    parser.add_argument("--lms", action="store_true",
                        help="also play it inside a page with a SCORM API and check what it reports")
    parser.add_argument("--keys", action="store_true", help="move to slide 2 by the Right arrow key")
    parser.add_argument("--slides", type=int, default=2, help="1: check slide 1 alone")
    parser.add_argument("--corners", action="append", default=[],
                        type=lambda t: slide_arg(t, parse_colour_tolerance))
    parser.add_argument("--progress-title")
    parser.add_argument("--advance", action="append", default=[], type=lambda t: slide_arg(t, float))
    parser.add_argument("--narration", type=lambda t: tuple(float(v) for v in t.split(",")),
                        help="NHZ,BHZ,S: listen for narration and background audio instead")
    parser.add_argument("--result", default="",
                        help="VERDICT,SCORE: in the LMS page an interaction reports this; the LMS must get both")
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--screenshots")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    try:
        opts = parser.parse_args()
        global opts_timeout, opts_result
        opts_timeout = opts.timeout
        opts_result = opts.result
        sys.exit(run(opts))
    except Failure as e:
        print("course_play: %s" % e)
        sys.exit(2)


if __name__ == "__main__":
    main()
