// The quiz as a learner takes it: one question at a time (multiple
// choice, multiple response, true/false, a short typed answer), Submit,
// feedback, Next; at the end the score the questions' points give, passed
// or failed against the pass mark, and Continue, which reports the result
// and each answer to the lesson player.
//
// <XML><quiz title=".." passMark="70" attempts="1" shuffle="false">
//   <question type="choice|multiple|truefalse|text" points="1" answer="true">
//     <text>..</text> <choice correct="true">..</choice> <answer>..</answer>
//     <right>..</right> <wrong>..</wrong>
//   </question> ...
// </quiz></XML>

fw.kind = "quiz";
fw.defaultMode = "Play";
var quiz = new Object();

function fwRun(mode) {
  if (mode == "Thumbnail") {
    fwWithData(quizThumbnail, true);
    return;
  }
  fwWithData(function (el) {
    var q = quizRead(el);
    if (q.error != "") {
      fwMessage("This quiz cannot be shown", q.error);
      return;
    }
    quizBegin(q);
  }, false);
}

// ------------------------------------------------------------ the data

// The quiz of an element, with error set to what is wrong with it.
function quizRead(el) {
  var q = {error: "", questions: []};
  q.title = fwAttr(el, "title", "Quiz");
  q.passMark = fwAttrNumber(el, "passMark", 70, 0, 100);
  q.attempts = Math.floor(fwAttrNumber(el, "attempts", 1, 1, 10));
  q.shuffle = fwAttrBool(el, "shuffle", false);
  var nodes = fwChildren(el, "question");
  if (nodes.length == 0) {
    q.error = "It has no questions yet. Edit the quiz in the presentation to add some.";
    return q;
  }
  if (nodes.length > fw.maxItems) {
    q.error = "It has " + nodes.length + " questions; a quiz holds at most " + fw.maxItems + ".";
    return q;
  }
  for (var i = 0; i < nodes.length; i++) {
    var one = quizReadQuestion(nodes[i]);
    if (one.error != "") {
      q.error = "Question " + (i + 1) + " " + one.error;
      return q;
    }
    q.questions.push(one);
  }
  return q;
}

function quizReadQuestion(n) {
  var one = {error: "", choices: [], answers: []};
  one.type = fwAttr(n, "type", "choice");
  one.text = fwTrim(fwChildText(n, "text"));
  one.points = fwAttrNumber(n, "points", 1, 0, 1000);
  one.right = fwTrim(fwChildText(n, "right"));
  one.wrong = fwTrim(fwChildText(n, "wrong"));
  if (one.text == "") {
    one.error = "has no text.";
    return one;
  }
  if (one.type == "choice" || one.type == "multiple") {
    var cs = fwChildren(n, "choice");
    var right = 0;
    for (var i = 0; i < cs.length; i++) {
      var c = {text: fwTrim(fwText(cs[i])), correct: fwAttrBool(cs[i], "correct", false)};
      if (c.text == "") continue;
      if (c.correct) right++;
      one.choices.push(c);
    }
    if (one.choices.length < 2 || one.choices.length > 10) one.error = "needs 2 to 10 choices.";
    else if (right == 0) one.error = "has no right choice.";
    else if (one.type == "choice" && right > 1) one.error = "is multiple choice but has " + right + " right choices.";
  } else if (one.type == "truefalse") {
    one.choices = [{text: "True", correct: fwAttrBool(n, "answer", true)},
                   {text: "False", correct: !fwAttrBool(n, "answer", true)}];
  } else if (one.type == "text") {
    var as = fwChildren(n, "answer");
    for (var j = 0; j < as.length; j++) {
      var a = fwNormal(fwText(as[j]));
      if (a != "") one.answers.push(a);
    }
    if (one.answers.length == 0) one.error = "has no accepted answer.";
  } else {
    one.error = "is of an unknown type, " + one.type + ".";
  }
  return one;
}

// ------------------------------------------------------------- playing

function quizBegin(q) {
  quiz = q;
  quiz.at = 0;
  quiz.results = [];
  quiz.earned = 0;
  quiz.total = 0;
  for (var i = 0; i < q.questions.length; i++) quiz.total += q.questions[i].points;
  quizShow();
}

