/*
 * Writes the font tags. Glyphs gathered by AddGlyph are turned into a DefineFont2 body: outlines
 * go to a side stream first, because the offset table in front of them needs their sizes, and the
 * codes and layout arrays follow in the same glyph order. DefineFontInfo2 carries the name, style
 * and codes for a font defined elsewhere, named by its id.
 */
#include "converter/swf/SwfFontTags.h"

namespace {

constexpr std::size_t kMaxNameLength = 255;  // the name length is one byte
constexpr std::uint32_t kMaxNarrowOffset = 65535;

void WriteName(SwfStream& out, const std::string& name) {
  // A longer name is cut at 255 bytes, not characters; the length byte and the bytes written must
  // agree, as no terminator follows.
  std::size_t n = name.size() < kMaxNameLength ? name.size() : kMaxNameLength;
  out.WriteUI8(static_cast<std::uint32_t>(n));
  out.WriteBytes(reinterpret_cast<const std::uint8_t*>(name.data()), n);
}

}  // namespace

SwfDefineFont2::SwfDefineFont2() : SwfDefineFont2("VLFontA", SwfFontEncoding::Unicode, false, false) {}

SwfDefineFont2::SwfDefineFont2(std::uint16_t id)
    : SwfCharacterTag(id),
      name_("VLFontB"),
      encoding_(SwfFontEncoding::Unicode),
      italic_(false),
      bold_(false) {}

SwfDefineFont2::SwfDefineFont2(std::string name, SwfFontEncoding encoding, bool italic, bool bold)
    : name_(std::move(name)), encoding_(encoding), italic_(italic), bold_(bold) {}

void SwfDefineFont2::AddGlyph(std::unique_ptr<SwfShape> shape, std::uint16_t code, std::int16_t advance,
                              std::optional<SwfRect> bounds) {
  // A null outline becomes an empty shape, so the glyph keeps its place and Write can use the
  // pointer unchecked.
  if (!shape) shape = std::make_unique<SwfShape>();
  shape->numFillBits = 1;
  shape->numLineBits = 0;
  glyphs_.push_back({std::move(shape), code, advance, bounds});
}

void SwfDefineFont2::WriteEncodingBits(SwfStream& out) const {
  // One of the three bits is set, matching the encoding; the order here is the order in the flag
  // byte.
  out.WriteBits(encoding_ == SwfFontEncoding::ShiftJIS, 1);
  out.WriteBits(encoding_ == SwfFontEncoding::Unicode, 1);
  out.WriteBits(encoding_ == SwfFontEncoding::ANSI, 1);
}

void SwfDefineFont2::Write(SwfStream& out) const {
  const std::size_t n = glyphs_.size();
  SwfStream shapes;
  std::vector<std::size_t> offsets;
  for (const Glyph& g : glyphs_) {
    // Taken before the glyph is written, so this is its start within the outlines alone; the table
    // size is added later.
    offsets.push_back(shapes.GetSize());
    g.shape->Write(shapes);
  }
  // Wide offsets when the code-table offset, the largest one, needs them.
  bool wide = 2 * (n + 1) + shapes.GetSize() > kMaxNarrowOffset;
  // One entry a glyph plus one for the code table, counted from the start of the offset table.
  // Three glyphs with 100 bytes of outlines give a narrow table of 8 bytes, a first offset of 8
  // and a code-table offset of 108. With 65528 bytes the sum is 65536, so the table turns wide and
  // takes 16.
  std::size_t tableSize = (wide ? 4 : 2) * (n + 1);

  SwfStream body;
  body.WriteUI16(id_);
  body.WriteBits(1, 1);  // HasLayout
  WriteEncodingBits(body);
  body.WriteBits(wide, 1);
  body.WriteBits(1, 1);  // WideCodes
  body.WriteBits(italic_, 1);
  body.WriteBits(bold_, 1);
  body.WriteUI8(0);  // language code
  WriteName(body, name_);
  body.WriteUI16(static_cast<std::uint32_t>(n));
  // A font without glyphs gets neither offset table nor outlines; the layout fields still follow.
  if (n > 0) {
    auto offset = [&](std::size_t v) {
      if (wide)
        body.WriteUI32(static_cast<std::uint32_t>(v));
      else
        body.WriteUI16(static_cast<std::uint32_t>(v));
    };
    for (std::size_t o : offsets) offset(o + tableSize);
    offset(tableSize + shapes.GetSize());
    body.Append(shapes);
  }
  // Codes, advances and bounds are parallel arrays: position i in each belongs to outline i, so
  // these loops must keep one order.
  for (const Glyph& g : glyphs_) body.WriteUI16(g.code);
  body.WriteUI16(static_cast<std::uint16_t>(ascent));
  body.WriteUI16(static_cast<std::uint16_t>(descent));
  body.WriteUI16(static_cast<std::uint16_t>(leading));
  for (const Glyph& g : glyphs_) body.WriteUI16(static_cast<std::uint16_t>(g.advance));
  // A glyph without bounds writes a default rectangle to keep the array in step.
  for (const Glyph& g : glyphs_) (g.bounds ? *g.bounds : SwfRect()).Write(body);
  body.WriteUI16(0);  // no kerning records
  Emit(out, SwfTagCode::DefineFont2, body);
}

// Without an own id the base class is told so by the false flag, and the 0 is a mere filler.
SwfDefineFontInfo::SwfDefineFontInfo(std::string name, std::uint16_t fontId, SwfFontEncoding encoding,
                                     bool italic, bool bold, std::optional<std::uint16_t> ownId)
    : SwfCharacterTag(ownId.has_value(), ownId.value_or(0)),
      name_(std::move(name)),
      fontId_(fontId),
      encoding_(encoding),
      italic_(italic),
      bold_(bold) {}

void SwfDefineFontInfo2::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(fontId_);
  WriteName(body, name_);
  body.WriteBits(0, 2);  // reserved
  body.WriteBits(0, 1);  // SmallText
  // Both encoding bits stay 0 whatever encoding_ holds, and WideCodes is set because the codes go
  // out as 16-bit values.
  body.WriteBits(0, 1);  // ShiftJIS
  body.WriteBits(0, 1);  // ANSI
  body.WriteBits(italic_, 1);
  body.WriteBits(bold_, 1);
  body.WriteBits(1, 1);  // WideCodes
  body.WriteUI8(language_);
  for (std::uint16_t c : codes_) body.WriteUI16(c);
  Emit(out, SwfTagCode::DefineFontInfo2, body);
}
