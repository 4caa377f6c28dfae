// Text style sheets, animation records, the PowerPoint 2002 timing reader,
// motion paths and the small document records.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GStream.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/tests/PptBuilder.h"

using namespace pptfix;

// A sheet that has read no atom must already hold usable values for these text types. The columns
// are checked at different levels on purpose: colour at level 4 and bulletOn at level 2, so
// defaults filled in at the first level only would fail here.
TEST(StyleSheet, DefaultsByTextType) {
  StyleSheet s;
  struct {
    int type;
    uint32_t color;
    uint16_t size;
    uint32_t bulletOn, bulletColor;
    uint16_t spaceBefore;
  } rows[] = {{0, 0x8000003, 44, 0, 0x8000003, 0},  {1, 0x8000001, 32, 1, 0x8000001, 20},
              {2, 0x8000001, 12, 0, 0x8000001, 30}, {4, 0x8000001, 24, 0, 0x8000001, 0},
              {6, 0x1000000, 44, 0, 0x8000003, 0},  {8, 0x8000001, 32, 1, 0x8000001, 20}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.type);
    EXPECT_EQ(s.GetCharSheet(r.type)->Level(4).color, r.color);
    EXPECT_EQ(s.GetCharSheet(r.type)->Level(0).size, r.size);
    EXPECT_EQ(s.GetParaSheet(r.type)->Level(2).bulletOn, r.bulletOn);
    EXPECT_EQ(s.GetParaSheet(r.type)->Level(0).bulletColor, r.bulletColor);
    EXPECT_EQ(s.GetParaSheet(r.type)->Level(0).spaceBefore, r.spaceBefore);
    EXPECT_EQ(s.GetParaSheet(r.type)->Level(0).defaultTab, 576);
    EXPECT_EQ(s.GetCharSheet(r.type)->Level(0).symbolFont, 0xFFFF);
  }
  // 9 and -1 lie just outside the range of types. The getters give null for them instead of the
  // nearest sheet, so a caller with a type from a file has to test the result.
  EXPECT_EQ(s.GetCharSheet(9), nullptr);
  EXPECT_EQ(s.GetParaSheet(-1), nullptr);
}

TEST(StyleSheet, BodyLevelsAreInheritedAndCopiedToTheOtherBodyTypes) {
  Bytes b;
  // The body starts with a 16-bit level count. Each level then holds a paragraph mask with its
  // fields, followed by a character mask with its fields. Type 1 has no further word before a
  // level, unlike type 5 in a later test.
  Put16(b, 2);
  // Level 0 (first-level form): bullet flags, bullet colour, line spacing.
  Put32(b, 0x1 | 0x20 | 0x1000), Put16(b, 1), Put32(b, 0x00FF0000), Put16(b, 90);
  Put32(b, 0x20000 | 0x40000), Put16(b, 40), Put32(b, 0);  // size, colour 0
  // Level 1: line spacing; size.
  Put32(b, 0x1000), Put16(b, 80);
  Put32(b, 0x20000), Put16(b, 28);
  StyleSheet s;
  GStream g(b);
  s.Read(g, uint32_t(b.size()), 1, nullptr);
  PPTParaSheet* para = s.GetParaSheet(1);
  EXPECT_EQ(para->Level(0).lineSpacing, 90);
  // Levels 2 to 4 are not in the atom. They take 80 from level 1, the last one stored, and not the
  // 90 of level 0.
  for (int l = 1; l < 5; ++l) EXPECT_EQ(para->Level(l).lineSpacing, 80) << l;
  EXPECT_EQ(para->Level(0).bulletColor, 0x8000001u);         // below 0x1000000 becomes scheme colour 1
  EXPECT_EQ(s.GetCharSheet(1)->Level(0).color, 0x8000000u);  // 0 becomes 0x8000000
  EXPECT_EQ(s.GetCharSheet(1)->Level(0).size, 40);
  // Reading type 1 also writes its stored levels into types 5, 7 and 8, so an atom of the body
  // type changes four sheets. The level count stays 2 in each of them: it counts the levels read,
  // not those that inherited a value.
  for (int t : {1, 5, 7, 8}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(s.GetCharSheet(t)->Level(1).size, 28);
    EXPECT_EQ(s.GetParaSheet(t)->Level(1).lineSpacing, 80);
    EXPECT_EQ(s.GetCharSheet(t)->GetLevelCount(), 2u);
  }
  EXPECT_EQ(s.GetParaSheet(5)->Level(2).lineSpacing, 100);  // only the levels read are copied
  EXPECT_TRUE(para->IsRead());
  EXPECT_FALSE(s.GetParaSheet(0)->IsRead());
}

