// The quiz and survey builders: the author adds, edits, reorders and
// deletes questions; every change is written to "testdata" at once, and
// Save, OK and Cancel ask the add-in (DialogActionCommand) to save, accept
// or cancel. The slides of the presentation (GetSlideCount, GetSlideInfo)
// are offered as the quiz's pass and fail slides. The movie's kind
// (fw.kind, "quiz" or "survey") decides the question types and fields.

fw.defaultMode = "Config";
var B = new Object();
B.view = null;

function fwRun(mode) {
  if (mode == "Thumbnail") {
    builderThumbnail();
    return;
  }
  fwWithData(function (el) {
    var error = builderRead(el);
    if (error != "") {
      fwMessage(fwKindTitle() + " cannot be edited", error);
      return;
    }
    builderStart();
  }, true);
}

// ------------------------------------------------------------ the model

function builderNewQuestion() {
  var q = {text: "", points: 1, right: "", wrong: "", answer: true, answers: "", scale: 5, low: "", high: ""};
  q.type = "choice";
  q.choices = [{text: "", correct: true}, {text: "", correct: false}];
  return q;
}

// The model from the data's element (none: a new one); the error text
// when the data cannot be edited.
function builderRead(el) {
  B.title = fw.kind == "quiz" ? "Quiz" : "Survey";
  B.passMark = 70;
  B.attempts = 1;
  B.shuffle = false;
  B.questions = [];
  B.selected = 0;
  B.first = 0;
  B.pass = parseInt(fwGetVariable("xoGotoPassIndex"), 10);
  B.fail = parseInt(fwGetVariable("xoGotoFailIndex"), 10);
  if (isNaN(B.pass)) B.pass = -1;
  if (isNaN(B.fail)) B.fail = -1;
  if (el == null) {
    B.questions.push(builderNewQuestion());
    return "";
  }
  B.title = fwAttr(el, "title", B.title);
  B.passMark = fwAttrNumber(el, "passMark", 70, 0, 100);
  B.attempts = Math.floor(fwAttrNumber(el, "attempts", 1, 1, 10));
  B.shuffle = fwAttrBool(el, "shuffle", false);
  var nodes = fwChildren(el, "question");
  if (nodes.length > fw.maxItems)
    return "It has " + nodes.length + " questions; the builder edits at most " + fw.maxItems + ".";
  for (var i = 0; i < nodes.length; i++) {
    var n = nodes[i];
    var q = builderNewQuestion();
    q.type = fwAttr(n, "type", "choice");
    q.text = fwChildText(n, "text");
    q.points = fwAttrNumber(n, "points", 1, 0, 1000);
    q.right = fwChildText(n, "right");
    q.wrong = fwChildText(n, "wrong");
    q.answer = fwAttrBool(n, "answer", true);
    q.scale = Math.floor(fwAttrNumber(n, "scale", 5, 2, 10));
    q.low = fwAttr(n, "low", "");
    q.high = fwAttr(n, "high", "");
    var answers = [];
    var as = fwChildren(n, "answer");
    for (var j = 0; j < as.length; j++) answers.push(fwText(as[j]));
    q.answers = answers.join("\r");
    var cs = fwChildren(n, "choice");
    if (cs.length > 0) q.choices = [];
    for (var k = 0; k < cs.length && k < 10; k++)
      q.choices.push({text: fwText(cs[k]), correct: fwAttrBool(cs[k], "correct", false)});
    if (!builderTypeKnown(q.type)) return "Question " + (i + 1) + " is of an unknown type, " + q.type + ".";
    B.questions.push(q);
  }
  if (B.questions.length == 0) B.questions.push(builderNewQuestion());
  return "";
}

function builderTypes() {
  if (fw.kind == "quiz")
    return [["choice", "Choice"], ["multiple", "Multiple"], ["truefalse", "True/False"], ["text", "Text"]];
  return [["choice", "Choice"], ["rating", "Rating"], ["text", "Text"]];
}

function builderTypeKnown(t) {
  var types = builderTypes();
  for (var i = 0; i < types.length; i++)
    if (types[i][0] == t) return true;
  return false;
}

// The data text of the model.
function builderData() {
  var s = "<XML><" + fw.kind + " title=\"" + fwEscapeXml(B.title) + "\"";
  if (fw.kind == "quiz")
    s += " passMark=\"" + B.passMark + "\" attempts=\"" + B.attempts + "\" shuffle=\"" + B.shuffle + "\"";
  s += ">";
  for (var i = 0; i < B.questions.length; i++) s += builderQuestionData(B.questions[i]);
  return s + "</" + fw.kind + "></XML>";
}

