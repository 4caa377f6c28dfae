#include "converter/reader/TextModel.h"

#include "converter/base/ConversionLog.h"
#include "shared/TextConversion.h"
#include "converter/reader/GStream.h"

Font::Font(const std::u16string& name, uint8_t charSet, uint8_t clipPrecision, uint8_t quality,
           uint8_t pitchAndFamily)
    : charSet(charSet),
      clipPrecision(clipPrecision),
      quality(quality),
      pitchAndFamily(pitchAndFamily),
      name_(name) {
  nameA_ = WideToAnsi(name_);
}

std::unique_ptr<Font> Font::FromAtom(const uint8_t* body, size_t length) {
  uint8_t b[68] = {};
  for (size_t i = 0; i < 68 && i < length; ++i) b[i] = body[i];
  std::u16string name;
  for (int i = 0; i < 32; ++i) {
    char16_t c = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    if (c == 0) break;
    name.push_back(c);
  }
  return std::make_unique<Font>(name, b[64], b[65], b[66], b[67]);
}

std::string Font::ToString() const {
  return "Font " + WideToUtf8(name_) + " charset " + std::to_string(charSet) + " pitch " +
         std::to_string(pitchAndFamily);
}

TextBox::TextBox(const std::u16string& text, uint32_t textType, int flag)
    : text_(text), textType_(textType), flag_(flag) {}

std::unique_ptr<Object> TextBox::Clone() const {
  auto copy = std::make_unique<TextBox>(text_, textType_, flag_);
  copy->outlineIndex = outlineIndex;
  for (const List* src : {&bullets_, &fields_, &interactive_}) {
    List& to = src == &bullets_ ? copy->bullets_ : src == &fields_ ? copy->fields_ : copy->interactive_;
    for (const Object* o : src->Items())
      if (auto c = o->Clone()) to.Add(std::move(c));
  }
  return copy;
}

namespace {

void ReadParaException(GStream& s, ParaRun& r) {
  uint32_t m = r.mask = s.ReadUInt32();
  if (m & 0xF) r.bulletFlags = s.ReadUInt16();
  if (m & 0x80) r.bulletChar = s.ReadUInt16();
  if (m & 0x10) r.bulletFont = s.ReadUInt16();
  if (m & 0x40) r.bulletSize = s.ReadUInt16();
  if (m & 0x20) r.bulletColor = s.ReadUInt32();
  if (m & 0x800) r.alignment = s.ReadUInt16();
  if (m & 0x1000) r.lineSpacing = s.ReadUInt16();
  if (m & 0x2000) r.spaceBefore = s.ReadUInt16();
  if (m & 0x4000) r.spaceAfter = s.ReadUInt16();
  if (m & 0x100) r.leftMargin = s.ReadUInt16();
  if (m & 0x400) r.indent = s.ReadUInt16();
  if (m & 0x8000) r.defaultTab = s.ReadUInt16();
  if (m & 0x100000) {
    uint16_t n = s.ReadUInt16();
    for (uint16_t i = 0; i < n && !s.IsEOF(); ++i) s.ReadUInt32();
  }
  if (m & 0x10000) s.ReadUInt16();
  if (m & 0xE0000) s.ReadUInt16();
  if (m & 0x200000) s.ReadUInt16();
}

void ReadCharException(GStream& s, CharRun& r) {
  uint32_t m = r.mask = s.ReadUInt32();
  if (m & 0xFFFF) r.style = s.ReadUInt16();
  if (m & 0x10000) r.font = s.ReadUInt16();
  if (m & 0x200000) r.asianFont = s.ReadUInt16();
  if (m & 0x400000) r.ansiFont = s.ReadUInt16();
  if (m & 0x800000) r.symbolFont = s.ReadUInt16();
  if (m & 0x20000) r.size = s.ReadUInt16();
  if (m & 0x40000) r.color = s.ReadUInt32();
  if (m & 0x80000) r.position = int16_t(s.ReadUInt16());
}

}  // namespace

std::unique_ptr<SpecialTextStyle> DecodeStyleTextProp(const uint8_t* body, size_t length,
                                                      uint32_t textLength) {
  auto style = std::make_unique<SpecialTextStyle>();
  GStream s(body, length);
  // Runs cover the text and its closing paragraph mark; each run takes at
  // least 8 bytes, so the body bounds their number.
  for (uint64_t covered = 0; covered < uint64_t(textLength) + 1 && s.BytesLeft() >= 10;) {
    auto r = std::make_unique<ParaRun>();
    r->count = s.ReadUInt32();
    r->indentLevel = s.ReadUInt16();
    ReadParaException(s, *r);
    covered += r->count ? r->count : 1;
    style->ParaRuns().Add(std::move(r));
  }
  for (uint64_t covered = 0; covered < uint64_t(textLength) + 1 && s.BytesLeft() >= 8;) {
    auto r = std::make_unique<CharRun>();
    r->count = s.ReadUInt32();
    ReadCharException(s, *r);
    covered += r->count ? r->count : 1;
    style->CharRuns().Add(std::move(r));
  }
  return style;
}

std::unique_ptr<TextRuler> DecodeTextRuler(const uint8_t* body, size_t length) {
  auto r = std::make_unique<TextRuler>();
  GStream s(body, length);
  uint32_t m = r->mask = s.ReadUInt32();
  if (m & 0x2) r->levelCount = s.ReadUInt16();
  if (m & 0x1) r->defaultTab = s.ReadUInt16();
  if (m & 0x4) {
    uint16_t n = s.ReadUInt16();
    for (uint16_t i = 0; i < n && s.BytesLeft() >= 4; ++i) {
      uint16_t pos = s.ReadUInt16();
      r->tabs.emplace_back(pos, s.ReadUInt16());
    }
  }
  for (int level = 0; level < 5; ++level) {
    if (m & (0x8u << level)) r->textOffsets[level] = s.ReadUInt16();
    if (m & (0x100u << level)) r->bulletOffsets[level] = s.ReadUInt16();
  }
  return r;
}

std::unique_ptr<SpecialTextInfo> DecodeSpecialInfo(const uint8_t* body, size_t length,
                                                   uint16_t defaultLanguage) {
  auto info = std::make_unique<SpecialTextInfo>();
  GStream s(body, length);
  while (s.BytesLeft() >= 8) {
    int32_t count = s.ReadInt32();
    uint32_t m = s.ReadUInt32();
    uint16_t lang = 0, alt = 0;
    if (m & 0x1) s.ReadUInt16();
    if (m & 0x2) lang = s.ReadUInt16();
    if (m & 0x4) alt = s.ReadUInt16();
    if (m & 0x40) s.ReadUInt16();
    if (m & 0x20) s.ReadUInt32();
    if (m & 0x200) {
      uint32_t n = s.ReadUInt32();
      for (uint32_t i = 0; i < n && s.BytesLeft() >= 4; ++i) s.ReadUInt32();
    }
    uint16_t chosen = (lang == 0x411 || alt == 0x411) ? 0x411 : lang ? lang : alt ? alt : defaultLanguage;
    info->Runs().Add(std::make_unique<SpecialTextInfoElement>(count, chosen));
  }
  return info;
}
