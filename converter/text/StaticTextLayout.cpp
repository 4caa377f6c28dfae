/*
 * Turns the text of a shape into positioned pieces, lines and bullets, measured in twips. The text
 * is cut into paragraphs and then into pieces of one style and one word; lines are filled from
 * these, and the pieces are placed across, down and by alignment. The steps share the paragraph,
 * piece and line lists, and each one relies on values the earlier ones left there. Run keeps the
 * order and hands the result out once. The anchor shift is returned beside the pieces and not
 * added to them.
 */
#include "converter/text/StaticTextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "converter/fonts/SymbolFaces.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/List.h"
#include "converter/reader/Shape.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"

namespace {

// A 16-bit field with this value is not given, and the next source is asked: run, then level, then
// a fixed default.
constexpr uint16_t kUnset = 0xFFFF;
// A height of 18 points makes 400 twips here.
constexpr double kTwipsPerPoint = 200.0 / 9;
constexpr char16_t kTab = 9, kLineFeed = 10, kVerticalTab = 11, kReturn = 13;
constexpr uint16_t kJapanese = 0x11;  // primary language of Windows language ids

enum class CharClass { Plain, Wide, Symbol };

// The symbol range is tested first because it also lies above 0x2000. The second range takes in
// Greek, so a Greek letter is Wide while a Cyrillic one such as 0x0416 is Plain.
CharClass ClassOf(char16_t c) {
  if (c >= 0xF000 && c < 0xF100) return CharClass::Symbol;
  if (c >= 0x2000 || (c >= 880 && c < 1025)) return CharClass::Wide;
  return CharClass::Plain;
}

// A word ends after one of these, and the character stays with the word before it.
bool IsBreak(char16_t c) {
  return c == u' ' || c == u'-' || c == kTab || c == kLineFeed || c == kReturn || c == kVerticalTab ||
         c == 0x2013 || c == 0x2014 || c == 0x2015;
}

bool IsLineStartExcluded(char16_t c) {
  static constexpr std::u16string_view kSet =
      u"!%)]};:,.?\u201D\u2019\u3002\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF61";
  return kSet.find(c) != std::u16string_view::npos;
}

// A wide character followed by one of these stays on the same line with it; other wide characters
// may be parted anywhere.
bool IsJoin(char16_t c) {
  return c == 0x2312 || c == 0xFFE2 || c == 0x21D2 || c == 0x21D4 || (c >= 0x2200 && c <= 0x22F1);
}

// A vertical tab is left out on purpose of the rule: it ends the line but not the paragraph.
bool EndsParagraph(char16_t c) { return c == kReturn || c == kLineFeed; }

// A piece while the layout works on it.
struct Piece {
  StaticTextItem item;
  // Counts from 1, so the record is paras_[paragraph - 1]; lineIndex below counts from 0.
  int32_t paragraph = 1;
  bool tab = false;
  double trimmedWidth = 0;  // without a trailing break character
  double ascent = 0;        // the face's ascent above the baseline, twips; 0 when not known
  size_t lineIndex = 0;
  bool japanese = false;
};

// The values of one paragraph.
struct Paragraph {
  uint16_t alignment = 0;
  // Zero or more is a percentage of the text size, a negative value an absolute distance. Space
  // turns the copies in the lines into twips.
  int16_t lineSpacing = 100, spaceBefore = 0, spaceAfter = 0;
  // firstStart is where the first line's text begins, after any bullet; later lines begin at
  // textX.
  double textX = 0, bulletX = 0, firstStart = 0;
  int32_t level = 0;
  std::unique_ptr<StaticTextItem> bullet;
  // Bit 1: the bullet has its own colour; bit 2: its own height; bit 4: its text is a number.
  // Finish reads the first two to decide what the bullet takes from the text.
  uint8_t flags = 0;
  const BulletPicture* picture = nullptr;
  uint16_t pictureUse = 0;
};

// The style a character run gives.
struct RunStyle {
  FontSpec font;
  SwfColor color{255, 255, 255, 255};
  uint16_t fontIndex = 0, asian = kUnset, symbol = kUnset;
  uint16_t progTag = kUnset;
};

class Layout {
public:
  // The font list is turned into a table indexed by font id. Gaps hold null, ids outside 16 bits
  // are skipped, and of two fonts with one id the first stays.
  explicit Layout(const TextLayoutInput& in)
      : in_(in), measurer_(in.measurer ? *in.measurer : DefaultTextMeasurer()) {
    const TextBox* box = in.textBox;
    style_ = box ? box->GetStyle() : nullptr;
    ruler_ = box ? box->GetRuler() : nullptr;
    left_ = in.rectLeft + in.marginLeft;
    right_ = in.rectRight - in.marginRight;
    top_ = in.rectTop + in.marginTop;
    if (in.fonts)
      for (const Font* f : in.fonts->Items<Font>())
        if (f && f->aFontID >= 0 && size_t(f->aFontID) < 0x10000) {
          if (fonts_.size() <= size_t(f->aFontID)) fonts_.resize(size_t(f->aFontID) + 1, nullptr);
          if (!fonts_[size_t(f->aFontID)]) fonts_[size_t(f->aFontID)] = f;
        }
  }

  // Bullets come before the line break because they push the first line's start to the right.
  // Spacing needs the finished lines, the vertical placing needs the spacing, and Align and Anchor
  // need the greatest line width that PlaceHorizontally finds. The result is moved out, so an
  // object can run once.
  TextLayout Run() {
    MakeTabs();
    MakeParagraphs();
    MakePieces();
    MakeBullets();
    BreakLines();
    Space();
    PlaceHorizontally();
    PlaceVertically();
    Align();
    Anchor();
    Finish();
    for (auto& p : pieces_) out_.pieces.push_back(std::move(p.item));
    return std::move(out_);
  }

private:
  // Levels beyond the table are clamped to its ends; without a style sheet the answer is null and
  // the callers use their own defaults.
  const CharLevel* CharLevelOf(int level) const {
    return in_.chars ? &in_.chars->Level(std::clamp(level, 0, kStyleLevels - 1)) : nullptr;
  }
  const ParaLevel* ParaLevelOf(int level) const {
    return in_.paras ? &in_.paras->Level(std::clamp(level, 0, kStyleLevels - 1)) : nullptr;
  }

  // A top byte of 0xFE marks a literal colour with red in the lowest byte: 0xFE0000FF is pure red.
  // Other values go to the resolver, or are read the same literal way when there is none. The
  // result is opaque either way.
  SwfColor Color(uint32_t value) const {
    if ((value >> 24) == 0xFE || !in_.resolveColor)
      return SwfColor(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), 255);
    SwfColor c = in_.resolveColor(value);
    c.alpha = 255, c.writeAlpha = true;
    return c;
  }

  const Font* FontById(uint16_t id) const { return id < fonts_.size() ? fonts_[id] : nullptr; }

