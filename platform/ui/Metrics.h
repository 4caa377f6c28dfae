#pragma once
// Screen metrics and the message font of the headless toolkit. The numbers
// are those of a 96-dpi desktop; tests may replace them.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct Metrics {
  int screenWidth = 1280;       // SM_CXSCREEN
  int screenHeight = 1024;      // SM_CYSCREEN
  int iconWidth = 32;           // SM_CXICON
  int iconHeight = 32;          // SM_CYICON
  int captionHeight = 19;       // SM_CYCAPTION
  int frameWidth = 4;           // SM_CXFRAME
  int frameHeight = 4;          // SM_CYFRAME
  int dialogBaseX = 8;          // low word of GetDialogBaseUnits
  int dialogBaseY = 16;         // high word of GetDialogBaseUnits
  int captionButtonWidth = 25;  // the visual manager's caption button
  int captionButtonHeight = 17;
  int dragWidth = 4;   // SM_CXDRAG: a press becomes a drag when the pointer
  int dragHeight = 4;  // SM_CYDRAG  leaves this box around it
};

const Metrics& GetMetrics();
void SetMetrics(const Metrics& m);
void ResetMetrics();

// Text layout flags, as DrawText takes them.
inline constexpr unsigned kDtWordBreak = 0x10;
inline constexpr unsigned kDtSingleLine = 0x20;
inline constexpr unsigned kDtExpandTabs = 0x40;
inline constexpr unsigned kDtCalcRect = 0x400;
inline constexpr unsigned kDtNoPrefix = 0x800;

// Widths of the message font. The built-in font is a fixed model of an
// 8-point sans serif face, so that layouts are the same on every machine.
class Font {
public:
  virtual ~Font() = default;
  virtual int CharWidth(char16_t c) const;
  virtual int LineHeight() const { return 13; }
};

const Font& MessageFont();
void SetMessageFont(const Font* font);  // null restores the built-in font

struct Size {
  int width = 0;
  int height = 0;
};

// Measures text as DrawText with DT_CALCRECT does: lines broken at "\n",
// with kDtWordBreak broken at blanks within maxWidth (a word longer than the
// line is broken between characters so that nothing exceeds maxWidth).
Size MeasureText(std::u16string_view text, int maxWidth, unsigned flags, const Font& font = MessageFont());

// The text as shown: "&x" loses its "&", "&&" becomes "&".
std::u16string StripPrefix(std::u16string_view text);

}  // namespace platform::ui
