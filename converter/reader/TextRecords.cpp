/*
 * Turns the bodies of text atoms into the objects of the text model: plain text, style runs,
 * ruler, language runs and fields. The text is decoded first, because the style parser needs both
 * the decoded text and the textLength reported with it, and the language runs need that length
 * too. Inside a style body one stream passes from the paragraph runs to the character runs, so
 * each reader must stop exactly where the next begins. Mask bits decide which values are present,
 * and even values the model does not keep are read to hold the position. Results go to the caller
 * as owned objects, and nothing is kept between calls.
 */
#include "converter/reader/TextRecords.h"

#include <string_view>

#include "converter/base/ConversionLog.h"
#include "converter/reader/GStream.h"
#include "converter/reader/Records.h"
#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"

using platform::base::Le16;
using platform::base::Le32;

// Decodes little-endian UTF-16 up to the first 0, while textLength counts the units of the whole
// body. A 6-byte body holding 'A', 0, 'B' gives the text "A" and textLength 3. An odd last byte
// counts for neither.
AtomText TextFromCharsAtom(std::span<const uint8_t> body) {
  AtomText out;
  out.textLength = uint32_t(body.size() / 2);
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    char16_t c = char16_t(Le16(body.data() + i));
    if (c == 0) break;
    out.text.push_back(c);
  }
  return out;
}

// Collects the bytes before the first 0 and converts them together through AnsiToWide. Here
// textLength is one more than the body size: five bytes give 6, where the same five characters in
// a UTF-16 body give 5. The paragraph run reader copes with both ways of counting.
AtomText TextFromBytesAtom(std::span<const uint8_t> body) {
  AtomText out;
  out.textLength = uint32_t(body.size()) + 1;
  std::string bytes;
  for (uint8_t b : body) {
    if (b == 0) break;
    bytes.push_back(char(b));
  }
  out.text = AnsiToWide(bytes);
  return out;
}

namespace {

// A 16-bit value read only while the stream has not ended; the field keeps
// its value otherwise.
void ReadIfOpen(GStream& s, uint16_t& field) {
  if (!s.IsEOF()) field = s.ReadUInt16();
}

// Reads words and drops them, so that the fields after them are still read from the right place.
void SkipIfOpen(GStream& s, int words = 1) {
  for (int i = 0; i < words; ++i)
    if (!s.IsEOF()) s.ReadUInt16();
}

// Accepts a null log, and builds the run's text only when level 3 is on, since this is called for
// every run.
void Trace(ConversionLog* log, const char* what, const Object& run) {
  if (log && log->IsLevelOn(3)) log->Debug(what + run.ToString(), 3);
}

// The paragraph-format fields of one paragraph run, in the order they follow
// the mask.
void ReadParaFields(GStream& s, uint32_t mask, ParaRun& run) {
  // The four flag bits share one word, which is present when at least one of them is set. Mask
  // 0x0003 reads one word, stores 3 as the flag mask and sets aIsBullet; mask 0x0002 reads the
  // same word but leaves aIsBullet at kUnset.
  if ((mask & 0x000F) && !s.IsEOF()) {
    uint16_t w = s.ReadUInt16();
    run.aBulletFlag = w;
    run.aBulletFlagMask = uint16_t(mask & 0x000F);
    if (mask & 0x0001) run.aIsBullet = w;
  }
  // The stream order is not the bit order: character, font, height, then the 4-byte colour.
  // Sorting these tests by bit value would put words into the wrong fields.
  if (mask & 0x0080) ReadIfOpen(s, run.aBulletChar);
  if (mask & 0x0010) ReadIfOpen(s, run.aBulletFont);
  if (mask & 0x0040) ReadIfOpen(s, run.aBulletHeight);
  if ((mask & 0x0020) && !s.IsEOF()) run.aBulletColor = s.ReadUInt32();
  if (mask & 0x0F00) {
    // Only the low two bits are kept, so a given alignment lies in 0..3 and cannot be mistaken for
    // kUnset.
    if ((mask & 0x0800) && !s.IsEOF()) run.aAlignment = s.ReadUInt16() & 3;
    for (uint32_t bit : {0x0400u, 0x0200u, 0x0100u})
      if (mask & bit) SkipIfOpen(s);
  }
  if (mask & 0x1000) ReadIfOpen(s, run.aLineFeed);
  if (mask & 0x2000) ReadIfOpen(s, run.aUpperDistance);
  if (mask & 0x4000) ReadIfOpen(s, run.aLowerDistance);
  if (mask & 0x8000) SkipIfOpen(s);
  if (mask & 0x10000) SkipIfOpen(s);
  // These three bits stand for one shared word, unlike the four below, which have a word each.
  if (mask & 0xE0000) SkipIfOpen(s);
  for (uint32_t bit : {0x100000u, 0x200000u, 0x400000u, 0x800000u})
    if (mask & bit) SkipIfOpen(s);
}

// Tests the character at textLength - 1. When the length counts one position past the text, that
// index lies outside it and the answer is false.
bool EndsWithParagraphMark(const std::u16string& text, uint32_t textLength) {
  return textLength >= 1 && textLength - 1 < text.size() && text[textLength - 1] == 13;
}

// Adds runs until they cover more than textLength, or exactly textLength with no closing mark left
// to cover. For "ab" and CR with textLength 3, a run of 3 is followed by another paragraph run for
// the last position; for "abc" it is not, and the character runs follow. A single run of 4 ends
// the loop either way.
void ReadParaRuns(GStream& s, uint32_t textLength, const std::u16string& text, SpecialTextStyle& style,
                  ConversionLog* log) {
  // 64 bits wide, so that adding 32-bit counts from the document does not wrap round and restart
  // the coverage test.
  uint64_t covered = 0;
  uint16_t level = 0;
  // Ten bytes are the fixed head of a run: count 4, level 2 and mask 4. Each turn that adds a run
  // uses them up, so even runs with count 0 come to an end.
  while (covered <= textLength && s.BytesLeft() >= 10) {
    uint32_t n = s.ReadUInt32();
    // Runs that cover the text exactly end here unless the text closes
    // with a paragraph mark; these 4 bytes start the character runs.
    if (!s.IsEOF() && covered == textLength && !EndsWithParagraphMark(text, textLength)) {
      s.SkipBack(4);
      return;
    }
    if (!s.IsEOF()) level = s.ReadUInt16();
    uint32_t mask = s.IsEOF() ? 0 : s.ReadUInt32();
    auto run = std::make_unique<ParaRun>(n, level);
    ReadParaFields(s, mask, *run);
    Trace(log, "Adding SpecialParaFormat - ", *run);
    style.ParaRuns().Add(std::move(run));
    covered += n;
  }
}

// The starting values of a character run: nothing given.
struct CharFields {
  uint32_t count = 0;
  uint16_t style = 0, font = 0xFFFF, asian = 0xFFFF, symbol = 0xFFFF, size = 0xFFFF;
  uint32_t color = 0xFFFFFFFF;
  int16_t position = 0;
  uint16_t lowMask = 0, highMask = 0;

