#pragma once
// The platform's plain message box, run as a modal dialog of the toolkit.

#include <cstdint>
#include <string>

#include "platform/ui/Window.h"

namespace platform::ui {

inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbRetryCancel = 0x5;
inline constexpr uint32_t kMbCancelTryContinue = 0x6;
inline constexpr uint32_t kMbTypeMask = 0xF;
inline constexpr uint32_t kMbIconHand = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconExclamation = 0x30;
inline constexpr uint32_t kMbIconAsterisk = 0x40;
inline constexpr uint32_t kMbIconMask = 0xF0;
inline constexpr uint32_t kMbDefButtonMask = 0xF00;
inline constexpr uint32_t kMbSystemModal = 0x1000;
inline constexpr uint32_t kMbHelp = 0x4000;
inline constexpr uint32_t kMbSetForeground = 0x10000;
inline constexpr uint32_t kMbTopmost = 0x40000;

// Identifiers of the box's parts, for scripts.
inline constexpr int kMessageBoxTextId = 0xFFFF;

// The plain box: text, caption, the button set, icon and default button of
// the style. Escape and Close give IDCANCEL when the set has Cancel, IDOK
// for OK alone, and nothing otherwise. Returns the pressed button's id.
int SystemMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                     uint32_t style);

}  // namespace platform::ui
