// What every movie of the Interactions Library shares: its modes (the
// frame labels the add-in jumps to), its data (the variable "testdata", or
// the course's slide description when the movie plays in a course), the
// calls to the add-in, the answers to a page that plays the host (the
// host's GetVariable, SetVariable and TGotoLabel), reports to the lesson
// player, and a small set of drawn controls in the project's font.
//
// Each movie's own script sets fw.kind, fw.defaultMode and fwRun(mode).

var home = this;
var fw = new Object();
fw.kind = "";
fw.dataElement = "";  // the element below XML the movie reads; its kind when empty
fw.inCourse = false;
fw.defaultMode = "Play";
fw.mode = "";
fw.wantMode = "";
fw.data = "";
fw.started = getTimer();
fw.calls = [];
fw.loading = false;
fw.smartId = "";
fw.tickers = [];
fw.facts = new Object();
fw.boxes = [];
fw.dirty = false;
fw.lastState = "";
fw.maxItems = 200;  // questions, pairs or topics one movie shows or edits

// Colours of the drawn controls.
var kInk = 0x1F2933;
var kMuted = 0x52606D;
var kAccent = 0x1D4E89;
var kAccentLight = 0xDCE8F5;
var kPanel = 0xF2F5F8;
var kLine = 0xB8C4CE;
var kRight = 0x2E7D32;
var kRightLight = 0xE3F2E4;
var kWrong = 0xC62828;
var kWrongLight = 0xFBE4E4;
var kWarn = 0xB26A00;
var kWarnLight = 0xFFF3DC;
var kWhite = 0xFFFFFF;

// The calls of the add-in's bridge, written into this object.
home.xoFWMethod = new Object();
home.xoFWEvents = "";
home.xoFWMethod.rReady = "";

// ------------------------------------------------------------------ modes

// A label's frame was entered (the add-in's TGotoLabel, or the movie's own).
function fwEnter(label) {
  fw.wantMode = "";
  fwStart(label);
}

function fwStart(label) {
  fw.mode = label;
  fw.message = "";
  fw.data = fwCurrentData();
  fwClear();
  fwRun(label);
}

function fwCurrentData() {
  var t = home.testdata;
  if (t == undefined || t == null) return "";
  return String(t);
}

// The movie's own data changed from outside (a host set "testdata"): the
// mode starts again with it. A movie that writes its data itself (a
// builder) writes it through fwSetData, which this does not count.
function fwSetData(text) {
  home.testdata = text;
  fw.data = text;
}

function fwTick() {
  fwServeCalls();
  if (fw.wantMode != "" && fw.wantMode != fw.mode) {
    var m = fw.wantMode;
    fw.wantMode = "";
    fwStart(m);
  } else if (fw.mode == "" && getTimer() - fw.started > 300) {
    // Nobody chose a label: a course plays the movie, a builder shows its form.
    fwStart(fw.defaultMode);
  } else if (fw.mode != "" && !fw.loading && fwCurrentData() !== fw.data) {
    fwStart(fw.mode);
  }
  for (var i = 0; i < fw.tickers.length; i++) fw.tickers[i]();
  if (fw.dirty) {
    fw.dirty = false;
    fw.lastState = fwState();
    fwTell("xoState", fw.lastState);
  }
}

// ------------------------------------------------------ what is shown

// The movie tells the page what it shows (facts such as the question's
// number or the feedback) and where its controls lie, so that a page, a
// screen reader's bridge or a check can follow it without looking into
// the movie: "kind=..&mode=..&<fact>=..&boxes=<name>:x0,y0,x1,y1;...",
// each value escaped, boxes on the stage of the movie that plays it all.
function fwFact(name, value) {
  fw.facts[name] = String(value);
  fw.dirty = true;
}

function fwExpose(name, target) {
  fw.boxes.push({name: name, target: target});
  fw.dirty = true;
}

function fwState() {
  var parts = ["kind=" + fwEscape(fw.kind), "mode=" + fwEscape(fw.mode)];
  for (var k in fw.facts) parts.push(fwEscape(k) + "=" + fwEscape(fw.facts[k]));
  var boxes = [];
  for (var i = 0; i < fw.boxes.length; i++) {
    var b = fwBoxOf(fw.boxes[i].target);
    if (b != "") boxes.push(fwEscape(fw.boxes[i].name) + ":" + b);
  }
  parts.push("boxes=" + fwEscape(boxes.join(";")));
  return parts.join("&");
}

// ------------------------------------------------------------- the host

