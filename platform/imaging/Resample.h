#pragma once
// Changing a picture's size.
#include <memory>

#include "platform/imaging/Image.h"

namespace platform::imaging {

// Area-weighted box resampling into a new Argb32 picture: every source
// pixel adds its A, R, G and B to each target pixel its cell overlaps,
// weighted by the overlapping area (in target pixels). Channel sums are
// single-precision; each result is truncated to an integer, then to 8 bits.
std::unique_ptr<Image> ResizeBox(const Image& src, int width, int height);

// A quick preview: each target pixel takes the source pixel at its centre.
std::unique_ptr<Image> Thumbnail(const Image& src, int width, int height);

}  // namespace platform::imaging
