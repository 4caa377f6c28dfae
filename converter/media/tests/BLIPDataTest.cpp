/*
 * Checks how a picture's bytes are decoded, changed and turned into the bitmap data of an SWF.
 * Most tests build a small PNG, JPEG or DIB in memory, wrap it in a BLIPData, perhaps set a
 * transparent colour, resize or make it grey, and then ask for lossless or JPEG data; the last
 * test writes whole tags. The order matters: data is made from the picture's state at the time of
 * the call. The conversion log is shared by the process, so tests that set one take it away again
 * before it is destroyed.
 */
#include "converter/media/BLIPData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/base/tests/TestFiles.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Takes the bare picture file; the id and tag byte of a BLIP record are handled by FromRecordBody
// instead.
std::unique_ptr<BLIPData> FromBytes(const Bytes& b, std::uint16_t type) {
  return std::make_unique<BLIPData>(b.data(), b.size(), type);
}

// All 256 entries are taken, entry 255 being white, which leaves none free for transparent
// padding.
std::vector<std::uint32_t> Grey256() {
  std::vector<std::uint32_t> p;
  for (unsigned i = 0; i < 256; ++i) p.push_back(0xFF000000u | i << 16 | i << 8 | i);
  return p;
}

}  // namespace

TEST(BLIPData, PalettePictureIsPaddedToFourWithTransparentPadding) {
  auto png = PalettePng(101, 2, {0xFFFF0000u, 0xFF00FF00u}, [](int x, int) { return x % 2; });
  auto blip = FromBytes(png, kBlipPng);
  ASSERT_TRUE(blip->IsLoaded());
  auto data = blip->MakeLosslessData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->format, 3);
  EXPECT_TRUE(data->alpha);
  // Rows of palette pixels are filled up to a multiple of four: 101 becomes 104.
  EXPECT_EQ(data->width, 104);
  // Only two colours are in the picture, but the padding uses entry 255, so the table has to reach
  // that far.
  EXPECT_EQ(data->colourCount, 256);
  // Four bytes an entry, as the table carries alpha; without alpha it has three.
  ASSERT_EQ(data->colourTable.size(), 256u * 4);
  EXPECT_EQ(data->colourTable[0], 0xFF);  // entry 0: red, opaque
  EXPECT_EQ(data->colourTable[3], 0xFF);
  EXPECT_EQ(data->colourTable[255 * 4 + 3], 0);  // entry 255: transparent
  ASSERT_EQ(data->pixels.size(), 104u * 2);
  EXPECT_EQ(data->pixels[0], 0);
  EXPECT_EQ(data->pixels[1], 1);
  // Pixels 0 to 100 of the row are the picture, 101 to 103 the padding.
  EXPECT_EQ(data->pixels[101], 255);
  EXPECT_EQ(data->pixels[103], 255);

  // Entry 255 in use: the picture cannot spare it and becomes 32-bit.
  auto full = PalettePng(101, 1, Grey256(), [](int x, int) { return x == 50 ? 255 : 3; });
  auto data32 = FromBytes(full, kBlipPng)->MakeLosslessData();
  EXPECT_EQ(data32->format, 5);
  EXPECT_EQ(data32->width, 101);
}

TEST(BLIPData, AlignedPaletteTakesAlphaOnlyWhenNeeded) {
  // A width of 4 needs no padding and so no transparent entry.
  auto png = PalettePng(4, 1, {0xFF000000u, 0xFFFFFFFFu}, [](int x, int) { return x & 1; });
  auto blip = FromBytes(png, kBlipPng);
  auto plain = blip->MakeLosslessData();
  EXPECT_EQ(plain->format, 3);
  EXPECT_FALSE(plain->alpha);
  EXPECT_EQ(plain->colourTable.size(), 256u * 3);
  blip->SetTransparentColor(250, 252, 255);  // near white
  // The same object gives other data once the colour is set: the palette entry is cleared, and the
  // pixels that point to it turn transparent.
  auto keyed = blip->MakeLosslessData();
  EXPECT_TRUE(keyed->alpha);
  EXPECT_EQ(keyed->colourTable[4], 0);  // entry 1 (white) became (0, 0, 0, 0)
  EXPECT_EQ(keyed->colourTable[7], 0);
  EXPECT_EQ(keyed->colourTable[3], 0xFF);  // black stays opaque
}

