#pragma once
// The system colours the suite's own controls paint with (a standard
// desktop's values), as 0x00BBGGRR colour values.

#include <cstdint>

inline constexpr uint32_t MakeRgb(int r, int g, int b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

inline constexpr uint32_t kSysColorWindowText = MakeRgb(0, 0, 0);
inline constexpr uint32_t kSysColorWindow = MakeRgb(255, 255, 255);
inline constexpr uint32_t kSysColorBtnFace = MakeRgb(240, 240, 240);
inline constexpr uint32_t kSysColorBtnShadow = MakeRgb(160, 160, 160);
inline constexpr uint32_t kSysColorBtnHighlight = MakeRgb(255, 255, 255);
inline constexpr uint32_t kSysColorActiveCaption = MakeRgb(153, 180, 209);
inline constexpr uint32_t kSysColorGradientActiveCaption = MakeRgb(185, 209, 234);
inline constexpr uint32_t kSysColorCaptionText = MakeRgb(0, 0, 0);
