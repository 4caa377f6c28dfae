#pragma once
// Changing a picture's size.
#include <memory>

#include "platform/imaging/Image.h"

namespace platform::imaging {

// Area-weighted box resampling into a new Argb32 picture, one axis after
// the other: each target pixel is the average of the source pixels its cell
// overlaps, weighted by the overlapping length along each axis (weights
// from whole-number overlaps, the same on every machine). Colour is
// weighed by alpha (premultiplied before, divided after), so a see-through
// neighbour thins a pixel out without darkening it; each channel is
// rounded, and a pixel of less than half a level of alpha is see-through
// black.
//
// A large picture is made in bands of target rows, one a core; each target
// pixel comes out as a single band makes it.
std::unique_ptr<Image> ResizeBox(const Image& src, int width, int height);
// The same in the given number of bands (tests and benchmarks).
std::unique_ptr<Image> ResizeBoxInBands(const Image& src, int width, int height, int bands);

// A quick preview: each target pixel takes the source pixel at its centre.
std::unique_ptr<Image> Thumbnail(const Image& src, int width, int height);

}  // namespace platform::imaging
