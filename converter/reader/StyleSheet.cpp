/*
 * Decodes the character and paragraph properties of master text styles from a binary stream into
 * sheets of five levels, one pair of sheets per text type. StyleSheet::Read drives it: for each
 * stored level it calls the paragraph sheet and then the character sheet, the order their bytes
 * have in the stream. A leading mask tells which fields follow, so a reader must consume each
 * field it announces, used or not. Types 0 and 1 also pass their levels on to types 5 to 8.
 */
#include "converter/reader/StyleSheet.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"

namespace {

struct TypeDefaults {
  uint32_t charColor;
  uint16_t size;
  uint32_t bulletOn;
  uint32_t bulletColor;
  uint16_t spaceBefore;
};

// Type 1 starts at size 32 with the bullet on; types 3 and 4, like any number without a case, get
// size 24 and no bullet.
TypeDefaults DefaultsOf(int type) {
  switch (type) {
    case 0:
      return {0x8000003, 44, 0, 0x8000003, 0};
    case 1:
    case 5:
    case 7:
    case 8:
      return {0x8000001, 32, 1, 0x8000001, 20};
    case 2:
      return {0x8000001, 12, 0, 0x8000001, 30};
    case 6:
      return {0x1000000, 44, 0, 0x8000003, 0};
    default:
      return {0x8000001, 24, 0, 0x8000001, 0};
  }
}

// The format receives one unsigned and one int. A message with a single value ends in %.0d and
// passes 0, which prints nothing.
void Debug(ConversionLog* log, int level, const char* fmt, uint32_t a, int b) {
  if (!log || !log->IsLevelOn(level)) return;
  char buf[128];
  snprintf(buf, sizeof buf, fmt, a, b);
  log->Debug(buf, level);
}

}  // namespace

// Read stores to color only; styleColor stays as set here unless a whole level is copied over it.
PPTCharSheet::PPTCharSheet(int type) {
  TypeDefaults d = DefaultsOf(type);
  for (CharLevel& l : levels_) {
    l.styleColor = l.color = d.charColor;
    l.size = d.size;
  }
}

void PPTCharSheet::Read(GStream& s, int level, bool firstLevel, bool withLevelWord, uint32_t levelCount) {
  Guarded("PPTCharSheet::Read", [&] {
    // A value holds for its level and every level above it that does not
    // give its own, the levels the atom stores and those beyond them alike.
    (void)levelCount;
    const int last = kStyleLevels - 1;
    // Levels are read in rising order, so a later level overwrites what an earlier one spread:
    // size 32 at level 0 and 28 at level 1 leave 32, 28, 28, 28, 28.
    auto store = [&](auto member, auto value) {
      for (int i = level; i <= last; ++i) levels_[i].*member = value;
    };
    uint32_t m = s.ReadUInt32();
    // One word carries all sixteen style bits and is present if any of them is in the mask. With
    // flags 0x0003, a mask of 0x0002 and a word of 0, bit 1 is cleared and bit 0 kept, giving
    // 0x0001.
    if (m & 0xFFFF) {
      uint16_t v = s.ReadUInt16();
      // Only the bits the mask gives: the style word's others mean nothing.
      for (int i = level; i <= last; ++i)
        levels_[i].flags = uint16_t((levels_[i].flags & ~(m & 0xFFFF)) | (v & m & 0xFFFF));
    }
    // The fields follow in this order at every level: the typefaces, then
    // size, colour and position.
    static const int kOrder[] = {16, 21, 22, 23, 17, 18, 19, 20, 24, 25, 26, 27, 28, 29, 30, 31};
    (void)firstLevel;
    // Bits 20, 22 and 24 to 31 have no member here, but each still takes its two bytes in the
    // default case; otherwise the fields after it would be read from the wrong place.
    for (int bit : kOrder) {
      if (!(m & (1u << bit))) continue;
      switch (bit) {
        case 16:
          store(&CharLevel::font, s.ReadUInt16());
          break;
        case 17:
          store(&CharLevel::size, s.ReadUInt16());
          break;
        case 18: {
          uint32_t c = s.ReadUInt32();
          store(&CharLevel::color, c == 0 ? 0x8000000u : c);
          break;
        }
        case 19:
          store(&CharLevel::position, s.ReadUInt16());
          break;
        case 21:
          store(&CharLevel::asianFont, s.ReadUInt16());
          break;
        case 23:
          store(&CharLevel::symbolFont, s.ReadUInt16());
          break;
        default:
          s.ReadUInt16();
          break;
      }
    }
    (void)withLevelWord;
  });
}

