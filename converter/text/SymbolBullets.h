#pragma once
// Bullets in the Symbol and Wingdings faces. Debian installs neither face,
// so their usual bullet codes become the Unicode characters they show,
// drawn in a face that has them.
#include <optional>
#include <string_view>

inline constexpr std::u16string_view kSymbolBulletFace = u"DejaVu Sans";

// The Unicode character of a bullet code of the face ("Symbol" or
// "Wingdings", any case; a code may carry the 0xF000 symbol-area offset),
// or nothing for a code or face the table does not know.
std::optional<char16_t> MapSymbolBullet(std::u16string_view face, char16_t code);
