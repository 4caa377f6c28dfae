// The release actions, hit areas and buttons of action settings, compared
// byte for byte with what the player expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfButton.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/tests/SwfTestBytes.h"
#include "platform/base/ByteOrder.h"
#include "shared/SwfBitReader.h"
#include "shared/TextConversion.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

using swftest::Bytes;
using swftest::ToHex;
using swftest::Written;

// --- Expected action bytes, spelled out by hand --------------------------

std::string Hex16(size_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X %02X", unsigned(v & 0xFF), unsigned(v >> 8 & 0xFF));
  return buf;
}

std::string Int32(int32_t v) {
  auto u = uint32_t(v);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", u & 0xFF, u >> 8 & 0xFF, u >> 16 & 0xFF, u >> 24);
  return buf;
}

// A string value's bytes and its terminating zero.
std::string Chars(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out + "00";
}

std::string Push(const std::string& data, size_t length) { return "96 " + Hex16(length) + " " + data; }
std::string PushS(const std::string& s) { return Push("00 " + Chars(s), s.size() + 2); }
std::string PushIS(int32_t n, const std::string& s) {
  return Push("07 " + Int32(n) + " 00 " + Chars(s), s.size() + 7);
}
std::string PushSI(const std::string& s, int32_t n) {
  return Push("00 " + Chars(s) + " 07 " + Int32(n), s.size() + 7);
}
// The three arguments of goToSlide (number, false, true): true, false, the
// number, the count 3, then the name.
std::string PushArgs(int32_t n, const std::string& name) {
  return Push("05 01 05 00 07 " + Int32(n) + " 07 03 00 00 00 00 " + Chars(name), name.size() + 16);
}
const std::string kGetVariable = "1C", kGetMember = "4E", kCallMethod = "52", kPop = "17";
std::string Call(const std::string& method) { return PushS(method) + " " + kCallMethod + " " + kPop; }
std::string GetURL2() { return "9A 01 00 00"; }

// The last condition action of a button: no size, OverDownToOverUp, the
// actions and the closing zero.
std::string Released(const std::string& actions) { return "00 00 08 00 " + actions + " 00"; }
const std::string kDoesNothing = Released("00");

std::string CondHex(const SwfButtonCondAction& c) {
  return Written([&](SwfStream& s) { c.Write(s, true); });
}

InteractiveInfo Jump(uint8_t jump) { return InteractiveInfo(0, 0, InteractiveInfo::kJump | jump << 16, 0); }
InteractiveInfo LinkAction(uint32_t ref) { return InteractiveInfo(0, ref, InteractiveInfo::kHyperlink, 0); }

Hyperlink Link(std::u16string address, std::u16string subAddress = u"") {
  Hyperlink h;
  h.SetAddress(std::move(address));
  h.SetSubAddress(std::move(subAddress));
  return h;
}

std::string Condition(Presentation* p, const InteractiveInfo* action, const Hyperlink* link, int32_t depth) {
  return CondHex(*CreateActionCondition(p, action, link, depth));
}

// Slides of the ids; those named in hidden are hidden in the slide show.
void AddSlides(Presentation& p, const std::vector<int32_t>& ids, const std::vector<int32_t>& hidden = {}) {
  for (int32_t id : ids) {
    SlidePersistRef ref;
    ref.slideId = id;
    Slide& s = *p.slides.Add(std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr));
    if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) continue;
    auto t = std::make_unique<SlideTransition>(std::span<const uint8_t>());
    t->transitionType = SlideTransition::kHidden;
    s.SetTransition(std::move(t));
  }
}

// --- Reading back the tags that were written ------------------------------

struct Tag {
  int code;
  Bytes body;
};

// The tags in a run of bytes, in order.
std::vector<Tag> ReadTags(const Bytes& b) {
  std::vector<Tag> tags;
  for (size_t p = 0; p + 2 <= b.size();) {
    const unsigned head = Le16(b.data() + p);
    size_t length = head & 0x3F, at = p + 2;
    if (length == 0x3F) length = Le32(b.data() + at), at += 4;
    if (at + length > b.size()) break;
    tags.push_back({int(head >> 6), Bytes(b.begin() + long(at), b.begin() + long(at + length))});
    p = at + length;
  }
  return tags;
}