// Levels beyond those an atom stores inherit its last one, characters as
// paragraphs (an "other" style of one level sets indented text too).
TEST(StyleSheet, LevelsBeyondTheAtomsCountInheritItsLastLevel) {
  Bytes b;
  Put16(b, 1);
  Put32(b, 0x1000), Put16(b, 90);           // paragraphs: line spacing
  // The style word is stored before the size, so swapping these two words would give size 1 and
  // flags 18.
  Put32(b, 0x20000 | 0x1), Put16(b, 1), Put16(b, 18);  // characters: bold, size 18
  StyleSheet s;
  GStream g(b);
  s.Read(g, uint32_t(b.size()), 4, nullptr);
  for (int l = 0; l < kStyleLevels; ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(s.GetCharSheet(4)->Level(l).size, 18);
    EXPECT_EQ(s.GetCharSheet(4)->Level(l).flags, 1);
    EXPECT_EQ(s.GetParaSheet(4)->Level(l).lineSpacing, 90);
  }
}

// A level gives the bullet flag bits its mask names; the others stay as
// the level below has them (a bullet face the master sets at its first
// level holds at the next, which only turns the bullet off).
TEST(StyleSheet, BulletFlagBitsOutsideTheMaskAreKept) {
  Bytes b;
  Put16(b, 2);
  Put32(b, 0x3), Put16(b, 3), Put32(b, 0);  // level 0: has bullet, has its own face; no characters
  // The old flags are 3, the mask is 1 and the new word is 0: (3 & ~1) | (0 & 1) leaves 2. Storing
  // the word as it stands would give 0 and lose the bit for the bullet's own face.
  Put32(b, 0x1), Put16(b, 0), Put32(b, 0);  // level 1: no bullet
  StyleSheet s;
  GStream g(b);
  s.Read(g, uint32_t(b.size()), 1, nullptr);
  EXPECT_EQ(s.GetParaSheet(1)->Level(0).bulletFlags, 3);
  EXPECT_EQ(s.GetParaSheet(1)->Level(1).bulletFlags, 2);
  EXPECT_EQ(s.GetParaSheet(1)->Level(1).bulletOn, 0u);
}

// The first two title levels of a master written by LibreOffice: every
// paragraph field from bullets to text direction and every typeface is
// given. The fields come in the same order at level 0 as at level 1, so the
// size is the size (not the East-Asian typeface, 2) and the margins, the
// default tab and the second level are read where they are.
TEST(StyleSheet, MasterLevelsAreReadInTheirStoredOrder) {
  // Each two digits become one byte. The loop stops when either character of a pair is the end of
  // the string, so a single digit left over at the end is dropped without a message.
  auto hex = [](const char* text) {
    Bytes b;
    for (const char* p = text; p[0] && p[1]; p += 2)
      b.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    return b;
  };
  Bytes b =
      hex("0200"
          "fffd3f000e00222000006400000000fe01005d00ffffffff0000000020010000000003000000"  // level 0 paragraph
          "ffffef00000001000200ffffffff2c00000000fe0000"                  // level 0 characters
          "ff7d20000e00132000006400000000fe01005d00ffffffffd40120010000"  // level 1 paragraph
          "ffffef00000001000200ffffffff1c00000000fe0000");                // level 1 characters
  StyleSheet s;
  GStream g(b);
  s.Read(g, uint32_t(b.size()), 0, nullptr);
  const PPTCharSheet& chars = *s.GetCharSheet(0);
  const PPTParaSheet& paras = *s.GetParaSheet(0);
  EXPECT_EQ(chars.Level(0).size, 44);
  EXPECT_EQ(chars.Level(0).font, 1);
  EXPECT_EQ(chars.Level(0).asianFont, 2);
  EXPECT_EQ(chars.Level(0).color, 0xFE000000u);
  EXPECT_EQ(chars.Level(1).size, 28);
  EXPECT_EQ(paras.Level(0).alignment, 1);
  EXPECT_EQ(paras.Level(0).lineSpacing, 93);
  EXPECT_EQ(paras.Level(0).textOffset, 0);
  EXPECT_EQ(paras.Level(0).defaultTab, 288);
  EXPECT_EQ(paras.Level(1).bulletChar, 0x2013);
  // The text offset and the bullet offset of this level differ (468 and 288), so reading the two
  // in the wrong order would show here.
  EXPECT_EQ(paras.Level(1).textOffset, 468);
  EXPECT_EQ(paras.Level(1).bulletOffset, 288);
  EXPECT_EQ(paras.Level(1).defaultTab, 288);  // not given again: level 0's
  // Type 6 has no atom of its own here. Reading type 0 fills it too, in the way that type 1 fills
  // 5, 7 and 8.
  EXPECT_EQ(s.GetCharSheet(6)->Level(0).size, 44);
}