bool PPTCharSheet::Print(ConversionLog* log) const {
  // Checked before the log level, so a count above five throws even when nothing would be printed.
  if (levelCount_ > kStyleLevels)
    throw WException("Array out of bounds!", "maLevels >= MA_CHARLEVEL", "PPTCharSheet::Print", 0);
  if (!log || !log->IsLevelOn(3)) return true;
  Debug(log, 3, "This sheet has %u levels%.0d", levelCount_, 0);
  for (uint32_t i = 0; i < levelCount_; ++i) {
    char buf[200];
    snprintf(buf, sizeof buf,
             "Level #%u, font: %d, fontColor: (0x%08X), fontHeight:%d, flags:%d, InSty: (0x%08X)", i,
             levels_[i].font, levels_[i].color, levels_[i].size, levels_[i].flags, levels_[i].styleColor);
    log->Debug(buf, 3);
  }
  return true;
}

PPTParaSheet::PPTParaSheet(int type) {
  TypeDefaults d = DefaultsOf(type);
  for (ParaLevel& l : levels_) {
    l.bulletOn = d.bulletOn;
    l.bulletColor = d.bulletColor;
    l.spaceBefore = d.spaceBefore;
  }
}

void PPTParaSheet::Read(GStream& s, int level, bool firstLevel, bool withLevelWord, ConversionLog* log) {
  Guarded("PPTParaSheet::Read", [&] {
    auto store = [&](auto member, auto value) {
      for (int i = level; i < kStyleLevels; ++i) levels_[i].*member = value;
    };
    auto skip16 = [&] { s.ReadUInt16(); };
    uint32_t m = s.ReadUInt32();
    Debug(log, 3, "Bullet mask %08X set for level: %d", m, level);
    if (m & 0xF) {
      uint16_t flags = s.ReadUInt16();
      // Only the flag bits the mask gives; the others stay as the level
      // below (or the defaults) has them.
      const uint16_t given = uint16_t(m & 0xF);
      for (int i = level; i < kStyleLevels; ++i)
        levels_[i].bulletFlags = uint16_t((levels_[i].bulletFlags & ~given) | (flags & given));
      // Off spreads to the levels above, while on is set for this level alone; the levels above
      // then keep the bulletOn they had.
      if (m & 0x1) {
        levels_[level].bulletOn = flags & 1;
        if (levels_[level].bulletOn == 0) store(&ParaLevel::bulletOn, 0u);
      }
      Debug(log, 3, "Bullet flag %04X set for level: %d", flags, level);
    }
    // The tests run in field order, not bit order: 0x80, 0x10, 0x40, 0x20. Sorting them by bit
    // would give fields each other's bytes.
    if (m & 0x80) {
      store(&ParaLevel::bulletChar, s.ReadUInt16());
      Debug(log, 3, "Bullet char %04X set for level: %d", levels_[level].bulletChar, level);
    }
    if (m & 0x10) {
      store(&ParaLevel::bulletFont, s.ReadUInt16());
      Debug(log, 3, "Bullet font %04X set for level: %d", levels_[level].bulletFont, level);
    }
    if (m & 0x40) {
      store(&ParaLevel::bulletHeight, s.ReadUInt16());
      Debug(log, 3, "Bullet height %04X set for level: %d", levels_[level].bulletHeight, level);
    }
    if (m & 0x20) {
      uint32_t c = s.ReadUInt32();
      // A colour with a zero top byte is replaced: 0x00FF0000 becomes 0x8000001, while 0x01FF0000
      // is kept.
      store(&ParaLevel::bulletColor, c < 0x1000000 ? 0x8000001u : c);
      Debug(log, 3, "Bullet color 0x%08X set for level: %d", levels_[level].bulletColor, level);
    }
    // The rest in the order the exception stores its fields, the same at
    // every level: alignment, spacing, margins, the default tab, tab stops,
    // font alignment, the wrap flags and the text direction.
    if (m & 0x800) store(&ParaLevel::alignment, uint16_t(s.ReadUInt16() & 3));
    if (m & 0x1000) store(&ParaLevel::lineSpacing, s.ReadUInt16());
    if (m & 0x2000) store(&ParaLevel::spaceBefore, s.ReadUInt16());
    if (m & 0x4000) store(&ParaLevel::spaceAfter, s.ReadUInt16());
    if (m & 0x100) store(&ParaLevel::textOffset, s.ReadUInt16());
    if (m & 0x400) store(&ParaLevel::bulletOffset, s.ReadUInt16());
    if (m & 0x8000) store(&ParaLevel::defaultTab, s.ReadUInt16());
    // Each tab stop takes four bytes and is dropped. The end-of-stream test keeps a count of up to
    // 65535 from looping on past the data.
    if (m & 0x100000) {
      uint16_t tabs = s.ReadUInt16();
      for (uint16_t i = 0; i < tabs && !s.IsEOF(); ++i) s.ReadUInt32();
    }
    if (m & 0x10000) skip16();              // font alignment
    // Three mask bits share one word, so it is skipped once however many of them are set.
    if (m & 0xE0000) skip16();              // character, word and overflow wrap
    if (m & 0x200000) skip16();             // text direction
    (void)firstLevel, (void)withLevelWord;  // one layout for every level and text type
  });
}

