// Bitmap characters: JPEG (with and without alpha) and zlib-compressed lossless.
#pragma once

#include <memory>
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
// (2^format bits each, rows laid out by the caller) are compressed when made,
// or given compressed (as Pack makes them), so that one picture's data
// serves every character that shows it.
class SwfLosslessBitmap : public SwfCharacterTag {
public:
  using Packed = std::shared_ptr<const std::vector<std::uint8_t>>;
  // The zlib stream of a colour table and pixels; throws
  // std::invalid_argument when they are too short for the size and format.
  static Packed Pack(bool alpha, std::uint8_t format, std::uint16_t width, std::uint16_t height,
                     int colorCount, std::span<const std::uint8_t> colorTable,
                     std::span<const std::uint8_t> pixels);
  void Write(SwfStream& out) const override;
  std::uint16_t Width() const { return width_; }
  std::uint16_t Height() const { return height_; }
  const std::vector<std::uint8_t>& CompressedData() const { return *data_; }

protected:
  SwfLosslessBitmap(bool alpha, std::uint8_t format, std::uint16_t width, std::uint16_t height,
                    int colorCount, Packed data, bool hasId, std::uint16_t id);

private:
  bool alpha_;
  std::uint8_t format_;
  std::uint16_t width_, height_;
  int colorCount_;
  Packed data_;
};

class SwfDefineBitsLossless : public SwfLosslessBitmap {
public:
  SwfDefineBitsLossless(std::uint8_t format, std::uint16_t width, std::uint16_t height, int colorCount,
                        std::span<const std::uint8_t> colorTable, std::span<const std::uint8_t> pixels,
                        bool hasId = false, std::uint16_t id = 0)
      : SwfLosslessBitmap(false, format, width, height, colorCount,
                          Pack(false, format, width, height, colorCount, colorTable, pixels), hasId, id) {}
  SwfDefineBitsLossless(std::uint8_t format, std::uint16_t width, std::uint16_t height, int colorCount,
                        Packed data, bool hasId = false, std::uint16_t id = 0)
      : SwfLosslessBitmap(false, format, width, height, colorCount, std::move(data), hasId, id) {}
};

class SwfDefineBitsLossless2 : public SwfLosslessBitmap {
public:
  SwfDefineBitsLossless2(std::uint8_t format, std::uint16_t width, std::uint16_t height, int colorCount,
                         std::span<const std::uint8_t> colorTable, std::span<const std::uint8_t> pixels,
                         bool hasId = false, std::uint16_t id = 0)
      : SwfLosslessBitmap(true, format, width, height, colorCount,
                          Pack(true, format, width, height, colorCount, colorTable, pixels), hasId, id) {}
  SwfDefineBitsLossless2(std::uint8_t format, std::uint16_t width, std::uint16_t height, int colorCount,
                         Packed data, bool hasId = false, std::uint16_t id = 0)
      : SwfLosslessBitmap(true, format, width, height, colorCount, std::move(data), hasId, id) {}
};
