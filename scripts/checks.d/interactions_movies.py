#!/usr/bin/env python3
"""Plays the Interactions Library's movies in the Flash player emulator
(Ruffle) inside headless Chromium, each movie alone on a page that plays
the add-in's side: it sets the movie's variables and frame labels as the
host does (through the GetVariable, SetVariable and TGotoLabel the movies
answer) and serves the calls of the bridge (GetSlideCount, GetSlideInfo,
DialogActionCommand) every 70 ms from "xoFWEvents". Standard library only.

    interactions_movies.py --library "TREE/SmartObjects/Interactions Library" \\
        [--language language.swf] [--screenshots DIR]

Checks, in one browser:
- language.swf (the script compiler's checks) reports "ok";
- the Quiz Builder: an empty question is refused with its reason; two
  questions are added by clicks and typing (a multiple-choice question
  with three choices and feedback, a typed-answer question worth two
  points), a third is added and deleted, the second moved to the top, the
  pass and fail slides chosen among the host's slides, the choices
  shuffled, Save and OK: the host receives SAVE and OK and the data text,
  which Quiz then plays (feedback and score);
- a quiz of two tries says how many are left after a wrong answer and
  gives the points for a right second one;
- the Survey Builder saves and closes on the host's close prompt, and it
  and Matching Config write their kinds' data;
- Quiz shows a clear message for data that is not XML, data of another
  kind, 10,000 questions and a reference to a missing data file, and plays
  good data given afterwards (it never hangs);
- the Thumbnail label draws the quiz's picture.
Exits 0 when every check holds, 1 when some does not, 2 when the movies
could not be played at all.
"""

import argparse
import base64
import json
import os
import shutil
import sys
import tempfile
import time
import urllib.parse
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_play import DEFAULT_RUFFLE, DevTools, Failure, page_socket, read_png, serve, start_chromium  # noqa: E402

PAGE = """<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;overflow:hidden}#stage,ruffle-player{width:800px;height:600px;display:block}</style>
<script>
window.RufflePlayer = {config: {autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "off",
  contextMenu: "off", publicPath: "/ruffle/", polyfills: false, allowScriptAccess: true,
  allowNetworking: "all", logLevel: "error", openUrlMode: "deny"}};
window.host = {calls: [], actions: [], slides: ["Welcome", "Try again", "Well done"], loaded: false};
function player() { return document.getElementById("player"); }
// The add-in's side of the bridge.
function serveCalls() {
  const p = player();
  if (!p || typeof p.GetVariable !== "function") return;
  const pending = p.GetVariable("xoFWEvents");
  if (!pending) return;
  p.SetVariable("xoFWEvents", "");
  for (const name of pending.split(",").filter(Boolean)) {
    const method = p.GetVariable(name + ".method");
    const n = Math.min(64, parseInt(p.GetVariable(name + ".aCount"), 10) || 0);
    const args = [];
    for (let i = 0; i < n; i++) args.push(p.GetVariable(name + ".a" + i));
    host.calls.push([method, ...args]);
    let code = 0, results = [];
    if (/^GetSlideCount$/i.test(method)) {
      results = [String(host.slides.length)];
    } else if (/^GetSlideInfo$/i.test(method)) {
      const i = parseInt(args[0], 10);
      results = [String(i + 1), encodeURIComponent(host.slides[i] || "")];
    } else if (/^DialogActionCommand$/i.test(method)) {
      host.actions.push({action: args[0], data: p.GetVariable("testdata"), pass: p.GetVariable("xoGotoPassIndex"),
                         fail: p.GetVariable("xoGotoFailIndex"), count: p.GetVariable("xoInteractionCount"),
                         scored: p.GetVariable("xoData.xoIsScored"), type: p.GetVariable("xoData.xoSOType")});
    } else {
      code = 1;
    }
    p.SetVariable(name + ".rCount", String(results.length));
    results.forEach((r, i) => p.SetVariable(name + ".r" + i, r));
    p.SetVariable(name + ".rReady", String(code + 1));
  }
}
setInterval(serveCalls, 70);
window.addEventListener("DOMContentLoaded", () => {
  const p = window.RufflePlayer.newest().createPlayer();
  p.id = "player";
  document.getElementById("stage").appendChild(p);
  p.addEventListener("loadeddata", () => { host.loaded = true; });
  p.ruffle().load({url: decodeURIComponent(location.hash.slice(1)), allowScriptAccess: true});
});
</script><script src="/ruffle/ruffle.js"></script></head><body><div id="stage"></div></body></html>
"""


