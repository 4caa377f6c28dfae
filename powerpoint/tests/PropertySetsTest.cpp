// Document properties read from property-set streams: streams built here,
// whole and cut or bent at every place.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/ByteOrder.h"
#include "powerpoint/PropertySets.h"

using platform::base::Put16;
using platform::base::Put32;

using namespace platform::powerpoint;
using Bytes = std::vector<uint8_t>;

namespace {

// Both callers pad a buffer that starts at the value's own first byte, so values keep a multiple
// of four and Section can lay them end to end without gaps.
void Pad(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

// The stored length counts the closing zero but not the padding: "Ann" gives length 4 and 12 bytes
// in all.
Bytes Lpstr(const std::string& s) {
  Bytes v;
  Put16(v, 0x1E), Put16(v, 0), Put32(v, uint32_t(s.size() + 1));
  v.insert(v.end(), s.begin(), s.end());
  v.push_back(0);
  Pad(v);
  return v;
}
Bytes I4(int32_t n) {
  Bytes v;
  Put16(v, 3), Put16(v, 0), Put32(v, uint32_t(n));
  return v;
}
// The number takes two bytes and two zero bytes fill it up, so the value is 8 bytes long like an
// I4.
Bytes CodePage(uint16_t cp) {
  Bytes v;
  Put16(v, 2), Put16(v, 0), Put16(v, cp), Put16(v, 0);
  return v;
}

// A section of (id, value bytes) properties.
Bytes Section(const std::vector<std::pair<uint32_t, Bytes>>& props) {
  Bytes head, body;
  // Offsets count from the start of the section. With three properties the values begin at 8 + 8 *
  // 3 = 32, so in Summary the code page is at 32, the title at 40 and the author at 60.
  uint32_t start = 8 + 8 * uint32_t(props.size());
  for (auto& [id, value] : props) {
    Put32(head, id), Put32(head, start + uint32_t(body.size()));
    body.insert(body.end(), value.begin(), value.end());
  }
  Bytes out;
  Put32(out, uint32_t(8 + head.size() + body.size())), Put32(out, uint32_t(props.size()));
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A stream of sections; the second one, when given, is the user-defined.
Bytes Stream(const std::vector<Bytes>& sections) {
  static const uint8_t kUser[16] = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                    0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
  Bytes b;
  Put16(b, 0xFFFE), Put16(b, 0), Put32(b, 0x00020006);
  // Eight bytes are written so far; the next 16 stay zero, which puts the section count at byte
  // 24.
  b.resize(24, 0);
  Put32(b, uint32_t(sections.size()));
  // Section offsets count from the start of the stream, past 20 bytes (id and offset) for each
  // section: 48 for one section, 68 for two.
  uint32_t at = 28 + 20 * uint32_t(sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    for (int k = 0; k < 16; ++k) b.push_back(i == 1 ? kUser[k] : uint8_t(0x11));
    Put32(b, at);
    at += uint32_t(sections[i].size());
  }
  for (const Bytes& s : sections) b.insert(b.end(), s.begin(), s.end());
  return b;
}

// A dictionary has no type field, and only its end is padded: after "_QVCNAME_" (length 10 with
// its zero) the next entry starts at byte 22.
Bytes Dictionary(const std::vector<std::pair<uint32_t, std::string>>& names) {
  Bytes d;
  Put32(d, uint32_t(names.size()));
  for (auto& [id, name] : names) {
    Put32(d, id), Put32(d, uint32_t(name.size() + 1));
    d.insert(d.end(), name.begin(), name.end());
    d.push_back(0);
  }
  Pad(d);
  return d;
}

Bytes Summary() {
  return Stream({Section({{1, CodePage(1252)}, {2, Lpstr("Caf\xE9 course")}, {4, Lpstr("Ann")}})});
}

Bytes DocSummary() {
  return Stream({Section({{1, CodePage(1252)}, {15, Lpstr("Vandrelite")}}),
                 Section({{0, Dictionary({{2, "_QVCNAME_"}, {3, "Count"}})},
                          {1, CodePage(1252)},
                          {2, Lpstr("My course")},
                          {3, I4(7)}})});
}

TEST(PropertySets, BuiltInAndCustomPropertiesWithTheirTypes) {
  std::vector<DocumentProperty> builtIn = ReadSummaryInformation(Summary()), custom;
  ASSERT_EQ(builtIn.size(), 2u);
  EXPECT_EQ(builtIn[0].name, u"Title");
  EXPECT_EQ(builtIn[0].value.TextValue(), u"Caf\u00E9 course");
  EXPECT_EQ(builtIn[1].name, u"Author");
  // The built-in properties are appended to those already read, so Company comes third. The code
  // page steers the decoding and is not listed as a property.
  ReadDocumentSummaryInformation(DocSummary(), builtIn, custom);
  ASSERT_EQ(builtIn.size(), 3u);
  EXPECT_EQ(builtIn[2].name, u"Company");
  ASSERT_EQ(custom.size(), 2u);
  EXPECT_EQ(custom[0].name, u"_QVCNAME_");
  EXPECT_EQ(custom[0].value.TextValue(), u"My course");
  EXPECT_EQ(custom[0].type, 4);
  EXPECT_EQ(custom[1].name, u"Count");
  EXPECT_EQ(custom[1].value.LongValue(), 7);
  EXPECT_EQ(custom[1].type, 1);
}

TEST(PropertySets, CutOrBentStreamsNeverReadOutside) {
  // Every cut of the streams, and every byte set to 0xFF in turn: no read
  // past the end (the sanitizer build watches), and what is read is whole.
  for (const Bytes& whole : {Summary(), DocSummary()}) {
    // One index serves as cut length, from the empty stream up, and as the bent byte. In Summary,
    // byte 47 turns the section offset 48 into 0xFF000030, far past the end. Both readers get both
    // streams, also the one meant for the other.
    for (size_t n = 0; n < whole.size(); ++n) {
      Bytes cut(whole.begin(), whole.begin() + ptrdiff_t(n));
      std::vector<DocumentProperty> a = ReadSummaryInformation(cut), b;
      ReadDocumentSummaryInformation(cut, a, b);
      Bytes bent = whole;
      bent[n] = 0xFF;
      a = ReadSummaryInformation(bent);
      ReadDocumentSummaryInformation(bent, a, b);
      for (const DocumentProperty& d : b) EXPECT_FALSE(d.name.empty());
    }
  }
}

}  // namespace
