/*
 * Turns the bytes of a property-set stream into DocumentProperty entries. Sections finds where the
 * sections start, ReadSection maps a section's property ids to stream offsets and picks up its
 * code page, and ValueAt decodes one typed value at such an offset. Built-in properties take their
 * names from fixed id tables through Named, custom ones from the dictionary inside their own
 * section. Damage raises no error: the caller just gets fewer properties.
 */
#include "powerpoint/PropertySets.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"

namespace platform::powerpoint {

namespace {

constexpr uint8_t kUserDefinedId[16] = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                        0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
// A name or text longer than this is taken as damage.
constexpr uint32_t kMaxTextBytes = 1u << 20;

// Bounded little-endian reads over the stream.
struct Bytes {
  // A reference, not a copy, so the stream must outlive this reader.
  const std::vector<uint8_t>& b;
  // Comparing n with the bytes left, rather than at + n with the size, cannot wrap around.
  bool Has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  // A read past the end gives 0, the same as a stored 0, so callers check Has first where the
  // difference matters.
  uint16_t U16(uint64_t at) const { return Has(at, 2) ? base::Le16(b.data() + at) : 0; }
  uint32_t U32(uint64_t at) const { return Has(at, 4) ? base::Le32(b.data() + at) : 0; }
  uint64_t U64(uint64_t at) const { return Has(at, 8) ? base::Le64(b.data() + at) : 0; }
};

std::u16string Decode(std::string_view bytes, int codePage) {
  if (codePage == 65001) return codepage::Utf8ToUtf16(bytes);
  if (codePage > 0 && codePage != 1200 && codepage::IsSupported(codePage))
    return codepage::ToUtf16(bytes, codePage);
  return codepage::ToUtf16(bytes);
}

// Stored lengths may count a terminating zero; "Title\0" with length 6 becomes "Title".
std::u16string CutAtZero(std::u16string s) {
  size_t z = s.find(u'\0');
  return z == std::u16string::npos ? s : s.substr(0, z);
}

// The text of an 8-bit (or, for code page 1200, UTF-16) string of n bytes
// or characters at a place; nothing when it leaves the stream.
std::optional<std::u16string> Text8(const Bytes& s, uint64_t at, uint32_t n, int codePage) {
  if (codePage == 1200) {
    if (n > kMaxTextBytes / 2 || !s.Has(at, uint64_t(n) * 2)) return std::nullopt;
    std::u16string out;
    for (uint32_t i = 0; i < n; ++i) out += char16_t(s.U16(at + 2ull * i));
    return CutAtZero(out);
  }
  if (n > kMaxTextBytes || !s.Has(at, n)) return std::nullopt;
  return CutAtZero(Decode(std::string_view(reinterpret_cast<const char*>(s.b.data() + at), n), codePage));
}

// A typed value at a place: the type word, two bytes of padding, the value.
// The Office property type goes to type.
std::optional<Variant> ValueAt(const Bytes& s, uint64_t at, int codePage, int32_t& type) {
  // type is written only on success, so the caller's default survives an unreadable value.
  if (!s.Has(at, 4)) return std::nullopt;
  uint16_t vt = s.U16(at);
  uint64_t v = at + 4;
  switch (vt) {
    case 2:  // 16-bit integer
      if (!s.Has(v, 2)) return std::nullopt;
      type = 1;
      return Variant::I4(int16_t(s.U16(v)));
    case 3:  // 32-bit integer
      if (!s.Has(v, 4)) return std::nullopt;
      type = 1;
      return Variant::I4(int32_t(s.U32(v)));
    case 5: {  // 64-bit real
      if (!s.Has(v, 8)) return std::nullopt;
      uint64_t bits = s.U64(v);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isfinite(d)) return std::nullopt;
      type = 5;
      return Variant::R8(d);
    }
    case 11:  // boolean
      if (!s.Has(v, 2)) return std::nullopt;
      type = 2;
      return Variant::Bool(s.U16(v) != 0);
    case 0x1E: {  // 8-bit text with its length in bytes
      // If the length itself is cut off, U32 gives 0, but v + 4 then lies past the end and Text8
      // still refuses it.
      std::optional<std::u16string> t = Text8(s, v + 4, s.U32(v), codePage);
      if (!t) return std::nullopt;
      type = 4;
      return Variant::Text(*t);
    }
    case 0x1F: {  // UTF-16 text with its length in characters
      // The section's code page plays no part here, so 1200 is passed whatever the section says.
      std::optional<std::u16string> t = Text8(s, v + 4, s.U32(v), 1200);
      if (!t) return std::nullopt;
      type = 4;
      return Variant::Text(*t);
    }
    case 0x40: {  // file time: 100 ns since 1 January 1601
      if (!s.Has(v, 8)) return std::nullopt;
      type = 3;
      // 864e9 units of 100 ns make a day, and 109205 days separate 1 January 1601 from 30 December
      // 1899, day 0 of an automation date. A file time of 109206 days thus gives 1.0, 31 December
      // 1899.
      return Variant::Date(double(s.U64(v)) / 864e9 - 109205.0);
    }
    default:
      return std::nullopt;
  }
}

struct Section {
  std::map<uint32_t, uint64_t> offsets;  // property id -> place of its value
  int codePage = 0;
};

// The property list of the section at a place.
Section ReadSection(const Bytes& s, uint64_t at) {
  Section sec;
  if (!s.Has(at, 8)) return sec;
  uint32_t count = s.U32(at + 4);
  // Has above keeps the subtraction from going below zero. A count too large for the bytes left
  // drops the whole list, which also bounds the loop.
  if (count > (s.b.size() - at - 8) / 8) return sec;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t e = at + 8 + 8ull * i;
    // Offsets count from the section's start, so at is added. They are not checked here but when
    // the value is read. For a repeated id the first entry wins.
    sec.offsets.emplace(s.U32(e), at + s.U32(e + 4));
  }
  // Read unsigned, because 65001 (0xFDE9) would turn negative as a 16-bit integer and miss the
  // UTF-8 branch of Decode.
  if (auto cp = sec.offsets.find(1); cp != sec.offsets.end() && s.U16(cp->second) == 2)
    sec.codePage = s.U16(cp->second + 4);
  return sec;
}