// The question at quiz.at with its choices (shuffled when asked) or field.
function quizShow() {
  var one = quiz.questions[quiz.at];
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kWhite, 100);
  fwHeader(quiz.title, "Question " + (quiz.at + 1) + " of " + quiz.questions.length);
  fwFact("view", "question");
  fwFact("at", quiz.at);
  fwFact("count", quiz.questions.length);
  quiz.tries = 0;
  quiz.chosen = [];
  quiz.done = false;
  var prompt = fwLabel(v, 40, 88, 720, one.text, 22, kInk, true, "left");
  var y = prompt._y + prompt._height + 18;
  quiz.rows = [];
  quiz.field = null;
  if (one.type == "text") {
    fwLabel(v, 40, y, 720, "Type your answer:", 15, kMuted, false, "left");
    quiz.field = fwInput(v, 40, y + 26, 520, 40, "", 20, false);
    quiz.field.onChanged = function () { quizUpdateSubmit(); };
    fwExpose("field", quiz.field);
    Selection.setFocus(quiz.field);
  } else {
    quiz.order = quiz.shuffle && one.type != "truefalse" ? fwShuffled(one.choices.length) : fwShuffled(0);
    if (quiz.order.length == 0)
      for (var k = 0; k < one.choices.length; k++) quiz.order.push(k);
    var rowH = one.choices.length > 6 ? 38 : 48;
    for (var i = 0; i < quiz.order.length; i++) {
      quiz.rows.push(quizRow(v, 40, y, 720, rowH - 6, quiz.order[i], one));
      fwExpose("choice:" + one.choices[quiz.order[i]].text, quiz.rows[i]);
      y += rowH;
    }
  }
  quiz.feedback = fwClip(v);
  quiz.submit = fwButton(v, 600, 528, 160, 44, "Submit", quizSubmit, "primary");
  quiz.submit.fwSetEnabled(false);
  fwExpose("submit", quiz.submit);
}

// One choice: a box with its marker (a circle for one answer, a square for
// several) and its text; a click selects it.
function quizRow(v, x, y, w, h, index, one) {
  var r = fwClip(v);
  r._x = x;
  r._y = y;
  r.fwIndex = index;
  r.fwSingle = one.type != "multiple";
  r.fwOn = false;
  r.fwW = w;
  r.fwH = h;
  r.fwFace = fwClip(r);
  r.fwLabel = fwLabel(r, 52, 0, w - 64, one.choices[index].text, 18, kInk, false, "left");
  r.fwLabel._y = (h - r.fwLabel._height) / 2;
  r.fwState = "";
  r.fwDraw = function () {
    var f = this.fwFace;
    f.clear();
    var fill = this.fwOn ? kAccentLight : kWhite;
    var line = this.fwOn ? kAccent : kLine;
    if (this.fwState == "right") {
      fill = kRightLight;
      line = kRight;
    } else if (this.fwState == "wrong") {
      fill = kWrongLight;
      line = kWrong;
    }
    fwRoundRect(f, 0, 0, this.fwW, this.fwH, 6, fill, line);
    var cy = this.fwH / 2;
    if (this.fwSingle) {
      fwCircle(f, 26, cy, 10, kWhite, kAccent);
      if (this.fwOn) fwCircle(f, 26, cy, 5, kAccent);
    } else {
      fwRoundRect(f, 16, cy - 10, 20, 20, 3, this.fwOn ? kAccent : kWhite, kAccent);
      if (this.fwOn) fwMark(f, 16, cy - 10, 20, true, kWhite);
    }
  };
  r.onRelease = function () {
    if (quiz.done) return;
    quizChoose(this);
  };
  r.fwDraw();
  return r;
}

function quizChoose(row) {
  if (row.fwSingle) {
    for (var i = 0; i < quiz.rows.length; i++) {
      quiz.rows[i].fwOn = quiz.rows[i] == row;
      quiz.rows[i].fwState = "";
      quiz.rows[i].fwDraw();
    }
  } else {
    row.fwOn = !row.fwOn;
    for (var j = 0; j < quiz.rows.length; j++) {
      quiz.rows[j].fwState = "";
      quiz.rows[j].fwDraw();
    }
  }
  quizUpdateSubmit();
}