TEST(StyleSheet, TypesAboveFourCarryALevelWordAndOddInputIsBounded) {
  Bytes b;
  Put16(b, 1);
  // For type 5 this word stands before the masks of the level. If it were not skipped, the
  // paragraph mask would be put together from 0x7777 and the low half of 0x800, giving 0x08007777,
  // and the fields after it would be read from the wrong places.
  Put16(b, 0x7777);              // level word
  Put32(b, 0x800), Put16(b, 2);  // alignment centre... right (2)
  Put32(b, 0x20000), Put16(b, 18);
  StyleSheet s;
  GStream g(b);
  s.Read(g, uint32_t(b.size()), 5, nullptr);
  EXPECT_EQ(s.GetParaSheet(5)->Level(0).alignment, 2);
  EXPECT_EQ(s.GetCharSheet(5)->Level(0).size, 18);

  // A type outside the table and a level count beyond five.
  Bytes many;
  // This body claims 60000 levels and holds none of them. With type 12 the read has no sheet to
  // fill and must simply come back. With type 2 the count is held at 5, so later loops over
  // GetLevelCount stay inside the level table.
  Put16(many, 60000);
  GStream g2(many);
  s.Read(g2, uint32_t(many.size()), 12, nullptr);
  GStream g3(many);
  s.Read(g3, uint32_t(many.size()), 2, nullptr);
  EXPECT_EQ(s.GetCharSheet(2)->GetLevelCount(), 5u);
  EXPECT_NO_THROW(s.GetCharSheet(2)->Print(nullptr));
}

TEST(Animation, InfoAtomFieldsAndAnIndefiniteDelay) {
  Bytes b = U32s({0x00FFFFFF, 0x4004, 3, 0xFFFFFFFF});
  Put16(b, 7), Put16(b, 1);
  // The bytes 12, 2 and 1 are the effect, its direction and the after effect, one byte each and
  // next to each other. Their values differ, so a shift by one byte would be noticed.
  b.insert(b.end(), {1, 12, 2, 1, 0, 0, 0, 0});
  GStream g(b);
  Animation a(g);
  EXPECT_EQ(a.flags, 0x4004u);
  EXPECT_EQ(a.soundRef, 3u);
  // The stored delay is 0xFFFFFFFF. It becomes 0, since a plain conversion would give a huge wait
  // or, as a signed number, -1.
  EXPECT_EQ(a.delay, 0u);
  EXPECT_EQ(a.order, 7);
  EXPECT_EQ(a.buildType, 1);
  EXPECT_EQ(a.effect, 12);
  EXPECT_EQ(a.direction, 2);
  EXPECT_EQ(a.afterEffect, 1);
  // A copy takes over the fields but gets an id of its own, so the two can be told apart in a
  // list. A null source is allowed and gives an animation with default fields.
  Animation copy(&a), none(nullptr);
  EXPECT_EQ(copy.effect, 12);
  EXPECT_NE(copy.GetId(), a.GetId());
  EXPECT_EQ(none.flags, 0u);
}

