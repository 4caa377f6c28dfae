/*
 * Keeps one font's glyphs in a flat list searched by character code: put_gdata appends without
 * looking for duplicates, and the lookups scan from the front.
 */
#include "converter/fonts/CCodeTable.h"

#include "converter/base/WException.h"
#include "converter/swf/SwfShapeRecords.h"

void CCodeTable::put_gdata(std::uint16_t code, std::int16_t advance, SwfShape* glyph) {
  Guarded("CCodeTable::put_gdata", [&] {
    // The index is the size before the push, so the first glyph gets 0, the second 1, and an
    // entry's index equals its position.
    entries_.push_back(Entry{static_cast<int>(entries_.size()), code, advance, glyph});
  });
}

void CCodeTable::GetGlyphInfo(std::uint16_t code, int& glyphIndex, std::int16_t& advance) const {
  glyphIndex = -1;
  advance = 0;
  for (const Entry& e : entries_)
    if (e.code == code) glyphIndex = e.glyphIndex, advance = e.advance;
}

SwfShape* CCodeTable::get_glyphDef(std::uint16_t code, std::unique_ptr<SwfShape>& made) {
  return Guarded("CCodeTable::get_glyphDef", [&]() -> SwfShape* {
    for (const Entry& e : entries_)
      if (e.code == code) return e.glyph;
    made = std::make_unique<SwfShape>();
    made->AddRecord(std::make_unique<SwfEndShapeRecord>());
    return made.get();
  });
}

bool CCodeTable::HasCode(std::uint16_t code) const {
  for (const Entry& e : entries_)
    if (e.code == code) return true;
  return false;
}
