// Small text helpers of the pre-conversion steps.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/AsciiCase.h"

namespace staging {

// The leading decimal integer (blanks, a sign, digits; none give 0),
// clamped to 32 bits.
int32_t LeadingInt(const std::u16string& text);
// Equal ignoring the case of ASCII letters.
using platform::base::EqualsNoCase;
// Decimal text of a number.
std::u16string Num(long long value);
// The characters that end or open markup in an attribute value written
// between quotes (& < > " ') as entities; everything else as it stands.
std::u16string AttributeEscape(const std::u16string& text);

}  // namespace staging