class Page:
    """One movie on the page, as the host sees it."""

    def __init__(self, tools, site_url):
        self.tools, self.site = tools, site_url

    def load(self, movie, deadline):
        self.tools.call("Page.navigate", url="about:blank")
        self.tools.call("Page.navigate", url=self.site + "/page.html#" + urllib.parse.quote(movie))
        while time.time() < deadline:
            if self.tools.evaluate("window.host && host.loaded && typeof player().GetVariable === 'function'"):
                return
            time.sleep(0.2)
        raise Failure("%s did not load" % movie)

    def var(self, name):
        return self.tools.evaluate("player().GetVariable(%s)" % json.dumps(name))

    def set(self, name, value):
        self.tools.evaluate("player().SetVariable(%s, %s)" % (json.dumps(name), json.dumps(value)))

    def goto(self, label):
        self.tools.evaluate("player().TGotoLabel('/', %s)" % json.dumps(label))

    def host(self):
        return json.loads(self.tools.evaluate("JSON.stringify(window.host)"))

    def facts(self):
        text = self.var("fw.lastState") or ""
        return dict(urllib.parse.parse_qsl(text, keep_blank_values=True))

    def fact(self, name):
        return self.facts().get(name, "")

    def wait(self, name, want, deadline, what):
        while True:
            got = self.fact(name)
            if want(got) if callable(want) else got == want:
                return got
            if time.time() >= deadline:
                raise Failure("%s: %s reads %r" % (what, name, got))
            time.sleep(0.2)

    def box(self, name):
        for item in self.fact("boxes").split(";"):
            n, _, coords = item.rpartition(":")
            if urllib.parse.unquote(n) == name:
                return [float(v) for v in coords.split(",")]
        raise Failure("the movie shows no %s" % name)

    def click(self, name):
        x0, y0, x1, y1 = self.box(name)
        for kind in ("mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", type=kind, x=(x0 + x1) / 2, y=(y0 + y1) / 2,
                            button="left", clickCount=1)
        time.sleep(0.3)

    def type(self, text):
        """Types the text; "\\b" is a Backspace."""
        for ch in text:
            if ch == "\b":
                for kind in ("rawKeyDown", "keyUp"):
                    self.tools.call("Input.dispatchKeyEvent", type=kind, key="Backspace", code="Backspace",
                                    windowsVirtualKeyCode=8)
            else:
                self.tools.call("Input.dispatchKeyEvent", type="keyDown", key=ch, text=ch)
                self.tools.call("Input.dispatchKeyEvent", type="keyUp", key=ch)
        time.sleep(0.3)

    def pixel(self, x, y):
        shot = base64.b64decode(self.tools.call("Page.captureScreenshot", format="png")["data"])
        return read_png(shot)[2][y][x]

    def shoot(self, shots, name):
        if shots:
            with open(os.path.join(shots, name + ".png"), "wb") as f:
                f.write(base64.b64decode(self.tools.call("Page.captureScreenshot", format="png")["data"]))


def near(colour, want, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(colour, want))


def check_language(page, movie, deadline):
    page.load(movie, deadline)
    result = None
    while time.time() < deadline and not result:
        result = page.var("languageResult")
        time.sleep(0.2)
    return [] if result == "ok" else ["language: %s" % result]


def wait_action(page, action, deadline):
    while time.time() < deadline:
        for a in page.host()["actions"]:
            if a["action"] == action:
                return a
        time.sleep(0.2)
    raise Failure("the host never got %s (calls: %s)" % (action, page.host()["calls"]))


