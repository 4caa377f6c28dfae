#pragma once
// Bullets and text in the Symbol, Wingdings and Webdings faces and the
// dingbat faces (Monotype Sorts, Zapf Dingbats). Debian installs none of
// them, so their common codes (every code of the dingbat faces) become the
// Unicode characters they show, drawn in a face that has them.
#include <optional>
#include <string_view>

inline constexpr std::u16string_view kSymbolBulletFace = u"DejaVu Sans";

// Whether the face is one of these (any case).
bool IsSymbolFace(std::u16string_view face);

// The Unicode character of a code of the face ("Symbol", "Wingdings",
// "Webdings" or a dingbat face, any case; a code may carry the 0xF000
// symbol-area offset),
// or nothing for a code or face the table does not know.
std::optional<char16_t> MapSymbolBullet(std::u16string_view face, char16_t code);
