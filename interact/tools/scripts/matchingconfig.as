// The configuration of a matching exercise, shown on the wizard's
// configure page: its title, pass mark, whether the right items are
// shuffled, and its pairs. Every change is written to "testdata" at once;
// the wizard takes it when the author leaves the page.

fw.kind = "matching";
var C = new Object();

function matchingConfigRun(mode) {
  if (mode == "Thumbnail") {
    matchingConfigThumbnail();
    return;
  }
  fwWithData(function (el) {
    C.title = "Match the pairs";
    C.passMark = 100;
    C.shuffle = true;
    C.pairs = [];
    if (el != null) {
      C.title = fwAttr(el, "title", C.title);
      C.passMark = fwAttrNumber(el, "passMark", 100, 0, 100);
      C.shuffle = fwAttrBool(el, "shuffle", true);
      var nodes = fwChildren(el, "pair");
      if (nodes.length > 10) {
        fwMessage("This matching exercise cannot be edited", "It has " + nodes.length +
                  " pairs; an exercise holds at most 10.");
        return;
      }
      for (var i = 0; i < nodes.length; i++)
        C.pairs.push({left: fwChildText(nodes[i], "left"), right: fwChildText(nodes[i], "right")});
    }
    while (C.pairs.length < 2) C.pairs.push({left: "", right: ""});
    configChanged();
    configForm();
  }, true);
}

function configData() {
  var s = "<XML><matching title=\"" + fwEscapeXml(C.title) + "\" passMark=\"" + C.passMark + "\" shuffle=\"" +
          C.shuffle + "\">";
  for (var i = 0; i < C.pairs.length; i++) {
    var p = C.pairs[i];
    if (fwTrim(p.left) == "" && fwTrim(p.right) == "") continue;
    s += "<pair><left>" + fwEscapeXml(p.left) + "</left><right>" + fwEscapeXml(p.right) + "</right></pair>";
  }
  return s + "</matching></XML>";
}

function configChanged() {
  fwSetData(configData());
  var n = 0;
  for (var i = 0; i < C.pairs.length; i++)
    if (fwTrim(C.pairs[i].left) != "" || fwTrim(C.pairs[i].right) != "") n++;
  home.xoInteractionCount = String(n);
  home.xoCanBeScored = "true";
  home.xoCanBeRequired = "true";
  home.xoVisitReporting = "true";
  xoData.xoSOType = "matching";
}

function configForm() {
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kPanel, 100);
  fwRect(bg, 0, 0, 800, 56, 0xA05020, 100);
  fwLabel(v, 16, 14, 400, "Matching", 20, kWhite, true, "left");
  fwLabel(v, 16, 76, 60, "Title", 14, kInk, true, "left");
  var t = fwInput(v, 70, 70, 420, 30, C.title, 16, false);
  fwFact("view", "form");
  fwFact("pairs", C.pairs.length);
  fwExpose("title", t);
  t.onChanged = function () {
    C.title = this.text;
    configChanged();
  };
  fwLabel(v, 504, 76, 110, "Pass mark (%)", 14, kInk, true, "left");
  var p = fwInput(v, 612, 70, 52, 30, String(C.passMark), 16, false);
  p.restrict = "0-9";
  p.maxChars = 3;
  p.onChanged = function () {
    var n = parseInt(this.text, 10);
    C.passMark = isNaN(n) ? 0 : Math.min(100, n);
    configChanged();
  };
  fwToggle(v, 680, 73, 24, C.shuffle, function (on) {
    C.shuffle = on;
    configChanged();
  });
  fwLabel(v, 710, 76, 90, "Shuffle", 14, kInk, true, "left");
  fwLabel(v, 16, 118, 370, "Left item", 14, kInk, true, "left");
  fwLabel(v, 400, 118, 370, "Its match", 14, kInk, true, "left");
  for (var i = 0; i < C.pairs.length; i++) {
    var y = 140 + i * 38;
    var l = fwInput(v, 16, y, 370, 30, C.pairs[i].left, 15, false);
    var r = fwInput(v, 400, y, 340, 30, C.pairs[i].right, 15, false);
    l.fwIndex = r.fwIndex = i;
    fwExpose("left:" + (i + 1), l);
    fwExpose("right:" + (i + 1), r);
    l.onChanged = function () {
      C.pairs[this.fwIndex].left = this.text;
      configChanged();
    };
    r.onChanged = function () {
      C.pairs[this.fwIndex].right = this.text;
      configChanged();
    };
    var x = fwButton(v, 748, y, 36, 30, "\u00D7", null, "quiet");
    x.fwIndex = i;
    x.fwClick = function () {
      if (C.pairs.length <= 2) return;
      C.pairs.splice(this.fwIndex, 1);
      configChanged();
      configForm();
    };
  }
  if (C.pairs.length < 10)
    fwExpose("addPair", fwButton(v, 16, 140 + C.pairs.length * 38 + 4, 160, 30, "Add a pair", function () {
      C.pairs.push({left: "", right: ""});
      configChanged();
      configForm();
    }, "plain"));
}

function matchingConfigThumbnail() {
  var v = home.fwView;
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kPanel, 100);
  fwRect(c, 0, 0, 800, 150, 0xA05020, 100);
  fwLabel(v, 40, 30, 720, "Matching", 72, kWhite, true, "left");
  for (var i = 0; i < 3; i++) {
    fwRect(c, 40, 200 + i * 110, 320, 70, kWhite, 100);
    fwRect(c, 440, 200 + i * 110, 320, 70, kWhite, 100);
  }
}
