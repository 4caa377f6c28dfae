/*
 * Serialises static text and edit fields as SWF tags. A static text gathers style and glyph
 * records in order, then measures them all before it writes any, since one pair of bit widths
 * stands ahead of the records and serves every glyph. Both tags build their body in a separate
 * stream, so that its size is known when Emit writes the header.
 */
#include "converter/swf/SwfTextTags.h"

#include <algorithm>

#include "converter/swf/SwfCharacterIds.h"

SwfTextStyleRecord::SwfTextStyleRecord(bool hasFont, bool hasColor, bool hasXOffset, bool hasYOffset,
                                       std::uint16_t fontId, std::uint16_t height, const SwfColor& color,
                                       std::int16_t xOffset, std::int16_t yOffset)
    : hasFont_(hasFont),
      hasColor_(hasColor),
      hasXOffset_(hasXOffset),
      hasYOffset_(hasYOffset),
      fontId_(fontId),
      height_(height),
      color_(color),
      xOffset_(xOffset),
      yOffset_(yOffset) {
  // DefineText2 colours are RGBA, so alpha is written whatever the caller's colour says.
  color_.writeAlpha = true;
}

// The flags put Y before X while the fields put X before Y, and the height comes last although it
// shares the font's flag. With all four flags set the first byte is 8F. The two widths go unused
// because a style record holds no glyphs.
void SwfTextStyleRecord::Write(SwfStream& out, int, int) const {
  out.WriteBits(1, 1);  // style record
  out.WriteBits(0, 3);
  out.WriteBits(hasFont_, 1);
  out.WriteBits(hasColor_, 1);
  out.WriteBits(hasYOffset_, 1);
  out.WriteBits(hasXOffset_, 1);
  if (hasFont_) out.WriteUI16(fontId_);
  if (hasColor_) color_.Write(out);
  if (hasXOffset_) out.WriteUI16(static_cast<std::uint16_t>(xOffset_));
  if (hasYOffset_) out.WriteUI16(static_cast<std::uint16_t>(yOffset_));
  if (hasFont_) out.WriteUI16(height_);
}

bool SwfTextGlyphRecord::AddGlyph(std::uint16_t index, std::uint16_t advance) {
  if (entries_.size() >= kMaxGlyphs) return false;
  entries_.emplace_back(index, advance);
  return true;
}

// The width has one bit more than the largest index needs, as for a signed number: index 0 gives 1
// and index 1 gives 2.
int SwfTextGlyphRecord::GlyphBits() const {
  int bits = 0;
  for (const auto& e : entries_) bits = std::max(bits, SwfBitsNeeded(e.first, 1));
  return bits;
}

int SwfTextGlyphRecord::AdvanceBits() const {
  int bits = 0;
  for (const auto& e : entries_) bits = std::max(bits, SwfBitsNeeded(e.second, 1));
  return bits;
}

// The widths must be those stored in the tag, not this record's own, or a reader would lose its
// place. With widths 1 and 11, one glyph takes 8 + 1 + 11 = 20 bits, which the flush pads to 3
// bytes.
void SwfTextGlyphRecord::Write(SwfStream& out, int glyphBits, int advanceBits) const {
  out.WriteBits(0, 1);  // glyph record
  out.WriteBits(static_cast<std::uint32_t>(entries_.size()), 7);
  for (const auto& e : entries_) {
    out.WriteBits(e.first, glyphBits);
    out.WriteBits(e.second, advanceBits);
  }
  out.FlushBits();
}

// A null record is dropped, so the loops in Write can dereference every entry.
void SwfDefineText2::AddRecord(std::unique_ptr<SwfTextRecord> record) {
  if (record) records_.push_back(std::move(record));
}

void SwfDefineText2::Write(SwfStream& out) const {
  int glyphBits = 0, advanceBits = 0;
  for (const auto& r : records_) {
    glyphBits = std::max(glyphBits, r->GlyphBits());
    advanceBits = std::max(advanceBits, r->AdvanceBits());
  }
  SwfStream body;
  body.WriteUI16(id_);
  bounds_.Write(body);
  matrix_.Write(body);
  body.WriteUI8(static_cast<std::uint32_t>(glyphBits));
  body.WriteUI8(static_cast<std::uint32_t>(advanceBits));
  for (const auto& r : records_) r->Write(body, glyphBits, advanceBits);
  body.FlushBits();
  body.WriteUI8(0);  // end of records
  Emit(out, SwfTagCode::DefineText2, body);
}

// The base is told that an id was given, so it stores 0 and draws none; the body then replaces
// that 0. The SwfDefineTag part has drawn its own id before this.
SwfDefineEditText::SwfDefineEditText(const SwfRect& bounds, bool hasFont, bool hasMaxLength,
                                     bool hasTextColor, bool readOnly, bool password, bool multiline,
                                     bool wordWrap, bool hasText, bool useOutlines, bool border,
                                     bool noSelect, bool hasLayout, std::uint16_t fontId,
                                     std::uint16_t height, const SwfColor& color, std::uint16_t maxLength,
                                     std::uint8_t align, std::uint16_t leftMargin, std::uint16_t rightMargin,
                                     std::uint16_t indent, std::uint16_t leading, bool html,
                                     std::string variableName, std::string initialText)
    : SwfCharacterTag(true, 0),
      bounds_(bounds),
      hasFont_(hasFont),
      hasMaxLength_(hasMaxLength),
      hasTextColor_(hasTextColor),
      readOnly_(readOnly),
      password_(password),
      multiline_(multiline),
      wordWrap_(wordWrap),
      hasText_(hasText),
      useOutlines_(useOutlines),
      border_(border),
      noSelect_(noSelect),
      hasLayout_(hasLayout),
      fontId_(fontId),
      height_(height),
      color_(color),
      maxLength_(maxLength),
      align_(align),
      leftMargin_(leftMargin),
      rightMargin_(rightMargin),
      indent_(indent),
      leading_(leading),
      html_(html),
      variableName_(std::move(variableName)),
      initialText_(std::move(initialText)) {
  color_.writeAlpha = true;
  id_ = NextCharacterID();  // drawn once the fields are stored
}

void SwfDefineEditText::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  bounds_.Write(body);
  // The order is fixed by the tag format, first flag in the highest bit. With only text,
  // read-only, colour and font set, this byte is 8D.
  for (bool f :
       {hasText_, wordWrap_, multiline_, password_, readOnly_, hasTextColor_, hasMaxLength_, hasFont_})
    body.WriteBits(f, 1);
  body.WriteBits(0, 2);
  for (bool f : {hasLayout_, noSelect_, border_, false, html_, useOutlines_}) body.WriteBits(f, 1);
  if (hasFont_) {
    body.WriteUI16(fontId_);
    body.WriteUI16(height_);
  }
  if (hasTextColor_) color_.Write(body);
  if (hasMaxLength_) body.WriteUI16(maxLength_);
  if (hasLayout_) {
    body.WriteUI8(align_);
    body.WriteUI16(leftMargin_);
    body.WriteUI16(rightMargin_);
    body.WriteUI16(indent_);
    body.WriteUI16(leading_);
  }
  // The variable name has no flag and is written even when empty, unlike the initial text.
  body.WriteString(variableName_);
  if (hasText_) body.WriteString(initialText_);
  Emit(out, SwfTagCode::DefineEditText, body);
}