  // Marks the run as read from a record even when the masks are 0. Its flags then count as not
  // given and come from the master's level, instead of turning that level's flags over.
  std::unique_ptr<CharRun> MakeRun() const {
    auto run = std::make_unique<CharRun>(int32_t(count), style, font, asian, symbol, size, color, position,
                                         uint16_t(lowMask >> 10));
    // Bold, italic, underline and shadow, where the record gives them.
    run->aCharUIBMask = uint16_t(lowMask & 0x17);
    run->aCharUIBRead = true;
    return run;
  }
};

// Reads the fields of one character run, each only while a byte is left.
CharFields ReadCharFields(GStream& s, ConversionLog* log) {
  CharFields f;
  auto open = [&] { return s.BytesLeft() > 0; };
  auto read16 = [&](uint16_t& v) {
    if (open()) v = s.ReadUInt16();
  };
  auto skip16 = [&] {
    if (open()) s.ReadUInt16();
  };
  if (open()) f.count = s.ReadUInt32();
  read16(f.lowMask);
  read16(f.highMask);
  // The style word is present when any bit of lowMask is set, including bits that MakeRun leaves
  // out of aCharUIBMask.
  if (f.lowMask != 0) read16(f.style);
  const uint16_t h = f.highMask;
  // The order of these tests is the order of the values in the stream: the size (0x0002) comes
  // after the symbol font (0x0080), so the tests must not be sorted by bit.
  if (h & 0x0001) read16(f.font);
  if (h & 0x0010) skip16();
  if ((h & 0x0020) && open()) {
    f.asian = s.ReadUInt16();
    if (log && log->IsParsingInfoOn()) log->ParsingInfoRecord("Asian = " + std::to_string(f.asian));
  }
  if (h & 0x0040) skip16();
  if (h & 0x0080) read16(f.symbol);
  if (h & 0x0002) read16(f.size);
  if ((h & 0x0004) && open()) f.color = s.ReadUInt32();
  if ((h & 0x0008) && open()) f.position = int16_t(s.ReadUInt16());
  // Shifting 0x8000 left in 16 bits gives 0, which ends the loop after the highest bit.
  for (uint16_t bit = 0x0100; bit != 0; bit = uint16_t(bit << 1))
    if (h & bit) skip16();
  return f;
}

// Reads to the end of the body rather than to the end of the text, so runs beyond textLength are
// kept as well.
void ReadCharRuns(GStream& s, uint32_t textLength, SpecialTextStyle& style, ConversionLog* log) {
  uint64_t covered = 0;
  while (s.BytesLeft() > 0) {
    // A last lone byte is read by nothing: it would give runs for ever.
    if (s.BytesLeft() < 2) break;
    CharFields f = ReadCharFields(s, log);
    covered += f.count;
    auto run = f.MakeRun();
    Trace(log, "Adding SpecialCharFormat - ", *run);
    style.CharRuns().Add(std::move(run));
  }
  if (covered >= textLength) return;
  // The runs stop short of the text: one more covers the rest and the
  // closing paragraph mark.
  const auto* last = static_cast<const CharRun*>(style.CharRuns().GetLast());
  // The extra run repeats the formatting and masks of the last one; without any run it is one that
  // gives nothing.
  auto extra = last ? std::make_unique<CharRun>(*last) : CharFields().MakeRun();
  // With textLength 10 and 4 characters covered the count is 7, for positions 4 to 10.
  extra->aCharNumber = int32_t(textLength - covered + 1);
  Trace(log, "Adding SpecialCharFormat - ", *extra);
  style.CharRuns().Add(std::move(extra));
}

}  // namespace

