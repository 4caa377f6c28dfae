// The number and colour helpers of the shape styles: OfficeArt 16.16
// values, colours derived from a shape's fill colour, the fixed default
// colour scheme the timeline maps animation colours through, and guarded
// conversions of computed values to integers.
#pragma once

#include <cstdint>

// A 16.16 value as a double: value / 65536 exactly, with the value's sign.
double FixedToDouble(int32_t value);

// A double truncated toward zero into 32 bits: not a number or an infinity
// gives 0, a value beyond the range the nearest end of it.
int32_t TruncToInt32Guarded(double value);

// The colour that a derived OfficeArt colour (bit 0x10000000) makes of the
// base colour: amount d = bits 16 to 23; with the modifier bit 0x100 each
// component x becomes trunc(d x / 255) (darker), otherwise
// trunc(255 - d (255 - x) / 255 + 0.5) (lighter). The result is an
// explicit RGB value (flag byte 0xFE).
uint32_t ModifyFillColor(uint32_t derived, uint32_t base);

// The red, green and blue of index 0 to 7 (truncated toward zero) of the
// fixed default scheme; any other index leaves the outputs as they are.
void SchemeIndexToRGB(double index, uint8_t& red, uint8_t& green, uint8_t& blue);
