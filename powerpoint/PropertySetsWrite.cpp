// Writing the property-set streams of a saved presentation. Text goes out as
// UTF-16 (VT_LPWSTR), so the section's code page does not matter for it; the
// user-defined section names its properties in UTF-16 (code page 1200).
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"

#include "powerpoint/PropertySets.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Put64;
using platform::base::Set32;
using platform::base::Utf16Le;

namespace platform::powerpoint {

namespace {

using Bytes = std::vector<uint8_t>;

// Format ids are held here in the byte order they have in the stream: they are compared with
// memcmp and copied out with memcpy, so no swapping happens on either side.
constexpr uint8_t kSummaryId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                    0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr uint8_t kDocSummaryId[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                       0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
constexpr uint8_t kUserDefinedId[16] = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                        0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// Counts from the start of the buffer, so alignment holds in the file only if the buffer itself
// will begin on a multiple of four. Ten bytes become twelve; twelve stay twelve.
void Pad4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

// A bounds-checked view that borrows the vector, which must outlive it. U32 gives 0 past the end,
// so a caller that must tell a stored 0 from a short buffer has to ask Has first.
struct In {
  const Bytes& b;
  // Testing the position first keeps the subtraction from wrapping, and no sum is formed that a
  // huge count could overflow.
  bool Has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint32_t U32(uint64_t at) const {
    return Has(at, 4) ? Le32(b.data() + at) : 0;
  }
};

// The properties of one section as they are stored: id -> value bytes (type
// word on). A value runs up to the next value or the section's end; one that
// leaves the section or the stream is dropped.
using RawSection = std::map<uint32_t, Bytes>;

RawSection ReadRaw(const Bytes& stream, uint64_t at) {
  In s{stream};
  RawSection out;
  if (!s.Has(at, 8)) return out;
  uint64_t size = s.U32(at), count = s.U32(at + 4);
  // Each table entry takes eight bytes after the eight-byte head, so a section of 24 bytes can
  // list at most two. A larger count rejects the whole section.
  if (size < 8 || !s.Has(at, size) || count > (size - 8) / 8) return out;
  // Sorting by offset puts each value's end at the next one's start, whatever order the table has.
  // Of two ids sharing an offset only the first listed is kept.
  std::map<uint64_t, uint32_t> byOffset;  // offset in the section -> id
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t id = s.U32(at + 8 + 8 * i), off = s.U32(at + 12 + 8 * i);
    if (off >= 8 + 8 * count && off < size) byOffset.emplace(off, id);
  }
  for (auto it = byOffset.begin(); it != byOffset.end(); ++it) {
    auto next = std::next(it);
    uint64_t end = next == byOffset.end() ? size : next->first;
    // Any padding after a value stays part of it. An id listed twice at different offsets ends up
    // with the value that lies further on.
    out[it->second] = Bytes(stream.begin() + ptrdiff_t(at + it->first), stream.begin() + ptrdiff_t(at + end));
  }
  return out;
}

// (format id, section place) of the stream's sections.
std::vector<std::pair<const uint8_t*, uint64_t>> Sections(const Bytes& stream) {
  In s{stream};
  std::vector<std::pair<const uint8_t*, uint64_t>> out;
  if (!s.Has(0, 28) || stream[0] != 0xFE || stream[1] != 0xFF) return out;
  uint32_t n = s.U32(24);
  // Looks at four table entries at most, whatever the header claims. The id pointers returned
  // point into the stream, so they are good only while it lives unchanged.
  for (uint32_t i = 0; i < n && i < 4 && s.Has(28 + 20ull * i, 20); ++i)
    out.emplace_back(stream.data() + 28 + 20 * i, s.U32(28 + 20ull * i + 16));
  return out;
}

uint64_t FindSectionAt(const Bytes& stream, const uint8_t (&id)[16]) {
  for (auto [fmt, at] : Sections(stream))
    if (std::memcmp(fmt, id, 16) == 0) return at;
  return UINT64_MAX;
}

RawSection FindSection(const Bytes& stream, const uint8_t (&id)[16]) {
  uint64_t at = FindSectionAt(stream, id);
  // A missing section and an unreadable one both come back empty, so the writers simply start from
  // nothing.
  return at == UINT64_MAX ? RawSection() : ReadRaw(stream, at);
}

// The user-defined properties of the original stream that the presentation
// does not hold because their type is none it reads (blobs such as the
// hyperlink list, vectors): name and value bytes, to be kept as they are.
std::vector<std::pair<std::u16string, Bytes>> UnreadCustom(const Bytes& stream) {
  std::vector<std::pair<std::u16string, Bytes>> out;
  uint64_t at = FindSectionAt(stream, kUserDefinedId);
  if (at == UINT64_MAX) return out;
  RawSection raw = ReadRaw(stream, at);
  auto dict = raw.find(0);
  if (dict == raw.end()) return out;
  int codePage = 0;
  // Stays 0 unless property 1 is a complete 16-bit value; names are then converted with the
  // default of ToUtf16.
  if (auto cp = raw.find(1); cp != raw.end() && cp->second.size() >= 6 && cp->second[0] == 2)
    codePage = Le16(cp->second.data() + 4);
  const Bytes& d = dict->second;
  In s{d};
  uint32_t entries = s.U32(0);
  uint64_t p = 4;
  for (uint32_t i = 0; i < entries && s.Has(p, 8); ++i) {
    uint32_t id = s.U32(p), length = s.U32(p + 4);
    // In code page 1200 the length counts two-byte characters and the entry is padded to four:
    // length 5 means 10 bytes of name, and the next entry starts 8 + 12 = 20 bytes on. In other
    // code pages the length is in bytes and nothing is padded.
    uint64_t bytes = codePage == 1200 ? 2ull * length : length;
    if (!s.Has(p + 8, bytes)) break;
    std::u16string name;
    if (codePage == 1200) {
      name = Utf16Le(d.data() + p + 8, size_t(bytes));
    } else {
      std::string_view text(reinterpret_cast<const char*>(d.data() + p + 8), size_t(bytes));
      name = codePage == 65001                                 ? codepage::Utf8ToUtf16(text)
             : codePage > 0 && codepage::IsSupported(codePage) ? codepage::ToUtf16(text, codePage)
                                                               : codepage::ToUtf16(text);
    }
    if (size_t z = name.find(u'\0'); z != std::u16string::npos) name.resize(z);
    p += 8 + (codePage == 1200 ? (bytes + 3) / 4 * 4 : bytes);
    auto value = raw.find(id);
    // Ids 0 and 1 are the dictionary and the code page, not user properties. The position has
    // already moved on, so skipping an entry does not disturb those after it.
    if (id < 2 || value == raw.end() || value->second.size() < 4 || name.empty()) continue;
    uint16_t vt = Le16(value->second.data());
    // Properties of these types are left to the caller's custom list. Returning them here too
    // would bring back ones that were deleted from the presentation.
    static const std::set<uint16_t> kRead = {2, 3, 5, 11, 0x1E, 0x1F, 0x40};
    if (!kRead.count(vt)) out.emplace_back(name, value->second);
  }
  return out;
}

Bytes TextValue(const std::u16string& text) {
  Bytes b;
  Put16(b, 0x1F), Put16(b, 0);
  // The count is in characters and includes the ending zero: "ab" stores 3, and its 4 + 4 + 6 = 14
  // bytes are padded to 16.
  Put32(b, uint32_t(text.size() + 1));
  for (char16_t c : text) Put16(b, c);
  Put16(b, 0);
  Pad4(b);
  return b;
}

// A value that does not convert to its declared type is written as zero, false or empty text
// rather than failing the save.
Bytes Value(const DocumentProperty& d) {
  Bytes b;
  switch (d.type) {
    case 1:  // number
      Put16(b, 3), Put16(b, 0), Put32(b, uint32_t(d.value.ToLong().value_or(0)));
      return b;
    case 5: {  // real
      double v = d.value.ToDouble().value_or(0);
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      Put16(b, 5), Put16(b, 0), Put64(b, bits);
      return b;
    }
    case 2:  // boolean
      Put16(b, 11), Put16(b, 0), Put16(b, d.value.ToBool().value_or(false) ? 0xFFFF : 0), Put16(b, 0);
      return b;
    case 3: {  // date: 100 ns ticks since 1601; a date before then is the start
      // 109205 is the number of days from 1601-01-01 to 1899-12-30, day 0 of the date value; a day
      // has 864e9 ticks. Day 1 thus gives 109206 * 864e9 ticks.
      double days = d.value.ToDouble().value_or(0) + 109205.0;
      double ticks = std::isfinite(days) && days > 0 ? days * 864e9 : 0;
      // The limit lies just below 2^64, beyond which the cast would be undefined; larger dates are
      // written as 0.
      Put16(b, 0x40), Put16(b, 0), Put64(b, ticks < 1.8e19 ? uint64_t(ticks) : 0);
      return b;
    }
    default:
      return TextValue(d.value.ToText().value_or(u""));
  }
}

Bytes CodePage(uint16_t cp) {
  Bytes b;
  Put16(b, 2), Put16(b, 0), Put16(b, cp), Put16(b, 0);
  return b;
}

Bytes BuildSection(const RawSection& props) {
  // The table's room is reserved first, so b.size() is each value's offset from the section's
  // start: with two properties the first value lies at 24. The map yields the ids in ascending
  // order.
  Bytes b(8 + 8 * props.size(), 0);
  size_t i = 0;
  for (const auto& [id, value] : props) {
    Set32(b.data() + 8 + 8 * i, id);
    Set32(b.data() + 12 + 8 * i, uint32_t(b.size()));
    b.insert(b.end(), value.begin(), value.end());
    Pad4(b);
    ++i;
  }
  // The size is known only once the last value is padded in.
  Set32(b.data() + 0, uint32_t(b.size()));
  Set32(b.data() + 4, uint32_t(props.size()));
  return b;
}

Bytes BuildStream(const Bytes& original, const std::vector<std::pair<const uint8_t*, Bytes>>& sections) {
  Bytes b;
  Put16(b, 0xFFFE), Put16(b, 0);
  // The writer's system: kept from the original, else that of the format's
  // usual writer.
  Put32(b, In{original}.Has(0, 8) ? In{original}.U32(4) : 0x00020006u);
  b.resize(b.size() + 16, 0);  // class id
  Put32(b, uint32_t(sections.size()));
  size_t table = b.size();
  b.resize(b.size() + 20 * sections.size(), 0);
  for (size_t i = 0; i < sections.size(); ++i) {
    std::memcpy(b.data() + table + 20 * i, sections[i].first, 16);
    // Section offsets count from the stream's start: after the 28-byte header and two 20-byte
    // entries the first is 68. BuildSection pads to four, so the next section starts aligned too.
    Set32(b.data() + table + 20 * i + 16, uint32_t(b.size()));
    b.insert(b.end(), sections[i].second.begin(), sections[i].second.end());
  }
  return b;
}

// Puts the named properties of builtIn into the section under their ids.
void Merge(RawSection& section, const std::map<std::u16string, uint32_t>& ids,
           const std::vector<DocumentProperty>& builtIn) {
  // Names without an id here are skipped, and stored properties that builtIn does not name keep
  // their old bytes. An existing code page is kept as well, since retained text values may depend
  // on it.
  for (const DocumentProperty& d : builtIn)
    if (auto it = ids.find(d.name); it != ids.end()) section[it->second] = Value(d);
  if (!section.count(1)) section[1] = CodePage(1252);
}

}  // namespace

Bytes WriteSummaryInformation(const Bytes& original, const std::vector<DocumentProperty>& builtIn) {
  static const std::map<std::u16string, uint32_t> kIds = {
      {u"Title", 2},          {u"Subject", 3},         {u"Author", 4},           {u"Keywords", 5},
      {u"Comments", 6},       {u"Template", 7},        {u"Last Author", 8},      {u"Revision Number", 9},
      {u"Creation Date", 12}, {u"Last Save Time", 13}, {u"Application Name", 18}};
  RawSection section = FindSection(original, kSummaryId);
  Merge(section, kIds, builtIn);
  // An empty original still gives a complete stream, which WriteFile relies on when the old one
  // could not be read.
  return BuildStream(original, {{kSummaryId, BuildSection(section)}});
}

Bytes WriteDocumentSummaryInformation(const Bytes& original, const std::vector<DocumentProperty>& builtIn,
                                      const std::vector<DocumentProperty>& custom, const Bytes& hyperlinks) {
  static const std::map<std::u16string, uint32_t> kIds = {
      {u"Category", 2}, {u"Manager", 14}, {u"Company", 15}};
  RawSection first = FindSection(original, kDocSummaryId);
  Merge(first, kIds, builtIn);
  std::vector<std::pair<const uint8_t*, Bytes>> sections{{kDocSummaryId, BuildSection(first)}};
  std::vector<std::pair<std::u16string, Bytes>> kept = UnreadCustom(original);
  // The presentation's own property wins over a kept one of exactly the same name, so no name is
  // written twice.
  for (const DocumentProperty& d : custom)
    std::erase_if(kept, [&](const auto& k) { return k.first == d.name; });
  // An empty blob means the links did not change, and a stored list then stays among the kept
  // properties.
  if (!hyperlinks.empty()) {
    std::erase_if(kept, [](const auto& k) { return k.first == u"_PID_HLINKS"; });
    Bytes blob;
    // The size written is that before padding.
    Put16(blob, 0x41), Put16(blob, 0), Put32(blob, uint32_t(hyperlinks.size()));
    blob.insert(blob.end(), hyperlinks.begin(), hyperlinks.end());
    Pad4(blob);
    kept.emplace_back(u"_PID_HLINKS", std::move(blob));
  }
  if (!custom.empty() || !kept.empty()) {
    // Dictionary (property 0): id, length in characters with the ending
    // zero, the UTF-16 name, padded to four bytes.
    RawSection user;
    Bytes dict;
    Put32(dict, uint32_t(custom.size() + kept.size()));
    // User properties are numbered anew from 2, kept ones included; only their names carry over
    // from the original.
    uint32_t id = 2;
    auto add = [&](const std::u16string& name, Bytes value) {
      Put32(dict, id), Put32(dict, uint32_t(name.size() + 1));
      for (char16_t c : name) Put16(dict, c);
      Put16(dict, 0);
      Pad4(dict);
      user[id++] = std::move(value);
    };
    for (const DocumentProperty& d : custom) add(d.name, Value(d));
    for (auto& [name, value] : kept) add(name, std::move(value));
    // Stored only after every add call, since each one appends to the dictionary.
    user[0] = dict;
    user[1] = CodePage(1200);
    sections.emplace_back(kUserDefinedId, BuildSection(user));
  }
  return BuildStream(original, sections);
}

}  // namespace platform::powerpoint
