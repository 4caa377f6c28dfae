#pragma once
// A static label with its own text colour, background brush and font, two
// optional blinking effects driven by a timer on the label, an optional
// hover cursor, and a click that opens its text through the shell: a web or
// mail address or an existing document, never a program. A status text
// opens nothing.

#include <cstdint>
#include <string>

#include "platform/ui/Control.h"

class DHyperLink : public platform::ui::StaticControl {
public:
  explicit DHyperLink(int id, std::u16string text = u"");
  ~DHyperLink() override;

  void SetBkColor(uint32_t color);
  void SetText(const std::u16string& text) { StaticControl::SetText(text); }
  void SetTextColor(uint32_t color);
  uint32_t TextColor() const { return textColor_; }
  uint32_t BkColor() const { return background_; }

  // The colour request reflected from the parent: the brush colour behind
  // the label; a static-control request also takes the text colour.
  struct ColorAnswer {
    uint32_t brush = 0;
    bool setsText = false;
    uint32_t text = 0;
    bool transparent = false;
  };
  ColorAnswer OnCtlColor(bool staticRequest) const;

  // Blinking: 0 none, 1 the text, 2 the background.
  void SetBlink(int mode, const std::u16string& text, uint32_t alternate);
  void OnTimerTick();
  int BlinkPhase() const { return blinkPhase_; }

  void SetHoverCursor(int cursor) { hoverCursor_ = cursor; }
  // True when the label shows its own cursor.
  bool OnSetCursor(int& cursor) const;

  bool OnUserClick() override;
  int Redraws() const { return redraws_; }
  const std::u16string& FontFace() const { return fontFace_; }

  // Brushes made by labels and not yet deleted (for leak checks).
  static int LiveBrushes();

private:
  uint32_t textColor_;
  uint32_t background_;
  uint32_t alternate_;
  std::u16string fontFace_;
  std::u16string blinkText_;
  int blinkPhase_ = 0;
  int blinkMode_ = 0;
  int hoverCursor_ = 0;
  int redraws_ = 0;
};