def build_quiz(page, library, deadline, shots):
    """Two questions by clicks and typing, pass and fail slides, Save, OK."""
    page.load(os.path.join(library, "quizzes", "Quiz Builder.swf"), deadline)
    page.set("testdata", "")
    page.goto("Config")
    page.wait("questions", "1", deadline, "the builder's form")
    # An empty question is not saved: the builder says why.
    page.click("save")
    page.wait("status", "Question 1 has no text.", deadline, "the refused save")
    page.click("title")
    page.type("\b" * 8 + "Signs")
    page.click("shuffle")
    page.click("question")
    page.type("Which colour means stop?")
    page.click("choice:1")
    page.type("Red")
    page.click("choice:2")
    page.type("Green")
    page.click("addChoice")
    page.click("choice:3")
    page.type("Blue")
    page.click("right")
    page.type("Red means stop.")
    page.click("add")
    page.wait("selected", "2", deadline, "the second question")
    page.click("type:Text")
    page.click("question")
    page.type("Which city is the capital of France?")
    page.click("answers")
    page.type("Paris")
    page.click("points")
    page.type("\b2")
    # A third question, deleted again; the second moved up to the top.
    page.click("add")
    page.wait("selected", "3", deadline, "the third question")
    page.click("question")
    page.type("Delete me")
    page.click("delete")
    page.wait("questions", "2", deadline, "the deletion")
    page.click("row:2")
    page.wait("selected", "2", deadline, "the second question again")
    page.click("up")
    page.wait("selected", "1", deadline, "the move up")
    # The host's slides: none, 1, 2, 3.
    for _ in range(3):
        page.click("pass:next")
    for _ in range(2):
        page.click("fail:next")
    page.wait("pass", "3. Well done", deadline, "the pass slide")
    page.wait("fail", "2. Try again", deadline, "the fail slide")
    page.shoot(shots, "builder-form")
    page.click("save")
    saved = wait_action(page, "SAVE", deadline)
    page.click("ok")
    ok = wait_action(page, "OK", deadline)
    return page.host(), saved, ok


def quiz_data_failures(ok, saved, calls):
    bad = []
    asked = [c[0] for c in calls]
    # Each start of the form asks (a host that sets the data starts it again).
    infos = asked.count("GetSlideInfo")
    if "GetSlideCount" not in asked or infos < 3 or infos % 3:
        bad.append("builder: it did not ask for the host's slides: %s" % asked)
    if saved["data"] != ok["data"]:
        bad.append("builder: Save and OK handed over different data")
    for name, want in (("pass", "3"), ("fail", "2"), ("count", "2"), ("scored", "true"), ("type", "quiz")):
        if ok[name] != want:
            bad.append("builder: %s is %r, not %r" % (name, ok[name], want))
    try:
        root = ET.fromstring(ok["data"])
    except ET.ParseError as e:
        return bad + ["builder: the data is not XML (%s): %s" % (e, ok["data"])]
    if not ok["data"].startswith("<XML><quiz"):
        bad.append("builder: the data does not start with <XML><quiz: %s" % ok["data"][:60])
    quiz = root.find("quiz")
    qs = quiz.findall("question") if quiz is not None else []
    if quiz is None or quiz.get("title") != "Signs" or quiz.get("shuffle") != "true" or len(qs) != 2:
        return bad + ["builder: not a quiz \"Signs\" of two questions: %s" % ok["data"]]
    q2, q1 = qs  # the typed-answer question was moved to the top
    choices = [(c.text, c.get("correct")) for c in q1.findall("choice")]
    if (q1.get("type"), q1.findtext("text"), choices, q1.findtext("right")) != \
            ("choice", "Which colour means stop?", [("Red", "true"), ("Green", None), ("Blue", None)],
             "Red means stop."):
        bad.append("builder: question 1 is %s" % ET.tostring(q1, encoding="unicode"))
    if (q2.get("type"), q2.get("points"), q2.findtext("text"), [a.text for a in q2.findall("answer")]) != \
            ("text", "2", "Which city is the capital of France?", ["Paris"]):
        bad.append("builder: question 2 is %s" % ET.tostring(q2, encoding="unicode"))
    return bad


def play_quiz(page, library, data, deadline, shots):
    """The data the builder made, played: both right."""
    bad = []
    page.load(os.path.join(library, "quizzes", "Quiz.swf"), deadline)
    page.set("testdata", data)
    page.goto("Play")
    page.wait("at", "0", deadline, "the quiz's first question")
    page.click("field")
    page.type("paris")
    page.click("submit")
    page.wait("feedback", lambda v: v.startswith("Correct"), deadline, "the first feedback")
    page.click("submit")
    page.wait("at", "1", deadline, "the quiz's second question")
    page.click("choice:Red")
    page.click("submit")
    feedback = page.wait("feedback", lambda v: v != "", deadline, "the second feedback")
    if feedback != "Correct: Red means stop.":
        bad.append("played: the second feedback reads %r" % feedback)
    page.click("submit")
    score = page.wait("score", lambda v: v != "", deadline, "the results")
    if not score.startswith("You scored 3 of 3 points (100%)."):
        bad.append("played: the results read %r" % score)
    page.shoot(shots, "builder-data-played")
    return bad