// A call of the add-in's bridge: its name and arguments go into
// xoFWMethod, the add-in serves it and writes the results and rReady last.
// One call at a time; done(code, results) runs when it is answered.
function fwHostCall(method, args, done) {
  fw.calls.push({method: method, args: args, done: done, sent: false});
  if (fw.calls.length == 1) fwSendCall();
}

function fwSendCall() {
  var c = fw.calls[0];
  var o = home.xoFWMethod;
  o.method = c.method;
  o.aCount = String(c.args.length);
  for (var i = 0; i < c.args.length; i++) o["a" + i] = String(c.args[i]);
  o.rReady = "";
  c.sent = true;
  if (fwPolledHost()) {
    home.xoFWEvents = home.xoFWEvents == "" ? "xoFWMethod" : home.xoFWEvents + ",xoFWMethod";
  } else {
    fscommand("xoFWMethod", "xoFWMethod");
  }
}

// Hosts of players before version 9 are told by FSCommand; later ones
// read xoFWEvents.
function fwPolledHost() {
  var v = String($version);
  var major = parseInt(v.substr(4), 10);
  return isNaN(major) || major <= 0 || major >= 9;
}

function fwServeCalls() {
  if (fw.calls.length == 0) return;
  var o = home.xoFWMethod;
  var ready = String(o.rReady);
  if (ready != "1" && ready != "2" && ready != "3") return;
  var c = fw.calls.shift();
  var n = parseInt(o.rCount, 10);
  var results = [];
  if (!isNaN(n)) {
    for (var i = 0; i < n && i < 64; i++) results.push(o["r" + i] == undefined ? "" : String(o["r" + i]));
  }
  o.rReady = "";
  if (fw.calls.length > 0) fwSendCall();
  if (c.done != undefined) c.done(parseInt(ready, 10) - 1, results);
}

// A page that plays the host asks and sets variables through these.
function fwResolve(path, create) {
  var parts = String(path).split(".");
  var o = home;
  for (var i = 0; i < parts.length - 1; i++) {
    if (o[parts[i]] == undefined) {
      if (!create) return null;
      o[parts[i]] = new Object();
    }
    o = o[parts[i]];
  }
  return {object: o, name: parts[parts.length - 1]};
}

function fwGetVariable(path) {
  var r = fwResolve(path, false);
  if (r == null) return "";
  var v = r.object[r.name];
  return v == undefined ? "" : String(v);
}

function fwSetVariable(path, value) {
  var r = fwResolve(path, true);
  // The emulator hands an empty text over as null, or as the text "null".
  r.object[r.name] = value == null || value === "null" ? "" : String(value);
}

function fwGotoLabel(target, label) {
  fw.wantMode = String(label);
  home.gotoAndStop(String(label));
}

// Where a clip lies on the stage of the movie that plays everything
// (xMin,yMin,xMax,yMax), for a page that clicks it.
function fwBounds(path) {
  var r = fwResolve(path, false);
  return r == null ? "" : fwBoxOf(r.object[r.name]);
}

function fwBoxOf(c) {
  if (c == undefined || c._parent == undefined) return "";
  if (typeof c.getBounds == "function") {
    var b = c.getBounds(_level0);
    return b.xMin + "," + b.yMin + "," + b.xMax + "," + b.yMax;
  }
  // A text field: its box in its parent, to the stage.
  var a = {x: c._x, y: c._y};
  var z = {x: c._x + c._width, y: c._y + c._height};
  c._parent.localToGlobal(a);
  c._parent.localToGlobal(z);
  return a.x + "," + a.y + "," + z.x + "," + z.y;
}

var fwExternal = flash.external.ExternalInterface;
if (fwExternal.available) {
  fwExternal.addCallback("GetVariable", null, fwGetVariable);
  fwExternal.addCallback("SetVariable", null, fwSetVariable);
  fwExternal.addCallback("TGotoLabel", null, fwGotoLabel);
  fwExternal.addCallback("fwBounds", null, fwBounds);
}

// ------------------------------------------------ reports to the course

// escape() leaves "+" as it is, which a form's reader takes for a blank.
function fwEscape(s) { return escape(String(s)).split("+").join("%2B"); }

// The lesson player answers requests of its page: "fwcall" tells it a
// command with its argument.
function fwTell(command, argument) {
  var lv = new LoadVars();
  lv.load("fwcall?c=" + fwEscape(command) + "&a=" + fwEscape(argument));
}

// ------------------------------------------------------------------ data