bool PPTParaSheet::Print(ConversionLog* log) const {
  if (!log || !log->IsLevelOn(3)) return true;
  for (uint32_t i = 0; i < std::min<uint32_t>(levelCount_, kStyleLevels); ++i) {
    const ParaLevel& l = levels_[i];
    char buf[240];
    snprintf(buf, sizeof buf,
             "Level #%u, bulletFlag: %d, bulletChar: %d, BulletFont: %d, bulletColor: (0x%08X)", i + 1,
             l.bulletFlags, l.bulletChar, l.bulletFont, l.bulletColor);
    log->Debug(buf, 3);
    snprintf(buf, sizeof buf, "          Adj:%d, TextOfs:%d, DefTab:%d, hasBul:%u, lfeed:%d, BullOffs:%d",
             l.alignment, l.textOffset, l.defaultTab, l.bulletOn, l.lineSpacing, l.bulletOffset);
    log->Debug(buf, 3);
  }
  return true;
}

// Every type gets both sheets here, so Read and Print use them without a null test.
StyleSheet::StyleSheet() {
  for (int t = 0; t < kTextTypes; ++t) {
    chars_[t] = std::make_unique<PPTCharSheet>(t);
    paras_[t] = std::make_unique<PPTParaSheet>(t);
  }
}

PPTCharSheet* StyleSheet::GetCharSheet(int type) const {
  return type >= 0 && type < kTextTypes ? chars_[type].get() : nullptr;
}

PPTParaSheet* StyleSheet::GetParaSheet(int type) const {
  return type >= 0 && type < kTextTypes ? paras_[type].get() : nullptr;
}

void StyleSheet::Read(GStream& s, uint32_t length, int t, ConversionLog* log) {
  Guarded("StyleSheet::Read", [&] {
    if (t < 0 || t >= kTextTypes) return;  // a type outside the table is ignored
    // With a count of 7, five levels are read and the stream stays before the sixth, so its
    // position afterwards need not be the end of the atom.
    uint16_t n = s.ReadUInt16();
    // Levels beyond the fifth have no place in the sheets.
    uint32_t count = std::min<uint32_t>(n, kStyleLevels);
    chars_[t]->SetLevelCount(count);
    paras_[t]->SetLevelCount(count);
    chars_[t]->SetRead();
    paras_[t]->SetRead();
    for (uint32_t i = 0; i < count; ++i) {
      // Types 5 to 8 store an extra word before each level; the level number comes from the loop,
      // not from that word.
      bool levelWord = t > 4;
      if (levelWord) s.ReadUInt16();
      bool first = i == 0 && t <= 4;
      paras_[t]->Read(s, int(i), first, levelWord, log);
      chars_[t]->Read(s, int(i), first, levelWord, count);
      static const std::vector<int> kTitleCopies = {6}, kBodyCopies = {5, 7, 8}, kNone;
      const std::vector<int>& copies = t == 0 ? kTitleCopies : t == 1 ? kBodyCopies : kNone;
      // Type 6 follows type 0, and types 5, 7 and 8 follow type 1. An atom of their own must
      // therefore be read after the one they copy, or the copied levels overwrite it. The copies
      // are not marked as read here, so a type's read flag stands for an atom of its own.
      for (int c : copies) {
        chars_[c]->Level(int(i)) = chars_[t]->Level(int(i));
        paras_[c]->Level(int(i)) = paras_[t]->Level(int(i));
        chars_[c]->SetLevelCount(count);
      }
    }
    (void)length;
  });
}

void StyleSheet::Print(ConversionLog* log) {
  Guarded("StyleSheet::Print", [&] {
    if (log) log->Debug("------------------- Printing the list of Styles -----------------", 2);
    for (int t = 0; t < kTextTypes; ++t) {
      Debug(log, 2, "Type of the style : %u%.0d", uint32_t(t), 0);
      chars_[t]->Print(log);
      if (!paras_[t]->Print(log))
        throw WException("mpParaSheet[i]->print() returned FALSE", "", "StyleSheet::Print", 0);
    }
    if (log) log->Debug("---------------------- End of list of Styles --------------------", 2);
  });
}