Tag WrittenTag(const SwfTag& tag) {
  SwfStream s;
  tag.Write(s);
  std::vector<Tag> tags = ReadTags(s.ToBytes());
  EXPECT_EQ(tags.size(), 1u);
  return tags.empty() ? Tag{} : tags[0];
}

struct HitShape {
  uint16_t id = 0;
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::vector<unsigned> fillRgb;  // one solid fill
  unsigned lineWidth = 0, lineRgb = 0;
  int32_t moveX = 0, moveY = 0;
  unsigned fill0 = 0, fill1 = 0, line = 0;
  std::vector<std::pair<int32_t, int32_t>> edges;
  bool ended = false;
};

// A DefineShape body as the hit area writes it: one solid fill, one line,
// a style change, straight edges, the end record.
HitShape ReadHitShape(const Bytes& body) {
  HitShape s;
  SwfBitReader r{std::span<const uint8_t>(body)};
  s.id = uint16_t(r.U16());
  const unsigned n = r.UB(5);
  s.xmin = r.SB(n), s.xmax = r.SB(n), s.ymin = r.SB(n), s.ymax = r.SB(n);
  for (unsigned i = r.U8(); i > 0; --i) {
    EXPECT_EQ(r.U8(), 0u);  // solid
    s.fillRgb.push_back(r.U8() << 16 | r.U8() << 8 | r.U8());
  }
  EXPECT_EQ(r.U8(), 1u);
  s.lineWidth = r.U16();
  s.lineRgb = r.U8() << 16 | r.U8() << 8 | r.U8();
  r.Align();
  const unsigned fillBits = r.UB(4), lineBits = r.UB(4);
  EXPECT_EQ(r.UB(6), 0x0Fu);  // style change: line, fill 1, fill 0, move
  const unsigned moveBits = r.UB(5);
  s.moveX = r.SB(moveBits), s.moveY = r.SB(moveBits);
  s.fill0 = r.UB(fillBits), s.fill1 = r.UB(fillBits), s.line = r.UB(lineBits);
  while (!r.Overrun()) {
    if (r.UB(1) == 0) {
      s.ended = r.UB(5) == 0;
      break;
    }
    EXPECT_EQ(r.UB(1), 1u);  // straight
    const unsigned bits = r.UB(4) + 2;
    if (r.UB(1)) {
      const int32_t dx = r.SB(bits);
      s.edges.push_back({dx, r.SB(bits)});
    } else if (r.UB(1)) {
      s.edges.push_back({0, r.SB(bits)});
    } else {
      s.edges.push_back({r.SB(bits), 0});
    }
  }
  EXPECT_FALSE(r.Overrun());
  return s;
}

// The actions of a DefineButton2 body, after its one hit-test record, and
// the record's character.
struct Button {
  uint16_t id = 0, character = 0;
  uint8_t states = 0;
  std::string release;
};

Button ReadButton(const Bytes& body) {
  Button b;
  b.id = Le16(body.data());
  EXPECT_EQ(body[2], 0);  // not a menu
  const size_t actions = 3 + Le16(body.data() + 3);
  b.states = body[5];
  b.character = Le16(body.data() + 6);
  EXPECT_EQ(Le16(body.data() + 8), 1);  // depth 1
  b.release = ToHex(Bytes(body.begin() + long(actions), body.end()));
  return b;
}

// --- Release actions -------------------------------------------------------