  // Step 1: the ruler's stops, then default stops across the area.
  void MakeTabs() {
    double defaultTab = 0;
    if (ruler_) {
      defaultTab = ruler_->defaultTab * SlideScale;
    } else if (const ParaLevel* p = ParaLevelOf(0)) {
      defaultTab = p->defaultTab * SlideScale;
    }
    if (defaultTab <= 0) defaultTab = 1600;
    // A placeholder, so that the ruler's stops sit at 1 to rulerStops_ and searches begin at 1.
    out_.tabs.push_back(TabEntry{0, 0});
    double last = 0;
    if (ruler_)
      for (const TabStop& s : ruler_->tabStops) {
        out_.tabs.push_back(TabEntry{s.position * SlideScale, s.type});
        last = std::max(last, s.position * SlideScale);
      }
    const double width = right_ - left_;
    // Default stops go on at the first multiple beyond the last ruler stop. With that stop at 2000
    // and a distance of 1600, the base is 1 and the first default stop stands at 3200.
    for (double i = 1, base = std::floor(last / defaultTab);; ++i) {
      double pos = (base + i) * defaultTab;
      // The size limit keeps a tiny default distance from filling the list without end.
      if (pos >= width || out_.tabs.size() > 4096) break;
      out_.tabs.push_back(TabEntry{pos, 0});
    }
    rulerStops_ = ruler_ ? ruler_->tabStops.size() : 0;
  }

  // Step 5: one record per paragraph (a paragraph ends after a carriage
  // return or line feed).
  void MakeParagraphs() {
    const std::u16string& t = in_.text;
    // There is at least one paragraph, even for empty text. A break that ends the text opens no
    // further one: "a\rb\r" has starts 0 and 2.
    paraStart_.push_back(0);
    for (size_t i = 0; i < t.size(); ++i)
      if (EndsParagraph(t[i]) && i + 1 < t.size()) paraStart_.push_back(i + 1);
    for (size_t p = 0; p < paraStart_.size(); ++p) {
      const ParaRun* run = style_ ? style_->GetParaRun(int64_t(paraStart_[p])) : nullptr;
      Paragraph para;
      para.level = run ? std::min<int>(run->aLevel, kStyleLevels - 1) : 0;
      const ParaLevel* lv = ParaLevelOf(para.level);
      auto pick = [](uint16_t v, uint16_t fallback) { return v != kUnset ? v : fallback; };
      para.alignment = pick(run ? run->aAlignment : kUnset, lv ? lv->alignment : 0);
      // The cast brings back the sign of distances stored in unsigned fields.
      para.lineSpacing = int16_t(pick(run ? run->aLineFeed : kUnset, lv ? lv->lineSpacing : 100));
      para.spaceBefore = int16_t(pick(run ? run->aUpperDistance : kUnset, lv ? lv->spaceBefore : 0));
      para.spaceAfter = int16_t(pick(run ? run->aLowerDistance : kUnset, lv ? lv->spaceAfter : 0));
      uint16_t textOffset = lv ? lv->textOffset : 0, bulletOffset = lv ? lv->bulletOffset : 0;
      // An offset given by the ruler for this level wins over the style sheet's.
      if (ruler_ && ruler_->textOffsets[size_t(para.level)] != kUnset)
        textOffset = ruler_->textOffsets[size_t(para.level)];
      if (ruler_ && ruler_->bulletOffsets[size_t(para.level)] != kUnset)
        bulletOffset = ruler_->bulletOffsets[size_t(para.level)];
      para.textX = left_ + textOffset * SlideScale;
      para.bulletX = left_ + bulletOffset * SlideScale;
      paras_.push_back(std::move(para));
    }
  }

  RunStyle StyleOf(const CharRun* run, int level) const {
    RunStyle s;
    const CharLevel* lv = CharLevelOf(level);
    FontSpec& f = s.font;
    f.charSet = 1, f.clipPrecision = 64, f.pitchAndFamily = 18;
    f.faceName = "Arial", f.faceNameW = u"Arial";
    auto pick = [](uint16_t v, uint16_t fallback) { return v != kUnset ? v : fallback; };
    s.fontIndex = pick(run ? run->aNewFont : kUnset, lv ? lv->font : 0);
    s.asian = pick(run ? run->aAsian : kUnset, lv ? lv->asianFont : kUnset);
    s.symbol = pick(run ? run->aSymbol : kUnset, lv ? lv->symbolFont : kUnset);
    int size = pick(run ? run->aNewFontSize : kUnset, lv ? lv->size : 18);
    // Raised or lowered text is set at two thirds of its size, so 18 points become 12; Finish
    // moves it off the baseline.
    if (run && run->aScript != 0) {
      size = size * 2 / 3;
      f.script = run->aScript;
    }
    f.height = int16_t(size);
    uint32_t color = run && run->aNewFontColor.GetValue() != 0xFFFFFFFF ? run->aNewFontColor.GetValue()
                                                                        : (lv ? lv->color : 0xFE000000);
    s.color = Color(color);
    const uint16_t levelFlags = lv ? lv->flags : 0, runFlags = run ? run->aCharUIBFlags : 0;
    // A run read from the file gives the flags its mask names and takes the
    // level's others, whatever its style word holds beyond the mask; a run
    // made without a record turns the level's over.
    const uint16_t given = run ? run->aCharUIBMask : 0;
    // Take a level that is bold and italic (3). A read run with mask 1 and word 0 gives 2, italic
    // alone; a run made without a record and holding 1 gives 3 ^ 1, also 2.
    const uint16_t flags = !run                 ? levelFlags
                           : run->aCharUIBRead ? uint16_t((runFlags & given) | (levelFlags & ~given))
                                               : uint16_t(runFlags ^ levelFlags);
    f.weight = (flags & 1) ? 700 : 400;
    f.italic = (flags >> 1) & 1;
    f.underline = (flags >> 2) & 1;
    f.shadow = (flags >> 4) & 1;
    s.progTag = run ? run->aProgTagReference : kUnset;
    return s;
  }

  // Step 4: the font of a class.
  void ChooseFont(Piece& p, CharClass cls, const RunStyle& s) {
    uint16_t index = s.fontIndex;
    if (cls == CharClass::Symbol && s.symbol != kUnset) index = s.symbol;
    if (cls == CharClass::Wide && s.asian != kUnset) index = s.asian;
    const Font* font = FontById(index);
    // An unknown id falls back to font 0, and the index follows so that it names the font really
    // taken. If that is missing too, the Arial defaults from StyleOf stay.
    if (!font) font = FontById(0), index = 0;
    FontSpec& f = *p.item.font;
    f.fontIndex = index;
    if (!font) return;
    f.faceName = font->pFontName, f.faceNameW = font->pFontNameW;
    f.charSet = font->lfCharSet, f.clipPrecision = font->lfClipPrecision;
    f.quality = font->lfQuality, f.pitchAndFamily = font->lfPitchAndFamily;
  }

