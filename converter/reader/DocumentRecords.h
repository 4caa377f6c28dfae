// Small records of the document: header and footer texts, date and field
// placeholders, action settings, bullet extensions and picture bullets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/Object.h"

class HeaderFooter : public Object {
public:
  HeaderFooter() = default;
  // The CString of a HeadersFooters container by its instance: 0 user date,
  // 1 header, 2 footer; other instances are ignored.
  void SetText(const std::u16string& text, uint16_t instance);
  // The HeadersFootersAtom: format id and flags; counts the shown fields.
  void SetAtom(uint16_t formatId, uint16_t flags);
  bool HasDate() const { return (flags_ & 0x6) != 0; }
  void Print(ConversionLog* log) override;

  const std::u16string& GetUserDate() const { return userDate_; }
  const std::u16string& GetHeader() const { return header_; }
  const std::u16string& GetFooter() const { return footer_; }
  uint16_t GetFormatId() const { return formatId_; }
  uint16_t GetFlags() const { return flags_; }
  int32_t GetShownFields() const { return shown_; }

private:
  std::u16string userDate_, header_, footer_;
  uint16_t formatId_ = 0, flags_ = 0;
  int32_t shown_ = 0;
};

class DateTimeInfo : public Object {
public:
  DateTimeInfo() = default;
  DateTimeInfo(const DateTimeInfo& other);
  std::unique_ptr<Object> Clone() const override { return std::make_unique<DateTimeInfo>(*this); }
  void SetText(const std::u16string& text) { text_ = text; }
  const std::u16string& GetText() const { return text_; }

  int32_t position = -1;
  uint8_t format = 0;
  uint8_t second = 0;
  uint16_t value = 0xF000;

private:
  std::u16string text_;
};

class InteractiveInfo : public Object {
public:
  // Actions of the atom's action byte.
  enum Action : uint8_t { kNone = 0, kMacro, kRunProgram, kJump, kHyperlink, kOleVerb, kMedia, kCustomShow };

  InteractiveInfo(uint32_t soundRef, uint32_t hyperlinkRef, uint32_t actionBytes, uint8_t hyperlinkType);
  // From the 16 bytes of an InteractiveInfoAtom (missing bytes count 0).
  static std::unique_ptr<InteractiveInfo> FromAtom(const uint8_t* body, size_t length);
  InteractiveInfo(const InteractiveInfo& other);
  std::unique_ptr<Object> Clone() const override { return std::make_unique<InteractiveInfo>(*this); }

  uint32_t soundRef;
  uint32_t hyperlinkRef;
  uint8_t action, oleVerb, jump, flags;
  uint8_t hyperlinkType;
  int32_t firstChar = 0, lastChar = 0;  // text range, from a TxInteractiveInfoAtom
};

class BulletInfo : public Object {
public:
  BulletInfo() = default;
  BulletInfo(const BulletInfo& other);
  std::unique_ptr<Object> Clone() const override { return std::make_unique<BulletInfo>(*this); }
  static bool SameNumbering(const BulletInfo& a, const BulletInfo& b);

  uint16_t scheme = 3;
  uint16_t startNumber = 1;
  uint16_t hasAutoNumber = 0;
  uint16_t pictureRef = 0xFFFF;
  uint32_t value1 = 0;
  uint16_t value2 = 0xFFFF;
  uint16_t value3 = 0xFFF0;
  uint32_t value4 = 0xFFFFFFFF;
  // The key the document pass files it under.
  uint32_t slideId = 0;
  uint32_t textType = 0;
  uint32_t outlineIndex = 0;
};

// A picture bullet from the BlipCollection9 tag.
class BulletPicture : public Object {
public:
  BulletPicture(uint32_t pictureId, uint16_t second, std::vector<uint8_t> bytes)
      : pictureId(pictureId), second(second), bytes(std::move(bytes)) {}
  uint32_t pictureId;
  uint16_t second;
  std::vector<uint8_t> bytes;
  bool loaded = false;
  // Set when the picture is loaded for a bullet: its size in pixels and the
  // id of its bitmap character.
  int32_t pixelWidth = 0, pixelHeight = 0;
  uint16_t bitmapId = 0;
};

// The label of item n of an automatically numbered list: for the schemes it
// knows puts it into `text` and returns true; false leaves the text.
bool SetBulletNumberText(int scheme, int n, std::u16string& text);
