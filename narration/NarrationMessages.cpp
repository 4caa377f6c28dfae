#include "narration/NarrationMessages.h"

#include "shared/XMessageBox.h"

uint32_t NarrationMessage(platform::ui::Window* owner, const std::u16string& text, uint32_t style) {
  return XMessageBox(owner, XText(text), XText(kNarrationCaption), style);
}
