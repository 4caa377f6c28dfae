#pragma once
// The glyph table of one embedded font: character codes in the order they
// were put, with glyph index, advance (em 1024) and glyph shape. The shapes
// are not owned: the caller hands them to the font definition.
#include <cstdint>
#include <memory>
#include <vector>

class SwfShape;

class CCodeTable {
public:
  struct Entry {
    int glyphIndex;
    std::uint16_t code;
    std::int16_t advance;
    SwfShape* glyph;
  };

  void put_gdata(std::uint16_t code, std::int16_t advance, SwfShape* glyph);
  // Index and advance of the last entry with the code; -1 and 0 without one.
  void GetGlyphInfo(std::uint16_t code, int& glyphIndex, std::int16_t& advance) const;
  // The shape of the first entry with the code; without one a new shape
  // holding only an end record, handed to the caller in `made` (it is not
  // put in the table) and returned as well.
  SwfShape* get_glyphDef(std::uint16_t code, std::unique_ptr<SwfShape>& made);
  bool HasCode(std::uint16_t code) const;

  int GetCount() const { return static_cast<int>(entries_.size()); }
  const std::vector<Entry>& Entries() const { return entries_; }
  // Iteration in insertion order.
  const Entry* First() {
    cursor_ = 0;
    return Next();
  }
  const Entry* Next() { return cursor_ < entries_.size() ? &entries_[cursor_++] : nullptr; }

private:
  std::vector<Entry> entries_;
  std::size_t cursor_ = 0;
};
