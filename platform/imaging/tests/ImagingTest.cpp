#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Resample.h"

using namespace platform::imaging;

namespace {

std::uint32_t Px(const Image& img, int x, int y) {
  std::uint32_t c = 0xDEADBEEF;
  EXPECT_TRUE(img.GetPixel(x, y, c));
  return c;
}

std::unique_ptr<Image> Palette4x2(bool withAlpha) {
  auto img = std::make_unique<Image>(4, 2, PixelFormat::Indexed8);
  img->SetPalette({0xFFFF0000u, 0xFF00FF00u, withAlpha ? 0x000000FFu : 0xFF0000FFu});
  img->SetHasAlpha(withAlpha);
  for (int x = 0; x < 4; ++x) img->SetIndex(x, 0, static_cast<std::uint8_t>(x % 3)), img->SetIndex(x, 1, 2);
  return img;
}

// Little-endian writer for hand-made DIBs.
struct Dib {
  std::vector<std::uint8_t> b;
  void U16(unsigned v) { platform::base::Put16(b, uint16_t(v)); }
  void U32(std::uint32_t v) { platform::base::Put32(b, v); }
  void Header(int w, int h, int bits, std::uint32_t compression, std::uint32_t clrUsed) {
    U32(40), U32(static_cast<std::uint32_t>(w)), U32(static_cast<std::uint32_t>(h)), U16(1), U16(bits);
    U32(compression), U32(0), U32(0), U32(0), U32(clrUsed), U32(0);
  }
  void Bytes(std::initializer_list<int> v) {
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  }
};

}  // namespace

TEST(ImagingPng, PaletteKeepsIndicesAndTransparentEntry) {
  for (bool alpha : {false, true}) {
    auto png = EncodePng(*Palette4x2(alpha), true);
    auto img = DecodePng(png);
    EXPECT_EQ(img->Format(), PixelFormat::Indexed8);
    EXPECT_EQ(img->HasAlpha(), alpha);
    ASSERT_EQ(img->Palette().size(), 3u);
    EXPECT_EQ(img->Index(1, 0), 1);
    EXPECT_EQ(Px(*img, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(*img, 3, 1), alpha ? 0x000000FFu : 0xFF0000FFu);
  }
}

TEST(ImagingPng, ColourAndAlphaPictures) {
  Image rgba(3, 2, PixelFormat::Argb32);
  rgba.SetHasAlpha(true);
  rgba.SetPixel(0, 0, 0x80102030u);
  rgba.SetPixel(2, 1, 0xFFFFFFFFu);
  auto back = DecodePng(EncodePng(rgba));
  EXPECT_EQ(back->Format(), PixelFormat::Argb32);
  EXPECT_TRUE(back->HasAlpha());
  EXPECT_EQ(Px(*back, 0, 0), 0x80102030u);
  EXPECT_EQ(Px(*back, 1, 0), 0u);

  Image rgb(2, 2, PixelFormat::Rgb24);
  rgb.SetPixel(1, 1, 0xFF405060u);
  auto opaque = DecodePng(EncodePng(rgb));
  EXPECT_EQ(opaque->Format(), PixelFormat::Rgb24);
  EXPECT_FALSE(opaque->HasAlpha());
  EXPECT_EQ(Px(*opaque, 1, 1), 0xFF405060u);
  EXPECT_EQ(Px(*opaque, 0, 0), 0xFF000000u);
}

TEST(ImagingPng, DamagedAndOversizedFilesAreRefused) {
  auto png = EncodePng(*Palette4x2(false), true);
  std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  EXPECT_THROW(DecodePng(cut), ImagingError);
  Limits tiny;
  tiny.maxPixels = 7;  // the picture has 8
  EXPECT_THROW(DecodePng(png, tiny), ImagingError);
  EXPECT_THROW(DecodePng(std::vector<std::uint8_t>{1, 2, 3}), ImagingError);
}

// A chunk whose checksum is wrong is read as browsers read it, in a
// critical chunk (IHDR, IDAT) as in an ancillary one; the picture says it
// was damaged. A sound file says nothing.
TEST(ImagingPng, WrongChunkChecksumsAreReadAndReported) {
  auto png = EncodePng(*Palette4x2(false), true);
  EXPECT_EQ(DecodePng(png)->Damage(), "");
  // Each chunk's checksum is the last 4 bytes of the chunk.
  auto chunkCrc = [&](const char* type) {
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
      const std::uint32_t len = platform::base::Be32(&png[pos]);
      if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos + 8 + len;
      pos += 12 + len;
    }
    ADD_FAILURE() << type;
    return std::size_t(0);
  };
  for (const char* type : {"IHDR", "PLTE", "IDAT"}) {
    SCOPED_TRACE(type);
    auto damaged = png;
    damaged[chunkCrc(type)] ^= 0x5A;
    auto img = DecodePng(damaged);
    EXPECT_NE(img->Damage().find("CRC error"), std::string::npos) << img->Damage();
    EXPECT_EQ(img->Index(1, 0), 1);
    EXPECT_EQ(Px(*img, 3, 1), 0xFF0000FFu);
  }
}