function quizSelected() {
  var out = [];
  for (var i = 0; i < quiz.rows.length; i++)
    if (quiz.rows[i].fwOn) out.push(quiz.rows[i].fwIndex);
  return out;
}

function quizUpdateSubmit() {
  if (quiz.done) return;
  var ready = quiz.field != null ? fwTrim(quiz.field.text) != "" : quizSelected().length > 0;
  quiz.submit.fwSetEnabled(ready);
}

// Whether the answer given is right, and the learner's response as text.
function quizJudge(one) {
  if (one.type == "text") {
    var given = fwNormal(quiz.field.text);
    var ok = false;
    for (var i = 0; i < one.answers.length; i++)
      if (one.answers[i] == given) ok = true;
    return {right: ok, response: fwTrim(quiz.field.text)};
  }
  var chosen = quizSelected();
  var right = true;
  for (var j = 0; j < one.choices.length; j++) {
    var picked = false;
    for (var k = 0; k < chosen.length; k++)
      if (chosen[k] == j) picked = true;
    if (picked != one.choices[j].correct) right = false;
  }
  var letters = [];
  chosen.sort(function (a, b) { return a - b; });
  for (var m = 0; m < chosen.length; m++) letters.push(String.fromCharCode(97 + chosen[m]));
  var response = letters.join(",");
  if (one.type == "truefalse") response = chosen[0] == 0 ? "t" : "f";
  return {right: right, response: response};
}

function quizSubmit() {
  var one = quiz.questions[quiz.at];
  var verdict = quizJudge(one);
  quiz.tries++;
  var last = verdict.right || quiz.tries >= quiz.attempts;
  if (last) {
    quiz.done = true;
    quiz.results.push({right: verdict.right, response: verdict.response});
    if (verdict.right) quiz.earned += one.points;
    if (quiz.field != null) quiz.field.type = "dynamic";
  }
  for (var i = 0; i < quiz.rows.length; i++) {
    var r = quiz.rows[i];
    var correct = one.choices[r.fwIndex].correct;
    if (last && correct) r.fwState = "right";
    else if (r.fwOn && !correct) r.fwState = "wrong";
    r.fwDraw();
  }
  quizFeedback(one, verdict.right, last);
  if (last) {
    quiz.submit.fwSetCaption(quiz.at + 1 < quiz.questions.length ? "Next" : "See results");
    quiz.submit.fwClick = quizNext;
    quiz.submit.fwSetEnabled(true);
  } else {
    quiz.submit.fwSetEnabled(false);
  }
}

function quizFeedback(one, right, last) {
  quiz.feedback.removeMovieClip();
  quiz.feedback = fwClip(home.fwView);
  var f = quiz.feedback;
  var title = right ? "Correct" : (last ? "Incorrect" : "Not quite \u2013 try again");
  var text = right ? one.right : one.wrong;
  if (!right && last) {
    var shown = quizRightAnswer(one);
    text = text == "" ? "The right answer: " + shown + "." : text + " The right answer: " + shown + ".";
  }
  if (!last) {
    var left = quiz.attempts - quiz.tries;
    text = (text == "" ? "" : text + " ") + left + (left == 1 ? " try" : " tries") + " left.";
  }
  fwRoundRect(f, 40, 430, 540, 88, 8, right ? kRightLight : kWrongLight, right ? kRight : kWrong);
  fwCircle(f, 70, 460, 14, right ? kRight : kWrong);
  fwMark(f, 60, 450, 20, right, kWhite);
  quiz.feedbackTitle = fwLabel(f, 96, 440, 470, title, 18, right ? kRight : kWrong, true, "left");
  quiz.feedbackText = fwLabel(f, 96, 466, 470, text, 14, kInk, false, "left");
  quiz.lastFeedback = title + (text == "" ? "" : ": " + text);
  fwFact("feedback", quiz.lastFeedback);
  fwExpose("feedback", f);
}

