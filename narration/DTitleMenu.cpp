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
