#pragma once
// A picture of the presentation, ready to become an SWF bitmap: loaded from a
// picture file or from the picture bytes of an OfficeArt BLIP record, with
// the operations the picture export needs (resizing to the shown size, grey
// and black-and-white, a transparent colour) and the embedded GIF that
// PowerPoint keeps inside some PNG pictures. A picture made from bytes is
// held in memory only: nothing is written to disk.
//
// Metafile pictures (WMF, EMF) are drawn as vectors by the metafile
// interpreter (WMF2vSWF, EMF2vSWF); where a bitmap is wanted, a metafile
// picture holds the metafile and ResizeImage draws it at the size asked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Image.h"

class List;
class SwfDefineSprite;
class SwfDefineTag;
class SwfMovie;
struct SwfColor;

// BLIP types: the record instance of the OfficeArt BLIP.
inline constexpr std::uint16_t kBlipWmf = 0x216, kBlipWmf2 = 0x217;
inline constexpr std::uint16_t kBlipEmf = 0x3D4, kBlipEmf2 = 0x3D5;
inline constexpr std::uint16_t kBlipJpeg = 0x46A, kBlipJpeg2 = 0x46B;
inline constexpr std::uint16_t kBlipPng = 0x6E0, kBlipPng2 = 0x6E1;
inline constexpr std::uint16_t kBlipDib = 0x7A8, kBlipDib2 = 0x7A9;

// The picture bytes inside a BLIP record body (after the one or two
// 16-byte ids and, for bitmaps, the tag byte; metafiles also carry a 34-byte
// header). Empty when the body is too short for its header.
std::span<const std::uint8_t> BlipPictureBytes(std::uint16_t recInstance, std::span<const std::uint8_t> body);

// What a lossless bitmap character is made of.
struct LosslessBitmapData {
  int format = 5;      // 3: colour-mapped, 5: 32-bit
  bool alpha = false;  // DefineBitsLossless2 rather than DefineBitsLossless
  int width = 0;       // colour-mapped rows are padded to a multiple of 4
  int height = 0;
  int colourCount = 0;                    // 256 for colour-mapped, else 0
  std::vector<std::uint8_t> colourTable;  // RGB or RGBA per entry
  std::vector<std::uint8_t> pixels;       // indices, or A R G B premultiplied
};

// The colour table planned for a colour-mapped picture.
struct ColourMapPlan {
  std::vector<std::uint32_t> entries;  // 256, ARGB
  bool alpha = false;                  // the table carries alpha
  bool use32Bit = false;               // entry 255 cannot be spared: 32-bit after all
  int rowLength = 0;                   // the width rounded up to a multiple of 4
};

// What a JPEG bitmap character is made of.
struct JpegBitmapData {
  std::vector<std::uint8_t> jpeg;
  bool hasAlpha = false;                 // DefineBitsJPEG3 with the plane
  std::vector<std::uint8_t> alphaPlane;  // zlib-compressed, width x height
};

class BLIPData {
public:
  // From a picture file (the name as wide text).
  BLIPData(const std::u16string& fileName, std::uint16_t blipType);
  // From picture bytes, which the object copies.
  BLIPData(const std::uint8_t* bytes, std::size_t count, std::uint16_t blipType);
  // From the body of a BLIP record whose record instance is the type.
  static std::unique_ptr<BLIPData> FromRecordBody(std::span<const std::uint8_t> body,
                                                  std::uint16_t recInstance);
  // A metafile picture to draw as a bitmap, from the BLIP's 34-byte
  // metafile header and zlib stream (BLIPDataRaster.cpp). A picture file of
  // a metafile type (a WMF, placeable or not, or an EMF) is one as well.
  // It has no pixels until ResizeImage draws it.
  static std::unique_ptr<BLIPData> FromMetafileBlip(std::span<const std::uint8_t> headerAndStream,
                                                    std::uint16_t blipType);
  virtual ~BLIPData() = default;
  BLIPData(const BLIPData&) = delete;
  BLIPData& operator=(const BLIPData&) = delete;

  // Whether a raster picture could be decoded; a picture that could not is
  // logged once and every operation on it does nothing.
  bool IsLoaded() const { return image_ != nullptr || !metafile_.empty(); }
  // A metafile picture, drawn by ResizeImage (whatever useThumbnail says).
  bool IsDrawnMetafile() const { return !metafile_.empty(); }
  const platform::imaging::Image* GetImage() const { return image_.get(); }
  std::uint16_t GetBlipType() const { return blipType_; }
  // The picture file's name; empty for a picture made from bytes.
  const std::u16string& GetFileName() const { return fileName_; }
  int GetWidth() const { return image_ ? image_->Width() : 0; }
  int GetHeight() const { return image_ ? image_->Height() : 0; }

  void SetTransparentColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  std::optional<std::uint32_t> GetTransparentColor() const { return transparent_; }
  void ConvertToGrayscale(bool blackAndWhite, int brightness, int contrast);
  // Throws WException "System error occurred!" when resizing fails.
  void ResizeImage(int width, int height, bool useThumbnail);
  bool IsResized() const { return resized_; }

