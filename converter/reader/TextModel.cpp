/*
 * Implements the objects that make up a presentation's text: fonts, the runs that cover stretches
 * of a text, rulers, and the TextBox that owns a text with its runs and lists. Runs store only
 * their length, so finding the one at a position means adding up lengths from the start of the
 * list. Copying a box clones what it owns rather than sharing it. Fonts draw their ids from one
 * global counter, so the ids follow the order of construction.
 */
#include "converter/reader/TextModel.h"

#include <cstdio>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"

using platform::base::Le16;

namespace {

uint32_t g_nextFontId = 0;  // unsigned so that running past 2^31 wraps, not overflows

// Walks the runs of a list with the running start of each; the run whose
// count covers the position, or null.
template <class Run>
Run* FindRun(const List& runs, int64_t position, int64_t (*count)(const Run&)) {
  // With counts 5 and 3, position 4 lies in the first run, 5 in the second and 8 in none. A run of
  // count 0 is never found. The sum is 64-bit so that large 32-bit counts add up without overflow.
  int64_t start = 0;
  for (const Run* run : runs.Items<Run>()) {
    if (!run) continue;
    int64_t n = count(*run);
    // The list is const here, but the run is handed out for writing; it still belongs to the list.
    if (start <= position && position < start + n) return const_cast<Run*>(run);
    start += n;
  }
  return nullptr;
}

// Copies every item of the list with its Clone.
void CopyItems(const List& from, List& to) {
  // Null items, and items whose Clone gives null, are left out, so the copy can be shorter than
  // its source.
  for (const Object* o : from.Items())
    if (o)
      if (auto c = o->Clone()) to.Add(std::move(c));
}

// A missing list stays missing rather than becoming an empty one.
std::unique_ptr<List> CopyList(const List* from) {
  if (!from) return nullptr;
  auto to = std::make_unique<List>();
  CopyItems(*from, *to);
  return to;
}

}  // namespace

Font::Font(std::span<const uint8_t> atom) : aFontID(int32_t(g_nextFontId++)) {
  Guarded("Font::Font", [&] {
    // Working on a zero-filled copy lets a short atom through: the bytes it lacks read as 0, which
    // also ends the name.
    uint8_t b[kAtomSize] = {};
    for (size_t i = 0; i < kAtomSize && i < atom.size(); ++i) b[i] = atom[i];
    // The name has at most 32 little-endian units and ends at the first zero: bytes 41 00 72 00 00
    // 00 give "Ar". A name that fills all 32 needs no terminator.
    for (size_t i = 0; i < 32; ++i) {
      char16_t c = char16_t(Le16(b + 2 * i));
      if (c == 0) break;
      pFontNameW.push_back(c);
    }
    pFontName = WideToAnsi(pFontNameW);
    lfCharSet = b[64];
    lfClipPrecision = b[65];
    lfQuality = b[66];
    lfPitchAndFamily = b[67];
  });
}

Font::Font(const std::u16string& name, uint8_t charSet, uint8_t clipPrecision, uint8_t quality,
           uint8_t pitchAndFamily)
    : aFontID(int32_t(g_nextFontId++)),
      pFontName(WideToAnsi(name)),
      pFontNameW(name),
      lfCharSet(charSet),
      lfClipPrecision(clipPrecision),
      lfQuality(quality),
      lfPitchAndFamily(pitchAndFamily) {}

// Fonts already built keep their ids, so setting the counter back while they are in use can give
// out an id twice.
void Font::ResetFontIdCounter(int32_t next) { g_nextFontId = uint32_t(next); }

std::string Font::ToString() const {
  // The text is laid out for an HTML page, where ordinary spaces would collapse, so the indent is
  // made of non-breaking ones.
  const std::string sep = "<br>" + [] {
    std::string s;
    for (int i = 0; i < 25; ++i) s += "&nbsp;";
    return s;
  }();
  return "aFontID: " + std::to_string(aFontID) + sep + "pFontName: " + pFontName + sep +
         "pFontNameW: " + WideToUtf8(pFontNameW) + sep + "lfCharSet: " + std::to_string(lfCharSet) +
         ", lfClipPrecision: " + std::to_string(lfClipPrecision) +
         ", lfQuality: " + std::to_string(lfQuality) +
         ", lfPitchAndFamily: " + std::to_string(lfPitchAndFamily);
}

