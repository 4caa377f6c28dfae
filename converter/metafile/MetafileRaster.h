#pragma once
// Metafiles (WMF and EMF) as bitmaps: the same interpreters that make the
// vector drawing drive a painter that draws its figures, bitmaps and texts
// onto a canvas instead of into SWF characters, so a picture drawn either
// way shows the same.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/imaging/Image.h"

// The size a metafile is drawn at: the size asked, at least 1 x 1, made
// smaller (keeping its shape) where it would pass the limits.
struct RasterSize {
  int width = 1, height = 1;
};
RasterSize FitRasterSize(double width, double height, const platform::imaging::Limits& limits);

// The picture over width x height pixels (fitted to the limits), transparent
// where the metafile draws nothing. A malformed record ends the drawing with
// a warning in the run's log; what was drawn stays. Throws
// platform::imaging::ImagingError when no surface of that size can be made.
std::unique_ptr<platform::imaging::Image> RasteriseWmf(std::span<const std::uint8_t> wmf,
                                                       std::size_t headerOffset, int width, int height,
                                                       const platform::imaging::Limits& limits = {});
std::unique_ptr<platform::imaging::Image> RasteriseEmf(std::span<const std::uint8_t> emf, int width, int height,
                                                       const platform::imaging::Limits& limits = {});
