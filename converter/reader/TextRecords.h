// The records that carry a shape's text, read into the text model: the
// characters, the style runs, the language runs, the ruler and the field
// atoms. Each parse takes the atom's body as the file gives it (reads past
// its end yield 0) and what it needs of the walk's state, and returns a new
// model object; attaching it is the walk's business.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "converter/reader/DocumentRecords.h"
#include "converter/reader/TextModel.h"

class ConversionLog;

// The text of a text atom and the text length that the style and language
// runs of the text are parsed with.
struct AtomText {
  std::u16string text;
  uint32_t textLength = 0;
};

// TextCharsAtom: UTF-16 up to the first zero character; text length = body
// length / 2.
AtomText TextFromCharsAtom(std::span<const uint8_t> body);
// TextBytesAtom: the bytes up to the first zero byte, read in the active code
// page; text length = body length + 1.
AtomText TextFromBytesAtom(std::span<const uint8_t> body);

// StyleTextPropAtom: the paragraph runs, then the character runs. The
// paragraph runs end once they cover more than the text length; when they
// cover it exactly and the text does not end with a paragraph mark (13) at
// text length - 1, the next 4 bytes are the first character run's count.
// When the character runs cover fewer characters than the text length, one
// more run (a copy of the last) covers the rest and the closing mark. With
// a log of level 3 every run is written as a debug line.
std::unique_ptr<SpecialTextStyle> ParseStyleTextProp(std::span<const uint8_t> body, uint32_t textLength,
                                                     const std::u16string& text, ConversionLog* log);

// TextRulerAtom: mask, default tab, tab stops and the text and bullet offsets
// of the five levels. Only the tab stops the body holds are kept.
std::unique_ptr<TextRuler> ParseTextRuler(std::span<const uint8_t> body);

// TextSpecialInfoAtom: language runs until they cover the text length or the
// body ends. A run's language is Japanese (0x411) when either of its two
// languages is, else its language when not 0, else its alternative language
// when not 0, else none (0xFFFF).
std::unique_ptr<SpecialTextInfo> ParseSpecialInfo(std::span<const uint8_t> body, uint32_t textLength,
                                                  ConversionLog* log);

// SlideNumberMCAtom, DateTimeMCAtom, GenericDateMCAtom or FooterMCAtom: the
// field entry of the text; null for another type or a body of another length
// than the atom's (8 bytes for the date/time atom, 4 for the others).
std::unique_ptr<DateTimeInfo> ParseFieldAtom(uint16_t type, std::span<const uint8_t> body);

// The parse-trace text of a text atom, without the minus-sign prefix:
// ">S_TextHeaderAtom : 4, textType : 1" ...; empty for other types.
// `textType` is the type the text header atom carries (read by the walk),
// `textLength` the current text length.
std::string TextAtomTrace(uint16_t type, uint32_t length, uint16_t instance, int32_t textType,
                          uint32_t textLength);
