#pragma once
// Fonts as the converter uses them: a face chosen by name, weight and slant,
// its glyph outlines as polygons of straight and quadratic records in 16.16
// fixed point (y up), its ABC widths, text metrics and raw font tables.
//
// Sizes follow the Windows convention: a negative height is the character
// (em) height, a positive one the cell height (ascent + descent).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::gdi {

struct LogFont {
  int height = 0;
  int width = 0;
  int escapement = 0;   // tenths of a degree
  int orientation = 0;  // tenths of a degree
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::u16string faceName;
};

// 16.16 fixed point; the integer part is the value shifted right by 16.
struct PointFx {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PointFx&) const = default;
};

enum class CurveType { Line = 1, QSpline = 2 };

// A line record holds the points its lines go to; a quadratic B-spline
// record holds control points with its end point last (between two control
// points lies an implied on-curve midpoint).
struct OutlineCurve {
  CurveType type = CurveType::Line;
  std::vector<PointFx> points;
};

// One closed contour: from the start point through the records, and back.
struct OutlinePolygon {
  PointFx start;
  std::vector<OutlineCurve> curves;
};

struct AbcWidth {
  int a = 0;       // space before the glyph's black box
  unsigned b = 0;  // width of the black box
  int c = 0;       // space after it
  int Advance() const { return a + static_cast<int>(b) + c; }
};

struct TextMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 400;
  bool italic = false;
};

class Face;  // a loaded font file, shared between fonts of the same file

class Font {
public:
  // Resolves the face name (with the substitutions and the rule below) to a
  // font file; null when no font file can be loaded at all.
  static std::unique_ptr<Font> Create(const LogFont& lf);
  // The first face of the given font file, whatever lf's face name says;
  // null when the file cannot be loaded.
  static std::unique_ptr<Font> FromFile(const std::string& path, const LogFont& lf);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const LogFont& Description() const { return lf_; }
  const std::string& FilePath() const;
  std::string FamilyName() const;  // UTF-8
  double EmSize() const { return em_; }

  // The glyph of a character; a character the face lacks gives the face's
  // missing-glyph outline. False when the glyph cannot be loaded.
  bool GlyphOutline(std::uint32_t code, std::vector<OutlinePolygon>& out) const;
  // The same outline made once per glyph and size and shared (within a
  // budget, for the run): null where GlyphOutline gives false.
  std::shared_ptr<const std::vector<OutlinePolygon>> SharedGlyphOutline(std::uint32_t code) const;
  // ABC widths of codes first..last into out (last - first + 1 entries).
  bool CharAbcWidths(std::uint32_t first, std::uint32_t last, AbcWidth* out) const;
  TextMetrics Metrics() const;
  // A raw table of the font file ("cmap", "OS/2" ...); nothing when the
  // file has no such table.
  std::optional<std::vector<std::uint8_t>> FontData(const char tag[4]) const;
  // The same table read once per font file and shared by every font of the
  // file (null when the file has none): for callers that ask again and again.
  std::shared_ptr<const std::vector<std::uint8_t>> SharedFontData(const char tag[4]) const;
  // The face maps the character to a glyph of its own.
  bool HasGlyph(std::uint32_t code) const;
  // How many glyphs of the font's file FreeType has loaded in this process:
  // each glyph once, however many fonts of the file measure and draw it.
  std::size_t LoadedGlyphCount() const;

private:
  Font(const LogFont& lf, std::shared_ptr<Face> face, double em);
  static std::unique_ptr<Font> Load(const std::string& path, int index, const LogFont& lf);
  std::uint32_t GlyphIndex(std::uint32_t code) const;
  double Scale() const;

  LogFont lf_;
  std::shared_ptr<Face> face_;
  double em_;
};

// The object selected into a drawing context; holds, never owns.
class DeviceContext {
public:
  Font* SelectFont(Font* f) {
    Font* old = font_;
    font_ = f;
    return old;
  }
  Font* SelectedFont() const { return font_; }

private:
  Font* font_ = nullptr;
};

// How a description's face becomes a font file, one rule for measuring and
// drawing alike:
// - the face itself, when the machine has it (the families of Debian's
//   fonts-liberation, fonts-dejavu-core, fonts-crosextra-carlito and
//   -caladea from those packages' own files, not fonts-liberation2's, say;
//   any other face the file fontconfig has under that very name);
// - else its metric-compatible substitute (case-insensitive): "Arial",
//   "Times New Roman", "Courier New" and "Arial Narrow" become "Liberation
//   Sans", "Liberation Serif", "Liberation Mono" and "Liberation Sans
//   Narrow" (and "Helvetica", "Times", "Courier" and the Nimbus faces the
//   same), "Calibri" and "Cambria" become "Carlito" and "Caladea", and
//   "Arial Unicode MS" the wide-coverage face ("DejaVu Sans" unless set, by
//   SetFaceSubstitute or by the environment variable FENWRIGHT_WIDE_FONT);
//   the wider sans faces ("Verdana", "Tahoma", "Geneva", "Lucida Sans
//   (Unicode)", "Bitstream Vera Sans") become "DejaVu Sans", "Georgia"
//   "DejaVu Serif";
// - else the stand-in of the kind of face the description's pitch and
//   family byte tells: Liberation Serif for a roman face, Liberation Mono
//   for a modern or fixed-pitch one, Liberation Sans for a swiss one, and
//   DejaVu Sans for a symbol character set or a face of no known kind.
// Only where those packages' files are missing does fontconfig's best match
// for the name decide, so that output does not change with the font
// packages a machine happens to have.
void SetFaceSubstitute(const std::u16string& from, const std::u16string& to);
void ResetFaceSubstitutes();
std::u16string SubstituteFace(const std::u16string& name);

}  // namespace platform::gdi