namespace {

// The first byte, 2, is the kind of the value and the four bytes behind it are the value. What the
// value means comes from the record's instance: below, 9 is the preset id, 10 the subtype, 11 the
// class and 20 the start type.
Bytes Variant(uint16_t instance, uint32_t value) {
  Bytes b = {2};
  Put32(b, value);
  return Rec(0xF142, b, instance);
}
Bytes VisualShape(uint32_t shapeId) { return Rec(0x2AFB, U32s({0, 0, shapeId, 0, 0})); }
// The bits are copied with memcpy because reading a float through an integer pointer is undefined
// in C++.
Bytes FloatBytes(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return U32s({bits});
}

// The header word 0xF144000F is a container: type 0xF144 in the upper half, version 0xF in the low
// bits. The caller owns the returned effects, and by then both the reader and the record tree are
// gone.
std::vector<std::unique_ptr<XPAnimation>> Walk(const Bytes& body) {
  formats::ppt::Node root =
      formats::ppt::ParseContainer(0xF144000Fu, uint32_t(body.size()), body.data(), body.size());
  XPAnimationReader r;
  std::vector<std::unique_ptr<XPAnimation>> effects;
  r.Walk(root, effects);
  return effects;
}

}  // namespace

TEST(XPAnimationReader, TwoEffectsInOrderWithTheirStartTypesAndTargets) {
  // Order matters in this body. The preset id record makes an effect, and the shape container
  // behind it sets the target of the effect made last. The start type stands before the preset id
  // and is kept for the effect that follows.
  Bytes body =
      Cat({Cont(0xF13D, {Variant(20, 1), Variant(9, 10), Variant(11, 1)}), Cont(0xF13C, {VisualShape(1025)}),
           Cont(0xF13D, {Variant(20, 3), Variant(9, 2), Variant(11, 2), Variant(10, 8)}),
           Cont(0xF13C, {VisualShape(1026)})});
  auto effects = Walk(body);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0]->GetPresetId(), 10);
  EXPECT_EQ(effects[0]->GetClass(), 1);
  EXPECT_EQ(effects[0]->GetStartType(), 1);
  EXPECT_EQ(effects[0]->GetShapeId(), 1025);
  EXPECT_EQ(effects[0]->firstTarget, 1025);
  EXPECT_EQ(effects[1]->GetPresetId(), 2);
  EXPECT_EQ(effects[1]->GetStartType(), 3);
  // The type is the class in the upper byte and the preset id in the lower one: (2 << 8) | 2 is
  // 0x202.
  EXPECT_EQ(effects[1]->GetType(), 0x202);
  EXPECT_EQ(effects[1]->GetSubType(), 8);
  EXPECT_EQ(effects[1]->GetShapeId(), 1026);
}

// A container nested past the record tree's cap ends the children of its
// container: what follows it there is not read. Here that is the start
// type (the node type at the cap) of the effect that follows.
TEST(XPAnimationReader, RecordsAfterAContainerNestedTooDeepAreNotRead) {
  for (bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    Bytes nodeType = Rec(0xF13D, Cat({deep ? Rec(0xF144, {}, 0, 0xF) : Bytes(), Variant(20, 3)}), 0, 0xF);
    // The 62 wrappers lie at depths 1 to 62 below the root, the 0xF13D list at 63, and the empty
    // container inside it would be at 64. Only that container is too deep: the variant beside it
    // is read when the container is absent. The effect itself stands outside the wrappers, so it
    // is found in both cases.
    for (int i = 0; i < 62; ++i) nodeType = Rec(0xF144, nodeType, 0, 0xF);  // the list at depth 63
    auto effects = Walk(Cat({nodeType, Cont(0xF13D, {Variant(9, 10), Variant(11, 1)}),
                             Cont(0xF13C, {VisualShape(1025)})}));
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetStartType(), deep ? 1 : 3);
  }
}