TEST(BLIPData, ColourPicturesBecomePremultipliedArgb) {
  struct Case {
    bool alpha;
    std::uint32_t pixel;
    // Bytes run alpha, red, green, blue. At alpha 128 the red 0xC8 is 200 x 128 / 256 = 100; the
    // opaque 200 x 255 / 256 is cut to 199.
    std::uint8_t expected[4];
  } cases[] = {
      {false, 0xFFC86432u, {0, 199, 99, 49}},   // opaque: c x 255 / 256, alpha byte 0
      {true, 0x80C86432u, {128, 100, 50, 25}},  // alpha 128
      {true, 0x00C86432u, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto png = img::EncodePng(Filled(16, 16, c.pixel, c.alpha));
    auto data = FromBytes(png, kBlipPng)->MakeLosslessData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->format, 5);
    EXPECT_EQ(data->alpha, c.alpha);
    EXPECT_EQ(Bytes(data->pixels.begin(), data->pixels.begin() + 4), Bytes(c.expected, c.expected + 4));
  }
}

TEST(BLIPData, TransparentColourThreshold) {
  struct {
    std::uint32_t pixel;
    // Each channel may differ a little: 0xFAFCFF is off by 5, 3 and 0 and matches, 0xF0F0F0 is off
    // by 15 and does not. The last case shows that alpha is not compared.
    bool match;
  } cases[] = {{0xFFFAFCFFu, true}, {0xFFF0F0F0u, false}, {0xFFFFFFFFu, true}, {0x00FFFFFFu, true}};
  for (const auto& c : cases)
    EXPECT_EQ(BLIPData::MatchesColor(c.pixel, 0xFFFFFFFFu), c.match) << std::hex << c.pixel;

  img::Image im = Filled(16, 16, 0xFF102030u);
  im.SetPixel(3, 0, 0xFFFAFCFFu);
  auto blip = FromBytes(img::EncodePng(im), kBlipPng);
  blip->SetTransparentColor(255, 255, 255);
  auto data = blip->MakeLosslessData();
  EXPECT_TRUE(data->alpha);
  // Pixel (3, 0) starts at byte 3 x 4 = 12; its neighbours keep their alpha of 255.
  EXPECT_EQ(Bytes(data->pixels.begin() + 12, data->pixels.begin() + 16), Bytes({0, 0, 0, 0}));
  EXPECT_EQ(data->pixels[0], 0xFF);
}

TEST(BLIPData, JpegPassesThroughUnlessChangedOrProgressive) {
  img::Image im = Filled(32, 16, 0xFF3080C0u);
  auto baseline = img::EncodeJpeg(im, 90);
  auto progressive = img::EncodeJpeg(im, 90, true);
  // Without these two the checks below could pass on a wrong kind of input.
  ASSERT_FALSE(BLIPData::IsProgressiveJpeg(baseline));
  ASSERT_TRUE(BLIPData::IsProgressiveJpeg(progressive));

  auto same = FromBytes(baseline, kBlipJpeg);
  EXPECT_EQ(same->ChooseKind(0), 2);
  // A quality of -1 hands the file's own bytes on; a stated quality makes it encode again.
  EXPECT_EQ(same->MakeJpegData(-1)->jpeg, baseline);
  EXPECT_NE(same->MakeJpegData(40)->jpeg, baseline);

  auto prog = FromBytes(progressive, kBlipJpeg)->MakeJpegData(-1);
  EXPECT_FALSE(BLIPData::IsProgressiveJpeg(prog->jpeg));

  auto resized = FromBytes(baseline, kBlipJpeg);
  // From here the stored file no longer shows the picture, so passing it through would undo the
  // resize.
  resized->ResizeImage(8, 4, false);
  auto again = resized->MakeJpegData(-1);
  EXPECT_NE(again->jpeg, baseline);
  EXPECT_EQ(img::DecodeJpeg(again->jpeg)->Width(), 8);

  auto grey = FromBytes(baseline, kBlipJpeg);
  grey->ConvertToGrayscale(false, 0, 65536);
  std::uint32_t c = 0;
  img::DecodeJpeg(grey->MakeJpegData(-1)->jpeg)->GetPixel(4, 4, c);
  // The source has red 0x30 and blue 0xC0, 144 apart; the tolerance of 3 only allows for JPEG
  // rounding.
  EXPECT_NEAR(img::RedOf(c), img::BlueOf(c), 3);  // the grey picture, not the original
}

