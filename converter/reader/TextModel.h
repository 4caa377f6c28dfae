// The text of a presentation between reading and export: each text with its
// character, paragraph and language runs, its ruler, the actions, bullets and
// fields attached to it; the fonts of the presentation, its hyperlinks and
// the transition of a slide.
//
// Runs of a list cover the text one after the other from character 0 in list
// order: run i covers the characters from the sum of the counts before it up
// to, not including, that sum plus its own count. The runs read from a
// document cover the text and one position more (the paragraph mark that
// closes the last paragraph); a position past the last run has no run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "converter/reader/DocumentRecords.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/PPTColor.h"

class ConversionLog;

// An entry of the presentation's font list. Fonts are numbered by one
// process-wide counter in the order they are made, so the n-th font the
// reader makes has number n - 1, the number that runs use to name it.
class Font : public Object {
public:
  static constexpr size_t kAtomSize = 68;

  // From the bytes of a FontEntityAtom: the face name (32 UTF-16 characters,
  // ended by 0), then the character set, clip precision, quality and pitch
  // and family bytes. Missing bytes count 0.
  explicit Font(std::span<const uint8_t> atom);
  Font(const std::u16string& name, uint8_t charSet, uint8_t clipPrecision, uint8_t quality,
       uint8_t pitchAndFamily);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The font number, not the object id.
  int32_t GetId() const override { return aFontID; }
  std::string ToString() const override;
  const std::u16string& GetName() const { return pFontNameW; }
  const std::string& GetNameA() const { return pFontName; }

  // For tests: the number the next font gets.
  static void ResetFontIdCounter(int32_t next = 0);

  int32_t aFontID;
  std::string pFontName;  // the face name in the active code page
  std::u16string pFontNameW;
  uint8_t lfCharSet = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
};

class Hyperlink : public Object {
public:
  Hyperlink() = default;
  // The id the document gives it (ExHyperlinkAtom) becomes its object id,
  // so that the hyperlink list finds it by that id.
  void SetLinkId(int32_t id) {
    SetId(id);
    hasLinkId_ = true;
  }
  int32_t GetLinkId() const { return GetId(); }
  bool HasLinkId() const { return hasLinkId_; }
  void SetFriendlyName(const std::u16string& name) { friendlyName = name; }
  void SetAddress(std::u16string text) { address = std::move(text); }
  void SetSubAddress(std::u16string text) { location = std::move(text); }
  std::u16string GetAddress() const { return address; }
  std::u16string GetSubAddress() const { return location; }
  std::u16string GetFriendlyName() const { return friendlyName; }
  // The address, then "#" and the sub-address when there is one.
  std::u16string GetFullAddress() const { return location.empty() ? address : address + u"#" + location; }

  std::u16string address;
  std::u16string location;  // the sub-address
  std::u16string friendlyName;

private:
  bool hasLinkId_ = false;
};

// One paragraph run. A 16-bit value 0xFFFF and the colour 0xFFFFFFFF mean
// "not given": the master style applies.
class ParaRun : public Object {
public:
  static constexpr uint16_t kUnset = 0xFFFF;

  ParaRun(uint32_t charNumber, uint16_t level) : aCharNumber(charNumber), aLevel(level) {}
  ParaRun(const ParaRun&) = default;
  std::unique_ptr<Object> Clone() const override { return std::make_unique<ParaRun>(*this); }
  std::string ToString() const override;

  uint32_t aCharNumber;
  uint16_t aLevel;                // indent level 0..4
  uint16_t aAlignment = kUnset;   // 0 left, 1 centre, 2 right, 3 justified
  uint16_t aIsBullet = kUnset;    // the bullet flags, when the run says it has a bullet
  uint16_t aBulletFlag = kUnset;  // bit 0 bullet, 1 own font, 2 own colour, 3 own size
  // Which bits of aBulletFlag the run gives (the record's mask); the others
  // come from the master's level. All four for a run not read from a record.
  uint16_t aBulletFlagMask = 0xF;
  uint16_t aBulletChar = kUnset;
  uint16_t aBulletFont = kUnset;
  uint16_t aBulletHeight = kUnset;  // percent of the text size
  uint32_t aBulletColor = 0xFFFFFFFF;
  uint16_t aLineFeed = kUnset;
  uint16_t aUpperDistance = kUnset;
  uint16_t aLowerDistance = kUnset;
  uint16_t aTextOffset = kUnset;
  uint16_t aBulletOffset = kUnset;
  uint16_t aDefaultTab = kUnset;
};