TEST(ShapeActions, JumpsCallTheHyperlinksObject) {
  Presentation p;
  AddSlides(p, {256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267});
  const std::string h = "hyperlinks";
  const std::string onSlide = PushIS(0, h) + " " + kGetVariable + " ";
  const struct {
    uint8_t jump;
    std::string actions;
  } cases[] = {
      {1, onSlide + Call("goToNextSlide")},
      {2, onSlide + Call("goToPreviousSlide")},
      {3, PushArgs(1, h) + " " + kGetVariable + " " + Call("goToSlide")},
      {4, PushArgs(12, h) + " " + kGetVariable + " " + Call("goToSlide")},
      {5, onSlide + Call("goToPreviousViewed")},
      {6, onSlide + Call("goToEnd")},
      {0, onSlide + Call("goToNextSlide")},  // a value without a meaning of its own
      {9, onSlide + Call("goToNextSlide")},
  };
  for (const auto& c : cases) {
    const InteractiveInfo action = Jump(c.jump);
    EXPECT_EQ(Condition(&p, &action, nullptr, 1), Released(c.actions)) << int(c.jump);
    EXPECT_EQ(Condition(&p, &action, nullptr, 0), Condition(&p, &action, nullptr, 1)) << int(c.jump);
  }
}

// One group up, the call goes through _parent; each further level adds one
// more _parent.
TEST(ShapeActions, DeeperTimelinesClimbThroughParent) {
  Presentation p;
  const InteractiveInfo first = Jump(3), end = Jump(6);
  EXPECT_EQ(Condition(&p, &first, nullptr, 2),
            Released(PushArgs(1, "_parent") + " 1C " + PushS("hyperlinks") + " 4E " + Call("goToSlide")));
  EXPECT_EQ(Condition(&p, &end, nullptr, 4),
            Released(PushIS(0, "_parent") + " 1C " + PushS("_parent") + " 4E " + PushS("_parent") + " 4E " +
                     PushS("hyperlinks") + " 4E " + Call("goToEnd")));
}

TEST(ShapeActions, FileLinksAskTheHyperlinksObjectForTheFile) {
  Presentation p;
  const InteractiveInfo action = LinkAction(1);
  const Hyperlink file = Link(u"C:\\docs\\report.doc");
  EXPECT_EQ(Condition(&p, &action, &file, 3),
            Released(PushSI("C:\\docs\\report.doc", 1) + " " + PushS("_parent") + " 1C " + PushS("_parent") +
                     " 4E " + PushS("hyperlinks") + " 4E " + Call("getFile")));
  const struct {
    std::u16string address, subAddress;
    std::string pushed;
  } cases[] = {
      {u"docs\\a.ppt", u"", "docs\\a.ppt"},
      {u"\\\\server\\share\\a.xls", u"", "\\\\server\\share\\a.xls"},
      {u"c:/x.doc", u"Sheet1", "c:/x.doc#Sheet1"},
      {u"FILE:///C:/x.doc", u"", "FILE:///C:/x.doc"},
      {u"notes 2:final.txt", u"", "notes 2:final.txt"},  // a blank cannot be part of a scheme
      {u"  C:\\x.doc\n", u"", "C:\\x.doc"},              // blanks around it dropped
  };
  for (const auto& c : cases) {
    const Hyperlink link = Link(c.address, c.subAddress);
    EXPECT_EQ(Condition(&p, &action, &link, 1),
              Released(PushSI(c.pushed, 1) + " " + PushS("hyperlinks") + " 1C " + Call("getFile")))
        << c.pushed;
  }
}

// Web addresses open in a new window, with the sub-address as part of the
// one string; the scheme is read in any case. The text is pushed in the
// active code page.
TEST(ShapeActions, WebLinksOpenANewWindow) {
  Presentation p;
  const InteractiveInfo action = LinkAction(1);
  const struct {
    std::u16string address, subAddress;
    std::string pushed;
  } cases[] = {
      {u"http://example.com/a.html", u"part2", "http://example.com/a.html#part2"},
      {u"HTTP://Example.com/", u"", "HTTP://Example.com/"},
      {u"HtTpS://example.com/caf\u00e9", u"", "HtTpS://example.com/caf\xe9"},
      {u"MailTo:someone@example.com", u"", "MailTo:someone@example.com"},
      {u"ftp://files.example.com/x.zip", u"", "ftp://files.example.com/x.zip"},
      {u"http://example.com/\u4e2d", u"", "http://example.com/?"},
  };
  for (const auto& c : cases) {
    const Hyperlink link = Link(c.address, c.subAddress);
    for (int32_t depth : {1, 3})
      EXPECT_EQ(Condition(&p, &action, &link, depth),
                Released(PushS(c.pushed) + " " + PushS("_blank") + " " + GetURL2()))
          << c.pushed;
  }
}