  // kind 1 lossless, 2 JPEG, other: JPEG for JPEG pictures, else lossless;
  // pictures of fewer than 256 pixels are always JPEG. Character id 0 draws
  // a fresh one. Null when nothing can be made.
  std::unique_ptr<SwfDefineTag> CreateSwfBitmap(std::uint16_t characterId, int kind, int jpegQuality);
  std::unique_ptr<SwfDefineTag> CreateLosslessBitmap(std::uint16_t characterId);
  std::unique_ptr<SwfDefineTag> CreateJpegBitmap(std::uint16_t characterId, int quality);
  // The kind CreateSwfBitmap will make (1 lossless, 2 JPEG).
  int ChooseKind(int kind) const;

  // The contents of the two bitmap kinds (what the tags are made from).
  std::optional<LosslessBitmapData> MakeLosslessData() const;
  std::optional<JpegBitmapData> MakeJpegData(int quality) const;

  // A PNG picture's "msOG" chunk that holds a GIF: the GIF's bytes (from
  // its signature to the end of the chunk) stay inside the picture's own.
  // Clearing the mark keeps the bytes but HasEmbeddedGif says false.
  bool HasEmbeddedGif() const { return hasEmbeddedGif_; }
  void SetHasEmbeddedGif(bool v) { hasEmbeddedGif_ = v && embeddedGifSize_ > 0; }
  std::span<const std::uint8_t> GetEmbeddedGif() const {
    return std::span(bytes_).subspan(embeddedGifOffset_, embeddedGifSize_);
  }

  // Index of the picture encoder for a MIME type ("image/jpeg",
  // "image/png", "image/gif"); -1 when there is none.
  static int FindEncoderClsid(const std::u16string& mimeType);

  // Metafile pictures as vector shapes in a new movie clip (caller-owned);
  // see converter/metafile/MetafileVector.h. Compressed: the bytes are the BLIP's
  // 34-byte metafile header followed by the zlib stream.
  static std::unique_ptr<SwfDefineSprite> WMF2vSWF(const std::uint8_t* bytes, float x0, float x1, float y0,
                                                   float y1, float cropTop, float cropBottom, float cropLeft,
                                                   float cropRight, bool drawFrame, float frameWidth,
                                                   SwfColor frameColor, List* output, SwfMovie* movie,
                                                   int brightness, int contrast, bool greyScale,
                                                   bool blackAndWhite, bool hasClipId, std::uint16_t clipId,
                                                   std::uint16_t firstId, bool compressed,
                                                   std::size_t byteCount, std::size_t headerOffset);
  static std::unique_ptr<SwfDefineSprite> EMF2vSWF(
      const std::uint8_t* bytes, std::size_t byteCount, float x0, float x1, float y0, float y1, float cropTop,
      float cropBottom, float cropLeft, float cropRight, bool drawFrame, float frameWidth,
      SwfColor frameColor, List* output, SwfMovie* movie, int brightness, int contrast, bool greyScale,
      bool blackAndWhite, bool hasClipId, std::uint16_t clipId, std::uint16_t firstId);

  // Bounds put on every picture decoded from now on (tests and fuzzing
  // lower them).
  static void SetPictureLimits(const platform::imaging::Limits& limits);
  static platform::imaging::Limits GetPictureLimits();

  // The transparent-colour test: RMS distance of R, G, B at most 8.
  static bool MatchesColor(std::uint32_t pixel, std::uint32_t colour);
  // A JPEG file whose frame is progressive (or differential).
  static bool IsProgressiveJpeg(std::span<const std::uint8_t> jpeg);

private:
  void Decode(std::span<const std::uint8_t> bytes);
  void WalkPngChunks();
  bool IsTransparent(std::uint32_t pixel) const { return transparent_ && MatchesColor(pixel, *transparent_); }
  bool WantsAlpha() const { return image_->HasAlpha() || transparent_.has_value(); }
  void LogUndecodable(const std::string& reason) const;
  void LoadMetafileFile();
  void DrawMetafile(int width, int height);
  void LogDamaged(const std::string& reason) const;
  LosslessBitmapData MakeColourMapped(ColourMapPlan& plan) const;
  LosslessBitmapData Make32Bit() const;

  std::unique_ptr<platform::imaging::Image> image_;
  std::vector<std::uint8_t> metafile_;  // a metafile to draw as a bitmap
  std::size_t metafileHeader_ = 0;      // where a WMF's standard header starts
  std::vector<std::uint8_t> bytes_;  // the picture file as loaded
  std::optional<std::uint32_t> transparent_;
  std::u16string fileName_;
  std::size_t embeddedGifOffset_ = 0;  // inside bytes_
  std::size_t embeddedGifSize_ = 0;
  bool hasEmbeddedGif_ = false;
  bool resized_ = false;
  bool pixelsChanged_ = false;  // resized or turned grey: a JPEG must be encoded again
  std::uint16_t blipType_;
};
