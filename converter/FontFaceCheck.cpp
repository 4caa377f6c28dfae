/*
 * Loads a font with the attributes of a presentation font and reports the face obtained, answering
 * with the requested name where the replacement is an intended one.
 */
#include "converter/FontFaceCheck.h"

#include "platform/gdi/Font.h"
#include "shared/TextConversion.h"

namespace {
constexpr uint8_t kTrueTypeOnlyPrecision = 7;
constexpr size_t kMaxFaceName = 31;
}  // namespace

std::u16string ChosenFontFace(const ModelFont& font) {
  platform::gdi::LogFont lf;
  lf.height = 24;
  lf.weight = 400;
  lf.charSet = font.charSet;
  lf.outPrecision = kTrueTypeOnlyPrecision;
  lf.clipPrecision = font.clipPrecision;
  lf.quality = font.quality;
  lf.pitchAndFamily = font.pitchAndFamily;
  lf.faceName = font.wideName.empty() ? AnsiToWide(font.name) : font.wideName;
  std::unique_ptr<platform::gdi::Font> made = platform::gdi::Font::Create(lf);
  if (!made) return u"";
  std::u16string chosen = Utf8ToWide(made->FamilyName()).substr(0, kMaxFaceName);
  if (chosen == platform::gdi::SubstituteFace(lf.faceName).substr(0, kMaxFaceName)) return lf.faceName;
  return chosen;
}
