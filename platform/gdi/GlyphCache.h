#pragma once
// The glyphs of one face as FreeType gives them in font units (and the
// face's raw tables), each loaded
// once for the life of the face (inside the gdi layer only; the face's lock
// guards it). Measuring and drawing at any size scale what is kept here by
// arithmetic, so a run that asks for the same glyphs at many sizes, for
// their widths and for their outlines, loads each glyph once.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Font.h"

namespace platform::gdi {

struct UnscaledPoint {
  double x, y;
  bool on;  // on the curve; otherwise a quadratic control point
};

struct UnscaledGlyph {
  bool loaded = false;     // FreeType could load the glyph
  bool outline = false;    // it has an outline
  bool wellFormed = true;  // every contour ends inside the outline's points
  FT_Pos advance = 0, bearingX = 0, width = 0;
  // The contours of two points or more, up to the first malformed one;
  // cubic segments (PostScript outlines) already made one quadratic each.
  std::vector<std::vector<UnscaledPoint>> contours;
};

class GlyphCache {
public:
  // The glyph of a glyph index, loaded on first use. The reference stays
  // valid for the life of the cache.
  const UnscaledGlyph& Get(FT_Face face, FT_UInt index);

  // The ABC widths of codes 0..255 at one scale, made once per scale; the
  // table's ok is false when a glyph of it cannot be loaded. index maps a
  // code to its glyph index.
  struct Table {
    bool ok = true;
    std::array<AbcWidth, 256> widths{};
  };
  template <class IndexOf>
  const Table& Table256(FT_Face face, double scale, IndexOf index) {
    auto [it, made] = tables_.try_emplace(scale);
    if (made)
      for (unsigned c = 0; c < 256 && it->second.ok; ++c)
        it->second.ok = Abc(face, index(c), scale, it->second.widths[c]);
    return it->second;
  }

  // One glyph's ABC widths at a scale (font units to pixels); false when
  // the glyph cannot be loaded.
  bool Abc(FT_Face face, FT_UInt index, double scale, AbcWidth& out);

  // How many glyphs FreeType has loaded for this cache.
  std::size_t Loads() const { return loads_; }

  // Scaled outlines kept by glyph index and scale; past the budget of
  // points the oldest are given up.
  using Outline = std::shared_ptr<const std::vector<OutlinePolygon>>;
  Outline* FindOutline(FT_UInt index, double scale);
  void KeepOutline(FT_UInt index, double scale, Outline outline);

  // A raw table of the face, read on first use; null when there is none.
  std::shared_ptr<const std::vector<std::uint8_t>> RawTable(FT_Face face, FT_ULong tag);

private:
  std::map<FT_ULong, std::shared_ptr<const std::vector<std::uint8_t>>> rawTables_;
  std::map<std::pair<FT_UInt, double>, Outline> outlines_;
  std::size_t outlinePoints_ = 0;
  std::unordered_map<FT_UInt, UnscaledGlyph> glyphs_;  // nodes: references stay valid
  std::map<double, Table> tables_;
  std::size_t loads_ = 0;
};

}  // namespace platform::gdi
