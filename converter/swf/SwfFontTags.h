// Embedded fonts: DefineFont2 with glyph outlines and DefineFontInfo2.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/swf/SwfShapeRecords.h"
#include "converter/swf/SwfTag.h"

// Write compares these values to choose a flag bit; the numbers themselves do not reach the tag.
enum class SwfFontEncoding : int { ShiftJIS = 1, Unicode = 2, ANSI = 3 };

// Owns its glyphs until destroyed. Write is const and rebuilds the whole tag from the current
// glyphs and metrics, so both must be complete before the movie is written.
class SwfDefineFont2 : public SwfCharacterTag {
public:
  SwfDefineFont2();                           // "VLFontA", Unicode
  explicit SwfDefineFont2(std::uint16_t id);  // "VLFontB", Unicode, the given id
  SwfDefineFont2(std::string name, SwfFontEncoding encoding, bool italic, bool bold);

  // Gives the outline the glyph bit counts (1 fill, 0 line) and appends it.
  void AddGlyph(std::unique_ptr<SwfShape> shape, std::uint16_t code, std::int16_t advance,
                std::optional<SwfRect> bounds);
  std::size_t GlyphCount() const { return glyphs_.size(); }
  const std::string& Name() const { return name_; }
  void Write(SwfStream& out) const override;

  // Signed metrics, written as their 16-bit two's complement pattern.
  std::int16_t ascent = 0, descent = 0, leading = 0;

private:
  struct Glyph {
    // Not null once added through AddGlyph.
    std::unique_ptr<SwfShape> shape;
    std::uint16_t code;
    std::int16_t advance;
    std::optional<SwfRect> bounds;
  };
  void WriteEncodingBits(SwfStream& out) const;

  std::string name_;
  SwfFontEncoding encoding_;
  bool italic_, bold_;
  // The position here is the glyph index, shared by the offset table, codes, advances and bounds.
  std::vector<Glyph> glyphs_;
};

// DefineFontInfo; only its DefineFontInfo2 form is ever written.
class SwfDefineFontInfo : public SwfCharacterTag {
public:
  // Codes are written in the order of these calls, which must follow the glyph order of the font
  // they describe.
  void AddCode(std::uint16_t code) { codes_.push_back(code); }

protected:
  SwfDefineFontInfo(std::string name, std::uint16_t fontId, SwfFontEncoding encoding, bool italic, bool bold,
                    std::optional<std::uint16_t> ownId);
  std::string name_;
  // The font being described, which is what the tag body holds; the tag's own id is separate and
  // is not written there.
  std::uint16_t fontId_;
  SwfFontEncoding encoding_;
  bool italic_, bold_;
  std::uint8_t language_ = 0;
  std::vector<std::uint16_t> codes_;
};

class SwfDefineFontInfo2 : public SwfDefineFontInfo {
public:
  // With an own id, handed to the base class beside the font's id.
  SwfDefineFontInfo2(std::string name, std::uint16_t fontId, SwfFontEncoding encoding, bool italic, bool bold,
                     std::uint16_t ownId)
      : SwfDefineFontInfo(std::move(name), fontId, encoding, italic, bold, ownId) {}
  // The same tag with no id of its own.
  SwfDefineFontInfo2(std::string name, std::uint16_t fontId, SwfFontEncoding encoding, bool italic, bool bold)
      : SwfDefineFontInfo(std::move(name), fontId, encoding, italic, bold, std::nullopt) {}
  void Write(SwfStream& out) const override;
};
