/*
 * Draws a menu's first item as a caption band. SetTitle must come before measuring and painting,
 * because both read title_ and not the menu item's own text.
 */
#include "narration/DTitleMenu.h"

#include "shared/SysColors.h"

DTitleMenu::DTitleMenu()
    : leftColor(kSysColorActiveCaption),
      rightColor(kSysColorGradientActiveCaption),
      textColor(kSysColorCaptionText) {}

void DTitleMenu::SetTitle(const std::u16string& title) {
  title_ = title;
  InsertItemAt(0, 0, title, false);
}

platform::ui::Size DTitleMenu::MeasureTitle() const {
  // The very large width limit keeps a long title from being constrained while it is measured.
  const platform::ui::Size text = platform::ui::MeasureText(title_, 1 << 20, platform::ui::kDtSingleLine);
  return {text.width + kCheckMarkWidth + 10, text.height + 2};
}

void DTitleMenu::DrawTitle(platform::ui::PaintList& dc, platform::ui::Rect r) const {
  if (gradient && leftColor != rightColor) {
    // Shrinks r itself, so the edge and the text below use the smaller rectangle too.
    r.right -= 1;
    r.bottom -= 1;
    dc.Gradient(r, leftColor, rightColor);
  } else {
    dc.Fill(r, leftColor);
  }
  if (edge) dc.Rectangle(r, kSysColorBtnShadow, platform::ui::kNoColor);
  const int height = platform::ui::MessageFont().LineHeight();
  platform::ui::Rect text{r.left + kCheckMarkWidth + 8, r.top + (r.Height() - height) / 2, r.right,
                          r.top + (r.Height() - height) / 2 + height};
  dc.Text(text, title_, textColor);
}
