// Base classes of SWF tags and the character-id rule.
#pragma once

#include <cstdint>

#include "converter/swf/SwfStream.h"

// Tag codes this writer emits.
enum class SwfTagCode : int {
  End = 0,
  ShowFrame = 1,
  DefineShape = 2,
  SetBackgroundColor = 9,
  DoAction = 12,
  SoundStreamBlock = 19,
  DefineBitsLossless = 20,
  DefineBitsJPEG2 = 21,
  PlaceObject2 = 26,
  DefineShape3 = 32,
  DefineText2 = 33,
  DefineButton2 = 34,
  DefineBitsJPEG3 = 35,
  DefineBitsLossless2 = 36,
  DefineEditText = 37,
  DefineSprite = 39,
  SoundStreamHead2 = 45,
  DefineFont2 = 48,
  ExportAssets = 56,
  ImportAssets = 57,
  DefineFontInfo2 = 62,
};

class SwfTag {
public:
  virtual ~SwfTag() = default;
  SwfTag(const SwfTag&) = delete;
  SwfTag& operator=(const SwfTag&) = delete;
  // Builds the body in a fresh stream and emits header and body on out.
  virtual void Write(SwfStream& out) const = 0;
  virtual bool IsShowFrame() const { return false; }
  virtual bool IsDefineTag() const { return false; }

protected:
  SwfTag() = default;
  // Emits a finished body with its header.
  static void Emit(SwfStream& out, SwfTagCode code, SwfStream& body);
};

// A tag that defines a character. The base part draws one id when made; a
// character tag then takes its own id (drawn or given), which it writes.
class SwfDefineTag : public SwfTag {
public:
  bool IsDefineTag() const override { return true; }
  virtual std::uint16_t GetCharacterID() const { return baseId_; }
  virtual bool IsShapeTag() const { return false; }

protected:
  SwfDefineTag();
  std::uint16_t BaseID() const { return baseId_; }

private:
  std::uint16_t baseId_;
};

// A character tag with its own id, drawn anew or given.
class SwfCharacterTag : public SwfDefineTag {
public:
  std::uint16_t GetCharacterID() const override { return id_; }

protected:
  SwfCharacterTag();
  explicit SwfCharacterTag(std::uint16_t givenId);
  // The given id when hasId, else a new one (drawn after the base id).
  SwfCharacterTag(bool hasId, std::uint16_t id);
  std::uint16_t id_;
};