std::string ParaRun::ToString() const {
  char color[16];
  std::snprintf(color, sizeof color, "%08x", aBulletColor);
  auto n = [](unsigned v) { return std::to_string(v); };
  return " aCharNumber: " + n(aCharNumber) + " , aLevel: " + n(aLevel) + ", aIsBullet: " + n(aIsBullet) +
         ", aBulletFlag: " + n(aBulletFlag) + ", aBulletChar: " + n(aBulletChar) +
         ", aBulletFont: " + n(aBulletFont) + ", aBulletHeight: " + n(aBulletHeight) + ", aBulletColor: 0x" +
         color + ", aLineFeed: " + n(aLineFeed) + ", aUpperDistance: " + n(aUpperDistance) +
         ", aLowerDistance: " + n(aLowerDistance) + ", aTextOffset: " + n(aTextOffset) +
         ", aBulletOffset: " + n(aBulletOffset) + ", aDefaultTab: " + n(aDefaultTab);
}

CharRun::CharRun(int32_t charNumber, uint16_t uibFlags, uint16_t newFont, uint16_t asian, uint16_t symbol,
                 uint16_t newFontSize, uint32_t newFontColor, int16_t script, uint16_t progTagReference)
    : aCharNumber(charNumber),
      aCharUIBFlags(uibFlags),
      aNewFont(newFont),
      aAsian(asian),
      aSymbol(symbol),
      aNewFontSize(newFontSize),
      aNewFontColor(newFontColor),
      aScript(script),
      aProgTagReference(progTagReference) {}

std::string CharRun::ToString() const {
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%04x", aCharUIBFlags);
  return " aCharNumber: " + std::to_string(aCharNumber) + ", aCharUIBFlags: " + flags +
         ", aNewFont: " + std::to_string(aNewFont) + ", aAsian: " + std::to_string(aAsian) +
         ", aSymbol: " + std::to_string(aSymbol) + ", aNewFontSize: " + std::to_string(aNewFontSize) +
         ", _aNewFontColor: " + aNewFontColor.ToString() + ", aScript: " + std::to_string(aScript) +
         ", aProgTagReference: " + std::to_string(aProgTagReference);
}

// Starting at 0xFFFF rather than 0 lets a level that was not filled in be told from an offset of
// 0.
TextRuler::TextRuler() {
  textOffsets.fill(0xFFFF);
  bulletOffsets.fill(0xFFFF);
}

void TextRuler::Log(ConversionLog* log) const {
  Guarded("TextRuler::Log", [&] {
    if (!log || !log->IsLevelOn(3)) return;
    auto levels = [](const std::array<uint16_t, kLevels>& values) {
      std::string line;
      for (int i = 0; i < kLevels; ++i)
        line += "level " + std::to_string(i + 1) + " : " + std::to_string(values[size_t(i)]) + ", ";
      return line;
    };
    log->Debug("Text Offsets: ", 3);
    log->Debug(levels(textOffsets), 3);
    log->Debug("Bullet Offsets: ", 3);
    log->Debug(levels(bulletOffsets), 3);
  });
}

// The base has to be named, because a hand-written copy constructor would otherwise
// default-construct it.
SpecialTextInfo::SpecialTextInfo(const SpecialTextInfo& other) : Object(other) {
  Guarded("SpecialTextInfo::SpecialTextInfo", [&] { CopyItems(other.elements_, elements_); });
}

SpecialTextInfoElement* SpecialTextInfo::GetSpecialTextInfoElement(int64_t position) const {
  return Guarded("SpecialTextInfo::GetSpecialTextInfoElement", [&] {
    // The run type is given explicitly: a lambda does not convert to the function pointer
    // parameter while the compiler still has to deduce that type from it.
    return FindRun<SpecialTextInfoElement>(
        elements_, position, [](const SpecialTextInfoElement& e) { return int64_t(e.GetCount()); });
  });
}

SpecialTextStyle::SpecialTextStyle(const SpecialTextStyle& other) : Object(other) {
  Guarded("SpecialTextStyle::SpecialTextStyle", [&] {
    CopyItems(other.charRuns_, charRuns_);
    CopyItems(other.paraRuns_, paraRuns_);
  });
}

std::string SpecialTextStyle::ToString() const {
  return Guarded("SpecialTextStyle::ToString", [&] {
    std::string s = "Special Character Info: " + charRuns_.ToString(false);
    for (const Object* run : charRuns_.Items())
      if (run) s += "<br>     " + run->ToString();
    s += "<br>Special Paragraph Info: " + paraRuns_.ToString(false);
    for (const Object* run : paraRuns_.Items())
      if (run) s += "<br>     " + run->ToString();
    return s;
  });
}

// Character and paragraph runs divide the text independently, each list counted from position 0,
// so one position can fall in the third character run and the first paragraph run. The result is
// null past the last run.
CharRun* SpecialTextStyle::GetCharRun(int64_t position) const {
  return FindRun<CharRun>(charRuns_, position, [](const CharRun& r) { return int64_t(r.aCharNumber); });
}