function builderQuestionData(q) {
  var s = "<question type=\"" + q.type + "\"";
  if (fw.kind == "quiz") s += " points=\"" + q.points + "\"";
  if (q.type == "truefalse") s += " answer=\"" + q.answer + "\"";
  if (q.type == "rating")
    s += " scale=\"" + q.scale + "\" low=\"" + fwEscapeXml(q.low) + "\" high=\"" + fwEscapeXml(q.high) + "\"";
  s += "><text>" + fwEscapeXml(q.text) + "</text>";
  if (q.type == "choice" || q.type == "multiple") {
    for (var i = 0; i < q.choices.length; i++) {
      var c = q.choices[i];
      s += fw.kind == "quiz" && c.correct ? "<choice correct=\"true\">" : "<choice>";
      s += fwEscapeXml(c.text) + "</choice>";
    }
  }
  if (q.type == "text" && fw.kind == "quiz") {
    var lines = String(q.answers).split("\n").join("\r").split("\r");
    for (var j = 0; j < lines.length; j++)
      if (fwTrim(lines[j]) != "") s += "<answer>" + fwEscapeXml(fwTrim(lines[j])) + "</answer>";
  }
  if (fw.kind == "quiz") {
    if (fwTrim(q.right) != "") s += "<right>" + fwEscapeXml(q.right) + "</right>";
    if (fwTrim(q.wrong) != "") s += "<wrong>" + fwEscapeXml(q.wrong) + "</wrong>";
  }
  return s + "</question>";
}

// What is wrong with the model, or "".
function builderProblem() {
  if (B.questions.length == 0) return "Add a question first.";
  for (var i = 0; i < B.questions.length; i++) {
    var q = B.questions[i];
    var at = "Question " + (i + 1) + " ";
    if (fwTrim(q.text) == "") return at + "has no text.";
    if (q.type == "choice" || q.type == "multiple") {
      var filled = 0;
      var right = 0;
      for (var j = 0; j < q.choices.length; j++) {
        if (fwTrim(q.choices[j].text) == "") continue;
        filled++;
        if (q.choices[j].correct) right++;
      }
      if (filled < 2) return at + "needs at least two choices.";
      if (fw.kind == "quiz" && right == 0) return at + "has no right choice: tick one.";
      if (fw.kind == "quiz" && q.type == "choice" && right > 1)
        return at + "has " + right + " right choices: make it Multiple, or tick one.";
    }
    if (q.type == "text" && fw.kind == "quiz" && fwTrim(String(q.answers).split("\r").join("")) == "")
      return at + "has no accepted answer.";
  }
  return "";
}

// Writes the data and the variables the add-in reads back.
function builderChanged() {
  fwSetData(builderData());
  home.xoInteractionCount = String(B.questions.length);
  home.xoGotoPassIndex = String(B.pass);
  home.xoGotoFailIndex = String(B.fail);
  home.xoCanBeScored = fw.kind == "quiz" ? "true" : "false";
  home.xoCanBeRequired = "true";
  home.xoVisitReporting = "true";
  xoData.xoIsScored = fw.kind == "quiz" ? "true" : "false";
  xoData.xoSOType = fw.kind;
}

// ------------------------------------------------------------ the form

function builderStart() {
  B.slides = [];
  // Answers to the calls of an earlier start (the host gave new data) are
  // not this form's.
  B.generation = B.generation == undefined ? 1 : B.generation + 1;
  var generation = B.generation;
  home.eventMgr = {names: "SaveAndClose", trigger: ""};
  builderChanged();
  builderForm();
  fw.tickers.push(builderEvents);
  fwHostCall("GetSlideCount", [], function (code, r) {
    var n = code == 0 ? parseInt(r[0], 10) : 0;
    if (isNaN(n) || n <= 0 || generation != B.generation) return;
    for (var i = 0; i < n && i < 500; i++) {
      fwHostCall("GetSlideInfo", [String(i)], function (code2, r2) {
        if (code2 != 0 || generation != B.generation) return;
        var index = parseInt(r2[0], 10);
        if (!isNaN(index) && index > 0) B.slides.push({index: index, name: unescape(String(r2[1]))});
        builderShowSlides();
      });
    }
  });
}

