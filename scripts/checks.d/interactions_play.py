#!/usr/bin/env python3
"""Plays the interactions of a published course (the folder with start.html,
published with the SCORM package) in headless Chromium as a learner does:
inside a page that offers a recording SCORM 1.2 API, with clicks and typing
on the movies the lesson player shows. Standard library only.

    interactions_play.py COURSE-FOLDER --plan PLAN.json [--screenshots DIR]

The plan holds runs; each run loads the course afresh and plays one
interaction on its slide:

    {"runs": [{"slide": 1, "kind": "quiz",
               "steps": [{"click": ["Red"], "feedback": "Correct"},
                         {"click": ["Apple", "Carrot"], "feedback": "Incorrect"},
                         {"type": "Paris", "feedback": "Correct"}],
               "score": "You scored 40 of 60 points (67%).",
               "lms": [["cmi.core.score.raw", "67"], ["cmi.core.lesson_status", "failed"]],
               "answers": ["correct", "wrong", "correct"],
               "goes_to": 2}]}

Kinds and their steps:
- quiz: "click" the choices with these texts or "type" the text, Submit; the
  feedback must start with "feedback" and its panel be green (Correct) or
  red; Next. Then the summary must hold "score"; Continue reports.
- survey: "click" the choice or rating with this text, or "type", then Next
  or Finish.
- matching: "pairs" [[left, right], ...] clicked in turn, Check, then the
  result must hold "score"; Continue reports.
- viewer: "topics" the names it must list in order; "open" [topic, mode]
  must open a window whose address ends with "page" (at once, or after
  the link page it opens leads on) and whose text holds "page_text".
Afterwards the LMS must have been given each "lms" pair (in order), one
cmi.interactions entry with each result of "answers", none of the keys of
"lms_not", and the player must
show slide "goes_to" (when given). "message" instead of steps: the movie
must show a message holding this text (bad data), and the player must
still answer. Exits 0 when every check holds, 1 when some does not, 2 when
the course could not be played at all.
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
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from course_play import FRAME, LMS_PAGE, browser, stage_rect, wait_for  # noqa: E402
from swf_play import Failure, read_png, serve  # noqa: E402

SLIDE_AREA = (800, 600)  # pixels of the slide area the stage shows


class Movie:
    """What the interaction shows, as it tells the lesson player (the
    player keeps it as fwPlayer.interaction): its facts, and the boxes of
    its controls on the slide movie's stage."""

    def __init__(self, tools, scope):
        self.tools, self.scope = tools, scope

    def state(self):
        text = self.tools.evaluate("JSON.stringify((%s.fwPlayer || {}).interaction || null)" % self.scope)
        return json.loads(text) if text else None

    def get(self, fact):
        st = self.state()
        return None if st is None else st.get(fact, "")

    def wait(self, fact, want, deadline, what):
        got = None
        while time.time() < deadline:
            got = self.get(fact)
            if got is not None and (want(got) if callable(want) else got == want):
                return got
            time.sleep(0.2)
        raise Failure("%s: %s reads %r" % (what, fact, got))

    def boxes(self):
        out = {}
        for item in (self.get("boxes") or "").split(";"):
            name, _, coords = item.rpartition(":")
            if name:
                out[urllib.parse.unquote(name)] = [float(v) for v in coords.split(",")]
        return out

    def box(self, name):
        """The control's box in page pixels."""
        found = self.boxes().get(name)
        if not found:
            raise Failure("the movie shows no %s (it shows %s)" % (name, sorted(self.boxes())))
        x0, y0, x1, y1 = found
        left, top, w, h = stage_rect(self.tools, self.scope)
        if self.scope != "window":
            fx, fy = self.tools.evaluate(
                "(() => { const r = document.querySelector('iframe').getBoundingClientRect();"
                " return [r.left, r.top]; })()")
            left, top = left + fx, top + fy
        sx, sy = w / SLIDE_AREA[0], h / SLIDE_AREA[1]
        return left + x0 * sx, top + y0 * sy, left + x1 * sx, top + y1 * sy

    def click(self, name):
        x0, y0, x1, y1 = self.box(name)
        x, y = (x0 + x1) / 2, (y0 + y1) / 2
        for kind in ("mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        time.sleep(0.35)

    def type(self, text):
        for ch in text:
            self.tools.call("Input.dispatchKeyEvent", type="keyDown", key=ch, text=ch)
            self.tools.call("Input.dispatchKeyEvent", type="keyUp", key=ch)
        time.sleep(0.3)


def pixel(tools, x, y):
    shot = base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"])
    _, _, rows = read_png(shot)
    return rows[int(y)][int(x)]


def near(colour, want, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(colour, want))


def shoot(tools, shots, name):
    if shots:
        with open(os.path.join(shots, name + ".png"), "wb") as f:
            f.write(base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"]))


def play_quiz(m, run, deadline, bad, label, shots):
    for i, step in enumerate(run["steps"]):
        m.wait("at", str(i), deadline, "%s: question %d did not show" % (label, i + 1))
        if "type" in step:
            m.click("field")
            m.type(step["type"])
        for text in step.get("click", []):
            m.click("choice:" + text)
        m.click("submit")
        feedback = m.wait("feedback", lambda v: v != "", deadline, "%s: no feedback" % label)
        if not feedback.startswith(step["feedback"]):
            bad.append("%s: question %d's feedback reads %r, not %r" % (label, i + 1, feedback, step["feedback"]))
        x0, y0, x1, y1 = m.box("feedback")
        colour = pixel(m.tools, x1 - 12, y1 - 8)
        want = (0xE3, 0xF2, 0xE4) if step["feedback"] == "Correct" else (0xFB, 0xE4, 0xE4)
        if not near(colour, want):
            bad.append("%s: question %d's feedback panel shows %s, not %s" % (label, i + 1, colour, want))
        shoot(m.tools, shots, "%s-q%d" % (label, i + 1))
        m.click("submit")
    score = m.wait("score", lambda v: v != "", deadline, "%s: no results" % label)
    if run.get("score") and run["score"] not in score:
        bad.append("%s: the results read %r, not %r" % (label, score, run["score"]))
    shoot(m.tools, shots, label + "-results")
    m.click("continue")


def play_survey(m, run, deadline, bad, label, shots):
    for i, step in enumerate(run["steps"]):
        m.wait("at", str(i), deadline, "%s: question %d did not show" % (label, i + 1))
        if "type" in step:
            m.click("field")
            m.type(step["type"])
        for text in step.get("click", []):
            m.click("option:" + text)
        shoot(m.tools, shots, "%s-q%d" % (label, i + 1))
        m.click("next")
    m.wait("view", "done", deadline, "%s: the survey did not finish" % label)
    shoot(m.tools, shots, label + "-end")


def play_matching(m, run, deadline, bad, label, shots):
    m.wait("view", "pairs", deadline, label + ": the pairs did not show")
    for left, right in run["steps"][0]["pairs"]:
        m.click("left:" + left)
        m.click("right:" + right)
    shoot(m.tools, shots, label + "-paired")
    m.click("check")
    result = m.wait("result", lambda v: v != "", deadline, "%s: no result" % label)
    if run.get("score") and run["score"] not in result:
        bad.append("%s: the result reads %r, not %r" % (label, result, run["score"]))
    shoot(m.tools, shots, label + "-checked")
    m.click("check")


def page_targets(tools):
    return [t for t in tools.call("Target.getTargets")["targetInfos"] if t.get("type") == "page"]


def play_viewer(m, run, deadline, bad, label, shots):
    step = run["steps"][0]
    topics = m.wait("topics", lambda v: v != "", deadline, label + ": no topics showed").split("|")
    if topics != step["topics"]:
        bad.append("%s: the viewer lists %r, not %r" % (label, topics, step["topics"]))
    shoot(m.tools, shots, label + "-topics")
    before = {t["targetId"] for t in page_targets(m.tools)}
    m.click("open:%s|%s" % tuple(step["open"]))
    # The page opens in a window of its own; a link page then leads on to
    # its document.
    opened, url = None, ""
    while time.time() < deadline and not url.endswith(step["page"]):
        opened = [t for t in page_targets(m.tools) if t["targetId"] not in before]
        url = opened[0]["url"] if opened else ""
        time.sleep(0.2)
    if not opened:
        bad.append("%s: %s opened no window" % (label, step["open"]))
        return
    if not url.endswith(step["page"]):
        bad.append("%s: the window shows %s, not a page ending %s" % (label, url, step["page"]))
    if step.get("page_text"):
        try:
            with urllib.request.urlopen(url, timeout=10) as r:
                text = r.read().decode("utf-8", "replace")
        except Exception as e:  # noqa: BLE001 - any failure is the check's
            text = "(%s)" % e
        if step["page_text"] not in text:
            bad.append("%s: the page does not hold %r: %s" % (label, step["page_text"], text[:300]))


PLAYS = {"quiz": play_quiz, "survey": play_survey, "matching": play_matching, "viewer": play_viewer}


def lms_failures(tools, run, label):
    calls = [tuple(c) for c in json.loads(tools.evaluate("JSON.stringify(window.__calls)"))]
    sets = [c[1:] for c in calls if c[0] == "LMSSetValue"]
    bad = []
    at = 0
    for pair in run.get("lms", []):
        while at < len(sets) and list(sets[at]) != pair:
            at += 1
        if at == len(sets):
            bad.append("%s: the LMS was not given %s (its values: %s)" % (label, pair, sets))
            break
    for key in run.get("lms_not", []):
        given = [v for k, v in sets if k == key]
        if given:
            bad.append("%s: the LMS was given %s %s" % (label, key, given))
    results = [v for k, v in sets if k.startswith("cmi.interactions.") and k.endswith(".result")]
    if "answers" in run and results != run["answers"]:
        bad.append("%s: the LMS recorded the results %s, not %s" % (label, results, run["answers"]))
    return bad


def play_run(opts, url, run, label):
    bad = []
    with browser(opts) as tools:
        deadline = time.time() + opts.timeout
        tools.call("Page.navigate", url=url)
        wait_for(tools, 1, deadline, FRAME)
        if run["slide"] != 1:
            tools.evaluate("%s.fwPlayerControl.show(%d)" % (FRAME, run["slide"]))
            wait_for(tools, run["slide"], deadline, FRAME)
        m = Movie(tools, FRAME)
        if "message" in run:
            message = m.wait("message", lambda v: bool(v), deadline, label + ": no message showed")
            if run["message"] not in message:
                bad.append("%s: the movie says %r, not %r" % (label, message, run["message"]))
            shoot(tools, opts.screenshots, label + "-message")
            state = json.loads(tools.evaluate("JSON.stringify(%s.fwPlayer)" % FRAME))
            if state.get("phase") not in ("playing", "loading"):
                bad.append("%s: the player is %s" % (label, state.get("phase")))
        else:
            PLAYS[run["kind"]](m, run, deadline, bad, label, opts.screenshots)
        if run.get("goes_to"):
            try:
                wait_for(tools, run["goes_to"], time.time() + 30, FRAME)
            except Failure as e:
                bad.append("%s: %s" % (label, e))
        time.sleep(1)
        bad += lms_failures(tools, run, label)
        if bad:
            bad += ["%s: player: %s" % (label, line[:300])
                    for line in json.loads(tools.evaluate("JSON.stringify(%s.fwPlayer.log)" % FRAME) or "[]")]
    return bad


def run_all(opts):
    folder = os.path.realpath(opts.course)
    if not os.path.isfile(os.path.join(folder, "start.html")):
        raise Failure("%s holds no start.html" % opts.course)
    with open(opts.plan) as f:
        plan = json.load(f)
    if opts.screenshots:
        os.makedirs(opts.screenshots, exist_ok=True)
    site = tempfile.mkdtemp(prefix="interactions-lms-")
    bad = []
    try:
        os.symlink(folder, os.path.join(site, "course"))
        with open(os.path.join(site, "lms.html"), "w") as f:
            f.write(LMS_PAGE)
        server = serve(site)
        try:
            url = "http://127.0.0.1:%d/lms.html" % server.server_address[1]
            for i, run in enumerate(plan["runs"]):
                bad += play_run(opts, url, run, "run %d (%s)" % (i + 1, run.get("kind", "message")))
        finally:
            server.shutdown()
    finally:
        shutil.rmtree(site, ignore_errors=True)
    for line in bad:
        print("interactions_play: %s" % line)
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("course")
    parser.add_argument("--plan", required=True)
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--screenshots")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    try:
        sys.exit(run_all(parser.parse_args()))
    except Failure as e:
        print("interactions_play: %s" % e)
        sys.exit(2)


if __name__ == "__main__":
    main()