// One character run. Font numbers and the size 0xFFFF and the colour
// 0xFFFFFFFF mean "not given".
class CharRun : public Object {
public:
  CharRun(int32_t charNumber, uint16_t uibFlags, uint16_t newFont, uint16_t asian, uint16_t symbol,
          uint16_t newFontSize, uint32_t newFontColor, int16_t script, uint16_t progTagReference);
  CharRun(const CharRun&) = default;
  std::unique_ptr<Object> Clone() const override { return std::make_unique<CharRun>(*this); }
  std::string ToString() const override;

  int32_t aCharNumber;
  uint16_t aCharUIBFlags;  // bit 0 bold, 1 italic, 2 underline, 4 shadow
  uint16_t aNewFont;
  uint16_t aAsian;
  uint16_t aSymbol;
  uint16_t aNewFontSize;  // points
  PPTColor aNewFontColor;
  int16_t aScript;  // superscript above 0, subscript below, percent
  uint16_t aProgTagReference;
  // Which bits of aCharUIBFlags the run's record gives (its property mask);
  // the others come from the master's level. A run not read from a record
  // (aCharUIBRead false) has no mask: its flags turn the level's over.
  uint16_t aCharUIBMask = 0;
  bool aCharUIBRead = false;
};

struct TabStop {
  double position = 0;  // master units
  uint16_t type = 0;
};

// Indents and tab stops of a text. Offsets 0xFFFF are not given.
class TextRuler : public Object {
public:
  static constexpr int kLevels = 5;

  TextRuler();
  TextRuler(const TextRuler&) = default;
  std::unique_ptr<Object> Clone() const override { return std::make_unique<TextRuler>(*this); }
  // The text and bullet offsets of the five levels, as debug lines of level 3.
  void Log(ConversionLog* log) const;

  // Bit 0 default tab, bit 2 tab stops, bits 3..7 text offsets and bits 8..12
  // bullet offsets of levels 1..5 given.
  uint32_t mask = 0;
  uint16_t defaultTab = 576;
  std::array<uint16_t, kLevels> textOffsets;
  std::array<uint16_t, kLevels> bulletOffsets;
  uint16_t tabCount = 0;
  std::vector<TabStop> tabStops;  // tabCount entries
};

// One language run.
class SpecialTextInfoElement : public Object {
public:
  static constexpr uint16_t kNoLanguage = 0xFFFF;

  SpecialTextInfoElement(int32_t count, uint16_t language) : count_(count), language_(language) {}
  SpecialTextInfoElement(const SpecialTextInfoElement&) = default;
  std::unique_ptr<Object> Clone() const override { return std::make_unique<SpecialTextInfoElement>(*this); }
  int32_t GetCount() const { return count_; }
  // A Windows language id, or kNoLanguage.
  uint16_t GetLanguage() const { return language_; }

private:
  int32_t count_;
  uint16_t language_;
};

// The language runs of a text.
class SpecialTextInfo : public Object {
public:
  SpecialTextInfo() = default;
  SpecialTextInfo(const SpecialTextInfo& other);
  std::unique_ptr<Object> Clone() const override { return std::make_unique<SpecialTextInfo>(*this); }
  List& Elements() { return elements_; }
  const List& Elements() const { return elements_; }
  // The run that covers the character position, or null.
  SpecialTextInfoElement* GetSpecialTextInfoElement(int64_t position) const;

private:
  List elements_;
};

// The character and paragraph runs of a text.
class SpecialTextStyle : public Object {
public:
  SpecialTextStyle() = default;
  SpecialTextStyle(const SpecialTextStyle& other);
  std::unique_ptr<Object> Clone() const override { return std::make_unique<SpecialTextStyle>(*this); }
  std::string ToString() const override;

  List& CharRuns() { return charRuns_; }
  const List& CharRuns() const { return charRuns_; }
  List& ParaRuns() { return paraRuns_; }
  const List& ParaRuns() const { return paraRuns_; }
  // The run that covers the character position, or null.
  CharRun* GetCharRun(int64_t position) const;
  ParaRun* GetParaRun(int64_t position) const;

private:
  List charRuns_;
  List paraRuns_;
};