TEST(XPAnimationReader, RepeatColourAndTimingAtoms) {
  Bytes colour(52, 0);
  colour[36] = 2;  // scheme model
  colour[40] = 5;
  // FLT_MAX as the repeat count, together with the 0xF125 container of instance 2, gives the
  // marker -2. It must be recognised before the count is limited, or it would end as 32767 like
  // the 1e30 below.
  Bytes endForever = Cat({Cont(0xF13D, {Variant(9, 1)}), Cont(0xF125, {}, 2),
                          Rec(0xF129, Cat({U32s({0}), FloatBytes(FLT_MAX)})), Rec(0xF135, colour)});
  auto effects = Walk(endForever);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->repeatCount, -2);
  EXPECT_EQ(effects[0]->red, 51);
  EXPECT_EQ(effects[0]->green, 51);
  EXPECT_EQ(effects[0]->blue, 153);

  Bytes huge = Cat({Cont(0xF13D, {Variant(9, 1)}), Rec(0xF129, Cat({U32s({0}), FloatBytes(1e30f)}))});
  EXPECT_EQ(Walk(huge)[0]->repeatCount, 32767);  // held at the field's bounds

  // Kind 3 is a UTF-16 string. The digits are taken in pairs: ff is 255, 80 is 128 and 00 is 0.
  Bytes rgb = Cat({Cont(0xF13D, {Variant(9, 1)}), Rec(0xF142, Cat({Bytes{3}, Utf16(u"#ff8000")}), 1)});
  auto e = Walk(rgb);
  EXPECT_EQ(e[0]->red, 255);
  EXPECT_EQ(e[0]->green, 128);
  EXPECT_EQ(e[0]->blue, 0);
  EXPECT_TRUE(e[0]->motionPath.empty());  // a colour is no motion path

  // Without a current effect nothing changes and nothing is appended.
  EXPECT_TRUE(Walk(Cat({Rec(0xF129, Cat({U32s({1}), FloatBytes(1.0f)})), VisualShape(3)})).empty());
}

TEST(MotionPath, AbsoluteRelativeAndCubicSegments) {
  std::vector<MotionSegment> segs;
  Bytes path = Utf16(u"M 0 0 L 0.25 0.1 E");
  EXPECT_TRUE(MotionPathParser(path.data(), path.size(), segs));
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].kind, MotionSegment::Kind::Line);
  // Path coordinates are fractions of the slide, which is 16000 by 12000 units here: 0.25 of the
  // width is 4000 and 0.1 of the height is 1200. The move to the start makes no segment. 0.25 is
  // exact in binary but 0.1 is not, hence the tolerance for y.
  EXPECT_DOUBLE_EQ(segs[0].x[1], 4000);
  EXPECT_NEAR(segs[0].y[1], 1200, 1e-3);

  segs.clear();
  Bytes rel = Utf16(u"M 0.5 0.5 c 0.1 0 0.2 0 0.25 -0.5 Z");
  EXPECT_TRUE(MotionPathParser(rel.data(), rel.size(), segs));
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].kind, MotionSegment::Kind::Cubic);
  EXPECT_NEAR(segs[0].x[1], 8000 + 1600, 1e-3);
  // All points of a relative curve count from its start, not from the point before. The end is 0.5
  // + 0.25, or 12000. Adding up the three offsets would give 0.5 + 0.55, or 16800.
  EXPECT_NEAR(segs[0].x[3], 8000 + 4000, 1e-3);
  EXPECT_NEAR(segs[0].y[3], 6000 - 6000, 1e-3);

  // The word contains L and E, both commands in a path, and must still be refused as a whole.
  Bytes visible = Utf16(u"VISIBLE");
  EXPECT_FALSE(MotionPathParser(visible.data(), visible.size(), segs));
}

TEST(MotionPath, NumbersAndHexPairs) {
  std::u16string t = u"-1.5e2L";
  const char16_t* cur = t.data();
  float f = 0;
  // The cursor is passed by reference and is left on the first character that is not part of the
  // number, so a command can follow without a space. When there is no number the result is set to
  // 0, not left at its old value of -150.
  EXPECT_TRUE(XPAnimationReader::ParsePathNumber(cur, t.data() + t.size(), f));
  EXPECT_FLOAT_EQ(f, -150);
  EXPECT_EQ(*cur, u'L');
  std::u16string none = u"x";
  cur = none.data();
  EXPECT_FALSE(XPAnimationReader::ParsePathNumber(cur, none.data() + 1, f));
  EXPECT_EQ(f, 0);
  EXPECT_EQ(XPAnimationReader::HexPairValue(u'f', u'0'), 0xF0);
  EXPECT_EQ(XPAnimationReader::HexPairValue(u'F', u'1'), 0x01);  // upper-case letters count 0
  EXPECT_DOUBLE_EQ(XPAnimationReader::PowerOfInteger(2, -2), 0.25);
}

