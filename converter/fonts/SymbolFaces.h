#pragma once
// Bullets and text in the Symbol, Wingdings and Webdings faces. Debian
// installs none of them, so their common codes become the Unicode
// characters they show, drawn in a face that has them.
#include <optional>
#include <string_view>

inline constexpr std::u16string_view kSymbolBulletFace = u"DejaVu Sans";

// Whether the face is one of the three (any case).
bool IsSymbolFace(std::u16string_view face);

// The Unicode character of a code of the face ("Symbol", "Wingdings" or
// "Webdings", any case; a code may carry the 0xF000 symbol-area offset),
// or nothing for a code or face the table does not know.
std::optional<char16_t> MapSymbolBullet(std::u16string_view face, char16_t code);
