/*
 * Compares the bytes that actions, buttons, text, edit fields and fonts write with fixed hex
 * strings. A test builds an object and renders it through ActionHex, TagHex or BodyHex; the last
 * drops the tag header, so those strings open with the two-byte character id. Whole-byte numbers
 * appear low byte first. The ids come from a shared counter that the fixture resets, and the
 * expected strings hold only when the tags are built in the order shown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfButton.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfFontTags.h"
#include "converter/swf/SwfTextTags.h"
#include "converter/swf/tests/SwfTestBytes.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le32;

using namespace swftest;

namespace {

class SwfTextTagsTest : public ::testing::Test {
protected:
  // The id counter outlives a test. From a reset state the first tag built takes id 2 and a second
  // one 4, because a tag that picks its own id uses up two numbers. Without the reset these bytes
  // would depend on the tests run before.
  void SetUp() override { ResetCharacterIDState(); }
  void TearDown() override { ResetCharacterIDState(); }
};

std::string ActionHex(const SwfAction& a) {
  return Written([&](SwfStream& s) { a.Write(s); });
}

std::unique_ptr<SwfShape> EmptyGlyph() {
  auto g = std::make_unique<SwfShape>();
  g->AddRecord(std::make_unique<SwfEndShapeRecord>());
  return g;
}

}  // namespace

TEST_F(SwfTextTagsTest, ActionRecords) {
  struct Case {
    const char* what;
    std::unique_ptr<SwfAction> action;
    const char* bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"push string", std::make_unique<SwfActionPush>("abc"), "96 05 00 00 61 62 63 00"});
  cases.push_back({"push number", std::make_unique<SwfActionPush>(7), "96 05 00 07 07 00 00 00"});
  cases.push_back(
      {"push number, string", std::make_unique<SwfActionPush>(1, "a"), "96 08 00 07 01 00 00 00 00 61 00"});
  cases.push_back(
      {"push string, number", std::make_unique<SwfActionPush>("a", -1), "96 08 00 00 61 00 07 FF FF FF FF"});
  // The two flags are pushed in reverse, so the true of the second argument comes first, and a
  // missing name becomes "_root". The length is 2 + 2 + 5 + 5 + 7 = 21, or 0x15.
  cases.push_back({"push args", std::make_unique<SwfActionPushArgs>(2, false, true, std::nullopt),
                   "96 15 00 05 01 05 00 07 02 00 00 00 07 03 00 00 00 00 5F 72 6F 6F 74 00"});
  // A first argument of zero is pushed as an eight-byte double of type 06 instead of a four-byte
  // integer of type 07.
  cases.push_back({"push args of zero", std::make_unique<SwfActionPushArgs>(0, true, false, "x"),
                   "96 15 00 05 00 05 01 06 00 00 00 00 00 00 00 00 07 03 00 00 00 00 78 00"});
  cases.push_back({"get url 2", std::make_unique<SwfActionGetURL2>(0x40), "9A 01 00 40"});
  cases.push_back({"if", std::make_unique<SwfActionIf>(-5), "9D 02 00 FB FF"});
  cases.push_back({"one byte", std::make_unique<SwfActionCode>(0x07), "07"});
  cases.push_back({"end", std::make_unique<SwfActionEnd>(), "00"});
  cases.push_back({"stop", std::make_unique<SwfActionStop>(), "07"});
  cases.push_back({"not", std::make_unique<SwfActionNot>(), "12"});
  cases.push_back({"pop", std::make_unique<SwfActionPop>(), "17"});
  cases.push_back({"get variable", std::make_unique<SwfActionGetVariable>(), "1C"});
  cases.push_back({"set variable", std::make_unique<SwfActionSetVariable>(), "1D"});
  cases.push_back({"get property", std::make_unique<SwfActionGetProperty>(), "22"});
  cases.push_back({"equals 2", std::make_unique<SwfActionEquals2>(), "49"});
  cases.push_back({"get member", std::make_unique<SwfActionGetMember>(), "4E"});
  cases.push_back({"call method", std::make_unique<SwfActionCallMethod>(), "52"});
  // A zero byte inside a string would end it early and turn the rest into
  // further pushed values: the string is cut there.
  cases.push_back({"string with a zero byte", std::make_unique<SwfActionPush>(std::string("a\0\x07b", 4), 1),
                   "96 08 00 00 61 00 07 01 00 00 00"});
  for (const Case& c : cases) EXPECT_EQ(ActionHex(*c.action), c.bytes) << c.what;

  // Without any action the tag still writes the closing 00. Its header packs code and length as 12
  // << 6 | 1 = 0x0301; the stop action raises the length to 2.
  SwfDoAction empty;
  EXPECT_EQ(TagHex(empty), "01 03 00");
  SwfDoAction stop;
  stop.AddAction(std::make_unique<SwfActionStop>());
  EXPECT_EQ(TagHex(stop), "02 03 07 00");

  // The length field of an action has 16 bits.
  SwfStream out;
  // The payload adds a type byte and a terminator to the text: 0xFFFD + 2 = 0xFFFF just fits,
  // while one more letter would need 0x10000 and throws.
  EXPECT_NO_THROW(SwfActionPush(std::string(0xFFFD, 'x')).Write(out));
  EXPECT_THROW(SwfActionPush(std::string(0xFFFE, 'x')).Write(out), std::length_error);
}

TEST_F(SwfTextTagsTest, ButtonConditionsMapToTheirBits) {
  // Number 1 sets the low bit of the second byte. The tried values 2, 5 and 9 match 0x80 >> (n -
  // 2) in the first byte, so 5 gives 0x80 >> 3 = 0x10. 0 and 10 set nothing.
  const struct {
    int n;
    const char* bytes;
  } cases[] = {{1, "00 01"}, {2, "80 00"}, {5, "10 00"}, {9, "01 00"}, {0, "00 00"}, {10, "00 00"}};
  for (const auto& c : cases) {
    SwfButtonCondAction a;
    a.AddCondition(c.n);
    EXPECT_EQ(ToHex({a.Condition1(), a.Condition2()}), c.bytes) << c.n;
  }
}

TEST_F(SwfTextTagsTest, ButtonWritesRecordsOffsetAndConditionActions) {
  SwfDefineButton2 button(false);
  EXPECT_EQ(button.GetCharacterID(), 2);
  button.AddButtonRecord(
      std::make_unique<SwfButtonRecord>(true, false, false, true, 5, 1, SwfMatrix(), SwfCxform()));
  auto click = std::make_unique<SwfButtonCondAction>();
  click->AddCondition(9);
  click->AddAction(std::make_unique<SwfActionGetURL2>(0x40));
  button.AddCondAction(std::move(click));
  auto release = std::make_unique<SwfButtonCondAction>();
  release->AddCondition(1);
  button.AddCondAction(std::move(release));
  // 0A 00 is the distance from the offset field itself to the first condition action: 2 for the
  // field, 7 for the record, 1 for the end mark. That action opens with its own size, 09 00 = 2 +
  // 2 + 4 + 1; the last one has size 0 to say that none follows.
  EXPECT_EQ(BodyHex(button),
            "02 00 00 0A 00 09 05 00 01 00 00 04 00 09 00 01 00 9A 01 00 40 00 00 00 00 01 00");

  SwfDefineButton2 silent(true);  // no actions: offset 0
  EXPECT_EQ(BodyHex(silent), "04 00 01 00 00 00");
}

TEST_F(SwfTextTagsTest, StaticTextTakesTheWidestBitCounts) {
  SwfDefineText2 text(SwfRect(0, 0, 200, 100), SwfMatrix());
  text.AddRecord(
      std::make_unique<SwfTextStyleRecord>(true, true, true, true, 3, 240, SwfColor(1, 2, 3), 10, -20));
  auto glyphs = std::make_unique<SwfTextGlyphRecord>();
  glyphs->AddGlyph(0, 200);
  glyphs->AddGlyph(1, 300);
  text.AddRecord(std::move(glyphs));
  // One bit width serves all advances. 300 needs 9 bits plus a sign, hence 0A, and 200 is written
  // with the same 10. With 2 bits for an index, two entries of 12 bits fill the bytes 0C 85 2C.
  EXPECT_EQ(BodyHex(text),
            "02 00 48 01 90 00 32 00 00 02 0A 8F 03 00 01 02 03 FF 0A 00 EC FF F0 00 02 0C 85 2C 00");

  SwfTextGlyphRecord full;
  for (int i = 0; i < 127; ++i) EXPECT_TRUE(full.AddGlyph(1, 1));
  EXPECT_FALSE(full.AddGlyph(1, 1));
  EXPECT_EQ(full.Count(), 127u);
}

TEST_F(SwfTextTagsTest, EditTextFlagsAndFields) {
  SwfDefineEditText minimal(SwfRect(0, 0, 0, 0), true, false, false, false, false, false, false, true, false,
                            false, false, false, 7, 240, SwfColor(0, 0, 0), 0, 0, 0, 0, 0, 0, false, "v",
                            "hi");
  EXPECT_EQ(minimal.GetCharacterID(), 2);
  EXPECT_EQ(BodyHex(minimal), "02 00 08 00 81 00 07 00 F0 00 76 00 68 69 00");

  SwfDefineEditText all(SwfRect(0, 0, 0, 0), true, true, true, true, true, true, true, false, true, true,
                        true, true, 7, 240, SwfColor(1, 2, 3), 9, 2, 1, 2, 3, 4, true, "", "ignored");
  // Flag byte 7F lacks the top bit for initial text, so "ignored" is left out and the body ends
  // with the empty variable name's 00.
  EXPECT_EQ(BodyHex(all), "04 00 08 00 7F 3B 07 00 F0 00 01 02 03 FF 09 00 02 01 00 02 00 03 00 04 00 00");
}

TEST_F(SwfTextTagsTest, FontWithOneGlyph) {
  SwfDefineFont2 font("Ab", SwfFontEncoding::Unicode, false, false);
  EXPECT_EQ(font.GetCharacterID(), 2);
  font.ascent = 900;
  font.descent = 200;
  font.AddGlyph(EmptyGlyph(), 'A', 500, std::nullopt);
  // Offsets count from the start of the offset table. It has two 16-bit entries, so the glyph
  // begins at 4 and, being two bytes long (10 00), puts the code table at 6.
  EXPECT_EQ(BodyHex(font),
            "02 00 A4 00 02 41 62 01 00 04 00 06 00 10 00 41 00 84 03 C8 00 00 00 F4 01 08 00 00 00");

  SwfDefineFont2 ansi("", SwfFontEncoding::ANSI, true, true);
  ansi.AddGlyph(EmptyGlyph(), 1, 0, SwfRect(0, 0, 1, 1));
  // HasLayout, ANSI, WideCodes, italic, bold; no name
  EXPECT_EQ(BodyHex(ansi).substr(0, 14), "04 00 97 00 00");

  SwfDefineFont2 fixed(0x1234);
  EXPECT_EQ(fixed.GetCharacterID(), 0x1234);
  EXPECT_EQ(fixed.Name(), "VLFontB");
  EXPECT_EQ(CurrentCharacterID(), 5);  // the base part still drew one id
  EXPECT_EQ(SwfDefineFont2().Name(), "VLFontA");
}

TEST_F(SwfTextTagsTest, FontSwitchesToWideOffsetsWhenTheCodeTableIsFar) {
  SwfDefineFont2 font;
  // 1000 glyphs of 70 bytes each: 70000 bytes of outlines.
  for (int i = 0; i < 1000; ++i) {
    auto g = std::make_unique<SwfShape>();
    for (int k = 0; k < 30; ++k) g->AddRecord(std::make_unique<SwfStraightEdge>(1000, 1000));
    g->AddRecord(std::make_unique<SwfEndShapeRecord>());
    font.AddGlyph(std::move(g), static_cast<std::uint16_t>(i), 1, std::nullopt);
  }
  SwfStream s;
  font.Write(s);
  Bytes b = s.ToBytes();
  const std::size_t body = 6, flags = body + 2;
  EXPECT_EQ(b[flags] & 0x08, 0x08);                     // WideOffsets
  const std::size_t table = flags + 1 + 1 + 1 + 7 + 2;  // lang, name length, "VLFontA", count
  std::uint32_t first = Le32(b.data() + table);
  // The table has one four-byte entry for a glyph and a last one for the code table, so the first
  // glyph starts 4 * 1001 = 4004 bytes in.
  EXPECT_EQ(first, 4u * 1001);
}

TEST_F(SwfTextTagsTest, FontInfoListsCodes) {
  SwfDefineFontInfo2 info("Ab", 0x0102, SwfFontEncoding::Unicode, true, false, 0x0304);
  info.AddCode('A');
  info.AddCode(0x263A);
  EXPECT_EQ(info.GetCharacterID(), 0x0304);
  // The body opens with the font's id 0x0102, not the tag's own 0x0304. The header is 62 << 6 | 11
  // = 0x0F8B.
  EXPECT_EQ(TagHex(info), "8B 0F 02 01 02 41 62 05 00 41 00 3A 26");
  SwfDefineFontInfo2 drawn("x", 1, SwfFontEncoding::ANSI, false, true);
  EXPECT_EQ(drawn.GetCharacterID(), 3);
}