// The data as the movie's kind has it: done(element) with the element
// below XML named after the kind, or a clear message in the movie. The
// data is "testdata"; a reference names a file of the presentation's
// xoassets folder; without data a movie in a course finds its own in the
// course's slide descriptions.
function fwWithData(done, emptyOk) {
  var text = fwCurrentData();
  if (text == "") {
    if (emptyOk) {
      done(null);
      return;
    }
    fw.loading = true;
    fwMessageLoading();
    fwFindCourseData(function (found, error) {
      fw.loading = false;
      if (error != "") {
        fwMessage(fwKindTitle() + " cannot be shown", error);
      } else {
        fw.inCourse = true;
        fwSetData(found);
        fwParseData(found, done);
      }
    });
    return;
  }
  fwParseData(text, done);
}

function fwParseData(text, done) {
  var doc = new XML();
  doc.ignoreWhite = true;
  doc.parseXML(text);
  var root = fwChild(doc, "XML");
  if (doc.status != 0 || root == null) {
    fwMessage(fwKindTitle() + " cannot be shown",
              "Its data is not readable: it should be XML text that starts with <XML>. Edit the " +
              fw.kind + " in the presentation and publish it again.");
    return;
  }
  var ref = fwChild(root, "xo-data-ref");
  if (ref != null) {
    fwLoadReference(String(ref.attributes.filename), done);
    return;
  }
  var el = fwChild(root, fw.dataElement == "" ? fw.kind : fw.dataElement);
  if (el == null && fw.dataElement != "") {
    fwMessage(fwKindTitle() + " cannot be shown", "Its data lists no " + fwItemsWord() + ".");
    return;
  }
  if (el == null) {
    var other = fwFirstElement(root);
    fwMessage(fwKindTitle() + " cannot be shown",
              other == null ? "Its data holds no " + fw.kind + "."
                            : "Its data is for a " + other.nodeName + ", not for a " + fw.kind + ".");
    return;
  }
  done(el);
}

function fwLoadReference(name, done) {
  if (name == "" || name == "undefined" || name.indexOf("/") >= 0 || name.indexOf("\\") >= 0 ||
      name.indexOf("..") >= 0) {
    fwMessage(fwKindTitle() + " cannot be shown", "Its data names no data file it may read.");
    return;
  }
  var folder = fwGetVariable("xoData.xoAssetsPath").split("\\").join("/");
  var url = folder == "" ? name : folder + "/" + name;
  fw.loading = true;
  fwMessageLoading();
  fwLoadText(url, function (text) {
    fw.loading = false;
    if (text == null || text == "") {
      fwMessage(fwKindTitle() + " cannot be shown", "Its data file " + name + " is missing or empty.");
      return;
    }
    fwSetData(text);
    fwParseData(text, done);
  });
}

// done(text) with the file's text, or null when it cannot be read.
function fwLoadText(url, done) {
  var lv = new LoadVars();
  lv.onData = function (src) {
    done(src == undefined ? null : String(src));
  };
  lv.load(url);
}

// The course's slide descriptions name this movie's file in a "smart"
// element whose text is the URL-encoded data.
function fwFindCourseData(done) {
  var url = String(home._url);
  var file = url.split("?")[0].split("#")[0];
  file = file.substr(file.lastIndexOf("/") + 1);
  fwLoadText("presentation.xml", function (text) {
    if (text == null) {
      done("", "This " + fw.kind + " has no data yet. Edit it in the presentation to add its " +
                   fwItemsWord() + ".");
      return;
    }
    var doc = new XML();
    doc.ignoreWhite = true;
    doc.parseXML(text);
    var slides = [];
    fwCollectSlides(doc, slides);
    fwSearchSlides(slides, 0, file, done);
  });
}

function fwCollectSlides(node, out) {
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType != 1) continue;
    var f = c.attributes.fileName;
    if (c.nodeName == "slide" && f != undefined && String(f).indexOf("/") < 0 && String(f).indexOf("..") < 0)
      out.push(String(f));
    fwCollectSlides(c, out);
  }
}