TEST(BLIPData, JpegAlphaPlaneFromTransparentColour) {
  img::Image im = Filled(16, 16, 0xFF000000u);
  im.SetPixel(0, 0, 0xFFFFFFFFu);
  auto blip = FromBytes(img::EncodePng(im), kBlipPng);
  // Without a transparent colour no alpha plane is made, even for a picture that holds white.
  EXPECT_FALSE(blip->MakeJpegData(75)->hasAlpha);
  blip->SetTransparentColor(255, 255, 255);
  auto data = blip->MakeJpegData(75);
  ASSERT_TRUE(data->hasAlpha);
  // One byte a pixel, 16 x 16, zlib-compressed apart from the JPEG, which cannot hold alpha
  // itself.
  Bytes plane(256);
  uLongf n = 256;
  ASSERT_EQ(uncompress(plane.data(), &n, data->alphaPlane.data(), data->alphaPlane.size()), Z_OK);
  EXPECT_EQ(plane[0], 0);
  EXPECT_EQ(plane[1], 255);
}

TEST(BLIPData, SmallPicturesAreAlwaysJpeg) {
  auto blip = FromBytes(img::EncodePng(Filled(10, 20, 0xFF808080u)), kBlipPng);
  // 2 stands for JPEG and 1 for lossless. The 10 x 20 picture becomes JPEG although lossless is
  // asked for; 16 x 16 is big enough to get what was asked.
  EXPECT_EQ(blip->ChooseKind(1), 2);
  auto big = FromBytes(img::EncodePng(Filled(16, 16, 0xFF808080u)), kBlipPng);
  EXPECT_EQ(big->ChooseKind(1), 1);
  // With 0 the source decides: this PNG stays lossless, while a JPEG gives 2.
  EXPECT_EQ(big->ChooseKind(0), 1);
  EXPECT_EQ(big->ChooseKind(2), 2);
}

