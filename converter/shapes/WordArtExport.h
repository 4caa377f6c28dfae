#pragma once
// WordArt: text that a shape carries in its geometry-text properties
// instead of a text box. The dynamic export makes an edit field that the
// player fills with a device font; the static export draws the text as one
// outline character.
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/fonts/FontSpec.h"

class SwfDefineSprite;
struct SwfColor;

// Geometry-text properties of a WordArt shape.
inline constexpr std::uint16_t kWordArtTextProperty = 192;      // UTF-16, zero-terminated
inline constexpr std::uint16_t kWordArtSizeProperty = 195;      // 16.16 points
inline constexpr std::uint16_t kWordArtFontProperty = 197;      // UTF-16, zero-terminated
inline constexpr std::uint16_t kWordArtBooleansProperty = 255;  // style bits
inline constexpr std::uint16_t kWordArtColorProperty = 385;     // fill colour, red in the low byte
inline constexpr int kWordArtDefaultSize = 36;                  // points

// The line the dynamic export writes to standard output. Control
// characters and ':' in the text and font name become blanks, so that a
// document cannot make the line look like a progress message of its own.
std::string WordArtLine(std::string_view text, std::string_view font, int size);

struct PenPosition {
  std::int32_t x = 0, y = 0;
};

// Writes the text as one outline character into the sprite, placed at
// (x, y) twips at the depth, and returns where a following text would
// start. The spec's height is in points (restored on return); its
// escapement turns the pen's direction.
PenPosition WriteStaticText(std::int32_t x, std::int32_t y, FontSpec& spec, const SwfColor& color,
                            std::u16string_view text, SwfDefineSprite& sprite, std::uint16_t depth);