// Settings that cannot become a call, addresses of schemes that would run
// code or open anything but a page, a mail or a file, and an address too
// long for one action record give a button that does nothing.
TEST(ShapeActions, WhatOpensNothingEndsAtOnce) {
  Presentation p;
  AddSlides(p, {259});
  const Hyperlink web = Link(u"http://example.com");
  for (uint8_t a : {0, 1, 2, 5, 6, 7, 8, 255}) {
    const InteractiveInfo action(0, 1, a | 1 << 16, 0);
    EXPECT_EQ(Condition(&p, &action, &web, 1), kDoesNothing) << int(a);
  }
  EXPECT_EQ(Condition(&p, nullptr, &web, 1), kDoesNothing);
  const InteractiveInfo link = LinkAction(1);
  EXPECT_EQ(Condition(&p, &link, nullptr, 1), kDoesNothing);
  const InteractiveInfo next = Jump(1);
  EXPECT_EQ(Condition(&p, &next, nullptr, INT32_MAX), kDoesNothing);

  const std::u16string unsafe[] = {
      u"javascript:alert(1)",
      u"JaVaScRiPt:alert(1)",
      u" \x01javascript:alert(1)",
      u"java\tscript:alert(1)",
      u"java\nscript:alert(1)",
      u"data:text/html,<script>alert(1)</script>",
      u"vbscript:msgbox(1)",
      u"about:blank",
      u"http://example.com/\x01x",
      u"   ",
      std::u16string(u"http://example.com/\0javascript:x", 32),
      u"http://example.com/" + std::u16string(70000, u'a'),
  };
  for (const std::u16string& address : unsafe) {
    const Hyperlink h = Link(address);
    EXPECT_EQ(Condition(&p, &link, &h, 1), kDoesNothing) << address.size();
  }
  for (const char16_t* sub : {u"", u"abc", u",,"}) {
    const Hyperlink h = Link(u"", sub);
    EXPECT_EQ(Condition(&p, &link, &h, 1), kDoesNothing);
  }
}

// A link inside the presentation names the slide by id, then by number:
// the id wins when the slide list holds it.
TEST(ShapeActions, SlideLinksFindTheSlideByIdThenByNumber) {
  const InteractiveInfo action = LinkAction(1);
  auto goToSlide = [](int32_t n) { return Released(PushArgs(n, "hyperlinks") + " 1C " + Call("goToSlide")); };
  Presentation with;
  AddSlides(with, {256, 257, 258, 300, 301, 302, 259, 260});
  Presentation without;
  AddSlides(without, {256, 257, 258, 300, 301, 302});
  const struct {
    Presentation* p;
    std::u16string subAddress;
    std::string actions;
  } cases[] = {
      {&with, u"259,4,Title", goToSlide(7)},
      {&without, u"259,4,Title", goToSlide(4)},
      {&without, u"259", kDoesNothing},
      {&with, u"259", goToSlide(7)},
      {&with, u" 259x,4", goToSlide(7)},      // the id ends at its first other character
      {&without, u",259,,4,", goToSlide(4)},  // empty parts are skipped
      {&without, u"259,0,Title", kDoesNothing},
      {&without, u"259,-3", kDoesNothing},
      {&without, u"259,7", kDoesNothing},  // past the last slide
      {&without, u"259,99999999999", kDoesNothing},
      {&with, u"259,4,Title", goToSlide(7)},
  };
  for (const auto& c : cases) {
    const Hyperlink link = Link(u"", c.subAddress);
    EXPECT_EQ(Condition(c.p, &action, &link, 1), c.actions) << WideToUtf8(c.subAddress);
  }
  // The index follows the list: a slide added later is found.
  AddSlides(without, {259});
  const Hyperlink link = Link(u"", u"259,4,Title");
  EXPECT_EQ(Condition(&without, &action, &link, 1), goToSlide(7));
}

