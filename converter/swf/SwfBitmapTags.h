// Bitmap characters: JPEG (with and without alpha) and zlib-compressed lossless.
#pragma once

#include <span>
#include <vector>

#include "converter/swf/SwfTag.h"

// DefineBitsJPEG2: a complete JPEG file image.
class SwfDefineBitsJPEG2 : public SwfCharacterTag {
public:
  SwfDefineBitsJPEG2(std::vector<std::uint8_t> jpeg, bool hasId, std::uint16_t id);
  void Write(SwfStream& out) const override;

private:
  std::vector<std::uint8_t> jpeg_;
};

// DefineBitsJPEG3: JPEG bytes and a zlib-compressed alpha plane.
class SwfDefineBitsJPEG3 : public SwfCharacterTag {
public:
  SwfDefineBitsJPEG3(std::vector<std::uint8_t> jpeg, std::vector<std::uint8_t> alpha, bool hasId,
                     std::uint16_t id);
  void Write(SwfStream& out) const override;

private:
  std::vector<std::uint8_t> jpeg_;
  std::vector<std::uint8_t> alpha_;
};

// The shared body of DefineBitsLossless (no alpha) and DefineBitsLossless2.
// The colour table (count x 3 bytes, x 4 with alpha) and the pixels
// (2^format bits each, rows laid out by the caller) are compressed when made.
class SwfLosslessBitmap : public SwfCharacterTag {
public:
  void Write(SwfStream& out) const override;
  std::uint16_t Width() const { return width_; }
  std::uint16_t Height() const { return height_; }
  const std::vector<std::uint8_t>& CompressedData() const { return data_; }

protected:
  SwfLosslessBitmap(bool alpha, std::uint8_t format, std::uint16_t width, std::uint16_t height,
                    int colorCount, std::span<const std::uint8_t> colorTable,
                    std::span<const std::uint8_t> pixels, bool hasId, std::uint16_t id);

private:
  bool alpha_;
  std::uint8_t format_;
  std::uint16_t width_, height_;
  int colorCount_;
  std::vector<std::uint8_t> data_;
};

class SwfDefineBitsLossless : public SwfLosslessBitmap {
public:
  SwfDefineBitsLossless(std::uint8_t format, std::uint16_t width, std::uint16_t height, int colorCount,
                        std::span<const std::uint8_t> colorTable, std::span<const std::uint8_t> pixels,
                        bool hasId = false, std::uint16_t id = 0)
      : SwfLosslessBitmap(false, format, width, height, colorCount, colorTable, pixels, hasId, id) {}
};

class SwfDefineBitsLossless2 : public SwfLosslessBitmap {
public:
  SwfDefineBitsLossless2(std::uint8_t format, std::uint16_t width, std::uint16_t height, int colorCount,
                         std::span<const std::uint8_t> colorTable, std::span<const std::uint8_t> pixels,
                         bool hasId = false, std::uint16_t id = 0)
      : SwfLosslessBitmap(true, format, width, height, colorCount, colorTable, pixels, hasId, id) {}
};
