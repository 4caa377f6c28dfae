#include "platform/gdi/Font.h"
#include "platform/base/AsciiCase.h"
#include "platform/gdi/FaceImpl.h"
#include "platform/gdi/StandInFaces.h"
#include "platform/codepage/CodePage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace platform::gdi {

namespace {

struct Registry {
  std::mutex lock;
  FT_Library library = nullptr;
  FcConfig* config = nullptr;  // loaded once, kept for the life of the process
  // Faces stay loaded: a run asks for the same few fonts again and again.
  std::map<std::pair<std::string, int>, std::shared_ptr<Face>> faces;
  // Answers by family, weight, slant and kind of face.
  std::map<std::tuple<std::string, int, bool, int>, std::pair<std::string, int>> matches;
  std::map<std::u16string, std::u16string> substitutes;
};

void DefaultSubstitutes(std::map<std::u16string, std::u16string>& m) {
  m = {// Metric-compatible faces.
       {u"arial", u"Liberation Sans"},
       {u"helvetica", u"Liberation Sans"},
       {u"nimbus sans l", u"Liberation Sans"},
       {u"times new roman", u"Liberation Serif"},
       {u"times", u"Liberation Serif"},
       {u"nimbus roman no9 l", u"Liberation Serif"},
       {u"courier new", u"Liberation Mono"},
       {u"courier", u"Liberation Mono"},
       {u"arial narrow", u"Liberation Sans Narrow"},
       {u"calibri", u"Carlito"},
       {u"cambria", u"Caladea"},
       {u"arial unicode ms", u"DejaVu Sans"},
       // The wide humanist faces: DejaVu's letters are drawn to their
       // widths, Liberation's would wrap lines a word later.
       {u"verdana", u"DejaVu Sans"},
       {u"tahoma", u"DejaVu Sans"},
       {u"bitstream vera sans", u"DejaVu Sans"},
       {u"lucida sans unicode", u"DejaVu Sans"},
       {u"lucida sans", u"DejaVu Sans"},
       {u"lucida grande", u"DejaVu Sans"},
       {u"geneva", u"DejaVu Sans"},
       {u"georgia", u"DejaVu Serif"},
       {u"bitstream vera serif", u"DejaVu Serif"}};
  // The wide-coverage face can be set for the whole process.
  if (const char* wide = std::getenv("FENWRIGHT_WIDE_FONT"); wide && *wide) {
    std::u16string name;
    for (const char* p = wide; *p; ++p) name += static_cast<char16_t>(static_cast<unsigned char>(*p));
    m[u"arial unicode ms"] = name;
  }
}

Registry& Reg() {
  static Registry* r = [] {
    auto* reg = new Registry;
    DefaultSubstitutes(reg->substitutes);
    return reg;
  }();
  return *r;
}

FcConfig* Config() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.config) {
    r.config = FcInitLoadConfigAndFonts();
    // Hand fontconfig's caches back at exit, so leak checkers see none.
    std::atexit([] {
      FcConfigDestroy(Reg().config);
      Reg().config = nullptr;
      FcFini();
    });
  }
  return r.config;
}

// A family name as fontconfig compares them: without blanks, in one case.
std::string FamilyKey(const char* name) {
  std::string key;
  for (const char* p = name; *p; ++p)
    if (*p != ' ') key += base::AsciiLower(*p);
  return key;
}

// The match is a face of the family asked for, not one fontconfig put in
// its place.
bool HasFamily(FcPattern* match, const std::string& family) {
  const std::string wanted = FamilyKey(family.c_str());
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FamilyKey(reinterpret_cast<const char*>(name)) == wanted) return true;
  return false;
}

// Asks fontconfig for the file that best matches family, weight and slant;
// with exact, only a face of that very family will do.
bool MatchFile(const std::string& family, int weight, bool italic, bool exact, std::string& path,
               int& index) {
  FcConfig* config = Config();
  if (!config) return false;
  FcPattern* pat = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT,
                      FcWeightFromOpenType(weight <= 0     ? 400
                                           : weight > 1000 ? 1000
                                                           : weight));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
            (!exact || HasFamily(match, family));
  if (ok) path = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcPatternDestroy(match);
  return ok;
}

