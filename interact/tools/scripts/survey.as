// The survey as a learner answers it: one question at a time (a choice, a
// rating on a scale, a typed answer), Next (a question may be skipped),
// and at the end a thank-you; Finish reports each answer to the lesson
// player. A survey has no score and no right answers.
//
// <XML><survey title="..">
//   <question type="choice|rating|text" scale="5" low=".." high="..">
//     <text>..</text> <choice>..</choice>
//   </question> ...
// </survey></XML>

fw.kind = "survey";
fw.defaultMode = "Play";
var survey = new Object();

function fwRun(mode) {
  if (mode == "Thumbnail") {
    fwWithData(surveyThumbnail, true);
    return;
  }
  fwWithData(function (el) {
    var s = surveyRead(el);
    if (s.error != "") {
      fwMessage("This survey cannot be shown", s.error);
      return;
    }
    survey = s;
    survey.at = 0;
    survey.answers = [];
    surveyShow();
  }, false);
}

function surveyRead(el) {
  var s = {error: "", questions: [], title: fwAttr(el, "title", "Survey")};
  var nodes = fwChildren(el, "question");
  if (nodes.length == 0) {
    s.error = "It has no questions yet. Edit the survey in the presentation to add some.";
    return s;
  }
  if (nodes.length > fw.maxItems) {
    s.error = "It has " + nodes.length + " questions; a survey holds at most " + fw.maxItems + ".";
    return s;
  }
  for (var i = 0; i < nodes.length; i++) {
    var n = nodes[i];
    var q = {type: fwAttr(n, "type", "choice"), text: fwTrim(fwChildText(n, "text")), choices: []};
    q.scale = Math.floor(fwAttrNumber(n, "scale", 5, 2, 10));
    q.low = fwAttr(n, "low", "");
    q.high = fwAttr(n, "high", "");
    var cs = fwChildren(n, "choice");
    for (var j = 0; j < cs.length; j++)
      if (fwTrim(fwText(cs[j])) != "") q.choices.push(fwTrim(fwText(cs[j])));
    var at = "Question " + (i + 1) + " ";
    if (q.text == "") s.error = at + "has no text.";
    else if (q.type == "choice" && (q.choices.length < 2 || q.choices.length > 10)) s.error = at + "needs 2 to 10 choices.";
    else if (q.type != "choice" && q.type != "rating" && q.type != "text")
      s.error = at + "is of an unknown type, " + q.type + ".";
    if (s.error != "") return s;
    s.questions.push(q);
  }
  return s;
}

function surveyShow() {
  var q = survey.questions[survey.at];
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kWhite, 100);
  fwHeader(survey.title, "Question " + (survey.at + 1) + " of " + survey.questions.length);
  var prompt = fwLabel(v, 40, 88, 720, q.text, 22, kInk, true, "left");
  var y = prompt._y + prompt._height + 18;
  fwFact("view", "question");
  fwFact("at", survey.at);
  survey.value = "";
  survey.field = null;
  survey.buttons = [];
  if (q.type == "choice") {
    var rowH = q.choices.length > 6 ? 38 : 48;
    for (var i = 0; i < q.choices.length; i++) {
      var b = fwButton(v, 40, y, 720, rowH - 6, q.choices[i], null, "plain");
      b.fwCaption.setTextFormat(fwFormat(18, kInk, false, "left"));
      b.fwValue = String.fromCharCode(97 + i);
      b.fwClick = surveyPick;
      survey.buttons.push(b);
      fwExpose("option:" + q.choices[i], b);
      y += rowH;
    }
  } else if (q.type == "rating") {
    var w = Math.floor(700 / q.scale);
    for (var k = 1; k <= q.scale; k++) {
      var r = fwButton(v, 40 + (k - 1) * w, y + 10, w - 8, 56, String(k), null, "plain");
      r.fwValue = String(k);
      r.fwClick = surveyPick;
      survey.buttons.push(r);
      fwExpose("option:" + k, r);
    }
    fwLabel(v, 40, y + 74, 340, q.low, 15, kMuted, false, "left");
    fwLabel(v, 420, y + 74, 340, q.high, 15, kMuted, false, "right");
  } else {
    fwLabel(v, 40, y, 720, "Your answer:", 15, kMuted, false, "left");
    survey.field = fwInput(v, 40, y + 26, 720, 120, "", 18, true);
    fwExpose("field", survey.field);
    Selection.setFocus(survey.field);
  }
  var last = survey.at + 1 == survey.questions.length;
  survey.next = fwButton(v, 600, 528, 160, 44, last ? "Finish" : "Next", surveyNext, "primary");
  fwExpose("next", survey.next);
}

function surveyPick() {
  for (var i = 0; i < survey.buttons.length; i++)
    survey.buttons[i].fwSetStyle(survey.buttons[i] == this ? "selected" : "plain");
  survey.value = this.fwValue;
}

function surveyNext() {
  var q = survey.questions[survey.at];
  survey.answers.push(q.type == "text" ? fwTrim(survey.field.text) : survey.value);
  survey.at++;
  if (survey.at < survey.questions.length) {
    surveyShow();
    return;
  }
  surveyReport();
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kWhite, 100);
  fwHeader(survey.title, "");
  fwFact("view", "done");
  fwFact("at", survey.at);
  var c = fwClip(v);
  fwRoundRect(c, 40, 120, 720, 140, 10, kRightLight, kRight);
  fwLabel(v, 64, 140, 672, "Thank you", 26, kRight, true, "left");
  var given = 0;
  for (var i = 0; i < survey.answers.length; i++)
    if (survey.answers[i] != "") given++;
  fwLabel(v, 64, 186, 672, "Your " + given + (given == 1 ? " answer has" : " answers have") + " been recorded.", 18,
          kInk, false, "left");
}

function surveyReport() {
  for (var i = 0; i < survey.questions.length; i++) {
    var q = survey.questions[i];
    var type = q.type == "text" ? "fill-in" : (q.type == "rating" ? "numeric" : "choice");
    fwTell("xoAnswer", [fwEscape(fw.smartId), i + 1, type, fwEscape(survey.answers[i]), "neutral", 0].join(","));
  }
}

// A small picture of the first question (or of a sample one).
function surveyThumbnail(el) {
  var s = el == null ? null : surveyRead(el);
  var text = s != null && s.error == "" ? s.questions[0].text : "How did you like it?";
  var v = home.fwView;
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kWhite, 100);
  fwRect(c, 0, 0, 800, 150, kRight, 100);
  fwLabel(v, 40, 30, 720, "Survey", 72, kWhite, true, "left");
  fwLabel(v, 40, 170, 720, text, 44, kInk, true, "left");
  for (var i = 0; i < 5; i++) {
    fwRoundRect(c, 40 + i * 146, 380, 126, 126, 12, i == 3 ? kRightLight : kPanel, i == 3 ? kRight : kLine);
    fwLabel(v, 40 + i * 146, 410, 126, String(i + 1), 52, kInk, true, "center");
  }
}