std::unique_ptr<SpecialTextStyle> ParseStyleTextProp(std::span<const uint8_t> body, uint32_t textLength,
                                                     const std::u16string& text, ConversionLog* log) {
  GStream s(body.data(), body.size());
  auto style = std::make_unique<SpecialTextStyle>();
  // Must come before the character runs, which start at the position where this call leaves the
  // stream.
  ReadParaRuns(s, textLength, text, *style, log);
  ReadCharRuns(s, textLength, *style, log);
  return style;
}

std::unique_ptr<TextRuler> ParseTextRuler(std::span<const uint8_t> body) {
  GStream s(body.data(), body.size());
  auto r = std::make_unique<TextRuler>();
  const uint32_t m = r->mask = s.ReadUInt32();
  if (m & 0x1) r->defaultTab = s.ReadUInt16();
  if (m & 0x4) {
    uint16_t n = s.ReadUInt16();
    // A count beyond the body's stops would only make empty stops.
    for (uint16_t i = 0; i < n && s.BytesLeft() >= 2; ++i) {
      TabStop t;
      t.position = s.ReadUInt16();
      t.type = s.ReadUInt16();
      r->tabStops.push_back(t);
    }
    r->tabCount = uint16_t(r->tabStops.size());
  }
  // The offsets are interleaved by level: text then bullet offset of the first level, then those
  // of the second. Mask 0x108 reads both for the first level only; levels without a bit keep the
  // constructor's values.
  for (int level = 0; level < TextRuler::kLevels; ++level) {
    if (m & (0x8u << level)) r->textOffsets[size_t(level)] = s.ReadUInt16();
    if (m & (0x100u << level)) r->bulletOffsets[size_t(level)] = s.ReadUInt16();
  }
  return r;
}

namespace {

// 0x411 wins from either value; otherwise the first is taken unless it is 0. So 0 with 0x409 gives
// 0x409, and 0 with 0 gives kNoLanguage.
uint16_t ChooseLanguage(uint16_t language, uint16_t alternative) {
  if (language == 0x411 || alternative == 0x411) return 0x411;
  if (language != 0) return language;
  if (alternative != 0) return alternative;
  return SpecialTextInfoElement::kNoLanguage;
}

}  // namespace

