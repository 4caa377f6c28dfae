// The on-demand viewer: the topics the author chose, each with a button
// for every mode it has (See it, Try it, Know it); a button opens the
// mode's page (a link page beside the course, or a web address) in a
// window of its own.
//
// <XML> ... <assetItems>
//   <assetItem topicID=".." topicXmlIndex="7"><topic>URL-encoded name</topic>
//     <seeIt>odassets\001\lnk007S.html</seeIt><tryIt/><knowIt/></assetItem> ...
// </assetItems></XML>

fw.kind = "viewer";
fw.dataElement = "assetItems";
fw.defaultMode = "Play";
var V = new Object();
var kModes = [["seeIt", "See it"], ["tryIt", "Try it"], ["knowIt", "Know it"]];

function fwRun(mode) {
  if (mode == "Thumbnail") {
    viewerThumbnail();
    return;
  }
  fwWithData(function (el) {
    V.topics = [];
    var items = fwChildren(el, "assetItem");
    if (items.length > fw.maxItems) {
      fwMessage("This content cannot be shown", "It lists " + items.length + " topics; the viewer shows at most " +
                fw.maxItems + ".");
      return;
    }
    for (var i = 0; i < items.length; i++) {
      var t = {name: fwTrim(unescape(fwChildText(items[i], "topic"))), links: []};
      for (var k = 0; k < kModes.length; k++) t.links.push(viewerLink(unescape(fwChildText(items[i], kModes[k][0]))));
      if (t.name == "") t.name = "Topic " + (i + 1);
      V.topics.push(t);
    }
    if (V.topics.length == 0) {
      fwMessage("This content cannot be shown", "No topics were chosen for it.");
      return;
    }
    V.first = 0;
    viewerShow();
  }, false);
}

// A page the viewer may open: a web address, or a path inside the course
// (backslashes become slashes); anything else gives "".
function viewerLink(text) {
  var s = fwTrim(text).split("\\").join("/");
  if (s == "") return "";
  var lower = s.toLowerCase();
  if (lower.indexOf("http://") == 0 || lower.indexOf("https://") == 0) return s;
  var colon = s.indexOf(":");
  var slash = s.indexOf("/");
  if (colon >= 0 && (slash < 0 || colon < slash)) return "";
  if (s.charAt(0) == "/") return "";
  var parts = s.split("/");
  for (var i = 0; i < parts.length; i++)
    if (parts[i] == ".." || parts[i] == ".") return "";
  return s;
}

function viewerShow() {
  var v = fwClear();
  var bg = fwClip(v);
  fwRect(bg, 0, 0, 800, 600, kWhite, 100);
  fwHeader("On-demand content", V.topics.length + (V.topics.length == 1 ? " topic" : " topics"));
  var rows = 8;
  V.buttons = [];
  var names = [];
  for (var n = 0; n < V.topics.length; n++) names.push(V.topics[n].name);
  fwFact("view", "topics");
  fwFact("topics", names.join("|"));
  V.first = Math.max(0, Math.min(V.first, V.topics.length - rows));
  for (var i = V.first; i < V.topics.length && i < V.first + rows; i++) {
    var y = 84 + (i - V.first) * 56;
    var c = fwClip(v);
    fwRoundRect(c, 24, y, 752, 48, 6, i % 2 == 0 ? kPanel : kWhite, kLine);
    var name = fwLabel(v, 40, y, 380, V.topics[i].name, 17, kInk, true, "left");
    name._y = y + (48 - name._height) / 2;
    for (var k = 0; k < kModes.length; k++) {
      var url = V.topics[i].links[k];
      if (url == "") continue;
      var b = fwButton(v, 430 + k * 114, y + 7, 106, 34, kModes[k][1], viewerOpen, "plain");
      b.fwUrl = url;
      b.fwTopic = V.topics[i].name;
      V.buttons.push(b);
      fwExpose("open:" + V.topics[i].name + "|" + kModes[k][1], b);
    }
  }
  if (V.topics.length > rows) {
    fwButton(v, 24, 540, 120, 36, "\u2191 Earlier", function () {
      V.first -= rows;
      viewerShow();
    }, "plain");
    fwButton(v, 656, 540, 120, 36, "Later \u2193", function () {
      V.first += rows;
      viewerShow();
    }, "plain");
  }
}

// In a course the lesson player opens the page; elsewhere the player of
// the movie does.
function viewerOpen() {
  fw.opened = this.fwUrl;
  fwFact("opened", this.fwUrl);
  if (fw.inCourse) fwTell("xoOpen", this.fwUrl);
  else home.getURL(this.fwUrl, "_blank");
}

function viewerThumbnail() {
  var v = home.fwView;
  var c = fwClip(v);
  fwRect(c, 0, 0, 800, 600, kWhite, 100);
  fwRect(c, 0, 0, 800, 150, 0x606060, 100);
  fwLabel(v, 40, 30, 720, "On demand", 72, kWhite, true, "left");
  for (var i = 0; i < 4; i++) {
    fwRect(c, 40, 190 + i * 100, 360, 70, kPanel, 100);
    fwRoundRect(c, 440, 200 + i * 100, 140, 50, 8, kWhite, kLine);
    fwRoundRect(c, 600, 200 + i * 100, 140, 50, 8, kWhite, kLine);
  }
}