  // Characters of a symbol face the machine lacks become the Unicode
  // characters they show, in a face that has them; one character for one,
  // so the offsets of the piece hold.
  static void ShowSymbols(Piece& p, std::u16string_view face) {
    bool mapped = false;
    for (char16_t& c : p.item.text)
      if (auto u = MapSymbolBullet(face, c)) c = *u, mapped = true;
    // The face changes only if at least one character was mapped; otherwise the text would be
    // shown in a face it was not written for.
    if (!mapped) return;
    FontSpec& f = *p.item.font;
    f.faceNameW = std::u16string(kSymbolBulletFace);
    f.faceName = "DejaVu Sans";
    f.charSet = 0, f.pitchAndFamily = 0;
  }

  // Steps 2 to 4 and 7: pieces of one style, one font class and one word.
  void MakePieces() {
    const std::u16string& t = in_.text;
    size_t para = 0;
    size_t i = 0;
    while (i < t.size()) {
      while (para + 1 < paraStart_.size() && paraStart_[para + 1] <= i) ++para;
      // A piece never crosses the end of its paragraph, its run or its font class, so the smallest
      // of these limits the cut below.
      const size_t paraEnd = para + 1 < paraStart_.size() ? paraStart_[para + 1] : t.size();
      const CharRun* run = style_ ? style_->GetCharRun(int64_t(i)) : nullptr;
      size_t runEnd = paraEnd;
      if (run) runEnd = std::min(runEnd, RunEnd(i));
      RunStyle s = StyleOf(run, paras_[para].level);
      size_t end = std::min(runEnd, paraEnd);
      // One font class at a time.
      CharClass cls = ClassOf(t[i]);
      Piece probe = NewPiece(s, i, para);
      ChooseFont(probe, cls, s);
      // The face the run asks for: a symbol face stays one even where the
      // machine lacks it, for its characters are mapped below.
      const std::u16string asked = probe.item.font->faceNameW;
      // Only the first character of the stretch is asked for. If the class's font lacks it, the
      // stretch is treated as plain text and takes the run's main font.
      if (cls != CharClass::Plain && !IsSymbolFace(asked) && !measurer_.Covers(*probe.item.font, t[i])) {
        cls = CharClass::Plain;
        ChooseFont(probe, cls, s);
      }
      // The first character is taken whatever its class, which keeps the loop moving. After a fall
      // back to Plain, only plain characters join it.
      size_t j = i + 1;
      while (j < end && ClassOf(t[j]) == cls) ++j;
      // Marks the first piece of this stretch, so the symbols are mapped in the new pieces alone.
      const size_t made = pieces_.size();
      CutWords(probe, i, j, cls);
      if (IsSymbolFace(asked))
        for (auto k = std::next(pieces_.begin(), std::ptrdiff_t(made)); k != pieces_.end(); ++k)
          ShowSymbols(*k, asked);
      i = j;
    }
    if (!pieces_.empty()) {
      char16_t last = pieces_.back().item.text.back();
      if (last == kReturn || last == kVerticalTab || last == kLineFeed) {
        // Text that ends in a break shows one more, empty line, and this blank gives that line a
        // piece to stand on. For "One\r" it has offset 4. It is a copy of the last piece and so
        // stays in that paragraph, which is why its line gets no bullet.
        Piece blank = pieces_.back();
        blank.item.text = u" ";
        blank.item.offset = uint16_t(t.size());
        blank.item.addedSpace = 1;
        blank.tab = false;
        pieces_.push_back(std::move(blank));
      }
    }
    for (Piece& p : pieces_) Measure(p);
    MarkJapanese();
  }

  // Run lengths are added up until one reaches past the position; negative lengths count as zero.
  // A position beyond the runs reaches to the end of the text. It needs a style, which holds
  // because it is called only when a run was found.
  size_t RunEnd(size_t pos) const {
    size_t start = 0;
    for (const CharRun* r : style_->CharRuns().Items<CharRun>()) {
      size_t n = size_t(std::max(0, r->aCharNumber));
      if (pos < start + n) return start + n;
      start += n;
    }
    return in_.text.size();
  }

  Piece NewPiece(const RunStyle& s, size_t offset, size_t para) const {
    Piece p;
    p.item.font = std::make_unique<FontSpec>(s.font);
    p.item.color = s.color;
    p.item.offset = uint16_t(offset);
    p.item.level = paras_[para].level;
    p.item.fontIndex = s.fontIndex, p.item.asianFontIndex = s.asian, p.item.symbolFontIndex = s.symbol;
    p.paragraph = int32_t(para) + 1;
    // The paragraph number stands in here until Place writes the line number.
    p.item.line = uint16_t(p.paragraph);
    p.item.x = left_, p.item.y = top_;
    return p;
  }

  // Step 7 on the characters [from, to) of one style and class.
  void CutWords(const Piece& model, size_t from, size_t to, CharClass cls) {
    const std::u16string& t = in_.text;
    // "Big red\tbox" comes out as "Big ", "red", the tab and "box".
    auto emit = [&](size_t a, size_t b) {
      Piece p = model;
      p.item.text = t.substr(a, b - a);
      p.item.offset = uint16_t(a);
      p.tab = p.item.text == u"\t";
      pieces_.push_back(std::move(p));
    };
    // Wide characters become a piece each, so a line can break between any two of them.
    const bool perCharacter = cls == CharClass::Wide;
    size_t start = from;
    for (size_t k = from; k < to; ++k) {
      const char16_t c = t[k];
      // A tab stands alone, because the layout moves the text behind it as a unit.
      if (c == kTab) {
        if (k > start) emit(start, k);
        emit(k, k + 1);
        start = k + 1;
      } else if (perCharacter || IsBreak(c)) {
        emit(start, k + 1);
        start = k + 1;
      }
    }
    if (start < to) emit(start, to);
  }

  void Measure(Piece& p) {
    std::u16string text = p.item.text;
    // Tabs and vertical tabs take no width but are measured as a blank, so they still have a
    // height and a descent.
    const bool zero = p.tab || text == u"\v";
    if (zero) text = u" ";
    // A paragraph end is measured as a blank instead of a control character; the piece's own text
    // keeps the break.
    if (!text.empty() && EndsParagraph(text.back())) text.back() = u' ';
    TextSize size = measurer_.Measure(*p.item.font, text);
    p.item.width = zero ? 0 : size.width;
    p.item.height = size.height;
    p.item.descent = size.descent;
    p.ascent = size.ascent;
    p.trimmedWidth = p.item.width;
    // Whether a word fits is decided without its last blank or hyphen, so "red " needs the room of
    // "red". A lone break character needs none.
    if (!zero && text.size() > 1 && IsBreak(p.item.text.back()))
      p.trimmedWidth =
          measurer_.Measure(*p.item.font, std::u16string_view(text).substr(0, text.size() - 1)).width;
    else if (!zero && text.size() == 1 && IsBreak(p.item.text.back()))
      p.trimmedWidth = 0;
  }

