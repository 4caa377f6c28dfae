// Builds the movie that scripts/checks.d/media.sh plays in the Flash player
// emulator: three pictures (colour-mapped, JPEG, keyed 32-bit) and a text in
// an embedded font; the script holds the pixels expected at chosen points.
#include <gtest/gtest.h>

#include <cstdlib>

#include "converter/media/BLIPData.h"
#include "converter/fonts/CCodeTable.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfFontTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfTextTags.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/base/tests/TestFiles.h"

using namespace fixtures;

namespace {

// The SWF format measures in twips, 20 to a pixel, so pixel values here are multiplied by 20
// before they reach a tag.
constexpr int kStageW = 240, kStageH = 120;  // pixels

// A 40 x 40 pixel bitmap shown at (x, y) pixels, depth d.
void PlacePicture(SwfMovie& movie, BLIPData& blip, int x, int y, int depth) {
  auto bitmap = blip.CreateSwfBitmap(0, 1, -1);
  ASSERT_TRUE(bitmap);
  // The id is read before the move because the movie owns the tag afterwards and the local pointer
  // is empty. The bitmap must also enter the movie before the shape whose fill refers to it.
  std::uint16_t bitmapId = bitmap->GetCharacterID();
  movie.AddTag(std::move(bitmap));
  // 800 twips are 40 pixels. The fill matrix scales by 20 because a bitmap fill otherwise maps one
  // bitmap pixel to one twip; with it, one bitmap pixel covers one stage pixel.
  auto shape = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, 800, 800));
  shape->AddFillStyle(std::make_unique<SwfBitmapFill>(false, bitmapId, SwfMatrix::Scale(20.0f, 20.0f)));
  shape->FinishStyles();
  // The pen starts at the bottom right corner (800, 800), then runs left, up, right and down by
  // 800 each, so the outline closes where it began.
  shape->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(true, true, false, true, 800, 800, 0, 1, 0));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(-800, 0));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(0, -800));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(800, 0));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(0, 800));
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t shapeId = shape->GetCharacterID();
  movie.AddTag(std::move(shape));
  // A character must be defined before it is placed, and each depth shows one character at a time,
  // so callers pass a different depth for each item.
  movie.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, shapeId,
                                                 SwfMatrix::Translation(x * 20, y * 20), std::nullopt, 0,
                                                 std::nullopt, 0));
}

// "HI" in Liberation Sans (asked for as Arial), 1024 twips high, so glyph
// units are twips; the top of the capitals lies at the record's y offset.
void PlaceText(SwfMovie& movie, int x, int y, int depth) {
  FontSpec spec;
  spec.faceName = "Arial";
  spec.faceNameW = u"Arial";
  spec.height = -1024;
  auto font = std::make_unique<SwfDefineFont2>("Arial", SwfFontEncoding::Unicode, false, false);
  CCodeTable table;
  CFlashFontObj obj;
  // Table and font receive the glyphs in the same order, because the index looked up later in the
  // table must fit the glyph's place in the font. The table gets its pointer first, since the move
  // into the font empties it.
  for (char16_t c : {u'H', u'I'}) {
    auto glyph = std::make_unique<SwfShape>();
    std::int16_t advance = obj.GetGlyphData(spec, c, true, glyph.get());
    table.put_gdata(c, advance, glyph.get());
    font->AddGlyph(std::move(glyph), c, advance, std::nullopt);
  }
  std::uint16_t fontId = font->GetCharacterID();
  movie.AddTag(std::move(font));
  // The bounds of 1400 x 800 twips are 70 x 40 pixels; placed at x = 160 the text ends at 230,
  // inside the 240 pixel stage.
  auto text = std::make_unique<SwfDefineText2>(SwfRect(0, 0, 1400, 800), SwfMatrix::Identity());
  text->AddRecord(std::make_unique<SwfTextStyleRecord>(true, true, true, true, fontId, 1024,
                                                       SwfColor(0, 0, 0, 255), 0, 0));
  auto glyphs = std::make_unique<SwfTextGlyphRecord>();
  // SWF text records hold glyph indices and not character codes, so each letter is translated
  // through the table filled above.
  for (char16_t c : {u'H', u'I'}) {
    int index = 0;
    std::int16_t advance = 0;
    table.GetGlyphInfo(c, index, advance);
    glyphs->AddGlyph(static_cast<std::uint16_t>(index), static_cast<std::uint16_t>(advance));
  }
  text->AddRecord(std::move(glyphs));
  std::uint16_t textId = text->GetCharacterID();
  movie.AddTag(std::move(text));
  movie.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, textId,
                                                 SwfMatrix::Translation(x * 20, y * 20), std::nullopt, 0,
                                                 std::nullopt, 0));
}

}  // namespace

TEST(MediaCheckMovie, PicturesAndEmbeddedFontText) {
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));

  // The left 20 columns use entry 0, red, and the rest entry 1, blue, so a mixed-up palette or a
  // shifted bitmap shows at once.
  auto palette = PalettePng(40, 40, {0xFFFF0000u, 0xFF0000FFu}, [](int x, int) { return x < 20 ? 0 : 1; });
  BLIPData mapped(palette.data(), palette.size(), kBlipPng);
  PlacePicture(movie, mapped, 10, 10, 1);

  // JPEG is lossy, but one flat colour comes through nearly unchanged and can still be compared by
  // pixel.
  auto jpeg = img::EncodeJpeg(Filled(40, 40, 0xFF00C000u), 90);
  BLIPData photo(jpeg.data(), jpeg.size(), kBlipJpeg);
  ASSERT_EQ(photo.ChooseKind(0), 2);
  PlacePicture(movie, photo, 60, 10, 2);

  // The left half is yellow and the right half magenta, the colour that is keyed out below. PNG
  // keeps the magenta exact; the key is set before PlacePicture because the bitmap is created in
  // there.
  img::Image keyedImage = Filled(40, 40, 0xFFFFD000u);
  for (int y = 0; y < 40; ++y)
    for (int x = 20; x < 40; ++x) keyedImage.SetPixel(x, y, 0xFFFF00FFu);
  auto keyedPng = img::EncodePng(keyedImage);
  BLIPData keyed(keyedPng.data(), keyedPng.size(), kBlipPng);
  keyed.SetTransparentColor(255, 0, 255);
  PlacePicture(movie, keyed, 110, 10, 3);

  PlaceText(movie, 160, 10, 4);
  // A frame shows what was placed before its ShowFrame tag, so this one comes after all four
  // placements.
  movie.AddTag(std::make_unique<SwfShowFrame>());
  // The check script names the file; run alone the test writes to its scratch folder.
  const char* out = std::getenv("FW_MEDIA_CHECK_OUT");
  // A variable that is set but empty counts as not set.
  std::string swf = out && *out ? out : Scratch("media_check.swf");
  ASSERT_TRUE(movie.Save(swf, kStageW * 20, kStageH * 20, 25, 6));
  std::string bytes = ReadAll(swf);
  ASSERT_GT(bytes.size(), 100u);
  // "FWS" marks an uncompressed movie; a zlib-compressed one would start with "CWS".
  EXPECT_EQ(bytes.substr(0, 3), "FWS");
}
