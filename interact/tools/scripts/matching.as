// Matching as a learner plays it: the left items in order, the right ones
// shuffled; a click on a left item and one on a right item pairs them (a
// click on a paired item undoes its pair); Check marks each pair right or
// wrong and gives the score; Continue reports the result and each pair.
//
// <XML><matching title=".." passMark="100" shuffle="true">
//   <pair><left>..</left><right>..</right></pair> ...
// </matching></XML>

fw.kind = "matching";
var M = new Object();
var kPairColours = [0x1D4E89, 0x8E24AA, 0x00838F, 0xEF6C00, 0x5D4037, 0xAD1457, 0x2E7D32, 0x283593, 0x6D4C41,
                    0x00695C];

function matchingPlayRun(mode) {
  if (mode == "Thumbnail") {
    matchingThumbnail();
    return;
  }
  fwWithData(function (el) {
    var m = matchingRead(el);
    if (m.error != "") {
      fwMessage("This matching exercise cannot be shown", m.error);
      return;
    }
    matchingBegin(m);
  }, false);
}

function matchingRead(el) {
  var m = {error: "", pairs: []};
  m.title = fwAttr(el, "title", "Match the pairs");
  m.passMark = fwAttrNumber(el, "passMark", 100, 0, 100);
  m.shuffle = fwAttrBool(el, "shuffle", true);
  var nodes = fwChildren(el, "pair");
  if (nodes.length > fw.maxItems) {
    m.error = "It has " + nodes.length + " pairs; an exercise holds at most 10.";
    return m;
  }
  for (var i = 0; i < nodes.length; i++) {
    var p = {left: fwTrim(fwChildText(nodes[i], "left")), right: fwTrim(fwChildText(nodes[i], "right"))};
    if (p.left == "" || p.right == "") {
      m.error = "Pair " + (i + 1) + " lacks its " + (p.left == "" ? "left" : "right") + " item.";
      return m;
    }
    m.pairs.push(p);
  }
  if (m.pairs.length < 2) m.error = "It needs at least two pairs. Edit it in the presentation to add them.";
  else if (m.pairs.length > 10) m.error = "It has " + m.pairs.length + " pairs; an exercise holds at most 10.";
  return m;
}

function matchingBegin(m) {
  M = m;
  var n = M.pairs.length;
  M.order = M.shuffle ? fwShuffled(n) : fwShuffled(0);
  if (M.order.length == 0)
    for (var k = 0; k < n; k++) M.order.push(k);
  M.link = [];  // left index -> right index, or -1
  for (var i = 0; i < n; i++) M.link.push(-1);
  M.picked = -1;
  M.checked = false;
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kWhite, 100);
  fwHeader(M.title, "Match each item on the left");
  M.rowH = Math.min(56, Math.floor(420 / n));
  M.lines = fwClip(v);
  M.lefts = [];
  M.rights = [];
  for (var j = 0; j < n; j++) {
    M.lefts.push(matchingItem(v, 40, 90 + j * M.rowH, M.pairs[j].left, "left", j));
    M.rights.push(matchingItem(v, 470, 90 + j * M.rowH, M.pairs[M.order[j]].right, "right", M.order[j]));
    fwExpose("left:" + M.pairs[j].left, M.lefts[j]);
    fwExpose("right:" + M.pairs[M.order[j]].right, M.rights[j]);
  }
  M.result = fwLabel(v, 40, 536, 540, "", 18, kInk, true, "left");
  M.button = fwButton(v, 600, 528, 160, 44, "Check", matchingCheck, "primary");
  fwFact("view", "pairs");
  fwExpose("check", M.button);
  matchingRefresh();
}

function matchingItem(v, x, y, text, side, index) {
  var it = fwClip(v);
  it._x = x;
  it._y = y;
  it.fwSide = side;
  it.fwIndex = index;
  it.fwFace = fwClip(it);
  it.fwLabel = fwLabel(it, 14, 0, 262, text, 16, kInk, false, "left");
  it.fwLabel._y = (M.rowH - 8 - it.fwLabel._height) / 2;
  it.fwText = text;
  it.onRelease = function () {
    if (!M.checked) matchingClick(this);
  };
  return it;
}

function matchingClick(it) {
  if (it.fwSide == "left") {
    if (M.link[it.fwIndex] >= 0) M.link[it.fwIndex] = -1;
    M.picked = M.picked == it.fwIndex ? -1 : it.fwIndex;
  } else {
    for (var i = 0; i < M.link.length; i++)
      if (M.link[i] == it.fwIndex) M.link[i] = -1;
    if (M.picked >= 0) {
      M.link[M.picked] = it.fwIndex;
      M.picked = -1;
    }
  }
  matchingRefresh();
}

