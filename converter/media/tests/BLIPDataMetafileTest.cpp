// A compressed metafile BLIP goes through BLIPData's metafile entry into
// vector shapes; a damaged stream is an error.
#include <gtest/gtest.h>
#include <zlib.h>

#include "converter/base/WException.h"
#include "converter/media/BLIPData.h"
#include "converter/metafile/tests/MetafileTestSupport.h"
#include "platform/base/ByteOrder.h"

using platform::base::Set16;

using namespace mftest;

TEST(BLIPDataMetafile, CompressedWmfBlipBecomesVectorShapes) {
  WmfWriter w(8);
  w.Rec(0x020C, {1000, 1000});  // window extent 1000 x 1000 on a 500-point frame
  w.Rec(0x0325, {2, 0, 0, 10, 10});  // polyline
  Bytes wmf = w.Build();
  uLongf n = compressBound(static_cast<uLong>(wmf.size()));
  Bytes z(n);
  ASSERT_EQ(compress(z.data(), &n, wmf.data(), static_cast<uLong>(wmf.size())), Z_OK);
  z.resize(n);
  Bytes blip(34, 0);
  Set16(blip.data(), static_cast<std::uint16_t>(wmf.size()));
  Set16(blip.data() + 28, static_cast<std::uint16_t>(n));
  blip.insert(blip.end(), z.begin(), z.end());
  SwfMovie movie;
  auto sprite =
      BLIPData::WMF2vSWF(blip.data(), 0, 500, 0, 500, 0, 0, 0, 0, true, 1, SwfColor(255, 0, 0), nullptr,
                         &movie, 0, 65536, false, false, false, 0, 0xFFFF, true, blip.size(), 0);
  Result res = Read(std::move(sprite), movie);
  ASSERT_EQ(res.shapes.size(), 3u);  // polyline, frame clip, frame outline
  EXPECT_EQ(res.shapes[2].lines[0].width, 20);
  EXPECT_EQ(res.shapes[2].lines[0].r, 255);
  blip[40] ^= 0xFF;  // a damaged stream
  EXPECT_THROW(BLIPData::WMF2vSWF(blip.data(), 0, 500, 0, 500, 0, 0, 0, 0, false, 1, SwfColor(), nullptr,
                                  &movie, 0, 65536, false, false, false, 0, 0xFFFF, true, blip.size(), 0),
               WException);
}

// The same BLIP held as a picture to draw: it has no pixels until resized,
// then the drawing at exactly the size asked (never resampled); a stream
// that does not inflate leaves nothing to draw.
TEST(BLIPDataMetafile, MetafileBlipIsDrawnAtTheSizeAsked) {
  WmfWriter w(8);
  w.Rec(0x020C, {10, 10});                               // window 10 x 10
  w.Rec(0x02FC, {0, 0, 0xFF, 0}).Rec(0x012D, {0});       // blue brush
  w.Rec(0x02FA, {5, 0, 0, 0, 0}).Rec(0x012D, {1});       // no pen
  w.Rec(0x041B, {10, 5, 0, 0});                          // the left half
  Bytes wmf = w.Build();
  uLongf n = compressBound(static_cast<uLong>(wmf.size()));
  Bytes z(n);
  ASSERT_EQ(compress(z.data(), &n, wmf.data(), static_cast<uLong>(wmf.size())), Z_OK);
  z.resize(n);
  Bytes blip(34, 0);
  Set16(blip.data(), static_cast<std::uint16_t>(wmf.size()));
  Set16(blip.data() + 28, static_cast<std::uint16_t>(n));
  blip.insert(blip.end(), z.begin(), z.end());
  auto picture = BLIPData::FromMetafileBlip(blip, kBlipWmf);
  ASSERT_TRUE(picture->IsLoaded());
  EXPECT_TRUE(picture->IsDrawnMetafile());
  EXPECT_EQ(picture->GetImage(), nullptr);
  picture->ResizeImage(300, 20, true);
  ASSERT_NE(picture->GetImage(), nullptr);
  EXPECT_EQ(picture->GetWidth(), 300);
  EXPECT_EQ(picture->GetHeight(), 20);
  std::uint32_t left = 0, right = 0;
  picture->GetImage()->GetPixel(40, 10, left);
  picture->GetImage()->GetPixel(260, 10, right);
  EXPECT_EQ(left, 0xFF0000FFu);
  EXPECT_EQ(right, 0u);  // transparent where nothing is drawn
  EXPECT_TRUE(picture->IsResized());
  blip[40] ^= 0xFF;
  EXPECT_FALSE(BLIPData::FromMetafileBlip(blip, kBlipWmf)->IsLoaded());
}