// Sections of the stream: (format id is the user-defined one, place).
std::vector<std::pair<bool, uint64_t>> Sections(const Bytes& s) {
  std::vector<std::pair<bool, uint64_t>> out;
  if (!s.Has(0, 28) || s.U16(0) != 0xFFFE) return out;
  uint32_t n = s.U32(24);
  // Entries of 20 bytes, a 16-byte id and a 4-byte offset, follow the 28-byte header; the second
  // starts at 48. At most four are read, however large the count.
  for (uint32_t i = 0; i < n && i < 4 && s.Has(28 + 20ull * i, 20); ++i) {
    uint64_t e = 28 + 20ull * i;
    out.emplace_back(std::memcmp(s.b.data() + e, kUserDefinedId, 16) == 0, s.U32(e + 16));
  }
  return out;
}

void Named(const Bytes& s, const Section& sec, const std::map<uint32_t, const char16_t*>& names,
           std::vector<DocumentProperty>& out) {
  // Output follows the ids of the name table, not the order in the file.
  for (auto [id, name] : names) {
    auto it = sec.offsets.find(id);
    if (it == sec.offsets.end()) continue;
    int32_t type = 4;
    if (std::optional<Variant> v = ValueAt(s, it->second, sec.codePage, type))
      out.push_back(DocumentProperty{name, *v, type});
  }
}

}  // namespace

std::vector<DocumentProperty> ReadSummaryInformation(const std::vector<uint8_t>& stream) {
  static const std::map<uint32_t, const char16_t*> kNames = {
      {2, u"Title"},          {3, u"Subject"},         {4, u"Author"},           {5, u"Keywords"},
      {6, u"Comments"},       {7, u"Template"},        {8, u"Last Author"},      {9, u"Revision Number"},
      {12, u"Creation Date"}, {13, u"Last Save Time"}, {18, u"Application Name"}};
  std::vector<DocumentProperty> out;
  Bytes s{stream};
  std::vector<std::pair<bool, uint64_t>> sections = Sections(s);
  // The first section is taken without looking at its format id.
  if (!sections.empty()) Named(s, ReadSection(s, sections[0].second), kNames, out);
  return out;
}

// Appends to both lists without clearing them.
void ReadDocumentSummaryInformation(const std::vector<uint8_t>& stream,
                                    std::vector<DocumentProperty>& builtIn,
                                    std::vector<DocumentProperty>& custom) {
  static const std::map<uint32_t, const char16_t*> kNames = {
      {2, u"Category"}, {14, u"Manager"}, {15, u"Company"}};
  Bytes s{stream};
  for (auto [userDefined, at] : Sections(s)) {
    Section sec = ReadSection(s, at);
    if (!userDefined) {
      Named(s, sec, kNames, builtIn);
      continue;
    }
    // The dictionary (property 0) names the user-defined properties.
    auto dict = sec.offsets.find(0);
    if (dict == sec.offsets.end()) continue;
    // The dictionary has no type word: its entry count comes first, then id, length and name for
    // each entry.
    uint64_t p = dict->second;
    uint32_t entries = s.U32(p);
    p += 4;
    for (uint32_t i = 0; i < entries && s.Has(p, 8); ++i) {
      uint32_t id = s.U32(p), length = s.U32(p + 4);
      std::optional<std::u16string> name = Text8(s, p + 8, length, sec.codePage);
      // Without a readable name the place of the next entry is unknown, so the rest is given up.
      if (!name) break;
      // Moves on before the checks below can skip the entry. UTF-16 names are padded to four
      // bytes, others are not: 3 characters take 6 bytes, rounded to 8, so p advances 16; a 5-byte
      // name in another code page advances it 13.
      p += 8 + (sec.codePage == 1200 ? (2ull * length + 3) / 4 * 4 : length);
      auto value = sec.offsets.find(id);
      // Ids 0 and 1 are the dictionary and the code page, not properties of the user.
      if (id < 2 || value == sec.offsets.end() || name->empty()) continue;
      int32_t type = 4;
      if (std::optional<Variant> v = ValueAt(s, value->second, sec.codePage, type))
        custom.push_back(DocumentProperty{*name, *v, type});
    }
  }
}

}  // namespace platform::powerpoint