// The add-in's close prompt answered Yes: save and close.
function builderEvents() {
  var e = home.eventMgr;
  if (e == undefined || e.trigger == undefined || String(e.trigger) == "") return;
  var name = String(e.trigger);
  e.trigger = "";
  if (name == "SaveAndClose") builderAction("OK");
}

function builderForm() {
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kPanel, 100);
  fwRect(bg, 0, 0, 800, 56, kAccent, 100);
  fwLabel(v, 16, 14, 200, fw.kind == "quiz" ? "Quiz Builder" : "Survey Builder", 20, kWhite, true, "left");
  B.status = fwLabel(v, 196, 10, 270, "", 13, kWhite, false, "left");
  B.saveButton = fwButton(v, 470, 10, 100, 36, "Save", function () { builderAction("SAVE"); }, "plain");
  B.okButton = fwButton(v, 580, 10, 90, 36, "OK", function () { builderAction("OK"); }, "plain");
  B.cancelButton = fwButton(v, 680, 10, 100, 36, "Cancel", function () { builderAction("CANCEL"); }, "plain");
  fwFact("view", "form");
  fwExpose("save", B.saveButton);
  fwExpose("ok", B.okButton);
  fwExpose("cancel", B.cancelButton);

  fwLabel(v, 16, 72, 50, "Title", 14, kInk, true, "left");
  B.titleField = fwInput(v, 62, 66, fw.kind == "quiz" ? 330 : 700, 30, B.title, 16, false);
  B.titleField.onChanged = function () {
    B.title = this.text;
    builderChanged();
  };
  fwExpose("title", B.titleField);
  if (fw.kind == "quiz") {
    fwLabel(v, 404, 72, 110, "Pass mark (%)", 14, kInk, true, "left");
    B.passField = fwInput(v, 512, 66, 52, 30, String(B.passMark), 16, false);
    fwExpose("passMark", B.passField);
    B.passField.restrict = "0-9";
    B.passField.maxChars = 3;
    B.passField.onChanged = function () {
      var n = parseInt(this.text, 10);
      B.passMark = isNaN(n) ? 0 : Math.min(100, n);
      builderChanged();
    };
    fwLabel(v, 576, 72, 50, "Tries", 14, kInk, true, "left");
    B.triesField = fwInput(v, 620, 66, 40, 30, String(B.attempts), 16, false);
    fwExpose("tries", B.triesField);
    B.triesField.restrict = "0-9";
    B.triesField.maxChars = 2;
    B.triesField.onChanged = function () {
      var n = parseInt(this.text, 10);
      B.attempts = isNaN(n) || n < 1 ? 1 : Math.min(10, n);
      builderChanged();
    };
    fwExpose("shuffle", fwToggle(v, 676, 69, 24, B.shuffle, function (on) {
      B.shuffle = on;
      builderChanged();
    }));
    fwLabel(v, 706, 72, 90, "Shuffle", 14, kInk, true, "left");
  }

  fwLabel(v, 16, 114, 150, "Questions", 15, kInk, true, "left");
  fwButton(v, 170, 110, 36, 26, "\u2191", function () { builderScroll(-1); }, "quiet");
  fwButton(v, 210, 110, 36, 26, "\u2193", function () { builderScroll(1); }, "quiet");
  B.list = fwClip(v);
  fwExpose("add", fwButton(v, 16, 500, 112, 32, "Add", builderAdd, "plain"));
  fwExpose("delete", fwButton(v, 134, 500, 112, 32, "Delete", builderDelete, "plain"));
  fwExpose("up", fwButton(v, 16, 538, 112, 32, "Move up", function () { builderMove(-1); }, "plain"));
  fwExpose("down", fwButton(v, 134, 538, 112, 32, "Move down", function () { builderMove(1); }, "plain"));

  if (fw.kind == "quiz") {
    B.slideChooser = fwClip(v);
    builderShowSlides();
  }
  B.editor = fwClip(v);
  builderShowList();
  builderShowEditor();
}

function builderStatus(text, bad) {
  B.status.text = text;
  B.status.textColor = bad ? 0xFFD2D2 : kWhite;
  fw.status = text;
  fwFact("status", text);
}