def second_try(page, library, deadline):
    """Two tries: a wrong answer says how many are left, the right one then
    earns the question's points."""
    page.load(os.path.join(library, "quizzes", "Quiz.swf"), deadline)
    page.set("testdata", '<XML><quiz attempts="2"><question type="choice" points="5"><text>2 + 2?</text>'
                         '<choice>3</choice><choice correct="true">4</choice></question></quiz></XML>')
    page.goto("Play")
    page.wait("at", "0", deadline, "the question")
    page.click("choice:3")
    page.click("submit")
    first = page.wait("feedback", lambda v: v != "", deadline, "the first feedback")
    page.click("choice:4")
    page.click("submit")
    second = page.wait("feedback", lambda v: v.startswith("Correct"), deadline, "the second feedback")
    page.click("submit")
    score = page.wait("score", lambda v: v != "", deadline, "the results")
    bad = []
    if first != "Not quite \u2013 try again: 1 try left.":
        bad.append("second try: the first feedback reads %r" % first)
    if not score.startswith("You scored 5 of 5 points (100%)."):
        bad.append("second try: the results read %r after %r" % (score, second))
    return bad


def build_other(page, library, deadline):
    """The survey builder and the matching configuration write their data."""
    bad = []
    page.load(os.path.join(library, "surveys", "Survey Builder.swf"), deadline)
    page.goto("Config")
    page.wait("questions", "1", deadline, "the survey builder's form")
    page.click("type:Rating")
    page.click("question")
    page.type("How useful was it?")
    # The host's close prompt answered Yes: the movie saves and closes.
    if page.var("eventMgr.names") != "SaveAndClose":
        bad.append("survey builder: it registers the events %r" % page.var("eventMgr.names"))
    page.set("eventMgr.trigger", "SaveAndClose")
    ok = wait_action(page, "OK", deadline)
    if not ok["data"].startswith("<XML><survey") or '<question type="rating" scale="5"' not in ok["data"] or \
            ok["scored"] != "false":
        bad.append("survey builder: %s (scored %s)" % (ok["data"], ok["scored"]))
    page.load(os.path.join(library, "Matching", "Matching Config.swf"), deadline)
    page.goto("Config")
    page.wait("view", "form", deadline, "the matching configuration")
    for i, (left, right) in enumerate((("Paris", "France"), ("Rome", "Italy")), 1):
        page.click("left:%d" % i)
        page.type(left)
        page.click("right:%d" % i)
        page.type(right)
    data = page.var("testdata")
    want = "<pair><left>Paris</left><right>France</right></pair><pair><left>Rome</left><right>Italy</right></pair>"
    if want not in data or page.var("xoInteractionCount") != "2":
        bad.append("matching configuration: %s (%s pairs)" % (data, page.var("xoInteractionCount")))
    return bad


def many_questions(n):
    one = '<question type="choice"><text>Q%d?</text><choice correct="true">A</choice><choice>B</choice></question>'
    return "<XML><quiz>" + "".join(one % i for i in range(n)) + "</quiz></XML>"


GOOD = ('<XML><quiz title="Again"><question type="truefalse" answer="true"><text>It plays again.</text>'
        '</question></quiz></XML>')