function fwSearchSlides(slides, i, file, done) {
  if (i >= slides.length) {
    done("", "This " + fw.kind + " has no data. Its data file may have been missing when the course " +
                 "was published: edit the " + fw.kind + " in the presentation and publish again.");
    return;
  }
  fwLoadText(slides[i], function (text) {
    if (text != null) {
      var doc = new XML();
      doc.ignoreWhite = true;
      doc.parseXML(text);
      var found = fwFindSmart(doc, file);
      if (found != null) {
        fw.smartId = found.attributes.id == undefined ? "" : String(found.attributes.id);
        var data = unescape(fwText(found));
        if (data == "") {
          done("", "This " + fw.kind + " has no data. Its data file may have been missing when the course " +
                       "was published: edit the " + fw.kind + " in the presentation and publish again.");
        } else {
          done(data, "");
        }
        return;
      }
    }
    fwSearchSlides(slides, i + 1, file, done);
  });
}

function fwFindSmart(node, file) {
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType != 1) continue;
    if (c.nodeName == "smart" && String(c.attributes.fileName) == file) return c;
    var inner = fwFindSmart(c, file);
    if (inner != null) return inner;
  }
  return null;
}

// ------------------------------------------------------------ XML helpers

function fwChild(node, name) {
  if (node == null) return null;
  for (var c = node.firstChild; c != null; c = c.nextSibling)
    if (c.nodeType == 1 && c.nodeName == name) return c;
  return null;
}

function fwChildren(node, name) {
  var out = [];
  if (node == null) return out;
  for (var c = node.firstChild; c != null; c = c.nextSibling)
    if (c.nodeType == 1 && (name == "" || c.nodeName == name)) out.push(c);
  return out;
}

function fwFirstElement(node) {
  for (var c = node.firstChild; c != null; c = c.nextSibling)
    if (c.nodeType == 1) return c;
  return null;
}

// The text inside an element (its text and CDATA children).
function fwText(node) {
  if (node == null) return "";
  var s = "";
  for (var c = node.firstChild; c != null; c = c.nextSibling)
    if (c.nodeType == 3 && c.nodeValue != null) s += c.nodeValue;
  return s;
}

function fwChildText(node, name) { return fwText(fwChild(node, name)); }

function fwAttr(node, name, fallback) {
  var v = node.attributes[name];
  return v == undefined ? fallback : String(v);
}

function fwAttrNumber(node, name, fallback, low, high) {
  var v = parseFloat(node.attributes[name]);
  if (isNaN(v)) return fallback;
  return Math.max(low, Math.min(high, v));
}

function fwAttrBool(node, name, fallback) {
  var v = node.attributes[name];
  if (v == undefined) return fallback;
  v = String(v).toLowerCase();
  return v == "true" || v == "1" || v == "yes";
}

function fwEscapeXml(s) {
  s = String(s);
  s = s.split("&").join("&amp;");
  s = s.split("<").join("&lt;");
  s = s.split(">").join("&gt;");
  s = s.split("\"").join("&quot;");
  return s;
}

function fwTrim(s) {
  s = String(s);
  var a = 0;
  var b = s.length;
  while (a < b && fwIsSpace(s.charAt(a))) a++;
  while (b > a && fwIsSpace(s.charAt(b - 1))) b--;
  return s.substring(a, b);
}

function fwIsSpace(c) { return c == " " || c == "\t" || c == "\r" || c == "\n"; }

// Lower case, trimmed, inner runs of blanks as one.
function fwNormal(s) {
  var words = fwTrim(s).toLowerCase().split("\r").join(" ").split("\n").join(" ").split("\t").join(" ").split(" ");
  var kept = [];
  for (var i = 0; i < words.length; i++)
    if (words[i] != "") kept.push(words[i]);
  return kept.join(" ");
}

function fwShuffled(n) {
  var order = [];
  for (var i = 0; i < n; i++) order.push(i);
  for (var j = n - 1; j > 0; j--) {
    var k = Math.floor(Math.random() * (j + 1));
    var t = order[j];
    order[j] = order[k];
    order[k] = t;
  }
  return order;
}

function fwKindTitle() {
  if (fw.kind == "quiz") return "This quiz";
  if (fw.kind == "survey") return "This survey";
  if (fw.kind == "matching") return "This matching exercise";
  return "This content";
}

function fwItemsWord() {
  if (fw.kind == "matching") return "pairs";
  if (fw.kind == "viewer") return "topics";
  return "questions";
}

// ---------------------------------------------------------------- drawing

// Everything a mode shows lies in one clip, made anew by each mode.
function fwClear() {
  if (home.fwView != undefined) home.fwView.removeMovieClip();
  home.createEmptyMovieClip("fwView", 10);
  fw.tickers = [];
  fw.facts = new Object();
  fw.boxes = [];
  fw.dirty = true;
  return home.fwView;
}

