// Text pieces of the document model that the record passes make: fonts,
// hyperlinks, text boxes with their runs, rulers and field entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/DocumentRecords.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/StyleSheet.h"

// An entry of the presentation's font list (FontEntityAtom).
class Font : public Object {
public:
  Font(const std::u16string& name, uint8_t charSet, uint8_t clipPrecision, uint8_t quality,
       uint8_t pitchAndFamily);
  // From the 68 bytes of a FontEntityAtom (missing bytes count 0).
  static std::unique_ptr<Font> FromAtom(const uint8_t* body, size_t length);
  std::string ToString() const override;

  const std::u16string& GetName() const { return name_; }
  const std::string& GetNameA() const { return nameA_; }
  uint8_t charSet, clipPrecision, quality, pitchAndFamily;

private:
  std::u16string name_;
  std::string nameA_;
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

  std::u16string address;
  std::u16string location;
  std::u16string friendlyName;

private:
  bool hasLinkId_ = false;
};

// One paragraph run of a StyleTextPropAtom.
class ParaRun : public Object {
public:
  uint32_t count = 0;
  uint16_t indentLevel = 0;
  uint32_t mask = 0;
  uint16_t bulletFlags = 0, bulletChar = 0, bulletFont = 0, bulletSize = 0;
  uint32_t bulletColor = 0;
  uint16_t alignment = 0, lineSpacing = 0, spaceBefore = 0, spaceAfter = 0;
  uint16_t leftMargin = 0, indent = 0, defaultTab = 0;
};

// One character run of a StyleTextPropAtom.
class CharRun : public Object {
public:
  uint32_t count = 0;
  uint32_t mask = 0;
  uint16_t style = 0;  // bit 0 bold, 1 italic, 2 underline, 4 shadow ...
  uint16_t font = 0, asianFont = 0, ansiFont = 0, symbolFont = 0;
  uint16_t size = 0;
  uint32_t color = 0;
  int16_t position = 0;
};

// A TextRulerAtom: default tab, indent levels and tab stops.
class TextRuler : public Object {
public:
  uint32_t mask = 0;
  uint16_t levelCount = 0;
  uint16_t defaultTab = 0;
  std::vector<std::pair<uint16_t, uint16_t>> tabs;  // position, type
  uint16_t textOffsets[5] = {};
  uint16_t bulletOffsets[5] = {};
};

// Decoders shared by the document pass and the slide import. The text
// length (in characters, with the closing paragraph mark) bounds the runs.
std::unique_ptr<SpecialTextStyle> DecodeStyleTextProp(const uint8_t* body, size_t length,
                                                      uint32_t textLength);
std::unique_ptr<TextRuler> DecodeTextRuler(const uint8_t* body, size_t length);
std::unique_ptr<SpecialTextInfo> DecodeSpecialInfo(const uint8_t* body, size_t length,
                                                   uint16_t defaultLanguage);

// The text of a shape or of the outline.
class TextBox : public Object {
public:
  TextBox(const std::u16string& text, uint32_t textType, int flag);
  std::unique_ptr<Object> Clone() const override;
  void SetText(const std::u16string& text) { text_ = text; }
  const std::u16string& GetText() const { return text_; }
  uint32_t GetTextType() const { return textType_; }
  int GetFlag() const { return flag_; }
  void AddBulletInfo(std::unique_ptr<BulletInfo> info) { bullets_.Add(std::move(info)); }
  void AddDateTimeInfo(std::unique_ptr<DateTimeInfo> info) { fields_.Add(std::move(info)); }
  void AddInteractiveInfo(std::unique_ptr<InteractiveInfo> info) { interactive_.Add(std::move(info)); }
  void SetStyle(std::unique_ptr<SpecialTextStyle> style) { style_ = std::move(style); }
  void SetRuler(std::unique_ptr<TextRuler> ruler) { ruler_ = std::move(ruler); }
  void SetSpecialInfo(std::unique_ptr<SpecialTextInfo> info) { special_ = std::move(info); }
  SpecialTextStyle* GetStyle() const { return style_.get(); }
  TextRuler* GetRuler() const { return ruler_.get(); }
  SpecialTextInfo* GetSpecialInfo() const { return special_.get(); }
  List& BulletInfos() { return bullets_; }
  List& DateTimeInfos() { return fields_; }
  List& InteractiveInfos() { return interactive_; }

  int32_t outlineIndex = -1;
  int groupDepth = 0;  // 0 for a shape on the slide itself, 1 inside a group ...

private:
  std::u16string text_;
  uint32_t textType_;
  int flag_;
  List bullets_, fields_, interactive_;
  std::unique_ptr<SpecialTextStyle> style_;
  std::unique_ptr<TextRuler> ruler_;
  std::unique_ptr<SpecialTextInfo> special_;
};