// Reads runs until their counts reach textLength or the body is used up. A run with count 5, mask
// 0x6 and the words 0 and 0x409 takes 12 bytes and gives five characters the language 0x409.
std::unique_ptr<SpecialTextInfo> ParseSpecialInfo(std::span<const uint8_t> body, uint32_t textLength,
                                                  ConversionLog* log) {
  GStream s(body.data(), body.size());
  auto info = std::make_unique<SpecialTextInfo>();
  int64_t covered = 0;
  // Counts the unread bytes by hand, so every read must lower it too. It can fall below 0 when a
  // mask asks for more words than remain, and the loop then ends.
  int64_t left = int64_t(body.size());
  uint32_t mask = 0;  // a run without a mask of its own takes the last one
  auto read16 = [&] {
    left -= 2;
    return s.ReadUInt16();
  };
  while (covered < int64_t(textLength) && left > 0) {
    const int64_t before = left;
    int32_t count = 0;
    if (left >= 4) {
      count = s.ReadInt32();
      left -= 4;
      if (left >= 4) {
        mask = s.ReadUInt32();
        left -= 4;
      }
    }
    uint16_t language = 0xFFFF, alternative = 0xFFFF, chosen = SpecialTextInfoElement::kNoLanguage;
    if (mask & 0xF) {
      // The words of bits 0x1 and 0x8 are read only to get past them.
      if (mask & 0x1) read16();
      if (mask & 0x2) language = read16();
      if (mask & 0x4) alternative = read16();
      if (mask & 0x8) read16();
      chosen = ChooseLanguage(language, alternative);
    }
    for (uint32_t bit = 0x10; bit <= 0x8000; bit <<= 1) {
      if (!(mask & bit)) continue;
      if (log && log->IsLevelOn(1)) log->Debug("Unknown Bits in TextSpecInfoAtom []", 1);
      read16();
    }
    // A run that reads nothing would repeat for ever.
    if (left == before) break;
    info->Elements().Add(std::make_unique<SpecialTextInfoElement>(count, chosen));
    covered += count;
  }
  return info;
}

// Returns null for an unknown type or a body that is not exactly the expected size, so the fixed
// offsets below stay inside the body. Apart from the date and time atom, which brings its own
// format and value, the kinds get fixed markers: generic date and footer share the value 0xFFFF
// and differ only in format, 0xFE against 0xFD.
std::unique_ptr<DateTimeInfo> ParseFieldAtom(uint16_t type, std::span<const uint8_t> body) {
  const size_t want = type == rt::kDateTimeMCAtom ? 8 : 4;
  if (body.size() != want) return nullptr;
  auto field = std::make_unique<DateTimeInfo>();
  field->position = int32_t(Le32(body.data()));
  switch (type) {
    case rt::kSlideNumberMCAtom:
      field->format = field->second = 0xFF;
      field->value = 0xFFFE;
      break;
    case rt::kDateTimeMCAtom:
      field->format = body[4];
      field->second = body[5];
      field->value = Le16(body.data() + 6);
      break;
    case rt::kGenericDateMCAtom:
      field->format = field->second = 0xFE;
      field->value = 0xFFFF;
      break;
    case rt::kFooterMCAtom:
      field->format = field->second = 0xFD;
      field->value = 0xFFFF;
      break;
    default:
      return nullptr;
  }
  return field;
}

// Gives the trace line for an atom, or an empty string for a type not listed. Only the text header
// uses textType, only the master style uses instance, and only the style and special info atoms
// use textLength.
std::string TextAtomTrace(uint16_t type, uint32_t length, uint16_t instance, int32_t textType,
                          uint32_t textLength) {
  const std::string n = std::to_string(length);
  switch (type) {
    case rt::kTextHeaderAtom:
      return ">S_TextHeaderAtom : " + n + ", textType : " + std::to_string(textType);
    case rt::kTextCharsAtom:
      return ">S_TextCharsAtom : " + n;
    case rt::kTextBytesAtom:
      return ">S_TextBytesAtom : " + n;
    case rt::kStyleTextPropAtom:
      return ">S_StyleTextPropAtom : " + n + ", txtLength : " + std::to_string(textLength);
    case rt::kMasterTextPropAtom:
      return ">S_BaseTextPropAtom : " + n;
    case rt::kTextMasterStyleAtom:
      return ">S_TxMasterStyleAtom : " + n + ", txType: " + std::to_string(instance);
    case rt::kTextRulerAtom:
      return ">S_TextRulerAtom : " + n;
    case rt::kTextSpecialInfoAtom:
      return ">S_TextSpecInfoAtom : " + n + ", txtLength : " + std::to_string(textLength);
    case rt::kSlideNumberMCAtom:
      return ">S_SlideNumberMCAtom : " + n;
    case rt::kDateTimeMCAtom:
      return ">S_DateTimeMCAtom : " + n;
    case rt::kGenericDateMCAtom:
      return ">S_GenericDateMCAtom : " + n;
    case rt::kFooterMCAtom:
      return ">S_FooterMCAtom : " + n;
    default:
      return "";
  }
}