function fwClip(parent) {
  var d = parent.getNextHighestDepth();
  return parent.createEmptyMovieClip("c" + d, d);
}

function fwFormat(size, color, bold, align) {
  var f = new TextFormat();
  f.font = bold ? "FwSansBold" : "FwSans";
  f.size = size;
  f.color = color;
  f.align = align == undefined ? "left" : align;
  return f;
}

// A label that wraps at its width and grows down with its text.
function fwLabel(parent, x, y, w, text, size, color, bold, align) {
  var d = parent.getNextHighestDepth();
  parent.createTextField("t" + d, d, x, y, w, size + 8);
  var tf = parent["t" + d];
  tf.embedFonts = true;
  tf.selectable = false;
  tf.multiline = true;
  tf.wordWrap = true;
  tf.autoSize = align == "center" ? "center" : (align == "right" ? "right" : "left");
  tf.setNewTextFormat(fwFormat(size, color, bold, align));
  tf.text = text;
  return tf;
}

// An input field: one line, or several when multiline.
function fwInput(parent, x, y, w, h, text, size, multiline) {
  var d = parent.getNextHighestDepth();
  parent.createTextField("t" + d, d, x, y, w, h);
  var tf = parent["t" + d];
  tf.type = "input";
  tf.embedFonts = true;
  tf.selectable = true;
  tf.border = true;
  tf.borderColor = kLine;
  tf.background = true;
  tf.backgroundColor = kWhite;
  tf.multiline = multiline;
  tf.wordWrap = multiline;
  tf.setNewTextFormat(fwFormat(size, kInk, false, "left"));
  tf.text = text;
  // While the learner types here, the keys are not the lesson player's.
  tf.onSetFocus = function () { fwFact("typing", "1"); };
  tf.onKillFocus = function () { fwFact("typing", "0"); };
  return tf;
}

function fwRect(c, x, y, w, h, fill, alpha) {
  c.beginFill(fill, alpha);
  c.moveTo(x, y);
  c.lineTo(x + w, y);
  c.lineTo(x + w, y + h);
  c.lineTo(x, y + h);
  c.lineTo(x, y);
  c.endFill();
}

function fwRoundRect(c, x, y, w, h, r, fill, line) {
  if (line != undefined) c.lineStyle(1, line, 100);
  else c.lineStyle();
  c.beginFill(fill, 100);
  c.moveTo(x + r, y);
  c.lineTo(x + w - r, y);
  c.curveTo(x + w, y, x + w, y + r);
  c.lineTo(x + w, y + h - r);
  c.curveTo(x + w, y + h, x + w - r, y + h);
  c.lineTo(x + r, y + h);
  c.curveTo(x, y + h, x, y + h - r);
  c.lineTo(x, y + r);
  c.curveTo(x, y, x + r, y);
  c.endFill();
  c.lineStyle();
}

function fwCircle(c, x, y, r, fill, line) {
  var k = r * 0.4142;
  var m = r * 0.7071;
  if (line != undefined) c.lineStyle(2, line, 100);
  else c.lineStyle();
  if (fill != undefined) c.beginFill(fill, 100);
  c.moveTo(x + r, y);
  c.curveTo(x + r, y + k, x + m, y + m);
  c.curveTo(x + k, y + r, x, y + r);
  c.curveTo(x - k, y + r, x - m, y + m);
  c.curveTo(x - r, y + k, x - r, y);
  c.curveTo(x - r, y - k, x - m, y - m);
  c.curveTo(x - k, y - r, x, y - r);
  c.curveTo(x + k, y - r, x + m, y - m);
  c.curveTo(x + r, y - k, x + r, y);
  if (fill != undefined) c.endFill();
  c.lineStyle();
}

// A check mark or a cross in a square of size s at x, y.
function fwMark(c, x, y, s, right, color) {
  c.lineStyle(Math.max(2, s / 6), color, 100);
  if (right) {
    c.moveTo(x + s * 0.15, y + s * 0.55);
    c.lineTo(x + s * 0.4, y + s * 0.8);
    c.lineTo(x + s * 0.85, y + s * 0.2);
  } else {
    c.moveTo(x + s * 0.2, y + s * 0.2);
    c.lineTo(x + s * 0.8, y + s * 0.8);
    c.moveTo(x + s * 0.8, y + s * 0.2);
    c.lineTo(x + s * 0.2, y + s * 0.8);
  }
  c.lineStyle();
}