  uint16_t LanguageAt(size_t pos) const {
    const SpecialTextInfo* info = in_.textBox ? in_.textBox->GetSpecialInfo() : nullptr;
    const SpecialTextInfoElement* e = info ? info->GetSpecialTextInfoElement(int64_t(pos)) : nullptr;
    uint16_t lang = e ? e->GetLanguage() : kUnset;
    return lang == kUnset ? in_.defaultLanguage : lang;
  }

  // Step 8.
  void MarkJapanese() {
    const SpecialTextInfo* info = in_.textBox ? in_.textBox->GetSpecialInfo() : nullptr;
    for (Piece& p : pieces_) {
      uint16_t lang = info || in_.defaultLanguage ? LanguageAt(p.item.offset) : 0;
      // The low ten bits of a Windows language id are the primary language: 0x0411 gives 0x11.
      p.japanese = (lang & 0x3FF) == kJapanese;
      if (p.japanese && !p.item.text.empty() &&
          (IsLineStartExcluded(p.item.text[0]) || p.item.text[0] == u' '))
        p.item.noLineStart = 1;
    }
  }

  const BulletInfo* LevelBulletInfo(int level) const {
    const ParaLevel* lv = ParaLevelOf(level);
    return lv ? lv->bulletInfo : nullptr;
  }

  // The bullet extension of a paragraph, unset fields from the level's.
  BulletInfo BulletEntry(size_t para, uint16_t progTag) const {
    static const BulletInfo kDefault;
    const BulletInfo* level = LevelBulletInfo(paras_[para].level);
    const BulletInfo* entry = nullptr;
    const List* list = in_.textBox ? in_.textBox->GetBulletInfos() : nullptr;
    // The reference is a position in the list, counted from 0.
    if (list && progTag != kUnset) {
      int32_t k = 0;
      for (const BulletInfo* b : list->Items<BulletInfo>())
        if (k++ == progTag) {
          entry = b;
          break;
        }
    }
    // The paragraph's own entry wins, then the level's, then a default one. A copy is filled in
    // below so that the shared entries stay as they are.
    BulletInfo out(entry ? *entry : level ? *level : kDefault);
    if (entry && level) {
      if (out.scheme == kUnset) out.scheme = level->scheme;
      if (out.startNumber == kUnset) out.startNumber = level->startNumber;
      if (out.hasAutoNumber == kUnset) out.hasAutoNumber = level->hasAutoNumber;
      // 0xFFFE means not given and takes the level's picture; 0xFFFF is kept, and PictureOf reads
      // it as no picture.
      if (out.pictureRef == 0xFFFE) out.pictureRef = level->pictureRef;
    }
    return out;
  }

  // Steps 5 and 6: first-line starts and the bullet pieces.
  void MakeBullets() {
    // Numbering is kept per level: the next number's distance from the start, whether the count
    // must begin again, and the last numbered entry, which lets a list go on after deeper
    // paragraphs.
    std::array<int32_t, kStyleLevels> counter{};
    std::array<bool, kStyleLevels> restart{};
    std::array<std::optional<BulletInfo>, kStyleLevels> lastEntry;
    int previousLevel = -1;
    std::optional<BulletInfo> previousEntry;
    auto piece = pieces_.begin();
    for (size_t p = 0; p < paras_.size(); ++p) {
      Paragraph& para = paras_[p];
      while (piece != pieces_.end() && piece->paragraph < int32_t(p) + 1) ++piece;
      const ParaRun* run = style_ ? style_->GetParaRun(int64_t(paraStart_[p])) : nullptr;
      const ParaLevel* lv = ParaLevelOf(para.level);
      // The run gives the flag bits its mask names, the level the others.
      const uint16_t levelFlags = lv ? lv->bulletFlags : 0;
      uint16_t flags = levelFlags;
      if (run && run->aBulletFlag != kUnset)
        flags = uint16_t((run->aBulletFlag & run->aBulletFlagMask) | (levelFlags & ~run->aBulletFlagMask));
      // Without a text style, only a level that switches its bullet on explicitly shows one.
      if (!style_ && !(lv && lv->bulletOn == 1)) flags = 0;
      if (in_.topicKind == 1 || in_.topicKind == 2) flags = 0;
      const bool bullet = (flags & 1) != 0 && piece != pieces_.end();
      if (!bullet) {
        para.firstStart = para.bulletX;
        // A paragraph without a bullet interrupts the list at its level: the next numbered one
        // there begins again, unless it follows a deeper level.
        restart[size_t(para.level)] = true;
        previousLevel = para.level, previousEntry.reset();
        continue;
      }
      para.firstStart = std::max(para.textX, para.bulletX);
      const Piece& first = *piece;
      const CharRun* charRun = style_ ? style_->GetCharRun(int64_t(paraStart_[p])) : nullptr;
      BulletInfo entry = BulletEntry(p, charRun ? charRun->aProgTagReference : kUnset);
      // The bullet starts as a copy of the paragraph's first piece, so whatever is not set below
      // matches the text.
      auto item = std::make_unique<StaticTextItem>(first.item);
      item->x = std::min(para.textX, para.bulletX);
      // 0xFFF2 is treated like an unset height. The percentage applies to the first piece's size:
      // 50 percent of 24 points is 12.
      int percent = run && run->aBulletHeight != kUnset && run->aBulletHeight != 0xFFF2
                        ? run->aBulletHeight
                        : ((flags & 8) && lv ? lv->bulletHeight : 100);
      item->font->height = int16_t(int32_t(percent * first.item.font->height * 0.01));
      if (percent != 100) para.flags |= 2;
      if (flags & 4) {
        uint32_t color =
            run && run->aBulletColor != 0xFFFFFFFF ? run->aBulletColor : (lv ? lv->bulletColor : 0xFFFFFFFF);
        SwfColor c = color == 0xFFFFFFFF || in_.textType == 4 ? first.item.color : Color(color);
        // White from a value whose top byte is zero gives way to the text's colour.
        if (c.red == 255 && c.green == 255 && c.blue == 255 && (color >> 24) == 0) c = first.item.color;
        item->color = c;
        para.flags |= 1;
      }
      uint16_t ch = run && run->aBulletChar != kUnset ? run->aBulletChar : (lv ? lv->bulletChar : 0x2022);
      std::u16string text(1, char16_t(ch));
      const bool empty = first.item.text.size() == 1 && EndsParagraph(first.item.text[0]);
      if (entry.hasAutoNumber == 1) {
        const size_t L = size_t(para.level);
        // A list goes on after a paragraph of the same level and numbering, or on the way back
        // from a deeper level with the same scheme and start. Levels 0, 1, 0 starting at 1 thus
        // give 1, the inner number, then 2.
        const bool goesOn =
            (previousLevel == para.level && previousEntry &&
             BulletInfo::SameNumbering(*previousEntry, entry)) ||
            (para.level < previousLevel && lastEntry[L] && lastEntry[L]->scheme == entry.scheme &&
             lastEntry[L]->startNumber == entry.startNumber);
        // A paragraph that opens both a paragraph run and a character run counts as a new list,
        // unless the rule above says that it goes on.
        const bool newRuns = run && charRun && IsRunStart(style_->ParaRuns(), paraStart_[p]) &&
                             IsRunStart(style_->CharRuns(), paraStart_[p]);
        if ((restart[L] || newRuns) && !goesOn) counter[L] = 0;
        restart[L] = false;
        std::u16string number;
        // When no number text can be made for the scheme, the bullet character chosen above stays.
        if (SetBulletNumberText(entry.scheme, entry.startNumber + counter[L], number)) {
          text = number;
          para.flags |= 4;
        }
        ++counter[L];
        // An empty paragraph uses up no number, so the next one with text gets the same number.
        if (empty) --counter[L];
        lastEntry[L] = entry;
      }
      item->text = text;
      // A number wins over a picture.
      const BulletPicture* picture = (para.flags & 4) ? nullptr : PictureOf(entry);
      if (picture) {
        // The picture stands where an "M" of its height would, its width
        // keeping the picture's proportions.
        item->text = u"M";
        // At 100 percent of 24 points the height is 133, cut to a whole number; a picture of 64 by
        // 32 pixels is then 266 wide. PictureOf lets through only positive sizes, which keeps the
        // division valid.
        const int64_t height = int64_t(percent * 0.01 * first.item.font->height * 5.555555555555555);
        const int64_t width = height * uint32_t(picture->pixelWidth) / uint32_t(picture->pixelHeight);
        item->width = double(width) * SlideScale, item->height = double(height) * SlideScale;
        para.firstStart = std::max(para.firstStart, item->x + item->width);
        // The picture is pointed to, not copied, and its uses are numbered from 1 across the text.
        para.picture = picture, para.pictureUse = ++pictureUses_;
        para.bullet = std::move(item);
        previousLevel = para.level, previousEntry = entry;
        continue;
      }
      if (flags & 2) {
        uint16_t fontId = run && run->aBulletFont != kUnset ? run->aBulletFont : (lv ? lv->bulletFont : 0);
        const Font* f = FontById(fontId);
        if (!f) f = FontById(0);
        if (f) item->font->faceName = f->pFontName, item->font->faceNameW = f->pFontNameW;
      }
      const std::u16string_view face = item->font->faceNameW;
      const bool symbolFace = IsSymbolFace(face);
      // A character from 256 up in an ordinary face is shown in the text's face instead of the
      // bullet's own.
      if (!symbolFace && ch >= 256 && !(para.flags & 4))
        item->font->faceName = first.item.font->faceName, item->font->faceNameW = first.item.font->faceNameW;
      if (symbolFace && !(para.flags & 4)) {
        // Neither face is installed: the character it shows, in a face that has it.
        if (auto mapped = MapSymbolBullet(face, ch)) {
          item->text = std::u16string(1, *mapped);
          item->font->faceNameW = std::u16string(kSymbolBulletFace);
          item->font->faceName = "DejaVu Sans";
          item->font->charSet = 0, item->font->pitchAndFamily = 0;
        }
      }
      TextSize size = measurer_.Measure(*item->font, item->text);
      item->width = size.width, item->height = size.height, item->descent = size.descent;
      // Where the bullet is wider than the space before the text, the first line starts right
      // after it.
      para.firstStart = std::max(para.firstStart, item->x + item->width);
      para.bullet = std::move(item);
      previousLevel = para.level, previousEntry = entry;
    }
  }