function quizRightAnswer(one) {
  if (one.type == "text") return one.answers[0];
  var names = [];
  for (var i = 0; i < one.choices.length; i++)
    if (one.choices[i].correct) names.push(one.choices[i].text);
  return names.join(", ");
}

function quizNext() {
  quiz.at++;
  if (quiz.at < quiz.questions.length) quizShow();
  else quizSummary();
}

// ------------------------------------------------------------- the end

function quizSummary() {
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kWhite, 100);
  fwHeader(quiz.title, "Results");
  quiz.percent = quiz.total > 0 ? Math.round(100 * quiz.earned / quiz.total) : 100;
  quiz.passed = quiz.percent >= quiz.passMark;
  var c = fwClip(v);
  fwRoundRect(c, 40, 88, 720, 118, 10, quiz.passed ? kRightLight : kWrongLight, quiz.passed ? kRight : kWrong);
  fwLabel(v, 64, 100, 672, quiz.passed ? "You passed" : "You did not pass", 26, quiz.passed ? kRight : kWrong,
          true, "left");
  quiz.scoreText = "You scored " + quiz.earned + " of " + quiz.total + " points (" + quiz.percent + "%). " +
                   "The pass mark is " + quiz.passMark + "%.";
  fwLabel(v, 64, 144, 672, quiz.scoreText, 18, kInk, false, "left");
  fwFact("view", "results");
  fwFact("score", quiz.scoreText);
  var rights = 0;
  for (var k = 0; k < quiz.results.length; k++)
    if (quiz.results[k].right) rights++;
  fwLabel(v, 40, 222, 720, rights + " of " + quiz.questions.length + " answers right.", 16, kMuted, false, "left");
  var y = 254;
  for (var i = 0; i < quiz.questions.length && i < 8; i++) {
    var r = quiz.results[i];
    var m = fwClip(v);
    fwMark(m, 44, y + 2, 20, r.right, r.right ? kRight : kWrong);
    var t = fwLabel(v, 80, y, 680, (i + 1) + ". " + quiz.questions[i].text.split("\n").join(" "), 15, kInk, false,
                    "left");
    t.wordWrap = false;
    y += 32;
  }
  quiz.reported = false;
  quiz.continueButton = fwButton(v, 600, 528, 160, 44, "Continue", quizReport, "primary");
  fwExpose("continue", quiz.continueButton);
}

// The answers, then the result (which may move the course on).
function quizReport() {
  if (quiz.reported) return;
  quiz.reported = true;
  var id = fw.smartId;
  for (var i = 0; i < quiz.questions.length; i++) {
    var one = quiz.questions[i];
    var r = quiz.results[i];
    var type = one.type == "text" ? "fill-in" : (one.type == "truefalse" ? "true-false" : "choice");
    fwTell("xoAnswer", [fwEscape(id), i + 1, type, fwEscape(r.response), r.right ? "correct" : "wrong",
                        one.points].join(","));
  }
  fwTell("xoResult", (quiz.passed ? "passed" : "failed") + "," + quiz.percent + (id == "" ? "" : "," + id));
}

// ------------------------------------------------------------ thumbnail

// A small picture of the first question (or of a sample one).
function quizThumbnail(el) {
  var q = el == null ? null : quizRead(el);
  var text = q != null && q.error == "" ? q.questions[0].text : "Which answer is right?";
  var v = home.fwView;
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kWhite, 100);
  fwRect(c, 0, 0, 800, 150, kAccent, 100);
  fwLabel(v, 40, 30, 720, "Quiz", 72, kWhite, true, "left");
  fwLabel(v, 40, 170, 720, text, 44, kInk, true, "left");
  for (var i = 0; i < 3; i++) {
    fwRoundRect(c, 40, 340 + i * 84, 720, 68, 10, i == 1 ? kAccentLight : kPanel, i == 1 ? kAccent : kLine);
    fwCircle(c, 90, 374 + i * 84, 20, kWhite, kAccent);
    if (i == 1) fwCircle(c, 90, 374 + i * 84, 10, kAccent);
    fwRect(c, 140, 364 + i * 84, 360 - i * 60, 20, kLine, 100);
  }
}