// The kind of face a font description asks for, from its character set and
// its pitch and family byte: what decides the stand-in of a face the
// machine lacks.
enum class FaceKind { Unknown, Serif, Sans, Mono, Symbol };

constexpr std::uint8_t kSymbolCharSet = 2;
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kRomanFamily = 0x10, kSwissFamily = 0x20, kModernFamily = 0x30;

FaceKind KindOf(const LogFont& lf) {
  if (lf.charSet == kSymbolCharSet) return FaceKind::Symbol;
  const std::uint8_t family = lf.pitchAndFamily & 0xF0;
  if (family == kModernFamily || (lf.pitchAndFamily & 3) == kFixedPitch) return FaceKind::Mono;
  if (family == kRomanFamily) return FaceKind::Serif;
  if (family == kSwissFamily) return FaceKind::Sans;
  return FaceKind::Unknown;
}

const char* StandInFamilyOf(FaceKind kind) {
  switch (kind) {
    case FaceKind::Serif:
      return kSerifFamily;
    case FaceKind::Sans:
      return kSansFamily;
    case FaceKind::Mono:
      return kMonoFamily;
    default:
      // Symbol faces show their characters through the wide-coverage face
      // once the text layer has mapped them to Unicode.
      return kDefaultFamily;
  }
}

// The font file of a face, in this order: the face itself (a stand-in
// family's fixed file, else the file fontconfig has under that very name);
// its metric-compatible substitute; the stand-in of its kind (serif, sans
// serif, fixed pitch); the default family. What fontconfig would put in
// place of a missing face depends on the packages installed, so it decides
// only where the fixed files are missing (another layout of the font
// folders).
bool ResolveFile(const std::string& family, const std::string& substitute, FaceKind kind, int weight,
                 bool italic, std::string& path, int& index) {
  index = 0;
  path = StandInFile(family, weight, italic);
  if (!path.empty()) return true;
  if (!family.empty() && MatchFile(family, weight, italic, true, path, index)) return true;
  if (substitute != family) {
    path = StandInFile(substitute, weight, italic);
    if (!path.empty()) return true;
    if (!substitute.empty() && MatchFile(substitute, weight, italic, true, path, index)) return true;
  }
  path = StandInFile(StandInFamilyOf(kind), weight, italic);
  if (!path.empty()) return true;
  path = StandInFile(kDefaultFamily, weight, italic);
  if (!path.empty()) return true;
  return MatchFile(family, weight, italic, false, path, index);
}

std::shared_ptr<Face> LoadFace(const std::string& path, int index) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.library && FT_Init_FreeType(&r.library) != 0) return nullptr;
  auto& slot = r.faces[{path, index}];
  if (slot) return slot;
  FT_Face face = nullptr;
  if (FT_New_Face(r.library, path.c_str(), index, &face) != 0) return nullptr;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
  auto f = std::make_shared<Face>(face, path);
  slot = f;
  return f;
}

// Em size in pixels for a Windows height.
double EmFor(int height, FT_Face face) {
  if (height < 0) return -static_cast<double>(height);
  const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double cell = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinAscent + os2->usWinDescent
                                                                : face->ascender - face->descender;
  if (cell <= 0) cell = face->units_per_EM;
  double h = height == 0 ? 16.0 : height;  // 0 asks for the default size
  return h * face->units_per_EM / cell;
}

}  // namespace

void SetFaceSubstitute(const std::u16string& from, const std::u16string& to) {
  std::lock_guard<std::mutex> g(Reg().lock);
  Reg().substitutes[base::AsciiLower(from)] = to;
  Reg().matches.clear();
}

void ResetFaceSubstitutes() {
  std::lock_guard<std::mutex> g(Reg().lock);
  DefaultSubstitutes(Reg().substitutes);
  Reg().matches.clear();
}

std::u16string SubstituteFace(const std::u16string& name) {
  std::lock_guard<std::mutex> g(Reg().lock);
  auto it = Reg().substitutes.find(base::AsciiLower(name));
  return it == Reg().substitutes.end() ? name : it->second;
}