// The published course leaves hidden slides out, and the player's
// goToSlide counts the slides it shows: a link past a hidden slide names
// one less, a link to a hidden slide goes nowhere. The last slide is the
// course's last; a deck of hidden slides only shows them all.
TEST(ShapeActions, SlideNumbersCountTheSlidesTheCourseShows) {
  const InteractiveInfo link = LinkAction(1), last = Jump(4), first = Jump(3);
  auto goToSlide = [](int32_t n) { return Released(PushArgs(n, "hyperlinks") + " 1C " + Call("goToSlide")); };
  Presentation p, allHidden;
  AddSlides(p, {256, 257, 258, 259, 260, 261}, {257, 258, 261});
  AddSlides(allHidden, {256, 257, 258}, {256, 257, 258});
  const struct {
    Presentation* p;
    const InteractiveInfo* action;
    std::u16string subAddress;
    std::string actions;
  } cases[] = {
      {&p, &link, u"256,1", goToSlide(1)},
      {&p, &link, u"259,4,Past two hidden", goToSlide(2)},
      {&p, &link, u"260,5", goToSlide(3)},
      {&p, &link, u"300,5", goToSlide(3)},  // by the number given, counted the same
      {&p, &link, u"258,3,Hidden", kDoesNothing},
      {&p, &link, u"300,6", kDoesNothing},  // the last slide, hidden
      {&p, &last, u"", goToSlide(3)},
      {&p, &first, u"", goToSlide(1)},
      {&allHidden, &link, u"258,3", goToSlide(3)},
      {&allHidden, &last, u"", goToSlide(3)},
  };
  for (const auto& c : cases) {
    const Hyperlink h = Link(u"", c.subAddress);
    EXPECT_EQ(Condition(c.p, c.action, &h, 1), c.actions) << WideToUtf8(c.subAddress);
  }
}

TEST(ShapeActions, FullAddressJoinsTheSubAddress) {
  EXPECT_EQ(Link(u"http://a/b").GetFullAddress(), u"http://a/b");
  EXPECT_EQ(Link(u"http://a/b", u"c").GetFullAddress(), u"http://a/b#c");
  EXPECT_EQ(Link(u"", u"259,4,Title").GetFullAddress(), u"#259,4,Title");
}

// --- Hit areas and buttons ----------------------------------------------

TEST(ShapeActions, HitAreaIsARectangleDrawnFromItsTopRightCorner) {
  SwfDefineSprite sprite;
  const uint16_t id = CreateButtonShape(&sprite, SwfColor(255, 0, 0), 100, 400, 50, 250);
  const Tag written = WrittenTag(sprite);
  std::vector<Tag> inSprite = ReadTags(Bytes(written.body.begin() + 4, written.body.end()));
  ASSERT_GE(inSprite.size(), 1u);
  EXPECT_EQ(inSprite[0].code, 2);  // DefineShape
  HitShape s = ReadHitShape(inSprite[0].body);
  EXPECT_EQ(s.id, id);
  EXPECT_EQ(std::vector<int32_t>({s.xmin, s.xmax, s.ymin, s.ymax}), std::vector<int32_t>({90, 410, 40, 260}));
  EXPECT_EQ(s.fillRgb, std::vector<unsigned>{0xFF0000u});
  EXPECT_EQ(s.lineWidth, 20u);
  EXPECT_EQ(s.lineRgb, 0u);
  EXPECT_EQ(std::vector<int32_t>({s.moveX, s.moveY}), std::vector<int32_t>({400, 50}));
  EXPECT_EQ(std::vector<unsigned>({s.fill0, s.fill1, s.line}), std::vector<unsigned>({0, 1, 1}));
  const std::vector<std::pair<int32_t, int32_t>> edges = {{0, 200}, {-300, 0}, {0, -200}, {300, 0}};
  EXPECT_EQ(s.edges, edges);
  EXPECT_TRUE(s.ended);

  List list;
  const uint16_t blue = CreateButtonShape(&list, SwfColor(0, 0, 255), -5, 5, 7, 7);
  ASSERT_EQ(list.Count(), 1);
  HitShape b = ReadHitShape(WrittenTag(*static_cast<SwfObjectItem*>(list.GetFirst())->GetTag()).body);
  EXPECT_EQ(b.id, blue);
  EXPECT_EQ(b.fillRgb, std::vector<unsigned>{0x0000FFu});
  const std::vector<std::pair<int32_t, int32_t>> flat = {{0, 0}, {-10, 0}, {0, 0}, {10, 0}};
  EXPECT_EQ(b.edges, flat);
}

