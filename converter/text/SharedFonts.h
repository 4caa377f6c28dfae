#pragma once
// The presentation-wide fonts of static text. Every font of the
// presentation's font list has four style slots (bit 0 bold, bit 1
// italic); a slot holds the DefineFont2 and DefineFontInfo2 of its glyphs,
// the glyph table and the character id the movies import it by. A slot is
// made by the first shape that uses it and grows with every new character
// any later shape shows, so each glyph is drawn once for the whole run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter/fonts/CCodeTable.h"
#include "converter/fonts/FontSpec.h"
#include "converter/reader/Presentation.h"
#include "converter/swf/SwfFontTags.h"

// The outline (em 1024) of one character into the shape; its advance.
using GlyphSource = std::function<int16_t(uint16_t code, FontSpec& spec, SwfShape* glyph)>;

struct FontSlot {
  std::unique_ptr<SwfDefineFont2> font;
  std::unique_ptr<SwfDefineFontInfo2> info;
  CCodeTable glyphs;
  // Code to its entry in the glyph table, so a look-up does not walk it.
  std::unordered_map<uint16_t, size_t> entryOf;
  uint16_t characterId = 0;
  bool used = false;
};

class SharedFonts : public SharedFontStore {
public:
  static constexpr int kStyles = 4;
  static constexpr int kBold = 1, kItalic = 2;

  // Slots for `fontCount` fonts; slot s takes the ids base + 2s (font) and
  // base + 2s + 1 (font info), which the presentation keeps free.
  SharedFonts(size_t fontCount, uint32_t baseId);

  size_t SlotCount() const { return slots_.size(); }
  // Null for a slot outside the table.
  FontSlot* Slot(size_t slot) { return slot < slots_.size() ? &slots_[slot] : nullptr; }
  // "VandreliteFont<index>" with "B" for bold and "I" for italic.
  static std::string ExportName(size_t fontIndex, int style);
  // Makes the slot's font and font info on first use; the slot must exist.
  FontSlot& Prepare(size_t slot);
  // The glyph table entry of the code, drawn by the source into the slot's
  // font the first time the slot shows it.
  const CCodeTable::Entry& Glyph(size_t slot, uint16_t code, FontSpec& spec, const GlyphSource& source);

  // The font movie every text movie imports its fonts from:
  // "<folder>/fonts/<name>.swf" with the font and font info of every used
  // slot and an export entry under its export name, 533 x 533 twips, 25
  // frames per second, version 6, uncompressed. The slots keep their tags.
  // Returns the path written; throws when the name is not a bare file name
  // or the file cannot be written.
  std::string WriteFontMovie(const std::string& exportFolder, const std::string& name) const;

private:
  std::vector<FontSlot> slots_;
  uint32_t baseId_;
};

// The presentation's shared fonts, made for its font list when missing.
SharedFonts& SharedFontsOf(Presentation& presentation);