function builderAction(action) {
  if (action != "CANCEL") {
    var problem = builderProblem();
    if (problem != "") {
      builderStatus(problem, true);
      return;
    }
  }
  builderChanged();
  builderStatus(action == "SAVE" ? "Saving\u2026" : "", false);
  fwHostCall("DialogActionCommand", [action], function (code, r) {
    if (action == "SAVE") builderStatus(code == 0 ? "Saved." : "Not saved: no host to save to.", code != 0);
  });
}

// ---- the list of questions

function builderShowList() {
  B.list.removeMovieClip();
  B.list = fwClip(B.view == null ? home.fwView : B.view);
  var rows = 11;
  if (B.selected < B.first) B.first = B.selected;
  if (B.selected >= B.first + rows) B.first = B.selected - rows + 1;
  B.first = Math.max(0, Math.min(B.first, B.questions.length - rows));
  for (var i = B.first; i < B.questions.length && i < B.first + rows; i++) {
    var q = B.questions[i];
    var text = fwTrim(q.text) == "" ? "(no text yet)" : q.text.split("\r").join(" ").split("\n").join(" ");
    if (text.length > 26) text = text.substr(0, 25) + "\u2026";
    var b = fwButton(B.list, 16, 140 + (i - B.first) * 32, 230, 30, (i + 1) + ". " + text, null,
                     i == B.selected ? "selected" : "plain");
    b.fwCaption.setTextFormat(fwFormat(14, i == B.selected ? kAccent : kInk, i == B.selected, "left"));
    b.fwIndex = i;
    b.fwClick = function () {
      B.selected = this.fwIndex;
      builderShowList();
      builderShowEditor();
    };
    fwExpose("row:" + (i + 1), b);
  }
}

function builderScroll(step) {
  var rows = 11;
  B.first = Math.max(0, Math.min(B.first + step, B.questions.length - rows));
  var keep = B.selected;
  if (B.selected < B.first) B.selected = B.first;
  if (B.selected >= B.first + rows) B.selected = B.first + rows - 1;
  builderShowList();
  if (keep != B.selected) builderShowEditor();
}

function builderAdd() {
  if (B.questions.length >= fw.maxItems) {
    builderStatus("A " + fw.kind + " holds at most " + fw.maxItems + " questions.", true);
    return;
  }
  var q = builderNewQuestion();
  var at = B.selected + 1;
  B.questions.splice(at, 0, q);
  B.selected = at;
  builderChanged();
  builderShowList();
  builderShowEditor();
}

function builderDelete() {
  B.questions.splice(B.selected, 1);
  if (B.questions.length == 0) B.questions.push(builderNewQuestion());
  if (B.selected >= B.questions.length) B.selected = B.questions.length - 1;
  builderChanged();
  builderShowList();
  builderShowEditor();
}

function builderMove(step) {
  var to = B.selected + step;
  if (to < 0 || to >= B.questions.length) return;
  var q = B.questions[B.selected];
  B.questions[B.selected] = B.questions[to];
  B.questions[to] = q;
  B.selected = to;
  builderChanged();
  builderShowList();
  builderShowEditor();
}

// ---- one question