def bad_data(page, library, site_folder, deadline, shots):
    """Each damage shows its message, and the movie still plays good data."""
    bad = []
    cases = [
        ("not XML", "this is < not xml", "Its data is not readable"),
        ("another kind", '<XML><survey><question type="text"><text>?</text></question></survey></XML>',
         "Its data is for a survey, not for a quiz."),
        ("no right choice", '<XML><quiz><question type="choice"><text>?</text><choice>A</choice><choice>B</choice>'
         '</question></quiz></XML>', "Question 1 has no right choice."),
        ("10,000 questions", many_questions(10000), "It has 10000 questions; a quiz holds at most 200."),
        ("a missing data file", '<XML><xo-data-ref filename="xodata_404.xml" /></XML>',
         "Its data file xodata_404.xml is missing or empty."),
    ]
    for name, data, want in cases:
        page.load(os.path.join(library, "quizzes", "Quiz.swf"), deadline)
        page.set("xoData.xoAssetsPath", site_folder)
        page.set("testdata", data)
        page.goto("Play")
        started = time.time()
        try:
            message = page.wait("message", lambda v: v != "", min(deadline, time.time() + 30), name)
        except Failure as e:
            bad.append("bad data, %s: no message (%s)" % (name, e))
            continue
        if want not in message:
            bad.append("bad data, %s: the message reads %r, not %r" % (name, message, want))
        if time.time() - started > 20:
            bad.append("bad data, %s: the message took %.0f s" % (name, time.time() - started))
        page.shoot(shots, "bad-data-" + name.replace(" ", "-").replace(",", ""))
        page.set("testdata", GOOD)
        try:
            page.wait("view", "question", min(deadline, time.time() + 30), name + ", then good data")
        except Failure as e:
            bad.append("bad data, %s: the movie did not play good data afterwards (%s)" % (name, e))
    return bad


def thumbnail(page, library, deadline, shots):
    page.load(os.path.join(library, "quizzes", "Quiz.swf"), deadline)
    page.set("testdata", GOOD)
    page.goto("Thumbnail")
    time.sleep(1.5)
    page.shoot(shots, "thumbnail")
    band, card = page.pixel(400, 20), page.pixel(400, 590)
    if not near(band, (0x1D, 0x4E, 0x89)) or not near(card, (0xFF, 0xFF, 0xFF)):
        return ["thumbnail: the picture shows %s over %s" % (band, card)]
    return []


def run(opts):
    library = os.path.realpath(opts.library)
    if not os.path.isfile(os.path.join(library, "quizzes", "Quiz.swf")):
        raise Failure("%s holds no quizzes/Quiz.swf" % opts.library)
    if opts.screenshots:
        os.makedirs(opts.screenshots, exist_ok=True)
    site = tempfile.mkdtemp(prefix="interactions-movies-")
    chrome = None
    bad = []
    try:
        os.symlink(opts.ruffle, os.path.join(site, "ruffle"))
        os.symlink(library, os.path.join(site, "library"))
        if opts.language:
            shutil.copy(opts.language, os.path.join(site, "language.swf"))
        with open(os.path.join(site, "page.html"), "w") as f:
            f.write(PAGE)
        os.makedirs(os.path.join(site, "xoassets"))
        server = serve(site)
        profile = os.path.join(site, "profile")
        chrome = start_chromium(opts.chromium, profile, 800, 600)
        tools = DevTools(page_socket(profile, time.time() + opts.timeout), timeout=max(5, opts.timeout))
        tools.call("Emulation.setDeviceMetricsOverride", width=800, height=600, deviceScaleFactor=1, mobile=False)
        tools.call("Page.enable")
        page = Page(tools, "http://127.0.0.1:%d" % server.server_address[1])
        lib = "library"

        def step(what, fn):
            try:
                return fn(time.time() + opts.timeout)
            except Failure as e:
                bad.append("%s: %s" % (what, e))
                return None

        if opts.language:
            bad += step("language", lambda d: check_language(page, "language.swf", d)) or []
        built = step("builder", lambda d: build_quiz(page, lib, d, opts.screenshots))
        if built:
            host, saved, ok = built
            bad += quiz_data_failures(ok, saved, host["calls"])
            bad += step("played", lambda d: play_quiz(page, lib, ok["data"], d, opts.screenshots)) or []
        bad += step("second try", lambda d: second_try(page, lib, d)) or []
        bad += step("other builders", lambda d: build_other(page, lib, d)) or []
        bad += step("bad data", lambda d: bad_data(page, lib, "xoassets", d + 200, opts.screenshots)) or []
        bad += step("thumbnail", lambda d: thumbnail(page, lib, d, opts.screenshots)) or []
        server.shutdown()
    finally:
        if chrome:
            chrome.terminate()
            chrome.wait(timeout=10)
        shutil.rmtree(site, ignore_errors=True)
    for line in bad:
        print("interactions_movies: %s" % line)
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--library", required=True)
    parser.add_argument("--language")
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("--screenshots")
    parser.add_argument("--ruffle", default=DEFAULT_RUFFLE)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    try:
        sys.exit(run(parser.parse_args()))
    except Failure as e:
        print("interactions_movies: %s" % e)
        sys.exit(2)


if __name__ == "__main__":
    main()