// A JPEG that ends early shows the rows decoded before the end (the rest
// grey), and says it was damaged; one cut inside its header is refused.
TEST(ImagingJpeg, CutShortFileShowsTheRowsBeforeTheCut) {
  // Noise, so that the scan and not the header fills the file.
  Image img(64, 128, PixelFormat::Rgb24);
  std::uint32_t seed = 1;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) img.SetPixel(x, y, 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
  auto jpg = EncodeJpeg(img, 90);
  auto whole = DecodeJpeg(jpg);
  EXPECT_EQ(whole->Damage(), "");
  std::vector<std::uint8_t> cut(jpg.begin(), jpg.begin() + static_cast<std::ptrdiff_t>(jpg.size() / 2));
  auto back = DecodeJpeg(cut);
  EXPECT_FALSE(back->Damage().empty());
  ASSERT_EQ(back->Height(), 128);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(Px(*back, x, 3), Px(*whole, x, 3));  // decoded as it stands
  EXPECT_NEAR(RedOf(Px(*back, 4, 127)), 128, 8);                               // missing: grey
  EXPECT_NEAR(GreenOf(Px(*back, 4, 127)), 128, 8);
  std::vector<std::uint8_t> header(jpg.begin(), jpg.begin() + 40);
  EXPECT_THROW(DecodeJpeg(header), ImagingError);
}

TEST(ImagingJpeg, BaselineAndProgressiveDecodeToTheirColours) {
  Image img(16, 16, PixelFormat::Rgb24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img.SetPixel(x, y, x < 8 ? 0xFFFF0000u : 0xFF0000FFu);
  for (bool progressive : {false, true}) {
    auto jpg = EncodeJpeg(img, 95, progressive);
    ASSERT_EQ(SniffKind(jpg), FileKind::Jpeg);
    auto back = DecodeJpeg(jpg);
    EXPECT_EQ(back->Width(), 16);
    EXPECT_FALSE(back->HasAlpha());
    std::uint32_t left = Px(*back, 2, 8), right = Px(*back, 13, 8);
    EXPECT_GT(RedOf(left), 230);
    EXPECT_LT(BlueOf(left), 30);
    EXPECT_GT(BlueOf(right), 230);
    EXPECT_LT(RedOf(right), 30);
  }
  EXPECT_THROW(DecodeJpeg(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 2}), ImagingError);
}

