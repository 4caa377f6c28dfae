// A slide-sized movie of a real metafile (the LibreOffice EMF of
// tests/data/metafile) placed as a movie clip, and the same metafile drawn
// as a bitmap over the movie's grey stage. scripts/checks.d/metafile.sh
// runs this with FW_METAFILE_MOVIE_OUT and FW_METAFILE_RASTER_OUT set,
// plays the movie, checks its colours and compares it with the bitmap:
// keep the two in step. FW_METAFILE_IN names another picture (.wmf, with or
// without a placeable header, or .emf) to look at in the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "converter/metafile/MetafileRaster.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/imaging/Codecs.h"

TEST(MetafileMovieTest, SlideOfARealEnhancedMetafile) {
  const char* other = std::getenv("FW_METAFILE_IN");
  std::string source = other && *other ? other : std::string(FW_TEST_DATA_DIR) + "/metafile/drawing.emf";
  std::ifstream in(source, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty()) << source;
  bool wmf = source.size() > 4 && source.compare(source.size() - 4, 4, ".wmf") == 0;
  bool placeable =
      bytes.size() > 22 && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 && bytes[3] == 0x9A;
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(128, 128, 128)));
  MetafileParams p;
  p.x0 = 0, p.x1 = 720, p.y0 = 0, p.y1 = 527;  // the picture's own aspect on a 720 x 540 slide
  p.movie = &movie;
  auto clip = wmf ? ConvertWmfToSwf(bytes, placeable ? 22 : 0, p) : ConvertEmfToSwf(bytes, p);
  ASSERT_TRUE(clip);
  std::uint16_t id = clip->GetCharacterID();
  movie.AddTag(std::move(clip));
  movie.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, 1, id, SwfMatrix(), std::nullopt,
                                                 0, std::nullopt, 0));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const char* target = std::getenv("FW_METAFILE_MOVIE_OUT");
  std::string path = target && *target ? target : fw_test::ScratchPath("metafile.swf");
  ASSERT_TRUE(movie.Save(path, 720 * 20, 540 * 20, 25, 6)) << movie.SaveError();
  EXPECT_EQ(movie.FrameCount(), 1);
  ResetCharacterIDState();

  auto raster = wmf ? RasteriseWmf(bytes, placeable ? 22 : 0, 720, 527) : RasteriseEmf(bytes, 720, 527);
  ASSERT_TRUE(raster);
  namespace img = platform::imaging;
  img::Image onStage(720, 540, img::PixelFormat::Rgb24);
  int drawn = 0;
  for (int y = 0; y < 540; ++y)
    for (int x = 0; x < 720; ++x) {
      std::uint32_t c = 0;
      raster->GetPixel(x, y, c);  // below the picture: transparent
      const unsigned a = img::AlphaOf(c);
      drawn += a > 0;
      auto over = [a](unsigned v) { return std::uint8_t((v * a + 128 * (255 - a) + 127) / 255); };
      onStage.SetPixel(x, y, img::Argb(255, over(img::RedOf(c)), over(img::GreenOf(c)), over(img::BlueOf(c))));
    }
  EXPECT_GT(drawn, 720 * 527 / 2);
  const char* rasterTarget = std::getenv("FW_METAFILE_RASTER_OUT");
  const std::string png = rasterTarget && *rasterTarget ? rasterTarget : fw_test::ScratchPath("metafile.png");
  const std::vector<std::uint8_t> encoded = img::EncodePng(onStage);
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));
}