  // The loaded picture a bullet entry names; null for none.
  const BulletPicture* PictureOf(const BulletInfo& entry) const {
    if (entry.pictureRef == 0xFFFF || entry.pictureRef == 0xFFFE || !in_.bulletPicture) return nullptr;
    const BulletPicture* picture = in_.bulletPicture(entry.pictureRef);
    return picture && picture->pixelWidth > 0 && picture->pixelHeight > 0 ? picture : nullptr;
  }

  static bool IsRunStart(const List& runs, size_t pos) {
    // Adds up the run lengths until the position is met or passed. The end of the last run also
    // counts as a start.
    size_t start = 0;
    for (const Object* o : runs.Items<Object>()) {
      if (start == pos) return true;
      if (start > pos) return false;
      const auto* c = dynamic_cast<const CharRun*>(o);
      const auto* p = dynamic_cast<const ParaRun*>(o);
      start += c ? size_t(std::max(0, c->aCharNumber)) : p ? size_t(p->aCharNumber) : 0;
    }
    return start == pos;
  }

  StaticTextLine& NewLine(int32_t paragraph, bool first) {
    const Paragraph& para = paras_[size_t(paragraph - 1)];
    StaticTextLine line;
    line.lineNumber = uint16_t(out_.lines.size() + 1);
    line.paragraphNumber = uint16_t(paragraph);
    line.alignment = para.alignment;
    line.lineSpacing = para.lineSpacing, line.spaceBefore = para.spaceBefore,
    line.spaceAfter = para.spaceAfter;
    line.textX = para.textX, line.bulletX = para.bulletX;
    // Only a paragraph's first line gets the bullet and the start beside it; wrapped lines begin
    // at the text offset.
    line.startX = first ? para.firstStart : para.textX;
    if (first && paras_[size_t(paragraph - 1)].bullet) {
      line.bullet = std::make_unique<StaticTextItem>(*paras_[size_t(paragraph - 1)].bullet);
      line.flags = para.flags;
      line.picture = para.picture, line.pictureUse = para.pictureUse;
    }
    out_.lines.push_back(std::move(line));
    return out_.lines.back();
  }

  // The next tab stop after the pen: its entry, or null.
  const TabEntry* NextStop(double pen) const {
    // A pen standing exactly on a stop goes on to the next one, so a tab moves forward; the small
    // margin absorbs rounding.
    for (size_t k = 1; k < out_.tabs.size(); ++k)
      if (out_.tabs[k].position > pen - left_ + 1e-12) return &out_.tabs[k];
    return nullptr;
  }

  // The place a tab at tabEnd sends the next text to: its stop, or the
  // line's text x where the line starts left of it (a first line without
  // bullet) and no ruler stop lies between.
  double StopTarget(const TabEntry& stop, double tabEnd, const StaticTextLine& line) const {
    double target = left_ + stop.position;
    // With the area at 0, a first line starting at 0, text at 400, a tab at 100 and the next stop
    // at 1600, the text goes to 400. A ruler stop at 300 would have been found first and is used
    // as it is.
    if (line.startX < line.textX && tabEnd < line.textX && target > line.textX) {
      bool rulerBetween = false;
      for (size_t k = 1; k <= rulerStops_; ++k)
        rulerBetween |= left_ + out_.tabs[k].position > tabEnd && left_ + out_.tabs[k].position < line.textX;
      if (!rulerBetween) target = line.textX;
    }
    return target;
  }