TEST(ImagingDib, IndexedAndColourRowsBottomUp) {
  Dib d;  // 3 x 2, 8 bits, two colours, bottom-up, rows padded to 4 bytes
  d.Header(3, 2, 8, 0, 2);
  d.Bytes({0, 0, 255, 0, 0, 255, 0, 0});  // red, green (BGRX)
  d.Bytes({1, 1, 1, 0, 0, 0, 0, 0});      // bottom row: green
  auto img = DecodeDib(d.b);
  EXPECT_EQ(img->Format(), PixelFormat::Indexed8);
  EXPECT_EQ(Px(*img, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Px(*img, 2, 1), 0xFF00FF00u);

  Dib c;  // 2 x 1, 24 bits
  c.Header(2, 1, 24, 0, 0);
  c.Bytes({0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0});
  auto rgb = DecodeDib(c.b);
  EXPECT_EQ(Px(*rgb, 0, 0), 0xFF102030u);
  EXPECT_EQ(Px(*rgb, 1, 0), 0xFF405060u);
}

TEST(ImagingDib, BitMasksAfterTheHeaderAreNotTakenForPixels) {
  Dib d;  // 1 x 1, 32 bits, masks R=0xFF0000 G=0xFF00 B=0xFF after a 40-byte header
  d.Header(1, 1, 32, 3, 0);
  d.U32(0xFF0000), d.U32(0xFF00), d.U32(0xFF);
  d.Bytes({0x03, 0x02, 0x01, 0x00});
  EXPECT_EQ(Px(*DecodeDib(d.b), 0, 0), 0xFF010203u);
}

TEST(ImagingDib, HostileOffsetsAndSizesAreRefused) {
  struct Case {
    const char* name;
    int w, h, bits;
    std::uint32_t clrUsed;
    std::size_t extra;
  } cases[] = {
      {"colour table past the end", 1, 1, 8, 0x40000000, 8},
      {"rows past the end", 4, 4, 24, 0, 12},
      {"zero width", 0, 1, 24, 0, 4},
      {"odd bit count", 1, 1, 7, 0, 4},
      {"huge", 70000, 70000, 1, 0, 4},
  };
  for (const auto& c : cases) {
    Dib d;
    d.Header(c.w, c.h, c.bits, 0, c.clrUsed);
    d.b.resize(d.b.size() + c.extra);
    EXPECT_THROW(DecodeDib(d.b), ImagingError) << c.name;
  }
  Dib big;
  big.U32(0x7FFFFFFF);  // header size past the data
  EXPECT_THROW(DecodeDib(big.b), ImagingError);
}

TEST(ImagingGif, FramesKeepTheirDelaysAndTransparency) {
  Image a(2, 2, PixelFormat::Argb32), b(2, 2, PixelFormat::Argb32);
  a.SetPixel(0, 0, 0xFFFF0000u), a.SetPixel(1, 0, 0xFF00FF00u), a.SetPixel(0, 1, 0xFF0000FFu);  // (1,1) clear
  b.SetPixel(0, 0, 0xFF00FF00u), b.SetPixel(1, 0, 0xFF00FF00u), b.SetPixel(0, 1, 0xFF00FF00u),
      b.SetPixel(1, 1, 0xFF00FF00u);
  auto gif = EncodeGif({&a, &b, &a}, {10, 0, 250});
  auto frames = DecodeGif(gif);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].delay, 10);
  EXPECT_EQ(frames[1].delay, 0);
  EXPECT_EQ(frames[2].delay, 250);
  EXPECT_EQ(Px(*frames[0].image, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Px(*frames[0].image, 1, 1), 0u);
  EXPECT_TRUE(frames[0].image->HasAlpha());
  EXPECT_EQ(Px(*frames[1].image, 1, 1), 0xFF00FF00u);
  // Frames are cleared to the background before the next one (disposal 2).
  EXPECT_EQ(Px(*frames[2].image, 1, 1), 0u);

  Limits two;
  two.maxFrames = 2;
  EXPECT_EQ(DecodeGif(gif, two).size(), 2u);
  std::vector<std::uint8_t> cut(gif.begin(), gif.begin() + 20);
  EXPECT_THROW(DecodeGif(cut), ImagingError);
}

TEST(ImagingResample, BoxAveragesAndReplicates) {
  Image src(2, 2, PixelFormat::Argb32);
  src.SetPixel(0, 0, 0xFF000000u), src.SetPixel(1, 0, 0xFFFF0000u);
  src.SetPixel(0, 1, 0xFF000000u), src.SetPixel(1, 1, 0xFFFF0000u);
  auto one = ResizeBox(src, 1, 1);
  EXPECT_EQ(Px(*one, 0, 0), 0xFF800000u);  // 127.5 rounded
  auto four = ResizeBox(src, 4, 2);
  EXPECT_EQ(Px(*four, 1, 0), 0xFF000000u);
  EXPECT_EQ(Px(*four, 2, 1), 0xFFFF0000u);
  // 3 -> 2: the middle source pixel is split between both targets.
  Image row(3, 1, PixelFormat::Argb32);
  row.SetPixel(0, 0, 0xFF000000u), row.SetPixel(1, 0, 0xFF000000u + 90),
      row.SetPixel(2, 0, 0xFF000000u + 180);
  auto two = ResizeBox(row, 2, 1);
  EXPECT_EQ(BlueOf(Px(*two, 0, 0)), 30);   // (0 * 1 + 90 * 0.5) / 1.5
  EXPECT_EQ(BlueOf(Px(*two, 1, 0)), 150);  // (90 * 0.5 + 180) / 1.5
  EXPECT_EQ(Thumbnail(src, 2, 1)->Width(), 2);
}

