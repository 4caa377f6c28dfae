// Message boxes of the narration library: they go through its application
// object, so they carry the caption "Vandrelite Fenwright" and the
// library's icon.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/MessageBox.h"
#include "shared/DFeatureApp.h"

namespace platform::ui {
class Window;
}
struct XMessageBoxParams;

inline constexpr char16_t kNarrationCaption[] = u"Vandrelite Fenwright";
// The icon of the library's windows and message boxes.
inline constexpr unsigned kNarrationIconId = 1222;

// The library's application object, made on first use.
DFeatureApp& VoiceApp();

uint32_t NarrationMessage(platform::ui::Window* owner, const std::u16string& text,
                          uint32_t style = platform::ui::kMbOk | platform::ui::kMbIconHand,
                          const XMessageBoxParams* params = nullptr);