  // Step 9.
  void BreakLines() {
    // Empty text has no pieces and gets no lines; the later steps then have nothing to walk.
    if (pieces_.empty()) return;
    auto it = pieces_.begin();
    NewLine(it->paragraph, true);
    double pen = out_.lines.back().startX;
    size_t onLine = 0;
    // A break only sets a flag, and the line is opened when another piece arrives, so no empty
    // line is left at the end.
    bool newLineNext = false, newParagraphNext = false;
    while (it != pieces_.end()) {
      Piece& p = *it;
      if (newParagraphNext || p.paragraph > out_.lines.back().paragraphNumber) {
        // The paragraph number decides whether this is a first line. The blank added after a final
        // break has the old number and so gets a line without a bullet.
        NewLine(p.paragraph, p.paragraph > out_.lines.back().paragraphNumber);
        pen = out_.lines.back().startX, onLine = 0;
        newParagraphNext = newLineNext = false;
      } else if (newLineNext) {
        NewLine(p.paragraph, false);
        pen = out_.lines.back().startX, onLine = 0;
        newLineNext = false;
      }
      if (p.tab) {
        Place(p, pen, onLine);
        const TabEntry* stop = NextStop(pen);
        if (!stop) {
          // With no stop left, whatever follows the tab goes to a new line.
          newLineNext = true;
        } else {
          // Where the text after the tab will stand (step 11), so that the
          // line breaks where it is drawn.
          pen = std::max(pen, StopTarget(*stop, pen, out_.lines.back()));
        }
        ++it;
        continue;
      }
      // The word group: this piece and the pieces of the same word after it.
      auto last = it;
      // A word may change style in its middle: "wo" in bold and "rd " in plain are two pieces but
      // must move together. The pieces count in full, the last one without its trailing break.
      double group = 0;
      for (auto k = it;; ++k) {
        last = k;
        auto next = std::next(k);
        const bool ends = next == pieces_.end() || next->tab || next->paragraph != k->paragraph;
        const char16_t c = k->item.text.back();
        const bool wide = ClassOf(k->item.text[0]) == CharClass::Wide;
        const bool joins = !ends && (wide ? IsJoin(next->item.text[0])
                                          : (!IsBreak(c) && ClassOf(next->item.text[0]) == CharClass::Plain));
        group += joins ? k->item.width : k->trimmedWidth;
        if (!joins) break;
      }
      // A closing mark in Japanese text needs no room of its own and may stand past the margin,
      // unless another such mark follows it.
      if (p.japanese && IsLineStartExcluded(p.item.text[0])) {
        auto next = std::next(it);
        if (next == pieces_.end() || next->item.text.empty() || !IsLineStartExcluded(next->item.text[0]))
          group = 0;
      }
      const char16_t c0 = p.item.text[0];
      const bool blankLike = p.item.text.size() == 1 && (c0 == u' ' || c0 == kReturn || c0 == kVerticalTab);
      // Wrap 2 means that lines are not broken. A margin of 2 twips absorbs rounding, a lone blank
      // stays at the end of its line, and the first piece of a line is not moved, since a new line
      // would give it no more room.
      if (in_.wrap != 2 && pen + group > right_ + 2 && !blankLike && onLine > 0) {
        // Japanese: a line may not start with a marked piece; the piece
        // before it comes along.
        auto start = it;
        // The walk back stays on the current line and leaves at least one piece there, so that
        // line does not become empty.
        for (size_t movable = onLine; start->item.noLineStart && movable > 1 && start != pieces_.begin() &&
                                      std::prev(start)->lineIndex == out_.lines.size() - 1;
             --movable)
          --start;
        StaticTextLine& wrappedLine = out_.lines.back();
        const uint8_t wrapped = wrappedLine.wrapped;
        const bool afterTab = it != pieces_.begin() && std::prev(it)->tab;
        NewLine(p.paragraph, false).wrapped = wrapped;
        pen = out_.lines.back().startX, onLine = 0;
        // Text that wraps right after a tab starts at the first stop beyond the text offset if
        // that stop is a left one. Both lines lose their mark and so are not justified.
        if (afterTab) {
          out_.lines[out_.lines.size() - 2].wrapped = 0;
          out_.lines.back().wrapped = 0;
          for (size_t k = 1; k < out_.tabs.size(); ++k)
            if (left_ + out_.tabs[k].position > out_.lines.back().textX) {
              if (out_.tabs[k].type == 0) pen = left_ + out_.tabs[k].position;
              break;
            }
        }
        // Pieces brought along were placed on the old line, so they get their line and position
        // again.
        for (auto k = start; k != it; ++k) Place(*k, pen, onLine);
      }
      // A word wider than the line is cut from its end. Its trailing blank
      // does not count (as for the word group above): a word that fits but
      // for it stays whole, rather than sending the blank to a line of its own.
      if (in_.wrap != 2 && p.item.text.size() >= 2 && pen + p.trimmedWidth > right_ + 2 && last == it) {
        // The head fills this line and the tail, now the next piece, opens another, where it may
        // be cut again. Only a word made of one piece gets here.
        if (CutToFit(it, pen)) {
          Place(p, pen, onLine);
          newLineNext = true;
          ++it;
          continue;
        }
      }
      for (auto k = it;; ++k) {
        Place(*k, pen, onLine);
        const char16_t end = k->item.text.back();
        if (end == kVerticalTab) {
          // Lines ended by a break lose the wrapped mark, which keeps Align from stretching them.
          out_.lines.back().wrapped = 0;
          newLineNext = true;
        } else if (EndsParagraph(end)) {
          out_.lines.back().wrapped = 0;
          newParagraphNext = true;
        }
        if (k == last) break;
      }
      it = std::next(last);
    }
  }

  // Cuts the piece from its end until its head fits (at least one
  // character stays); the tail becomes the next piece. False when nothing
  // was cut.
  bool CutToFit(std::list<Piece>::iterator it, double pen) {
    Piece& p = *it;
    const std::u16string full = p.item.text;
    size_t keep = full.size();
    double width = p.item.width;
    // At least one character stays even when nothing fits, so each cut shortens the rest and the
    // cutting comes to an end.
    while (keep > 1 && pen + width > right_) {
      --keep;
      width = measurer_.Measure(*p.item.font, std::u16string_view(full).substr(0, keep)).width;
    }
    if (keep == full.size()) return false;
    Piece tail = p;
    tail.item.text = full.substr(keep);
    // Cutting "abcdef" at offset 10 after four characters leaves "abcd" at 10 and "ef" at 14.
    tail.item.offset = uint16_t(p.item.offset + keep);
    p.item.text = full.substr(0, keep);
    Measure(p);
    Measure(tail);
    pieces_.insert(std::next(it), std::move(tail));
    return true;
  }