// A rectangle from a damaged anchor stays a closed outline whose every edge
// fits an edge record.
TEST(ShapeActions, HugeHitAreasStayClosedAndWritable) {
  List list;
  CreateButtonShape(&list, SwfColor(0, 0, 255), INT32_MIN, INT32_MAX, -300000, 300000);
  HitShape s = ReadHitShape(WrittenTag(*static_cast<SwfObjectItem*>(list.GetFirst())->GetTag()).body);
  ASSERT_TRUE(s.ended);
  int64_t x = s.moveX, y = s.moveY, minX = x, maxX = x;
  for (auto [dx, dy] : s.edges) {
    EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 0xFFFF);
    x += dx, y += dy;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
  }
  EXPECT_EQ(x, s.moveX);
  EXPECT_EQ(y, s.moveY);
  EXPECT_EQ(minX, s.xmin + 10);
  EXPECT_EQ(maxX, s.xmax - 10);
  EXPECT_LT(minX, -500000);
  EXPECT_GT(maxX, 500000);
}

TEST(ShapeActions, ShapeButtonLiesAboveTheShape) {
  Presentation p;
  auto link = std::make_unique<Hyperlink>();
  link->SetAddress(u"http://example.com");
  link->SetLinkId(7);
  p.hyperlinks.Add(std::move(link));
  Shape shape(1025, 0, 1);
  shape.SetBounds({100, 200, 460, 380});
  shape.SetAction(std::make_unique<InteractiveInfo>(LinkAction(7)));

  List list;
  ExportHyperlink2SWF(shape, &p, &list, &list);
  EXPECT_EQ(shape.GetDepth(), Shape::kFirstDepth + 1);
  ASSERT_EQ(list.Count(), 3);
  std::vector<Tag> tags;
  for (SwfObjectItem* item : list.Items<SwfObjectItem>()) tags.push_back(WrittenTag(*item->GetTag()));
  ASSERT_EQ(tags[0].code, 2);
  ASSERT_EQ(tags[1].code, 34);
  ASSERT_EQ(tags[2].code, 26);
  const HitShape area = ReadHitShape(tags[0].body);
  // The anchor in twips: 277, 555, 1277, 1055.
  EXPECT_EQ(std::vector<int32_t>({area.xmin, area.xmax, area.ymin, area.ymax}),
            std::vector<int32_t>({267, 1287, 545, 1065}));
  EXPECT_EQ(area.fillRgb, std::vector<unsigned>{0x0000FFu});
  const Button button = ReadButton(tags[1].body);
  EXPECT_EQ(button.character, area.id);
  EXPECT_EQ(button.states, 0x08);  // hit test only
  EXPECT_EQ(button.release, Released(PushS("http://example.com") + " " + PushS("_blank") + " " + GetURL2()));
  // Has character, has matrix (identity), depth 3, the button.
  EXPECT_EQ(ToHex(tags[2].body), "06 03 00 " + Hex16(button.id) + " 00");

  // A reference that matches no hyperlink leaves the button without action.
  Shape other(1026, 0, 1);
  other.SetAction(std::make_unique<InteractiveInfo>(LinkAction(8)));
  List more;
  ExportHyperlink2SWF(other, &p, &more, &more);
  auto items = more.Items<SwfObjectItem>();
  auto it = items.begin();
  ++it;
  EXPECT_EQ(ReadButton(WrittenTag(*(*it)->GetTag()).body).release, kDoesNothing);
}