function builderShowEditor() {
  B.editor.removeMovieClip();
  var e = fwClip(home.fwView);
  B.editor = e;
  var q = B.questions[B.selected];
  var types = builderTypes();
  for (var i = 0; i < types.length; i++) {
    var b = fwButton(e, 262 + i * 130, 110, 124, 30, types[i][1], null, q.type == types[i][0] ? "selected" : "plain");
    b.fwType = types[i][0];
    fwExpose("type:" + types[i][1], b);
    b.fwClick = function () {
      var one = B.questions[B.selected];
      one.type = this.fwType;
      if (one.type == "choice" && fw.kind == "quiz") {
        var seen = false;
        for (var k = 0; k < one.choices.length; k++) {
          if (one.choices[k].correct && seen) one.choices[k].correct = false;
          if (one.choices[k].correct) seen = true;
        }
      }
      builderChanged();
      builderShowList();
      builderShowEditor();
    };
  }
  fwLabel(e, 262, 148, 300, "Question " + (B.selected + 1), 14, kInk, true, "left");
  B.textField = fwInput(e, 262, 168, 522, 56, q.text, 16, true);
  fwFact("selected", B.selected + 1);
  fwFact("questions", B.questions.length);
  fwExpose("question", B.textField);
  B.textField.onChanged = function () {
    B.questions[B.selected].text = this.text;
    builderChanged();
    builderShowListSoon();
  };
  if (fw.kind == "quiz") {
    fwLabel(e, 262, 236, 60, "Points", 14, kInk, true, "left");
    B.pointsField = fwInput(e, 318, 230, 60, 28, String(q.points), 16, false);
    fwExpose("points", B.pointsField);
    B.pointsField.restrict = "0-9";
    B.pointsField.maxChars = 4;
    B.pointsField.onChanged = function () {
      var n = parseInt(this.text, 10);
      B.questions[B.selected].points = isNaN(n) ? 0 : n;
      builderChanged();
    };
  }
  if (q.type == "choice" || q.type == "multiple") builderChoices(e, q);
  else if (q.type == "truefalse") builderTrueFalse(e, q);
  else if (q.type == "text" && fw.kind == "quiz") builderAnswers(e, q);
  else if (q.type == "rating") builderRating(e, q);
  else if (q.type == "text")
    fwLabel(e, 262, 276, 522, "The learner types an answer of their own.", 15, kMuted, false, "left");
  if (fw.kind == "quiz") {
    fwLabel(e, 262, 494, 90, "When right", 14, kInk, true, "left");
    B.rightField = fwInput(e, 356, 490, 428, 28, q.right, 14, false);
    fwExpose("right", B.rightField);
    B.rightField.onChanged = function () {
      B.questions[B.selected].right = this.text;
      builderChanged();
    };
    fwLabel(e, 262, 528, 90, "When wrong", 14, kInk, true, "left");
    B.wrongField = fwInput(e, 356, 524, 428, 28, q.wrong, 14, false);
    fwExpose("wrong", B.wrongField);
    B.wrongField.onChanged = function () {
      B.questions[B.selected].wrong = this.text;
      builderChanged();
    };
  }
}

// The list follows the question's text once typing pauses.
function builderShowListSoon() {
  B.listDue = getTimer() + 400;
  if (B.listWatch) return;
  B.listWatch = true;
  fw.tickers.push(function () {
    if (B.listDue > 0 && getTimer() >= B.listDue) {
      B.listDue = 0;
      builderShowList();
    }
  });
}

function builderChoices(e, q) {
  var quizKind = fw.kind == "quiz";
  fwLabel(e, 262, 266, 522, quizKind ? "Choices (tick the right ones)" : "Choices", 14, kInk, true, "left");
  var y = 288;
  for (var i = 0; i < q.choices.length; i++) {
    var x = 262;
    if (quizKind) {
      var t = fwToggle(e, 262, y + 2, 26, q.choices[i].correct, function (on) {
        var one = B.questions[B.selected];
        if (on && one.type == "choice")
          for (var k = 0; k < one.choices.length; k++) one.choices[k].correct = false;
        one.choices[this.fwIndex].correct = on;
        builderChanged();
        builderShowEditor();
      });
      t.fwIndex = i;
      fwExpose("correct:" + (i + 1), t);
      x = 296;
    }
    var f = fwInput(e, x, y, 746 - x, 30, q.choices[i].text, 15, false);
    f.fwIndex = i;
    fwExpose("choice:" + (i + 1), f);
    f.onChanged = function () {
      B.questions[B.selected].choices[this.fwIndex].text = this.text;
      builderChanged();
    };
    var r = fwButton(e, 752, y, 32, 30, "\u00D7", null, "quiet");
    r.fwIndex = i;
    fwExpose("remove:" + (i + 1), r);
    r.fwClick = function () {
      var one = B.questions[B.selected];
      if (one.choices.length <= 2) {
        builderStatus("A question keeps at least two choices.", true);
        return;
      }
      one.choices.splice(this.fwIndex, 1);
      builderChanged();
      builderShowEditor();
    };
    y += 34;
  }
  if (q.choices.length < 6)
    fwExpose("addChoice", fwButton(e, 262, y + 2, 160, 28, "Add a choice", function () {
      B.questions[B.selected].choices.push({text: "", correct: false});
      builderChanged();
      builderShowEditor();
    }, "plain"));
}

function builderTrueFalse(e, q) {
  fwLabel(e, 262, 276, 200, "The statement is", 14, kInk, true, "left");
  var values = [true, false];
  for (var i = 0; i < 2; i++) {
    var b = fwButton(e, 262 + i * 130, 300, 124, 32, values[i] ? "True" : "False", null,
                     q.answer == values[i] ? "selected" : "plain");
    b.fwValue = values[i];
    fwExpose("statement:" + (values[i] ? "True" : "False"), b);
    b.fwClick = function () {
      B.questions[B.selected].answer = this.fwValue;
      builderChanged();
      builderShowEditor();
    };
  }
}

