// Master text styles of a presentation: for each of the nine text types five
// levels of character and paragraph properties, started with built-in
// defaults and overwritten from the TextMasterStyleAtoms.
#pragma once

#include <cstdint>
#include <memory>

#include "converter/reader/List.h"
#include "converter/reader/Object.h"

class ConversionLog;
class GStream;
class BulletInfo;

constexpr int kTextTypes = 9;  // 0 title ... 8 quarter body
constexpr int kStyleLevels = 5;

struct CharLevel {
  uint32_t styleColor = 0;
  uint32_t color = 0;
  uint16_t flags = 0;  // bit 0 bold, 1 italic, 2 underline, 4 shadow ...
  uint16_t font = 0;
  uint16_t asianFont = 0xFFFF;
  uint16_t symbolFont = 0xFFFF;
  uint16_t size = 0;
  uint16_t position = 0;
};

struct ParaLevel {
  uint32_t bulletOn = 0;
  uint16_t bulletFlags = 1;
  uint16_t bulletChar = 0x2022;
  uint16_t bulletFont = 0;
  uint16_t bulletHeight = 100;
  uint32_t bulletColor = 0;
  uint16_t alignment = 0;
  uint16_t lineSpacing = 100;
  uint16_t spaceBefore = 0;
  uint16_t spaceAfter = 0;
  uint16_t textOffset = 0;
  uint16_t bulletOffset = 0;
  uint16_t defaultTab = 576;
  const BulletInfo* bulletInfo = nullptr;  // borrowed; null by default
};

class PPTCharSheet {
public:
  explicit PPTCharSheet(int type);
  void SetLevelCount(uint32_t n) { levelCount_ = n; }
  uint32_t GetLevelCount() const { return levelCount_; }
  // Reads one level's character exception; values go to `level` and every
  // level after it (levels beyond the atom's count inherit the last one
  // read, as paragraph values do).
  void Read(GStream& s, int level, bool firstLevel, bool withLevelWord, uint32_t levelCount);
  bool Print(ConversionLog* log) const;
  CharLevel& Level(int i) { return levels_[i]; }
  const CharLevel& Level(int i) const { return levels_[i]; }
  bool IsRead() const { return read_; }
  void SetRead() { read_ = true; }

private:
  CharLevel levels_[kStyleLevels];
  uint32_t levelCount_ = kStyleLevels;
  bool read_ = false;
};

class PPTParaSheet {
public:
  explicit PPTParaSheet(int type);
  void SetLevelCount(uint32_t n) { levelCount_ = n; }
  uint32_t GetLevelCount() const { return levelCount_; }
  void Read(GStream& s, int level, bool firstLevel, bool withLevelWord, ConversionLog* log);
  bool Print(ConversionLog* log) const;
  ParaLevel& Level(int i) { return levels_[i]; }
  const ParaLevel& Level(int i) const { return levels_[i]; }
  bool IsRead() const { return read_; }
  void SetRead() { read_ = true; }

private:
  ParaLevel levels_[kStyleLevels];
  uint32_t levelCount_ = kStyleLevels;
  bool read_ = false;
};

class StyleSheet : public Object {
public:
  StyleSheet();
  // Reads one TextMasterStyleAtom body into the sheets of its text type (the
  // record instance). A type outside 0..8 is ignored.
  void Read(GStream& s, uint32_t length, int type, ConversionLog* log);
  PPTCharSheet* GetCharSheet(int type) const;
  PPTParaSheet* GetParaSheet(int type) const;
  void Print(ConversionLog* log) override;

private:
  std::unique_ptr<PPTCharSheet> chars_[kTextTypes];
  std::unique_ptr<PPTParaSheet> paras_[kTextTypes];
};