// Colour is averaged weighted by alpha: a see-through neighbour thins a
// pixel out but does not darken it. A flat picture stays flat at any
// ratio, and the weights of odd ratios add up exactly.
TEST(ImagingResample, BoxWeighsColourByAlphaAndKeepsFlatAreasFlat) {
  Image edge(2, 1, PixelFormat::Argb32);
  edge.SetPixel(0, 0, 0x00000000u), edge.SetPixel(1, 0, 0xFFFF0000u);
  edge.SetHasAlpha(true);
  auto half = ResizeBox(edge, 1, 1);
  EXPECT_EQ(Px(*half, 0, 0), 0x80FF0000u);
  EXPECT_TRUE(half->HasAlpha());
  Image clear(3, 2, PixelFormat::Argb32);  // all see-through: black, not a division by nothing
  EXPECT_EQ(Px(*ResizeBox(clear, 2, 1), 1, 0), 0u);

  struct {
    int sw, sh, w, h;
  } ratios[] = {{1000, 1, 3, 1}, {7, 13, 3, 5}, {640, 480, 639, 479}, {2, 3, 9, 7}, {1, 1, 3, 3}};
  for (const auto& r : ratios) {
    Image flat(r.sw, r.sh, std::vector<std::uint32_t>(std::size_t(r.sw) * r.sh, 0xC0123456u));
    auto out = ResizeBox(flat, r.w, r.h);
    ASSERT_EQ(out->Width(), r.w);
    ASSERT_EQ(out->Height(), r.h);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        ASSERT_EQ(Px(*out, x, y), 0xC0123456u) << r.sw << "x" << r.sh << " to " << r.w << "x" << r.h;
  }
  EXPECT_THROW(Image(2, 2, std::vector<std::uint32_t>(3)), ImagingError);

  // A large picture is made in bands: any number of them gives the same.
  std::vector<std::uint32_t> noise(301u * 199u);
  std::uint32_t x = 12345;
  for (auto& c : noise) x ^= x << 13, x ^= x >> 17, x ^= x << 5, c = x | (x % 3 ? 0xFF000000u : 0u);
  const Image big(301, 199, std::move(noise));
  auto one = ResizeBoxInBands(big, 97, 61, 1);
  for (int bands : {2, 3, 5, 61, 200}) EXPECT_EQ(ResizeBoxInBands(big, 97, 61, bands)->Pixels(), one->Pixels()) << bands;
  EXPECT_EQ(ResizeBox(big, 97, 61)->Pixels(), one->Pixels());
}

// Pictures made whole from their pixels or their palette indices: the
// colours follow the palette (black past its end), and a size or format
// that does not fit the data is refused.
TEST(ImagingImage, PicturesMadeFromPixelsOrIndices) {
  Image mapped(3, 1, PixelFormat::Indexed8, {0xFFFF0000u, 0x800000FFu}, {1, 0, 7});
  EXPECT_EQ(Px(mapped, 0, 0), 0x800000FFu);
  EXPECT_EQ(Px(mapped, 1, 0), 0xFFFF0000u);
  EXPECT_EQ(Px(mapped, 2, 0), 0xFF000000u);
  EXPECT_EQ(mapped.Index(2, 0), 7);
  Image opaque(2, 1, PixelFormat::Rgb24, {0xFF102030u, 0xFF405060u});
  EXPECT_EQ(opaque.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(Px(opaque, 1, 0), 0xFF405060u);
  EXPECT_THROW(Image(2, 1, PixelFormat::Indexed8, std::vector<std::uint32_t>{0, 0}), ImagingError);
  EXPECT_THROW(Image(2, 1, PixelFormat::Rgb24, {0xFFu}, {0, 0}), ImagingError);
  EXPECT_THROW(Image(2, 2, PixelFormat::Indexed4, {0xFFu}, {0, 0, 0}), ImagingError);
}

TEST(ImagingImage, SetPixelOnOpaqueOrIndexedPictureKeepsTransparency) {
  auto img = Palette4x2(false);
  ASSERT_TRUE(img->SetPixel(0, 0, 0x00000000u));
  EXPECT_EQ(img->Format(), PixelFormat::Argb32);
  EXPECT_TRUE(img->HasAlpha());
  EXPECT_EQ(Px(*img, 0, 0), 0u);
  EXPECT_EQ(Px(*img, 1, 0), 0xFF00FF00u);
  EXPECT_FALSE(img->SetPixel(4, 0, 0));
}