function matchingRightOf(rightIndex) {
  for (var i = 0; i < M.rights.length; i++)
    if (M.rights[i].fwIndex == rightIndex) return M.rights[i];
  return null;
}

function matchingRefresh() {
  var all = true;
  M.lines.clear();
  for (var i = 0; i < M.lefts.length; i++) {
    var l = M.lefts[i];
    var linked = M.link[i];
    if (linked < 0) all = false;
    var colour = kPairColours[i % kPairColours.length];
    var state = "";
    if (M.checked) state = linked == i ? "right" : "wrong";
    matchingDraw(l, linked >= 0 || M.picked == i, M.picked == i ? kAccent : colour, state);
    if (linked >= 0) {
      var r = matchingRightOf(linked);
      M.lines.lineStyle(3, M.checked ? (linked == i ? kRight : kWrong) : colour, 100);
      M.lines.moveTo(330, l._y + (M.rowH - 8) / 2);
      M.lines.lineTo(470, r._y + (M.rowH - 8) / 2);
      M.lines.lineStyle();
    }
  }
  for (var j = 0; j < M.rights.length; j++) {
    var it = M.rights[j];
    var owner = -1;
    for (var k = 0; k < M.link.length; k++)
      if (M.link[k] == it.fwIndex) owner = k;
    var st = "";
    if (M.checked) st = owner == it.fwIndex ? "right" : "wrong";
    matchingDraw(it, owner >= 0, owner >= 0 ? kPairColours[owner % kPairColours.length] : kLine, st);
  }
  if (!M.checked) M.button.fwSetEnabled(all);
}

function matchingDraw(it, active, colour, state) {
  var f = it.fwFace;
  f.clear();
  var fill = active ? kAccentLight : kWhite;
  var line = active ? colour : kLine;
  if (state == "right") {
    fill = kRightLight;
    line = kRight;
  } else if (state == "wrong") {
    fill = kWrongLight;
    line = kWrong;
  }
  fwRoundRect(f, 0, 0, 290, M.rowH - 8, 6, fill, line);
  if (active) fwRect(f, 0, 4, 6, M.rowH - 16, colour, 100);
}

function matchingCheck() {
  if (M.checked) {
    matchingReport();
    return;
  }
  M.checked = true;
  M.right = 0;
  for (var i = 0; i < M.link.length; i++)
    if (M.link[i] == i) M.right++;
  M.percent = Math.round(100 * M.right / M.link.length);
  M.passed = M.percent >= M.passMark;
  matchingRefresh();
  M.result.text = M.right + " of " + M.link.length + " pairs right (" + M.percent + "%). " +
                  (M.passed ? "Well done." : "The pass mark is " + M.passMark + "%.");
  M.result.textColor = M.passed ? kRight : kWrong;
  fwFact("view", "checked");
  fwFact("result", M.result.text);
  M.button.fwSetCaption("Continue");
  M.button.fwSetEnabled(true);
  M.reported = false;
}

function matchingReport() {
  if (M.reported) return;
  M.reported = true;
  for (var i = 0; i < M.link.length; i++) {
    var response = M.link[i] >= 0 ? M.pairs[M.link[i]].right : "";
    fwTell("xoAnswer", [fwEscape(fw.smartId), i + 1, "matching", fwEscape(response), M.link[i] == i ? "correct" : "wrong",
                        1].join(","));
  }
  fwTell("xoResult", (M.passed ? "passed" : "failed") + "," + M.percent + (fw.smartId == "" ? "" : "," + fw.smartId));
}

function matchingThumbnail() {
  var v = home.fwView;
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kWhite, 100);
  fwRect(c, 0, 0, 800, 150, 0xA05020, 100);
  fwLabel(v, 40, 30, 720, "Matching", 72, kWhite, true, "left");
  for (var i = 0; i < 3; i++) {
    fwRoundRect(c, 40, 200 + i * 120, 260, 90, 10, kPanel, kLine);
    fwRoundRect(c, 500, 200 + i * 120, 260, 90, 10, kPanel, kLine);
    c.lineStyle(8, kPairColours[i], 100);
    c.moveTo(300, 245 + i * 120);
    c.lineTo(500, 245 + ((i + 1) % 3) * 120);
    c.lineStyle();
  }
}