  void Place(Piece& p, double& pen, size_t& onLine) {
    p.lineIndex = out_.lines.size() - 1;
    p.item.line = out_.lines.back().lineNumber;
    p.item.x = pen;
    // The pen moves by the full width, trailing blank included, since the next word stands after
    // the blank.
    pen += p.item.width;
    ++onLine;
  }

  // Step 10.
  void Space() {
    std::vector<int> size(out_.lines.size(), 0);
    std::vector<bool> seen(out_.lines.size(), false);
    for (const Piece& p : pieces_) {
      const char16_t c = p.item.text.empty() ? u' ' : p.item.text[0];
      // Breaks and tabs count towards the line's size only as its first piece. An empty paragraph
      // thus gets the height of its break, while a large break after small text does not spread
      // the line.
      const bool counts =
          !seen[p.lineIndex] || !(c == kReturn || c == kLineFeed || c == kTab || c == kVerticalTab);
      if (counts) size[p.lineIndex] = std::max(size[p.lineIndex], int(p.item.font->height));
      seen[p.lineIndex] = true;
    }
    auto twips = [](int s, int16_t v) {
      // 100 percent of 18 points gives 400 twips; a distance of -48 gives 111. The lines' fields
      // change from source values to twips here, so this step may run only once.
      double t = v >= 0 ? s * double(v) * 2 / 9 : v * -2.314814814814815;
      return int16_t(std::clamp(t, -32768.0, 32767.0));
    };
    for (size_t k = 0; k < out_.lines.size(); ++k) {
      StaticTextLine& l = out_.lines[k];
      l.lineSpacing = twips(size[k], l.lineSpacing);
      l.spaceBefore = twips(size[k], l.spaceBefore);
      l.spaceAfter = twips(size[k], l.spaceAfter);
    }
  }

  // Step 11: tab stops with the text that follows them, line by line.
  void PlaceHorizontally() {
    for (auto it = pieces_.begin(); it != pieces_.end(); ++it) {
      if (!it->tab) continue;
      auto next = std::next(it);
      if (next == pieces_.end() || next->lineIndex != it->lineIndex) continue;
      const StaticTextLine& line = out_.lines[it->lineIndex];
      const double tabEnd = it->item.x;
      const TabEntry* stop = NextStop(tabEnd);
      if (!stop) continue;
      const double target = StopTarget(*stop, tabEnd, line);
      // The text up to the next tab or the end of the line.
      double run = 0;
      auto stopAt = next;
      for (auto k = next; k != pieces_.end() && k->lineIndex == it->lineIndex && !k->tab; ++k) stopAt = k;
      for (auto k = next; k != std::next(stopAt); ++k) run += k == stopAt ? k->trimmedWidth : k->item.width;
      // Type 0 sets the text at the stop, type 1 centres it there, and other types end it there.
      // With the area at 0, text 600 wide at a centring stop of 3000 starts at 2700.
      double x = stop->type == 0 ? target : stop->type == 1 ? target - run / 2 : target - run;
      // Text too wide for its stop must not slide back over what stands before the tab.
      x = std::max(x, tabEnd);
      double shift = x - next->item.x;
      // The whole rest of the line moves, later tabs included, so each later tab starts from a
      // position that is already right.
      for (auto k = next; k != pieces_.end() && k->lineIndex == it->lineIndex; ++k) k->item.x += shift;
    }
    // Step 13: line widths.
    for (auto it = pieces_.begin(); it != pieces_.end(); ++it) {
      auto next = std::next(it);
      if (next != pieces_.end() && next->lineIndex == it->lineIndex) continue;
      StaticTextLine& line = out_.lines[it->lineIndex];
      // The width runs from the line's start to the last visible character, as trailing blanks
      // must not influence centring or right alignment.
      double end = it->item.x + TrailingTrimmed(*it);
      line.width = int16_t(std::clamp(end - line.startX, -32768.0, 32767.0));
      out_.maxLineWidth = std::max(out_.maxLineWidth, double(line.width));
    }
  }

  double TrailingTrimmed(const Piece& p) {
    size_t n = p.item.text.size();
    while (n > 0 && IsBreak(p.item.text[n - 1])) --n;
    if (n == p.item.text.size()) return p.item.width;
    if (n + 1 == p.item.text.size()) return p.trimmedWidth;
    return n == 0 ? 0 : measurer_.Measure(*p.item.font, std::u16string_view(p.item.text).substr(0, n)).width;
  }

  // Step 12.
  void PlaceVertically() {
    std::vector<int64_t> advance(out_.lines.size(), 0);
    for (size_t k = 1; k < out_.lines.size(); ++k) {
      const StaticTextLine &prev = out_.lines[k - 1], &line = out_.lines[k];
      // A line advances by 1.2 times its spacing, so 400 becomes 480. Paragraph distances are
      // added only between two paragraphs, which leaves the first line without its space before.
      int64_t a = advance[k - 1] + int64_t(prev.lineSpacing * 1.2);
      if (line.paragraphNumber != prev.paragraphNumber)
        a += int64_t(prev.spaceAfter * 1.2) + int64_t(line.spaceBefore * 1.2);
      advance[k] = a;
    }
    // One baseline a line, so pieces of other faces and sizes, fields and
    // symbols stand on it rather than on their own ink. The line's spacing
    // is counted from the size of its largest piece (step 10); that piece's
    // em reaches from the baseline less its face's ascent, so the baseline
    // lies the em less the ascent above the line's bottom. Where the
    // measure tells no ascent, the largest descent of the line's faces
    // stands in for that.
    std::vector<double> lift(out_.lines.size(), 0);
    std::vector<const Piece*> largest(out_.lines.size(), nullptr);
    for (const Piece& p : pieces_) {
      lift[p.lineIndex] = std::max(lift[p.lineIndex], p.item.descent);
      const Piece*& l = largest[p.lineIndex];
      if (!l || p.item.font->height > l->item.font->height) l = &p;
    }
    baselines_.assign(out_.lines.size(), 0);
    for (size_t k = 0; k < out_.lines.size(); ++k) {
      // With an 18 point em of 400 twips and an ascent of 360 the lift is 40. At a spacing of 400,
      // the first baseline then lies 360 below the top.
      if (const Piece* l = largest[k]; l && l->ascent > 0)
        lift[k] = l->item.font->height * kTwipsPerPoint - l->ascent;
      baselines_[k] = top_ + double(advance[k]) + out_.lines[k].lineSpacing - lift[k];
    }
    // y is the top of the measured box, which reaches the height less the descent above the
    // baseline.
    for (Piece& p : pieces_) p.item.y = baselines_[p.lineIndex] - (p.item.height - p.item.descent);
    for (size_t k = 0; k < out_.lines.size(); ++k) {
      StaticTextLine& line = out_.lines[k];
      if (!line.bullet) continue;
      line.bullet->y = baselines_[k] - (line.bullet->height - line.bullet->descent);
    }
  }

