// Static text (DefineText2 with its records) and edit texts (DefineEditText).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfTag.h"

// One entry in a static text. The tag asks each record for the widths it needs, takes the largest
// and hands them back to Write; the default of 0 lets a record without glyphs leave them
// unchanged.
class SwfTextRecord {
public:
  virtual ~SwfTextRecord() = default;
  virtual int AdvanceBits() const { return 0; }
  virtual int GlyphBits() const { return 0; }
  virtual void Write(SwfStream& out, int glyphBits, int advanceBits) const = 0;
};

// Changes font, colour or position for the glyph records after it. Values whose flag is off are
// stored but not written.
class SwfTextStyleRecord : public SwfTextRecord {
public:
  SwfTextStyleRecord(bool hasFont, bool hasColor, bool hasXOffset, bool hasYOffset, std::uint16_t fontId,
                     std::uint16_t height, const SwfColor& color, std::int16_t xOffset, std::int16_t yOffset);
  void Write(SwfStream& out, int glyphBits, int advanceBits) const override;

private:
  bool hasFont_, hasColor_, hasXOffset_, hasYOffset_;
  // Both are written under hasFont_, so a new height needs the font id too.
  std::uint16_t fontId_, height_;
  SwfColor color_;
  // Signed, written as 16-bit two's complement: -1 becomes FFFF.
  std::int16_t xOffset_, yOffset_;
};

class SwfTextGlyphRecord : public SwfTextRecord {
public:
  static constexpr std::size_t kMaxGlyphs = 127;  // the count has 7 bits
  // Returns false, adding nothing, when the record is full.
  bool AddGlyph(std::uint16_t index, std::uint16_t advance);
  std::size_t Count() const { return entries_.size(); }
  int AdvanceBits() const override;
  int GlyphBits() const override;
  void Write(SwfStream& out, int glyphBits, int advanceBits) const override;

private:
  // Glyph index first, then advance, in drawing order.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> entries_;
};

// Owns its records and writes them in the order added, so a style must be added before the glyphs
// it governs.
class SwfDefineText2 : public SwfCharacterTag {
public:
  SwfDefineText2(const SwfRect& bounds, const SwfMatrix& matrix) : bounds_(bounds), matrix_(matrix) {}
  void AddRecord(std::unique_ptr<SwfTextRecord> record);
  void Write(SwfStream& out) const override;

private:
  SwfRect bounds_;
  SwfMatrix matrix_;
  std::vector<std::unique_ptr<SwfTextRecord>> records_;
};

// An edit field whose values are fixed at construction; the has flags choose which optional ones
// reach the file.
class SwfDefineEditText : public SwfCharacterTag {
public:
  SwfDefineEditText(const SwfRect& bounds, bool hasFont, bool hasMaxLength, bool hasTextColor, bool readOnly,
                    bool password, bool multiline, bool wordWrap, bool hasText, bool useOutlines, bool border,
                    bool noSelect, bool hasLayout, std::uint16_t fontId, std::uint16_t height,
                    const SwfColor& color, std::uint16_t maxLength, std::uint8_t align,
                    std::uint16_t leftMargin, std::uint16_t rightMargin, std::uint16_t indent,
                    std::uint16_t leading, bool html, std::string variableName, std::string initialText);
  void Write(SwfStream& out) const override;

private:
  SwfRect bounds_;
  bool hasFont_, hasMaxLength_, hasTextColor_, readOnly_, password_, multiline_, wordWrap_, hasText_;
  bool useOutlines_, border_, noSelect_, hasLayout_;
  std::uint16_t fontId_, height_;
  SwfColor color_;
  // Written only under hasMaxLength_.
  std::uint16_t maxLength_;
  // This and the margins, indent and leading are written together under hasLayout_.
  std::uint8_t align_;
  std::uint16_t leftMargin_, rightMargin_, indent_, leading_;
  bool html_;
  std::string variableName_, initialText_;
};