// The text of a shape, or an outline text of a slide.
class TextBox : public Object {
public:
  // Empty text of type 1 (body), text index 0, not an outline text.
  TextBox();
  TextBox(std::u16string text, int32_t textType, uint8_t outlineFlag);
  // A deep copy with text index 0.
  TextBox(const TextBox& other);
  TextBox& operator=(const TextBox&) = delete;
  std::unique_ptr<Object> Clone() const override { return std::make_unique<TextBox>(*this); }

  // The text index, not the object id: outline texts are found by it.
  int32_t GetId() const override { return textIndex_; }
  std::string ToString() const override;
  // ToString as a debug line of level 3.
  void Print(ConversionLog* log) override;
  // The copy a header or footer shape shows: text, type, style, language
  // runs, ruler and copies of the fields; no actions, no bullets, not an
  // outline text.
  std::unique_ptr<TextBox> CreateHFTextBox() const;

  void SetText(std::u16string text) { text_ = std::move(text); }
  const std::u16string& GetText() const { return text_; }
  // 0 title, 1 body, 2 notes, 4 other, 5 centre body, 6 centre title, 7 half
  // body, 8 quarter body.
  int32_t GetTextType() const { return textType_; }
  // For an outline text its 0-based place among its slide's outline texts.
  int32_t GetTextIndex() const { return textIndex_; }
  void SetTextIndex(int32_t index) { textIndex_ = index; }
  // 1 for a placeholder's text kept with the slide's outline texts.
  uint8_t GetOutlineFlag() const { return outlineFlag_; }

  void SetStyle(std::unique_ptr<SpecialTextStyle> style) { style_ = std::move(style); }
  void SetSpecialInfo(std::unique_ptr<SpecialTextInfo> info) { special_ = std::move(info); }
  void SetRuler(std::unique_ptr<TextRuler> ruler) { ruler_ = std::move(ruler); }
  SpecialTextStyle* GetStyle() const { return style_.get(); }
  SpecialTextInfo* GetSpecialInfo() const { return special_.get(); }
  TextRuler* GetRuler() const { return ruler_.get(); }

  // Each list is made when its first item comes (the bullet list already by
  // the constructors); null until then.
  void AddInteractiveInfo(std::unique_ptr<InteractiveInfo> info);
  void AddBulletInfo(std::unique_ptr<BulletInfo> info);
  void AddDateTimeInfo(std::unique_ptr<DateTimeInfo> info);
  List* GetInteractiveInfos() const { return interactive_.get(); }
  List* GetBulletInfos() const { return bullets_.get(); }
  List* GetDateTimeInfos() const { return fields_.get(); }

private:
  std::string Describe(const std::string& text) const;

  std::u16string text_;
  int32_t textType_ = 1;
  std::unique_ptr<SpecialTextStyle> style_;
  std::unique_ptr<SpecialTextInfo> special_;
  std::unique_ptr<TextRuler> ruler_;
  int32_t textIndex_ = 0;
  uint8_t outlineFlag_ = 0;
  std::unique_ptr<List> interactive_;
  std::unique_ptr<List> bullets_;
  std::unique_ptr<List> fields_;
};

// The transition of a slide, from its 16-byte slide show information atom.
class SlideTransition : public Object {
public:
  static constexpr uint32_t kHidden = 0x40000;
  static constexpr uint32_t kAdvanceAfterTime = 0x4000000;

  // Missing bytes count 0.
  explicit SlideTransition(std::span<const uint8_t> atom);

  int8_t GetEffectDirection() const { return int8_t(transitionType); }
  int8_t GetEffectType() const { return int8_t(transitionType >> 8); }
  bool IsHidden() const { return (transitionType & kHidden) != 0; }

  // Byte 0 effect direction, byte 1 effect type, bits 16..31 flags.
  uint32_t transitionType = 0;
  uint32_t speed = 0;  // low byte: 0 slow, 1 medium, 2 fast
  int32_t time = 0;    // milliseconds before the slide advances by itself
  uint32_t soundRef = 0;
};