TEST(ShapeActions, HyperlinksAreFoundByTheirLinkId) {
  Object::ResetIdCounter(1000);  // object ids far from the link ids
  Presentation p;
  auto add = [&](const char16_t* address, int32_t id) {
    auto link = std::make_unique<Hyperlink>();
    link->SetAddress(address);
    if (id >= 0) link->SetLinkId(id);
    return p.hyperlinks.Add(std::move(link));
  };
  Hyperlink* noId = add(u"a", -1);
  Hyperlink* first = add(u"b", 5);
  add(u"c", 5);
  EXPECT_EQ(p.FindHyperlink(5), first);
  EXPECT_EQ(p.FindHyperlink(0), noId);  // a link without id counts as 0
  EXPECT_EQ(p.FindHyperlink(noId->GetId()), nullptr);
  EXPECT_EQ(p.FindHyperlink(6), nullptr);
  Hyperlink* later = add(u"d", 6);
  EXPECT_EQ(p.FindHyperlink(6), later);
}

// The button of a text range sits in the text's sprite, one timeline below
// the shape: its calls climb one level more than the shape's own (the
// shape's depth comes from the slide export; a shape of a slide calls
// _parent.hyperlinks from its text, see the slide export's tests).
TEST(ShapeActions, TextRangeButtonStopsTheSpriteAndClimbsOneLevel) {
  Presentation p;
  NormalSlide slide(SlidePersistRef{0, 0, 0, 256}, 0, nullptr);
  GroupShape group(1024, Shape::kGroupFlag | Shape::kHasAnchorFlag, 0);
  group.SetPropertyTable(std::make_unique<HashTable>());
  group.SetGroupCoordinates(0, 0, 1000, 1000);
  group.SetBounds({0, 0, 100, 100});
  auto child = std::make_unique<Shape>(1025, Shape::kHasAnchorFlag, 1);
  child->SetPropertyTable(std::make_unique<HashTable>());
  child->SetBounds({0, 0, 500, 500});
  Shape& shape = *group.GetChildren()->Add(std::move(child));
  // Exporting the group gives its child the group's depth plus one.
  {
    List drawn;
    Export2SWF(group, &p, &slide, &drawn);
  }
  ASSERT_EQ(shape.GetNestingDepth(), group.GetNestingDepth() + 1);
  SwfDefineSprite sprite;
  const InteractiveInfo first = Jump(3);
  CreateButton(shape, &p, &sprite, 9, &first, nullptr, 100, 50, 300, 200);
  const Tag written = WrittenTag(sprite);
  std::vector<Tag> tags = ReadTags(Bytes(written.body.begin() + 4, written.body.end()));
  ASSERT_GE(tags.size(), 4u);
  EXPECT_EQ(tags[0].code, 12);
  EXPECT_EQ(ToHex(tags[0].body), "07 00");
  ASSERT_EQ(tags[1].code, 2);
  const HitShape area = ReadHitShape(tags[1].body);
  EXPECT_EQ(std::vector<int32_t>({area.xmin, area.xmax, area.ymin, area.ymax}),
            std::vector<int32_t>({90, 410, 40, 260}));
  EXPECT_EQ(area.fillRgb, std::vector<unsigned>{0xFF0000u});
  ASSERT_EQ(tags[2].code, 34);
  const Button button = ReadButton(tags[2].body);
  EXPECT_EQ(button.character, area.id);
  EXPECT_EQ(button.release,
            Released(PushArgs(1, "_parent") + " 1C " + PushS("hyperlinks") + " 4E " + Call("goToSlide")));
  ASSERT_EQ(tags[3].code, 26);
  EXPECT_EQ(ToHex(tags[3].body), "02 09 00 " + Hex16(button.id));  // no matrix
  EXPECT_EQ(sprite.FrameCount(), 0);

  EXPECT_THROW(CreateButton(shape, &p, nullptr, 9, &first, nullptr, 0, 0, 1, 1), WException);
}

}  // namespace