TEST(DocumentRecords, HeaderFooterFields) {
  HeaderFooter h;
  h.SetAtom(3, 0x3F);
  EXPECT_EQ(h.GetShownFields(), 3);
  EXPECT_TRUE(h.HasDate());
  // Index 2 is the footer. Index 3 names no text, so the second call must leave all three texts as
  // they are.
  h.SetText(u"footer", 2);
  h.SetText(u"ignored", 3);
  EXPECT_EQ(h.GetFooter(), u"footer");
  EXPECT_EQ(h.GetHeader(), u"");
  EXPECT_EQ(h.GetUserDate(), u"");
}

// Past z the letter is repeated, not carried over: for 28 the index is 27, 27 % 26 is 1 (b) and 27
// / 26 + 1 is 2, so the text is bb and not ab. A Roman scheme falls back to digits at 4000. An
// unknown scheme returns false and leaves the caller's text alone.
TEST(DocumentRecords, BulletNumberTexts) {
  struct {
    int scheme, n;
    const char16_t* text;  // null: the scheme is not known
  } rows[] = {{0, 3, u"c."},   {12, 4, u"(4)"}, {7, 14, u"XIV."}, {9, 28, u"bb)"},        {6, 4000, u"4000."},
              {1, 27, u"AA."}, {13, 5, u"5"},   {2, 1, u"1)"},    {6, 1994, u"mcmxciv."}, {4, 1, nullptr}};
  for (auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.scheme) + "/" + std::to_string(r.n));
    std::u16string text = u"old";
    EXPECT_EQ(SetBulletNumberText(r.scheme, r.n, text), r.text != nullptr);
    EXPECT_EQ(text, r.text ? r.text : u"old");
  }
}

TEST(DocumentRecords, InteractiveInfoAndBulletInfo) {
  Bytes atom = U32s({5, 9});
  // The action is the first of these bytes, the jump the third, the flags the fourth and the
  // hyperlink type the fifth.
  atom.insert(atom.end(), {4, 0, 1, 0x10, 8, 0, 0, 0});
  auto info = InteractiveInfo::FromAtom(atom.data(), atom.size());
  EXPECT_EQ(info->soundRef, 5u);
  EXPECT_EQ(info->hyperlinkRef, 9u);
  EXPECT_EQ(info->action, InteractiveInfo::kHyperlink);
  EXPECT_EQ(info->jump, 1);
  EXPECT_EQ(info->flags, 0x10);
  EXPECT_EQ(info->hyperlinkType, 8);
  BulletInfo a, b;
  // value1 plays no part in the comparison, so paragraphs that differ only there continue one
  // numbering. A different start number ends it.
  b.value1 = 99;
  EXPECT_TRUE(BulletInfo::SameNumbering(a, b));
  b.startNumber = 2;
  EXPECT_FALSE(BulletInfo::SameNumbering(a, b));
  EXPECT_EQ(a.pictureRef, 0xFFFF);
  EXPECT_EQ(a.scheme, 3);
}

TEST(XPAnimation, DefaultsTypeBytesAndInstances) {
  XPAnimation e;
  EXPECT_EQ(e.GetStartType(), 1);
  EXPECT_EQ(e.GetType(), 258);
  EXPECT_EQ(e.GetClass(), 1);
  EXPECT_EQ(e.GetTextIndex(), 0);
  XPAnimation t;
  // Each setter replaces its own byte of the type and keeps the other, so the id and the class can
  // be set in either order and changed later.
  t.SetPresetClass(3), t.SetPresetId(10);
  EXPECT_EQ(t.GetType(), 0x30A);
  t.SetPresetId(9);
  EXPECT_EQ(t.GetType(), 0x309);
  t.SetPresetClass(2);
  EXPECT_EQ(t.GetType(), 0x209);
  // These addresses are made up and must not be followed. The test works because an XPAnimation
  // only stores and compares instance pointers and does not own them.
  auto* a = reinterpret_cast<InstanceInfo*>(0x10);
  auto* b = reinterpret_cast<InstanceInfo*>(0x20);
  t.AddInstance(a), t.AddInstance(nullptr), t.AddInstance(b), t.AddInstance(a);
  ASSERT_EQ(t.GetInstanceCount(), 2u);
  EXPECT_EQ(t.GetInstance(0), a);
  EXPECT_EQ(t.GetInstance(1), b);
}