// The font file of a description, remembered once found.
static bool FindFile(const LogFont& lf, std::string& path, int& index) {
  const std::string family = platform::codepage::Utf16ToUtf8(lf.faceName);
  const FaceKind kind = KindOf(lf);
  auto key = std::make_tuple(family, lf.weight, lf.italic, static_cast<int>(kind));
  {
    std::lock_guard<std::mutex> g(Reg().lock);
    auto it = Reg().matches.find(key);
    if (it != Reg().matches.end()) {
      path = it->second.first, index = it->second.second;
      return true;
    }
  }
  const std::string substitute = platform::codepage::Utf16ToUtf8(SubstituteFace(lf.faceName));
  if (!ResolveFile(family, substitute, kind, lf.weight, lf.italic, path, index)) return false;
  std::lock_guard<std::mutex> g(Reg().lock);
  Reg().matches[key] = {path, index};
  return true;
}

std::unique_ptr<Font> Font::Create(const LogFont& lf) {
  std::string path;
  int index = 0;
  if (!FindFile(lf, path, index)) return nullptr;
  return Load(path, index, lf);
}

std::unique_ptr<Font> Font::FromFile(const std::string& path, const LogFont& lf) { return Load(path, 0, lf); }

std::unique_ptr<Font> Font::Load(const std::string& path, int index, const LogFont& lf) {
  auto face = LoadFace(path, index);
  if (!face) return nullptr;
  double em = EmFor(lf.height, face->face);
  return std::unique_ptr<Font>(new Font(lf, std::move(face), em));
}

Font::Font(const LogFont& lf, std::shared_ptr<Face> face, double em)
    : lf_(lf), face_(std::move(face)), em_(em) {}
Font::~Font() = default;

const std::string& Font::FilePath() const { return face_->path; }
std::string Font::FamilyName() const { return face_->face->family_name ? face_->face->family_name : ""; }
double Font::Scale() const { return em_ / face_->face->units_per_EM; }

std::uint32_t Font::GlyphIndex(std::uint32_t code) const {
  FT_Face f = face_->face;
  FT_UInt g = FT_Get_Char_Index(f, code);
  // Symbol fonts keep their characters at 0xF000 and above.
  if (g == 0 && f->charmap && f->charmap->encoding == FT_ENCODING_MS_SYMBOL && code < 0x100)
    g = FT_Get_Char_Index(f, code | 0xF000);
  return g;
}

bool Font::HasGlyph(std::uint32_t code) const {
  std::lock_guard<std::mutex> g(face_->lock);
  return GlyphIndex(code) != 0;
}

std::optional<std::vector<std::uint8_t>> Font::FontData(const char tag[4]) const {
  std::lock_guard<std::mutex> g(face_->lock);
  FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
  FT_ULong len = 0;
  if (FT_Load_Sfnt_Table(face_->face, t, 0, nullptr, &len) != 0) return std::nullopt;
  std::vector<std::uint8_t> out(len);
  if (len && FT_Load_Sfnt_Table(face_->face, t, 0, out.data(), &len) != 0) return std::nullopt;
  return out;
}

TextMetrics Font::Metrics() const {
  std::lock_guard<std::mutex> g(face_->lock);
  FT_Face f = face_->face;
  double s = Scale();
  const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  double asc = os2 ? os2->usWinAscent : f->ascender;
  double desc = os2 ? os2->usWinDescent : -f->descender;
  TextMetrics tm;
  tm.ascent = static_cast<int>(std::lround(asc * s));
  tm.descent = static_cast<int>(std::lround(desc * s));
  tm.height = tm.ascent + tm.descent;
  tm.internalLeading = tm.height - static_cast<int>(std::lround(em_));
  double gap = f->height - (f->ascender - f->descender);
  tm.externalLeading = gap > 0 ? static_cast<int>(std::lround(gap * s)) : 0;
  tm.aveCharWidth = os2 ? static_cast<int>(std::lround(os2->xAvgCharWidth * s)) : 0;
  tm.maxCharWidth = static_cast<int>(std::lround(f->max_advance_width * s));
  tm.weight = os2 ? os2->usWeightClass : lf_.weight;
  tm.italic = lf_.italic;
  return tm;
}

}  // namespace platform::gdi