TEST(BLIPData, DibFromRecordBody) {
  // 4 x 1, 8 bits, two colours; record body = 16-byte id, tag byte, DIB.
  Bytes dib = {40, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
               0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  // DIB entries are stored blue, green, red, unused, so the expected table has the bytes the other
  // way round.
  Bytes table = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
  Bytes bits = {0, 1, 1, 0};
  // Filler for the 16-byte id and the tag byte; the DIB header is read rightly only if exactly 17
  // bytes are skipped.
  Bytes body(17, 0xAB);
  body.insert(body.end(), dib.begin(), dib.end());
  body.insert(body.end(), table.begin(), table.end());
  body.insert(body.end(), bits.begin(), bits.end());
  auto blip = BLIPData::FromRecordBody(body, kBlipDib);
  ASSERT_TRUE(blip->IsLoaded());
  auto data = blip->MakeLosslessData();
  EXPECT_EQ(data->format, 3);
  // One row of four pixels needs neither padding nor turning over, so the bytes come out as they
  // went in.
  EXPECT_EQ(Bytes(data->pixels.begin(), data->pixels.end()), bits);
  EXPECT_EQ(Bytes(data->colourTable.begin(), data->colourTable.begin() + 6), Bytes({255, 0, 0, 0, 0, 255}));
  // This variant has two 16-byte ids and the tag byte, 33 bytes before the picture; a body of 20
  // holds no picture and gives an empty result.
  EXPECT_TRUE(BlipPictureBytes(kBlipDib2, Bytes(20)).empty());
}

TEST(BLIPData, GifInsidePngIsKeptInsideThePicture) {
  img::Image a = Filled(2, 2, 0xFFFF0000u);
  auto gif = img::EncodeGif({&a}, {10});
  // Two bytes ahead of the GIF, which must not become part of it: the kept bytes are compared with
  // the GIF alone.
  Bytes chunk = {'x', 'y'};
  chunk.insert(chunk.end(), gif.begin(), gif.end());
  auto png = WithChunk(img::EncodePng(Filled(2, 2, 0xFFFF0000u)), "msOG", chunk);
  auto blip = FromBytes(png, kBlipPng);
  EXPECT_TRUE(blip->HasEmbeddedGif());
  EXPECT_TRUE(blip->IsLoaded());
  EXPECT_EQ(Bytes(blip->GetEmbeddedGif().begin(), blip->GetEmbeddedGif().end()),
            Bytes(gif.begin(), gif.end()));
  blip->SetHasEmbeddedGif(false);  // the export gave up on the animation
  EXPECT_FALSE(blip->HasEmbeddedGif());
  auto plain = FromBytes(WithChunk(img::EncodePng(Filled(2, 2, 0xFF00FF00u)), "msOG", {'n', 'o'}), kBlipPng);
  EXPECT_FALSE(plain->HasEmbeddedGif());
  EXPECT_TRUE(plain->GetEmbeddedGif().empty());
  plain->SetHasEmbeddedGif(true);  // no GIF to point at
  EXPECT_FALSE(plain->HasEmbeddedGif());
  // A chunk length running past the end stops the walk without harm.
  auto bad = img::EncodePng(Filled(2, 2, 0xFF00FF00u));
  // Byte 33 follows the 8-byte signature and the 25 bytes of the IHDR chunk. It is the top byte of
  // the next chunk's big-endian length, which becomes more than two billion.
  bad[33] = 0x7F;
  EXPECT_FALSE(FromBytes(bad, kBlipPng)->HasEmbeddedGif());
}

// Pictures made from bytes write no scratch file: two alive at once keep
// their own pictures and GIFs, and neither the current folder nor any other
// gets a file.
TEST(BLIPData, PicturesAliveTogetherWriteNoFiles) {
  const fs::path cwd = fs::path(Scratch("nofiles"));
  // Files left by an earlier run would make the emptiness checks fail.
  fs::remove_all(cwd);
  fs::create_directories(cwd);
  WorkingFolder working(cwd);
  img::Image red = Filled(3, 3, 0xFFFF0000u), blue = Filled(5, 4, 0xFF0000FFu);
  auto redGif = img::EncodeGif({&red}, {10}), blueGif = img::EncodeGif({&blue, &red}, {10, 20});
  {
    const Bytes redPng = WithChunk(img::EncodePng(red), "msOG", Bytes(redGif.begin(), redGif.end()));
    const Bytes bluePng = WithChunk(img::EncodePng(blue), "msOG", Bytes(blueGif.begin(), blueGif.end()));
    auto first = FromBytes(redPng, kBlipPng);
    auto second = FromBytes(bluePng, kBlipPng2);
    auto jpeg = FromBytes(img::EncodeJpeg(blue, 90), kBlipJpeg);
    // A metafile kind is built here as well, so that it too is covered by the check for files.
    auto wmf = FromBytes(Bytes(40, 1), kBlipWmf);
    EXPECT_EQ(first->GetWidth(), 3);
    EXPECT_EQ(second->GetWidth(), 5);
    EXPECT_EQ(jpeg->GetHeight(), 4);
    EXPECT_EQ(Bytes(first->GetEmbeddedGif().begin(), first->GetEmbeddedGif().end()),
              Bytes(redGif.begin(), redGif.end()));
    EXPECT_EQ(Bytes(second->GetEmbeddedGif().begin(), second->GetEmbeddedGif().end()),
              Bytes(blueGif.begin(), blueGif.end()));
    first.reset();  // the other picture is not disturbed
    EXPECT_TRUE(second->MakeLosslessData());
    EXPECT_TRUE(jpeg->MakeJpegData(-1));
    EXPECT_TRUE(fs::is_empty(cwd));
  }
  // Checked again after the block, when the pictures are destroyed, in case a destructor leaves
  // something behind.
  EXPECT_TRUE(fs::is_empty(cwd));
}

TEST(BLIPData, UndecodablePictureIsLoggedAndSkipped) {
  ConversionLog log(Scratch("broken.html"), ConversionLog::kOutputHtml, 3, 5, 5);
  SetConversionLog(&log);
  Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  auto blip = FromBytes(junk, kBlipPng);
  // Taken away as soon as the picture is built, so the count below is that of loading alone, and
  // no later call can reach the log after its end.
  SetConversionLog(nullptr);
  EXPECT_FALSE(blip->IsLoaded());
  EXPECT_EQ(log.GetErrorCount(), 1);
  // An unloaded picture answers with null data, and the changes below pass without an exception or
  // an effect.
  EXPECT_FALSE(blip->MakeLosslessData());
  EXPECT_FALSE(blip->MakeJpegData(75));
  blip->ConvertToGrayscale(true, 0, 65536);
  blip->ResizeImage(4, 4, false);
  EXPECT_FALSE(blip->IsResized());
}

// A picture with a wrong chunk checksum or cut short is shown as far as it
// reads, with one warning however often it is loaded, and no error; a
// cut JPEG is written again from its pixels, not passed on cut.
TEST(BLIPData, DamagedPicturesAreShownWithOneWarning) {
  auto png = img::EncodePng(Filled(8, 8, 0xFF3080C0u));
  // Signature (8), chunk length and type (8) and IHDR data (13) come before it.
  png[8 + 8 + 13] ^= 0xFF;  // the IHDR checksum
  img::Image noise(64, 128, img::PixelFormat::Rgb24);
  // A fixed seed gives the same noise in each run. Noise compresses badly, so half of the file
  // still holds the headers and part of the picture.
  std::uint32_t seed = 7;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) noise.SetPixel(x, y, 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
  auto jpg = img::EncodeJpeg(noise, 90);
  jpg.resize(jpg.size() / 2);
  const std::string page = Scratch("damaged.html");
  {
    ConversionLog log(page, ConversionLog::kOutputHtml, 0, 5, 5);
    SetConversionLog(&log);
    // The second round loads the same damaged bytes again, which must add no warning.
    for (int i = 0; i < 2; ++i) {
      auto p = FromBytes(png, kBlipPng);
      ASSERT_TRUE(p->IsLoaded());
      EXPECT_TRUE(p->MakeLosslessData());
      auto j = FromBytes(jpg, kBlipJpeg);
      ASSERT_TRUE(j->IsLoaded());
      auto data = j->MakeJpegData(-1);
      ASSERT_TRUE(data);
      // The JPEG made from the pixels that could be read is itself whole.
      EXPECT_EQ(img::DecodeJpeg(data->jpeg)->Damage(), "");
    }
    SetConversionLog(nullptr);
    EXPECT_EQ(log.GetErrorCount(), 0);
    // One for the PNG and one for the JPEG.
    EXPECT_EQ(log.GetWarnings().size(), 2u);
  }
  // Read only after the log's block has ended, so that the page is complete.
  const std::string text = ReadAll(page);
  size_t warnings = 0;
  // The step past each hit keeps the search from finding the same place for ever.
  for (size_t p = 0; (p = text.find("is damaged and shown as far as it can be read", p)) != std::string::npos; ++p)
    ++warnings;
  EXPECT_EQ(warnings, 2u);
  EXPECT_NE(text.find("CRC error"), std::string::npos);
}

TEST(BLIPData, GreyAndBlackAndWhite) {
  img::Image im = Filled(16, 16, 0xFF6496C8u);  // lum = 0.299*100 + 0.587*150 + 0.114*200 = 140.75
  im.SetPixel(1, 0, 0xFF202020u);
  im.SetPixel(2, 0, 0xFFFF00FFu);
  auto grey = FromBytes(img::EncodePng(im), kBlipPng);
  grey->SetTransparentColor(255, 0, 255);
  grey->ConvertToGrayscale(false, 0, 65536);
  // The colour is used up by the conversion: its pixels are already transparent, and a grey that
  // happened to be near it must not be keyed later.
  EXPECT_FALSE(grey->GetTransparentColor());
  std::uint32_t c = 0;
  grey->GetImage()->GetPixel(0, 0, c);
  // 140.75 is cut, not rounded: 0x8C.
  EXPECT_EQ(c, 0xFF8C8C8Cu);  // 140
  grey->GetImage()->GetPixel(2, 0, c);
  EXPECT_EQ(c, 0u);  // the transparent colour became transparent black
  EXPECT_TRUE(grey->MakeLosslessData()->alpha);

  auto bw = FromBytes(img::EncodePng(im), kBlipPng);
  // Each pixel goes to one of two ends: luminance 140 becomes white, 0x20 (32) becomes black.
  bw->ConvertToGrayscale(true, 0, 65536);
  bw->GetImage()->GetPixel(0, 0, c);
  EXPECT_EQ(c, 0xFFFFFFFFu);
  bw->GetImage()->GetPixel(1, 0, c);
  EXPECT_EQ(c, 0xFF000000u);

  // Brightness +32767 and double contrast push every colour to white.
  auto bright = FromBytes(img::EncodePng(im), kBlipPng);
  bright->ConvertToGrayscale(false, 32767, 131072);
  // This is the darkest pixel of the picture, so the others are white as well.
  bright->GetImage()->GetPixel(1, 0, c);
  EXPECT_EQ(c, 0xFFFFFFFFu);

  // A picture stored as grey is left as it is, and its JPEG passes through.
  auto greyJpeg = img::EncodeJpeg(Filled(16, 16, 0xFF404040u), 90, false, true);
  auto stored = FromBytes(greyJpeg, kBlipJpeg);
  ASSERT_TRUE(stored->GetImage()->IsGrey());
  std::uint32_t before = 0, after = 0;
  stored->GetImage()->GetPixel(3, 3, before);
  stored->ConvertToGrayscale(true, 32767, 131072);
  stored->GetImage()->GetPixel(3, 3, after);
  EXPECT_EQ(after, before);
  // The conversion was called but changed nothing, so the stored file may still be handed on.
  EXPECT_EQ(stored->MakeJpegData(-1)->jpeg, greyJpeg);
}

TEST(BLIPData, ResizeFailureBecomesSystemError) {
  auto blip = FromBytes(img::EncodePng(Filled(16, 16, 0xFF808080u)), kBlipPng);
  try {
    // A width of 0 cannot be made; the failure arrives as a WException with a fixed message and
    // the method's name as its stack.
    blip->ResizeImage(0, 10, false);
    FAIL() << "no exception";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetMessage(), "System error occurred!");
    EXPECT_EQ(e.GetStack(), "BLIPData::ResizeImage");
  }
  // The failed call leaves the picture usable, so a valid size still works on the same object.
  blip->ResizeImage(4, 2, true);
  EXPECT_TRUE(blip->IsResized());
  EXPECT_EQ(blip->GetWidth(), 4);
  EXPECT_EQ(BLIPData::FindEncoderClsid(u"image/jpeg"), 0);
  EXPECT_EQ(BLIPData::FindEncoderClsid(u"image/x-nothing"), -1);
}

