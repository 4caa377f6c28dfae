/*
 * Turns zero-terminated text, wide or 8-bit as the flag says, into UTF-8 or single-byte strings. A
 * null pointer gives an empty string.
 */
#include "tools/ExportText.h"

#include <string>

// Stand-in conversions until the code page layer is linked here: UTF-16 to
// UTF-8 exactly, 8-bit text taken as Latin-1.
namespace {

std::u16string WideText(const void* text) {
  return std::u16string(static_cast<const char16_t*>(text));
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i consumes the
      // second half, which would otherwise be read again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate without its partner becomes the replacement character.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

std::string ExportTextToNative(const void* text, int wide) {
  if (text == nullptr) return {};
  if (wide) return Utf16ToUtf8(WideText(text));
  std::string out;
  // The cast to unsigned char keeps bytes from 0x80 up from turning negative: E9 becomes C3 A9.
  for (const char* p = static_cast<const char*>(text); *p; ++p)
    AppendUtf8(out, static_cast<unsigned char>(*p));
  return out;
}

std::string ExportTextToAnsi(const void* text, int wide) {
  if (text == nullptr) return {};
  if (!wide) return std::string(static_cast<const char*>(text));
  std::string out;
  // Works per UTF-16 unit, so a surrogate pair gives two question marks.
  for (char16_t c : WideText(text)) out += c < 0x100 ? char(c) : '?';
  return out;
}
