// Message boxes of the narration library: caption "Vandrelite Fenwright",
// shown through XMessageBox.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/MessageBox.h"

namespace platform::ui {
class Window;
}

inline constexpr char16_t kNarrationCaption[] = u"Vandrelite Fenwright";

uint32_t NarrationMessage(platform::ui::Window* owner, const std::u16string& text,
                          uint32_t style = platform::ui::kMbOk | platform::ui::kMbIconHand);