TEST(XPAnimation, OldEffectMappingTable) {
  // Most effects have one type, and the direction picks the subtype. Effect 12 is different: its
  // direction picks the type as well, such as 268 for 8 and 279 for 16. Effects and directions
  // that are not known fall back to type 258 with subtype 0.
  struct Row {
    uint8_t effect, direction;
    int32_t type, subType;
  } rows[] = {{0, 9, 257, 0},    {1, 0, 258, 0},    {15, 0, 258, 0},  {200, 3, 258, 0}, {2, 0, 259, 5},
              {2, 7, 259, 10},   {3, 0, 261, 10},   {3, 1, 261, 5},   {5, 2, 265, 0},   {8, 0, 270, 10},
              {9, 4, 274, 9},    {9, 5, 274, 3},    {9, 6, 274, 12},  {9, 0, 274, 6},   {10, 2, 278, 8},
              {10, 9, 278, 1},   {11, 0, 260, 32},  {11, 3, 260, 16}, {12, 0, 258, 8},  {12, 8, 268, 8},
              {12, 16, 279, 16}, {12, 22, 273, 47}, {12, 28, 271, 0}, {12, 29, 258, 0}, {12, 255, 258, 0},
              {13, 2, 272, 37},  {13, 7, 272, 21},  {14, 1, 267, 49}, {14, 5, 267, 50}};
  for (const Row& r : rows)
    EXPECT_EQ(XPAnimation::OldEffectMapping(r.effect, r.direction), std::make_pair(r.type, r.subType))
        << int(r.effect) << "/" << int(r.direction);
}

TEST(XPAnimation, ConversionFromAnOldStyleRecord) {
  Animation old;
  old.SetId(1025);
  // Bit 0x4 gives start type 3. Without it, as in the last part of this test, the start type is 1.
  old.flags = 0x4;
  old.effect = 12, old.direction = 8;
  old.delay = 1500, old.order = 3, old.buildType = 2;
  // The two numberings differ: the old 3 becomes 1, 2 stays 2, and both 1 and 0 become 0.
  for (auto [oldAfter, after] : {std::pair{2, 2}, {3, 1}, {1, 0}, {0, 0}}) {
    old.afterEffect = uint8_t(oldAfter);
    XPAnimation e(old);
    EXPECT_EQ(e.GetAfterEffect(), after);
  }
  XPAnimation e(old);
  EXPECT_EQ(e.GetStartType(), 3);
  EXPECT_EQ(e.GetType(), 268);
  EXPECT_EQ(e.GetSubType(), 8);
  EXPECT_EQ(e.GetShapeId(), 1025);
  EXPECT_EQ(e.GetLevel(), 2);
  EXPECT_EQ(e.GetDelay(), 1500);
  EXPECT_EQ(e.GetDuration(), 0);
  EXPECT_EQ(e.GetOrder(), 3);
  EXPECT_EQ(e.GetClass(), 1);
  EXPECT_EQ(e.GetInstanceCount(), 0u);
  auto* bound = reinterpret_cast<InstanceInfo*>(0x40);
  // An instance already bound to the old record is carried over as the first instance. With none
  // bound the list stays empty instead of holding a null.
  old.boundInstance = bound;
  old.flags = 0;
  XPAnimation withInstance(old);
  EXPECT_EQ(withInstance.GetStartType(), 1);
  ASSERT_EQ(withInstance.GetInstanceCount(), 1u);
  EXPECT_EQ(withInstance.GetInstance(0), bound);
}