// A button: a rounded box with its caption; onClick runs on release while
// it is enabled. style: "primary", "plain" or "quiet".
function fwButton(parent, x, y, w, h, caption, onClick, style) {
  var b = fwClip(parent);
  b._x = x;
  b._y = y;
  b.fwW = w;
  b.fwH = h;
  b.fwStyle = style == undefined ? "plain" : style;
  b.fwEnabled = true;
  b.fwClick = onClick;
  b.fwFace = fwClip(b);
  b.fwCaption = fwLabel(b, 4, 0, w - 8, caption, h >= 36 ? 18 : 15, kInk, b.fwStyle == "primary", "center");
  b.fwCaption._y = (h - b.fwCaption._height) / 2;
  b.fwDraw = function (hover) {
    var f = this.fwFace;
    f.clear();
    var fill = kWhite;
    var line = kLine;
    var ink = kInk;
    if (this.fwStyle == "primary") {
      fill = hover ? 0x163E6D : kAccent;
      line = fill;
      ink = kWhite;
    } else if (this.fwStyle == "selected") {
      fill = kAccentLight;
      line = kAccent;
      ink = kAccent;
    } else if (hover) {
      fill = kPanel;
    }
    fwRoundRect(f, 0, 0, this.fwW, this.fwH, 6, fill, line);
    this.fwCaption.textColor = ink;
    this._alpha = this.fwEnabled ? 100 : 40;
  };
  b.fwSetEnabled = function (on) {
    this.fwEnabled = on;
    this.useHandCursor = on;
    this.fwDraw(false);
  };
  b.fwSetStyle = function (s) {
    this.fwStyle = s;
    this.fwDraw(false);
  };
  b.fwSetCaption = function (s) {
    this.fwCaption.text = s;
    this.fwCaption._y = (this.fwH - this.fwCaption._height) / 2;
  };
  b.onRollOver = function () { if (this.fwEnabled) this.fwDraw(true); };
  b.onRollOut = function () { this.fwDraw(false); };
  b.onReleaseOutside = function () { this.fwDraw(false); };
  b.onRelease = function () {
    if (!this.fwEnabled) return;
    this.fwDraw(false);
    this.fwClick();
  };
  b.fwDraw(false);
  return b;
}

// A box to tick; onChange(on) after each click.
function fwToggle(parent, x, y, size, on, onChange) {
  var t = fwClip(parent);
  t._x = x;
  t._y = y;
  t.fwOn = on;
  t.fwSize = size;
  t.fwChange = onChange;
  t.fwDraw = function () {
    this.clear();
    fwRoundRect(this, 0, 0, this.fwSize, this.fwSize, 4, this.fwOn ? kAccent : kWhite, kAccent);
    if (this.fwOn) fwMark(this, 0, 0, this.fwSize, true, kWhite);
  };
  t.onRelease = function () {
    this.fwOn = !this.fwOn;
    this.fwDraw();
    this.fwChange(this.fwOn);
  };
  t.fwDraw();
  return t;
}

// The band at the top of every mode.
function fwHeader(title, right) {
  var v = home.fwView;
  var band = fwClip(v);
  fwRect(band, 0, 0, 800, 64, kAccent, 100);
  var t = fwLabel(v, 24, 0, right == "" ? 752 : 520, title, 24, kWhite, true, "left");
  t._y = (64 - t._height) / 2;
  if (right != "") {
    var r = fwLabel(v, 560, 0, 216, right, 16, kWhite, false, "right");
    r._y = (64 - r._height) / 2;
    return r;
  }
  return t;
}

// A clear message instead of the movie's content.
function fwMessage(title, text) {
  var v = fwClear();
  fw.message = title + ": " + text;
  fwFact("message", fw.message);
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kWhite, 100);
  fwRoundRect(c, 100, 170, 600, 260, 10, kWarnLight, kWarn);
  fwCircle(c, 160, 230, 26, kWarn);
  var bang = fwLabel(v, 134, 206, 52, "!", 34, kWhite, true, "center");
  fwLabel(v, 206, 196, 470, title, 22, kInk, true, "left");
  var body = fwLabel(v, 206, 236, 470, text, 16, kInk, false, "left");
  return body;
}

function fwMessageLoading() {
  var v = fwClear();
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kWhite, 100);
  fwLabel(v, 100, 280, 600, "Loading\u2026", 20, kMuted, false, "center");
}

// ------------------------------------------------------------ the ticker

home.createEmptyMovieClip("fwTicker", 5);
home.fwTicker.onEnterFrame = fwTick;