function builderAnswers(e, q) {
  fwLabel(e, 262, 266, 522, "Accepted answers, one a line (letter case and extra blanks do not count)", 14, kInk,
          true, "left");
  var f = fwInput(e, 262, 290, 522, 120, q.answers, 15, true);
  fwExpose("answers", f);
  f.onChanged = function () {
    B.questions[B.selected].answers = this.text;
    builderChanged();
  };
}

function builderRating(e, q) {
  fwLabel(e, 262, 270, 160, "Scale from 1 to", 14, kInk, true, "left");
  var s = fwInput(e, 390, 264, 44, 28, String(q.scale), 16, false);
  fwExpose("scale", s);
  s.restrict = "0-9";
  s.maxChars = 2;
  s.onChanged = function () {
    var n = parseInt(this.text, 10);
    B.questions[B.selected].scale = isNaN(n) ? 5 : Math.max(2, Math.min(10, n));
    builderChanged();
  };
  fwLabel(e, 262, 308, 120, "Label of 1", 14, kInk, true, "left");
  var lo = fwInput(e, 390, 302, 394, 28, q.low, 15, false);
  fwExpose("low", lo);
  lo.onChanged = function () {
    B.questions[B.selected].low = this.text;
    builderChanged();
  };
  fwLabel(e, 262, 344, 120, "Label of the top", 14, kInk, true, "left");
  var hi = fwInput(e, 390, 338, 394, 28, q.high, 15, false);
  fwExpose("high", hi);
  hi.onChanged = function () {
    B.questions[B.selected].high = this.text;
    builderChanged();
  };
}

// ---- pass and fail slides

function builderSlideName(index) {
  if (index <= 0) return "stay on the slide";
  for (var i = 0; i < B.slides.length; i++)
    if (B.slides[i].index == index) return index + ". " + B.slides[i].name;
  return "slide " + index;
}

function builderShowSlides() {
  if (fw.kind != "quiz" || B.slideChooser == undefined) return;
  B.slideChooser.removeMovieClip();
  var c = fwClip(home.fwView);
  B.slideChooser = c;
  fwLabel(c, 16, 578, 60, "Passed:", 13, kInk, true, "left");
  builderChooser(c, 76, 574, "pass");
  fwLabel(c, 404, 578, 60, "Failed:", 13, kInk, true, "left");
  builderChooser(c, 462, 574, "fail");
}

// "<" name ">" cycling through none and the slides.
function builderChooser(c, x, y, which) {
  var name = fwLabel(c, x + 30, y + 4, 250, builderSlideName(B[which]), 13, kInk, false, "center");
  var back = fwButton(c, x, y, 26, 22, "\u2190", null, "quiet");
  var on = fwButton(c, x + 286, y, 26, 22, "\u2192", null, "quiet");
  back.fwStep = -1;
  on.fwStep = 1;
  back.fwWhich = which;
  on.fwWhich = which;
  fwExpose(which + ":back", back);
  fwExpose(which + ":next", on);
  fwFact(which, builderSlideName(B[which]));
  back.fwClick = on.fwClick = function () {
    var choices = [-1];
    for (var i = 0; i < B.slides.length; i++) choices.push(B.slides[i].index);
    var at = 0;
    for (var j = 0; j < choices.length; j++)
      if (choices[j] == B[this.fwWhich]) at = j;
    at = (at + this.fwStep + choices.length) % choices.length;
    B[this.fwWhich] = choices[at];
    builderChanged();
    builderShowSlides();
  };
}

// ------------------------------------------------------------ thumbnail

function builderThumbnail() {
  var v = home.fwView;
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kPanel, 100);
  fwRect(c, 0, 0, 800, 150, kAccent, 100);
  fwLabel(v, 40, 30, 720, fw.kind == "quiz" ? "Quiz Builder" : "Survey Builder", 64, kWhite, true, "left");
  for (var i = 0; i < 4; i++) {
    fwRoundRect(c, 40, 190 + i * 96, 220, 76, 10, i == 0 ? kAccentLight : kWhite, i == 0 ? kAccent : kLine);
    fwRect(c, 300, 190 + i * 96, 460 - i * 70, 28, kLine, 100);
  }
}
