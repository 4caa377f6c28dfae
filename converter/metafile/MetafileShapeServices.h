#pragma once
// The picture colour adjustment of the shape export, which the metafile
// interpreter needs below the shape layer. Its SWF characters travel in a
// List as SwfObjectItem; its texts are measured as static text is
// (Shape::SetStaticStrWH, converter/fonts/StaticTextMeasure.cpp).
#include <cstdint>
#include <memory>
#include <string>

#include "converter/fonts/FontSpec.h"
#include "converter/fonts/StaticTextItem.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/swf/SwfRecords.h"

// Adjusts pixels in place: grey (or black-and-white) first, then brightness
// (-32767..32767) and contrast (16.16, 65536 = unchanged). alphaIndex is the
// byte of a pixel that holds alpha (3 for RGBA and for RGB without alpha, 0
// for ARGB).
void AdjustPictureColors(std::uint8_t* pixels, std::size_t count, int bytesPerPixel, int brightness,
                         int contrast, int alphaIndex, bool greyScale, bool blackAndWhite);