#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/tests/SwfTestBytes.h"

namespace {

Bytes TagBytes(const SwfTag& tag) {
  SwfStream s;
  tag.Write(s);
  return s.ToBytes();
}

// The code is the upper ten bits of the first little-endian word.
int TagCode(const Bytes& b) { return Le16(b.data()) >> 6; }

// The body after the short or the long tag header.
Bytes Body(const Bytes& b) { return Bytes(b.begin() + ((b[0] & 0x3F) == 0x3F ? 6 : 2), b.end()); }

}  // namespace

TEST(BLIPDataSwf, EachKindGivesItsTag) {
  auto palette =
      FromBytes(PalettePng(101, 3, {0xFFFF0000u, 0xFF00FF00u}, [](int x, int) { return x % 2; }), kBlipPng);
  auto tag = palette->CreateSwfBitmap(700, 1, -1);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->GetCharacterID(), 700);
  Bytes b = TagBytes(*tag);
  EXPECT_EQ(TagCode(b), 36);
  Bytes body = Body(b);
  // Id 700 is 0x02BC, low byte first; then format 3, width 104 with its padding, height 3, and the
  // colour count less one, 255.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), Bytes({0xBC, 0x02, 3, 104, 0, 3, 0, 255}));

  auto rgb = FromBytes(img::EncodePng(Filled(16, 16, 0xFF102030u)), kBlipPng)->CreateSwfBitmap(0, 0, -1);
  // Code 20 is the lossless bitmap without alpha; the picture with alpha below needs code 36.
  EXPECT_EQ(TagCode(TagBytes(*rgb)), 20);
  auto rgba =
      FromBytes(img::EncodePng(Filled(16, 16, 0x80102030u, true)), kBlipPng)->CreateSwfBitmap(0, 0, -1);
  EXPECT_EQ(TagCode(TagBytes(*rgba)), 36);

  auto jpeg = img::EncodeJpeg(Filled(16, 16, 0xFF102030u), 80);
  auto pass = FromBytes(jpeg, kBlipJpeg)->CreateSwfBitmap(5, 0, -1);
  Bytes jb = TagBytes(*pass);
  EXPECT_EQ(TagCode(jb), 21);
  // After id 5 an end marker and a start marker stand before the unchanged file, and one more end
  // marker follows it.
  Bytes expected = {5, 0, 0xFF, 0xD9, 0xFF, 0xD8};
  expected.insert(expected.end(), jpeg.begin(), jpeg.end());
  expected.insert(expected.end(), {0xFF, 0xD9});
  EXPECT_EQ(Body(jb), expected);

  auto keyed = FromBytes(img::EncodePng(Filled(10, 20, 0xFFFFFFFFu)), kBlipPng);
  keyed->SetTransparentColor(255, 255, 255);
  EXPECT_EQ(TagCode(TagBytes(*keyed->CreateSwfBitmap(0, 1, -1))), 35);  // small: JPEG with alpha

  Bytes junk = {1, 2, 3};
  // A picture that does not decode gives no tag at all, which the caller has to test for.
  EXPECT_FALSE(FromBytes(junk, kBlipDib)->CreateSwfBitmap(0, 1, -1));
}