  // Step 14.
  void Align() {
    std::vector<size_t> count(out_.lines.size(), 0);
    for (const Piece& p : pieces_) ++count[p.lineIndex];
    std::vector<size_t> index(out_.lines.size(), 0);
    const double maxW = out_.maxLineWidth;
    for (Piece& p : pieces_) {
      const size_t k = p.lineIndex;
      const StaticTextLine& line = out_.lines[k];
      const double span = std::fabs(right_ - line.startX);
      double shift = 0;
      // Unwrapped text wider than its area is aligned against its own widest line, as the area can
      // no longer hold it.
      if (in_.wrap == 2 && maxW > right_ - left_) {
        switch (line.alignment) {
          case 1:
            shift = (maxW - line.width) / 2;
            break;
          case 2:
            shift = (span - line.width + maxW - line.width) * 0.5;
            break;
          default:
            shift = (maxW - span) * 0.5;
            break;
        }
      } else {
        switch (line.alignment) {
          case 1:
            shift = std::max(0.0, (right_ - line.startX - line.width) * 0.5);
            break;
          case 2:
            // Unlike centring, this may turn negative, so a line that is too wide sticks out on
            // the left.
            shift = span - line.width;
            break;
          case 3:
            // Justified text is stretched only on lines still marked as wrapped, and the very last
            // line is left alone. With 90 twips to spare and four pieces the gap is 30, giving
            // shifts of 0, 30, 60 and 90.
            if (line.wrapped == 1 && k + 1 < out_.lines.size()) {
              double gap = double(int64_t(std::max(0.0, span - line.width)) /
                                  int64_t(std::max<size_t>(1, count[k] - 1)));
              shift = double(index[k]) * gap;
            }
            break;
          default:
            break;
        }
      }
      p.item.x += shift;
      // The bullet moves once, together with the first piece of its line.
      if (index[k] == 0 && line.bullet) out_.lines[k].bullet->x += shift;
      ++index[k];
    }
  }

  // Steps 15 and 16.
  void Anchor() {
    double top = 0, bottom = 0, L = 0, R = 0;
    bool any = false, anyInk = false;
    for (const Piece& p : pieces_) {
      if (p.tab) continue;
      const double ls = out_.lines[p.lineIndex].lineSpacing;
      // Each line covers 1.2 times its spacing, the same factor as its advance, so the text height
      // follows the spacing and not the ink.
      const double t = p.item.y + p.item.height - 1.1 * ls, b = p.item.y + p.item.height + 0.1 * ls;
      top = any ? std::min(top, t) : t;
      bottom = any ? std::max(bottom, b) : b;
      any = true;
      const std::u16string& s = p.item.text;
      // Blank pieces count for the height, but not for the left and right edge of the visible
      // text.
      if (s == u" " || s == u"\n" || s == u"\r" || s == u"\t" || s == u"\v") continue;
      const double l = p.item.x, r = p.item.x + TrailingTrimmed(p);
      L = anyInk ? std::min(L, l) : l;
      R = anyInk ? std::max(R, r) : r;
      anyInk = true;
    }
    out_.textHeight = bottom - top;
    const double areaWidth = (in_.rectRight - in_.rectLeft) - in_.marginLeft - in_.marginRight;
    // Negative when the text is taller than the area; a middle anchor then lets it stick out at
    // both ends alike.
    const double free = (in_.rectBottom - in_.rectTop) - in_.marginTop - in_.marginBottom - out_.textHeight;
    const bool overflow = in_.wrap == 2 && out_.maxLineWidth > areaWidth;
    const double plainShift = overflow ? (areaWidth - out_.maxLineWidth) / 2 : 0;
    // Moves the visible text to the middle of the area. With the area from 0 to 1000 and ink from
    // 100 to 500 the shift is 200, and the ink runs from 300 to 700.
    const double centred = anyInk ? -(L - left_ - (areaWidth - (R - L)) * 0.5) : 0;
    // Values 1 and 4 anchor to the middle, 2, 5, 7 and 9 to the bottom, the others to the top.
    // From 3 to 5, and for 8 and 9, the visible text is also centred across.
    switch (in_.anchor) {
      case 1:
        out_.shiftX = plainShift, out_.shiftY = double(int64_t(free) / 2);
        break;
      case 2:
      case 7:
        out_.shiftX = plainShift, out_.shiftY = free;
        break;
      case 3:
      case 8:
        out_.shiftX = centred;
        break;
      case 4:
        out_.shiftX = centred, out_.shiftY = double(int64_t(free) / 2);
        break;
      case 5:
      case 9:
        out_.shiftX = centred, out_.shiftY = free;
        break;
      default:
        out_.shiftX = plainShift;
        break;
    }
  }

  // Step 17.
  void Finish() {
    for (Piece& p : pieces_) {
      // The script value is a percentage with a sign, positive for raised text: 30 at 12 points
      // lifts the piece by about 120 twips. Coming after Anchor, this does not change the text
      // height.
      if (p.item.font->script != 0)
        p.item.y -= p.item.font->script * p.item.font->height * 0.3333333333333333;
      // One blank replaces one tab, so the character offsets still hold.
      if (p.tab) p.item.text = u" ";
    }
    std::vector<const Piece*> first(out_.lines.size(), nullptr);
    for (const Piece& p : pieces_)
      if (!first[p.lineIndex]) first[p.lineIndex] = &p;
    for (size_t k = 0; k < out_.lines.size(); ++k) {
      StaticTextLine& line = out_.lines[k];
      if (!line.bullet || !first[k]) continue;
      const StaticTextItem& f = first[k]->item;
      if (!(line.flags & 1)) line.bullet->color = f.color;
      // A bullet without a height of its own follows the first piece on its line. It is measured
      // again, and its top is reckoned anew from the baseline because its height may have changed.
      // A picture keeps its size.
      if (!(line.flags & 2) && !line.picture) {
        line.bullet->font->height = f.font->height;
        TextSize size = measurer_.Measure(*line.bullet->font, line.bullet->text);
        line.bullet->width = size.width, line.bullet->height = size.height, line.bullet->descent = size.descent;
        line.bullet->y = baselines_[k] - (size.height - size.descent);
      }
    }
  }

  // The input is referred to, not copied, and must live until Run has returned.
  const TextLayoutInput& in_;
  const TextMeasurer& measurer_;
  std::vector<double> baselines_;  // per line, twips
  const SpecialTextStyle* style_ = nullptr;
  uint16_t pictureUses_ = 0;
  const TextRuler* ruler_ = nullptr;
  double left_ = 0, right_ = 0, top_ = 0;
  size_t rulerStops_ = 0;
  std::vector<const Font*> fonts_;
  std::vector<size_t> paraStart_;
  std::vector<Paragraph> paras_;
  // A list, because CutToFit inserts a piece while BreakLines holds iterators and references to
  // others, which an insertion into a list leaves valid.
  std::list<Piece> pieces_;
  TextLayout out_;
};

}  // namespace

TextLayout LayOutStaticText(const TextLayoutInput& in) { return Layout(in).Run(); }
