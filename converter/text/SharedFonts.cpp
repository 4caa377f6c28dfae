/*
 * Keeps one set of glyph outlines for the whole presentation and writes them as a movie other
 * movies import from. SharedFontsOf makes the store on first request; Glyph prepares a slot and
 * adds each new character to the font, its info and the glyph table together. WriteFontMovie then
 * lends the tags of the used slots to a movie without giving up ownership, so slots can go on
 * growing and the movie can be written again.
 */
#include "converter/text/SharedFonts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "converter/base/WException.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeRecords.h"

namespace {

// A tag the font movie writes while its slot keeps owning it: slots may
// grow further after the movie is written.
class BorrowedTag : public SwfTag {
public:
  explicit BorrowedTag(const SwfTag& tag) : tag_(tag) {}
  void Write(SwfStream& out) const override { tag_.Write(out); }

private:
  // The slot's tag must outlive the movie, which holds just this reference.
  const SwfTag& tag_;
};

constexpr int kFontMovieSize = 533;  // twips: 2.7777777777777777 x 192, truncated

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// Each slot takes two ids of 16 bits. One font at base 1 has four slots and fills ids 1 to 8; the
// highest id that may be handed out is 65535.
SharedFonts::SharedFonts(size_t fontCount, uint32_t baseId) : slots_(fontCount * kStyles), baseId_(baseId) {
  if (!slots_.empty() && uint64_t(baseId) + 2 * uint64_t(slots_.size()) > 0x10000)
    throw WException("The fonts of the presentation leave no character ids for their slots",
                     "first font id " + std::to_string(baseId), "Presentation::CreateFontStyleSlots", 0);
}

std::string SharedFonts::ExportName(size_t fontIndex, int style) {
  std::string name = "VandreliteFont" + std::to_string(fontIndex);
  if (style & kBold) name += 'B';
  if (style & kItalic) name += 'I';
  return name;
}

// Font and info are made separately, each when missing, and the info refers to the font by the id
// set here, so the font comes first.
FontSlot& SharedFonts::Prepare(size_t slot) {
  FontSlot& s = slots_.at(slot);
  if (!s.font) {
    s.characterId = uint16_t(baseId_ + 2 * slot);
    s.font = std::make_unique<SwfDefineFont2>(s.characterId);
  }
  if (!s.info) {
    const int style = int(slot % kStyles);
    s.info = std::make_unique<SwfDefineFontInfo2>(ExportName(slot / kStyles, style), s.characterId,
                                                  SwfFontEncoding::Unicode, (style & kItalic) != 0,
                                                  (style & kBold) != 0, uint16_t(s.characterId + 1));
  }
  return s;
}

const CCodeTable::Entry& SharedFonts::Glyph(size_t slot, uint16_t code, FontSpec& spec,
                                            const GlyphSource& source) {
  FontSlot& s = Prepare(slot);
  if (auto found = s.entryOf.find(code); found != s.entryOf.end()) return s.glyphs.Entries()[found->second];
  auto shape = std::make_unique<SwfShape>();
  const int16_t advance = source(code, spec, shape.get());
  // The font takes ownership of the shape, while the glyph table keeps this plain pointer to it;
  // the pointer has to be taken before the move.
  SwfShape* kept = shape.get();
  s.font->AddGlyph(std::move(shape), code, advance, std::nullopt);
  s.info->AddCode(code);
  s.glyphs.put_gdata(code, advance, kept);
  // The index is that of the entry just appended, so this line must follow put_gdata.
  s.entryOf.emplace(code, s.glyphs.Entries().size() - 1);
  return s.glyphs.Entries().back();
}

std::string SharedFonts::WriteFontMovie(const std::string& exportFolder, const std::string& name) const {
  constexpr const char* kWhere = "Presentation::ExportFonts";
  if (!IsBareName(name)) throw WException("The font movie's name is not a bare file name", name, kWhere, 2);
  const std::filesystem::path folder = std::filesystem::path(exportFolder) / "fonts";
  std::error_code error;
  // Makes one level only, so the export folder must exist already; a fonts folder left by an
  // earlier run is no error.
  std::filesystem::create_directory(folder, error);
  if (error)
    throw WException("Could not make the fonts folder: " + error.message(), folder.string(), kWhere, 2);
  SwfMovie movie;
  auto exports = std::make_unique<SwfExportAssets>();
  for (size_t slot = 0; slot < slots_.size(); ++slot) {
    const FontSlot& s = slots_[slot];
    // A slot that was prepared but not marked as used stays out of the movie.
    if (!s.used || !s.font || !s.info) continue;
    movie.AddTag(std::make_unique<BorrowedTag>(*s.font));
    movie.AddTag(std::make_unique<BorrowedTag>(*s.info));
    exports->AddAsset(
        std::make_unique<SwfAssetEntry>(s.characterId, ExportName(slot / kStyles, int(slot % kStyles))));
  }
  movie.AddTag(std::move(exports));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const std::string path = (folder / (name + ".swf")).string();
  if (!movie.Save(path, kFontMovieSize, kFontMovieSize, 25, 6, 0, false))
    throw WException("Could not write the font movie: " + movie.SaveError(), path, kWhere, 2);
  return path;
}

SharedFonts& SharedFontsOf(Presentation& presentation) {
  // A store of another type counts as missing and is replaced below.
  if (auto* fonts = dynamic_cast<SharedFonts*>(presentation.sharedFonts.get())) return *fonts;
  auto made =
      std::make_unique<SharedFonts>(size_t(std::max(0, presentation.fonts.Count())), presentation.charIdBase);
  SharedFonts& out = *made;
  presentation.sharedFonts = std::move(made);
  return out;
}
