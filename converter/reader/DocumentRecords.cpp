/*
 * Fills the small document records from decoded values or raw atom bytes, copies them for Clone,
 * and builds the label text of numbered bullets. The copy constructors name their fields by hand,
 * so a field added to a class must be added there too, or clones get its default.
 * SetBulletNumberText stands apart from the records: it picks letters, Roman or Decimal by scheme,
 * then adds the punctuation.
 */
#include "converter/reader/DocumentRecords.h"

#include <algorithm>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le32;

void HeaderFooter::SetText(const std::u16string& text, uint16_t instance) {
  switch (instance) {
    case 0:
      userDate_ = text;
      break;
    case 1:
      header_ = text;
      break;
    case 2:
      footer_ = text;
      break;
    default:
      break;
  }
}

void HeaderFooter::SetAtom(uint16_t formatId, uint16_t flags) {
  formatId_ = formatId;
  flags_ = flags;
  // Bits 0x2 and 0x4 both concern the date and together count as one field, so flags 0x36 give 1 +
  // 1 + 1 = 3.
  shown_ = ((flags & 0x6) ? 1 : 0) + ((flags & 0x10) ? 1 : 0) + ((flags & 0x20) ? 1 : 0);
}

void HeaderFooter::Print(ConversionLog* log) {
  if (!log || !log->IsLevelOn(2)) return;
  log->Debug("HeaderFooter: flags " + std::to_string(flags_) + ", format " + std::to_string(formatId_) +
                 ", fields " + std::to_string(shown_),
             2);
}

DateTimeInfo::DateTimeInfo(const DateTimeInfo& o)
    : Object(o), position(o.position), format(o.format), second(o.second), value(o.value), text_(o.text_) {}

// Splits actionBytes from the low byte up: 0x00030004 gives action 4, oleVerb 0, jump 3 and flags
// 0.
InteractiveInfo::InteractiveInfo(uint32_t soundRef, uint32_t hyperlinkRef, uint32_t actionBytes,
                                 uint8_t hyperlinkType)
    : soundRef(soundRef),
      hyperlinkRef(hyperlinkRef),
      action(uint8_t(actionBytes)),
      oleVerb(uint8_t(actionBytes >> 8)),
      jump(uint8_t(actionBytes >> 16)),
      flags(uint8_t(actionBytes >> 24)),
      hyperlinkType(hyperlinkType) {}

std::unique_ptr<InteractiveInfo> InteractiveInfo::FromAtom(const uint8_t* body, size_t length) {
  uint8_t b[16] = {};
  // Copying into a zeroed block first lets the fixed offsets below be read whatever the length;
  // bytes past 16 are ignored.
  for (size_t i = 0; i < 16 && i < length; ++i) b[i] = body[i];
  return std::make_unique<InteractiveInfo>(Le32(b), Le32(b + 4), Le32(b + 8), b[12]);
}

// The text range is no constructor argument, so only this copy carries firstChar and lastChar into
// a clone.
InteractiveInfo::InteractiveInfo(const InteractiveInfo& o)
    : Object(o),
      soundRef(o.soundRef),
      hyperlinkRef(o.hyperlinkRef),
      action(o.action),
      oleVerb(o.oleVerb),
      jump(o.jump),
      flags(o.flags),
      hyperlinkType(o.hyperlinkType),
      firstChar(o.firstChar),
      lastChar(o.lastChar) {}

BulletInfo::BulletInfo(const BulletInfo& o)
    : Object(o),
      scheme(o.scheme),
      startNumber(o.startNumber),
      hasAutoNumber(o.hasAutoNumber),
      pictureRef(o.pictureRef),
      value1(o.value1),
      value2(o.value2),
      value3(o.value3),
      value4(o.value4),
      slideId(o.slideId),
      textType(o.textType),
      outlineIndex(o.outlineIndex) {}

// Compares only the numbering fields, so bullets with different pictures or from different slides
// can still match.
bool BulletInfo::SameNumbering(const BulletInfo& a, const BulletInfo& b) {
  return a.hasAutoNumber == b.hasAutoNumber && a.startNumber == b.startNumber && a.scheme == b.scheme;
}

namespace {

std::u16string Roman(int n) {
  static const struct {
    int v;
    const char* s;
  } kTable[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::u16string out;
  // Greedy from the largest value down; the pairs such as "cm" must stand before the smaller
  // single letters. 1994 gives m, cm, xc, iv.
  for (const auto& r : kTable)
    for (; n >= r.v; n -= r.v)
      for (const char* p = r.s; *p; ++p) out.push_back(char16_t(*p));
  return out;
}

std::u16string Decimal(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

bool SetBulletNumberText(int scheme, int n, std::u16string& text) {
  return Guarded("Shape::SetBulletNumberText", [&] {
    std::u16string body;
    switch (scheme) {
      case 0:
      case 1:
      case 9: {
        // Below 1 the remainder could go negative and give a character before 'a'.
        if (n < 1) return false;
        // A letter repeated (n - 1) / 26 + 1 times; kept within a sane length.
        int times = std::min((n - 1) / 26 + 1, 1000);
        // For n = 28, times is 27 / 26 + 1 = 2 and the letter is 'a' + 1, giving "bb".
        body.assign(size_t(times), char16_t(u'a' + (n - 1) % 26));
        if (scheme == 1) body = platform::base::AsciiUpper(body);
        break;
      }
      case 2:
      case 3:
      case 12:
      case 13:
        body = Decimal(n);
        break;
      case 6:
      case 7:
        // Numbers outside 1 to 3999 fall back to digits, which the upper-casing below leaves
        // alone.
        body = n >= 1 && n <= 3999 ? Roman(n) : Decimal(n);
        if (scheme == 7) body = platform::base::AsciiUpper(body);
        break;
      default:
        return false;
    }
    std::u16string prefix = scheme == 12 ? u"(" : u"";
    // With n = 5, scheme 2 gives "5)", 3 gives "5.", 12 gives "(5)" and 13 a bare "5".
    std::u16string suffix = (scheme == 2 || scheme == 9 || scheme == 12) ? u")" : scheme == 13 ? u"" : u".";
    text = prefix + body + suffix;
    return true;
  });
}