ParaRun* SpecialTextStyle::GetParaRun(int64_t position) const {
  return FindRun<ParaRun>(paraRuns_, position, [](const ParaRun& r) { return int64_t(r.aCharNumber); });
}

// The bullet list is created at once; the interactive and field lists are made by their Add
// methods on first use.
TextBox::TextBox() : bullets_(std::make_unique<List>()) {}

TextBox::TextBox(std::u16string text, int32_t textType, uint8_t outlineFlag)
    : text_(std::move(text)),
      textType_(textType),
      outlineFlag_(outlineFlag),
      bullets_(std::make_unique<List>()) {}

// Parts the source has are duplicated, and parts it lacks stay null, the bullet list included.
TextBox::TextBox(const TextBox& other)
    : Object(other), text_(other.text_), textType_(other.textType_), outlineFlag_(other.outlineFlag_) {
  Guarded("TextBox::TextBox", [&] {
    if (other.style_) style_ = std::make_unique<SpecialTextStyle>(*other.style_);
    if (other.special_) special_ = std::make_unique<SpecialTextInfo>(*other.special_);
    if (other.ruler_) ruler_ = std::make_unique<TextRuler>(*other.ruler_);
    interactive_ = CopyList(other.interactive_.get());
    bullets_ = CopyList(other.bullets_.get());
    fields_ = CopyList(other.fields_.get());
  });
}

// Unlike the copy constructor, this leaves out the interactive infos, the bullets and the outline
// flag, which stays as a new box has it.
std::unique_ptr<TextBox> TextBox::CreateHFTextBox() const {
  return Guarded("TextBox::CreateHFTextBox", [&] {
    auto copy = std::make_unique<TextBox>();
    copy->text_ = text_;
    copy->textType_ = textType_;
    if (style_) copy->style_ = std::make_unique<SpecialTextStyle>(*style_);
    if (special_) copy->special_ = std::make_unique<SpecialTextInfo>(*special_);
    if (ruler_) copy->ruler_ = std::make_unique<TextRuler>(*ruler_);
    copy->bullets_.reset();
    // The first field added creates the copy's list, so an empty list in the source is not carried
    // over.
    if (fields_)
      for (const DateTimeInfo* field : fields_->Items<DateTimeInfo>())
        if (field) copy->AddDateTimeInfo(std::make_unique<DateTimeInfo>(*field));
    return copy;
  });
}

void TextBox::AddInteractiveInfo(std::unique_ptr<InteractiveInfo> info) {
  if (!interactive_) interactive_ = std::make_unique<List>();
  interactive_->Add(std::move(info));
}

void TextBox::AddBulletInfo(std::unique_ptr<BulletInfo> info) {
  Guarded("TextBox::AddBulletInfo", [&] {
    // A box made by CreateHFTextBox starts without this list.
    if (!bullets_) bullets_ = std::make_unique<List>();
    bullets_->Add(std::move(info));
  });
}

void TextBox::AddDateTimeInfo(std::unique_ptr<DateTimeInfo> info) {
  Guarded("TextBox::AddDateTimeInfo", [&] {
    if (!fields_) fields_ = std::make_unique<List>();
    fields_->Add(std::move(info));
  });
}

// Takes the text as an argument so that ToString can give it unchanged and Print can pass it
// HTML-escaped. The result as a whole must not be escaped, since the breaks between its parts are
// markup.
std::string TextBox::Describe(const std::string& text) const {
  std::string s = "Printing text, type: " + std::to_string(textType_) + ", wtext: " + text;
  if (style_) s += "\n <br>SpecialTextStyle: " + style_->ToString();
  // The qualified call uses Object's own version, whatever the class overrides.
  if (special_) s += "\n <br>SpecialTextInfo: " + special_->Object::ToString();
  return s;
}

std::string TextBox::ToString() const { return Describe(WideToUtf8(text_)); }

void TextBox::Print(ConversionLog* log) {
  Guarded("TextBox::Print", [&] {
    // The log is a page: the document's text must not become markup in it.
    if (log && log->IsLevelOn(3)) log->Debug(Describe(HtmlEscape(WideToUtf8(text_))), 3);
  });
}

SlideTransition::SlideTransition(std::span<const uint8_t> atom) {
  // Reads a little-endian 32-bit value and takes bytes past the end as 0: E8 03 00 00 gives 1000,
  // and so does an atom that stops after E8 03. An empty atom therefore leaves all four fields at
  // 0.
  auto word = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < atom.size(); ++i) v |= uint32_t(atom[at + i]) << (8 * i);
    return v;
  };
  time = int32_t(word(0));
  soundRef = word(4);
  transitionType = word(8);
  speed = word(12);
}
