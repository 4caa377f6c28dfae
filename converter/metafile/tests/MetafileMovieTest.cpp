// A slide-sized movie of a real metafile (the LibreOffice EMF of
// tests/data/metafile) placed as a movie clip. scripts/checks.d/metafile.sh
// runs this with FW_METAFILE_MOVIE_OUT set, plays the movie and checks its
// colours: keep the two in step. FW_METAFILE_IN names another picture (.wmf,
// with or without a placeable header, or .emf) to look at in the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "converter/metafile/MetafileVector.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "platform/fs/tests/TestScratch.h"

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
}
