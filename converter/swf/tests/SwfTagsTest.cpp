/*
 * Compares the bytes written by each kind of SWF tag with hex strings worked out in advance:
 * shapes, placements, control and sound tags, sprites, imports and bitmaps. Tags are built through
 * their constructors and add methods, then written alone or inside a movie. Compressed parts are
 * inflated first and compared as plain data, so the tests do not depend on how zlib packs them.
 * The expected strings contain character ids, so the order in which tags are created within a test
 * matters.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfDeflate.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfSoundTags.h"
#include "converter/swf/tests/SwfTestBytes.h"

using namespace swftest;

namespace {

class SwfTagsTest : public ::testing::Test {
protected:
  // After a reset the first shape draws ids 1 and 2 and keeps 2; the expected bytes rely on that
  // start.
  void SetUp() override { ResetCharacterIDState(); }
  void TearDown() override { ResetCharacterIDState(); }
};

// Builds the same shape for either tag class, so that the two outputs differ only in tag header,
// id and colour form. Style indexes start at 1, because 0 in a record means no style. Styles are
// finished before the first record is added.
template <class Shape>
std::unique_ptr<Shape> RedSquareEdge() {
  auto shape = std::make_unique<Shape>(SwfRect(0, 0, 0, 0));
  EXPECT_EQ(shape->AddSolidFill(SwfColor(255, 0, 0, 128)), 1u);
  EXPECT_EQ(shape->AddLineStyle(20, SwfColor(0, 0, 255)), 1u);
  shape->FinishStyles();
  shape->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(true, false, true, true, 0, 0, 1, 0, 1));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(100, 0));
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  return shape;
}

// size is the room for the output and must be at least the inflated length; the result is cut to
// what zlib really produced.
Bytes Inflate(const Bytes& packed, std::size_t size) {
  Bytes out(size);
  uLongf n = size;
  EXPECT_EQ(uncompress(out.data(), &n, packed.data(), packed.size()), Z_OK);
  out.resize(n);
  return out;
}

}  // namespace

TEST_F(SwfTagsTest, ShapeTagsWriteStylesInTheirColourForm) {
  auto shape3 = RedSquareEdge<SwfDefineShape3>();
  EXPECT_EQ(shape3->GetCharacterID(), 2);
  EXPECT_TRUE(shape3->IsShapeTag());
  // The bounds began empty and grew with the edge to x = 100. The line width of 20 does not widen
  // them.
  EXPECT_EQ(shape3->Bounds(), SwfRect(0, 0, 100, 0));
  // 0x081A is code 32 with 26 bytes. The plain shape further down is 0x0098, code 2 with 24 bytes:
  // one alpha byte less for the fill and one for the line.
  EXPECT_EQ(TagHex(*shape3),
            "1A 08 02 00 40 03 20 00 00 01 00 FF 00 00 80 01 14 00 00 00 FF FF 11 2C 27 B0 C8 00");
  auto shape = RedSquareEdge<SwfDefineShape>();
  EXPECT_EQ(shape->GetCharacterID(), 4);
  EXPECT_EQ(TagHex(*shape), "98 00 04 00 40 03 20 00 00 01 00 FF 00 00 01 14 00 00 00 FF 11 2C 27 B0 C8 00");
}

TEST_F(SwfTagsTest, GradientAddedToShape3IsWrittenWithAlpha) {
  SwfDefineShape3 shape{SwfRect(0, 0, 0, 0)};
  auto list = std::make_unique<SwfRecordList<SwfGradientRecord>>();
  list->Add(std::make_unique<SwfGradientRecord>(0, SwfColor(1, 2, 3)));
  shape.AddFillStyle(std::make_unique<SwfGradientFill>(true, SwfMatrix(), std::move(list)));
  shape.FinishStyles();
  shape.AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  // After the id and bounds come one fill, type 10, an identity matrix in a single zero byte, one
  // stop at ratio 0 and its colour, with FF as the default alpha. Then follow no lines, the index
  // widths and the end record.
  EXPECT_EQ(BodyHex(shape), "02 00 08 00 01 10 00 01 00 01 02 03 FF 00 10 00");
  // Once the styles are finished and a record has been added, a further fill is refused with an
  // exception.
  EXPECT_THROW(shape.AddSolidFill(SwfColor(0, 0, 0)), std::logic_error);
}

TEST_F(SwfTagsTest, PlacementAndControlTags) {
  struct Case {
    const char* what;
    std::unique_ptr<SwfTag> tag;
    const char* bytes;
  };
  // Filled by push_back because the cases hold a unique_ptr, which an initializer list could not
  // move out.
  std::vector<Case> cases;
  cases.push_back({"show frame", std::make_unique<SwfShowFrame>(), "40 00"});
  cases.push_back({"place character at depth",
                   std::make_unique<SwfPlaceObject2>(false, false, true, false, 1, 5, std::nullopt,
                                                     std::nullopt, 0, std::nullopt, 0),
                   "85 06 02 01 00 05 00"});
  // The flags 3D are move 01, matrix 04, colour transform 08, ratio 10 and name 20. The character
  // flag 02 is missing, so the id 0 is not written. In the matrix, 10 C9 9C holds a width of 8,
  // then 100 and -50.
  cases.push_back(
      {"move with matrix, cxform, ratio and name",
       std::make_unique<SwfPlaceObject2>(false, true, false, true, 3, 0, SwfMatrix::Translation(100, -50),
                                         SwfCxform(), 7, std::string("ab"), 0),
       "8C 06 3D 03 00 10 C9 9C 04 07 00 61 62 00"});
  // The flags are 40 for the clip and 02 for the character; the clip depth 9 comes last.
  cases.push_back({"clip layer",
                   std::make_unique<SwfPlaceObject2>(true, false, true, false, 1, 5, std::nullopt,
                                                     std::nullopt, 0, std::nullopt, 9),
                   "87 06 42 01 00 05 00 09 00"});
  cases.push_back(
      {"background", std::make_unique<SwfSetBackgroundColor>(SwfColor(1, 2, 3, 4)), "43 02 01 02 03"});
  auto exports = std::make_unique<SwfExportAssets>();
  exports->AddAsset(std::make_unique<SwfAssetEntry>(5, "a"));
  exports->AddAsset(std::make_unique<SwfAssetEntry>(6, "bc"));
  cases.push_back({"export assets", std::move(exports), "0B 0E 02 00 05 00 61 00 06 00 62 63 00"});
  auto imports = std::make_unique<SwfImportAssets>("x.swf");
  imports->AddAsset(std::make_unique<SwfAssetEntry>(7, "f"));
  cases.push_back({"import assets", std::move(imports), "4C 0E 78 2E 73 77 66 00 01 00 07 00 66 00"});
  // The final -3 is written, as FD FF, only for format 2, MP3. The ADPCM head next to it gets the
  // same argument but is two bytes shorter.
  cases.push_back({"sound head mp3", std::make_unique<SwfSoundStreamHead2>(0x0A, 2, 2, 1, 0, 1152, -3),
                   "46 0B 0A 2A 80 04 FD FF"});
  cases.push_back({"sound head adpcm", std::make_unique<SwfSoundStreamHead2>(0x0A, 2, 1, 1, 0, 1152, -3),
                   "44 0B 0A 1A 80 04"});
  // An empty block still carries its two 16-bit numbers, so the length is 4, and code 19 uses the
  // long header even for that.
  cases.push_back({"empty sound block", std::make_unique<SwfSoundStreamBlock>(0, 0, Bytes{}),
                   "FF 04 04 00 00 00 00 00 00 00"});
  cases.push_back({"sound block", std::make_unique<SwfSoundStreamBlock>(1152, -1, Bytes{0xAB, 0xCD}),
                   "FF 04 06 00 00 00 80 04 FF FF AB CD"});
  for (const Case& c : cases) EXPECT_EQ(TagHex(*c.tag), c.bytes) << c.what;
}

TEST_F(SwfTagsTest, SpriteWritesItsFramesAndEndTag) {
  SwfDefineSprite sprite(0x0102);
  sprite.AddTag(std::make_unique<SwfShowFrame>());
  EXPECT_EQ(sprite.FrameCount(), 1);
  // Id and frame count come first, low byte first. The closing 00 00 is the End tag, which the
  // sprite adds itself.
  EXPECT_EQ(BodyHex(sprite), "02 01 01 00 40 00 00 00");
  EXPECT_TRUE(sprite.IsDefineTag());
}

// In one movie an asset is imported once: a sprite's import leaves out
// what the movie brought in before it, and goes when nothing is left.
TEST_F(SwfTagsTest, AMovieImportsEachAssetOnce) {
  auto import = [](std::vector<std::pair<uint16_t, const char*>> assets) {
    auto tag = std::make_unique<SwfImportAssets>("fonts/f.swf");
    for (auto [id, name] : assets) tag->AddAsset(std::make_unique<SwfAssetEntry>(id, name));
    return tag;
  };
  auto count = [](const std::vector<uint8_t>& bytes, const std::string& name) {
    size_t n = 0;
    // Adding on the left avoids size() - name.size(), which would wrap around if the data were
    // shorter than the name.
    for (size_t i = 0; i + name.size() <= bytes.size(); ++i)
      n += std::equal(name.begin(), name.end(), bytes.begin() + std::ptrdiff_t(i));
    return n;
  };
  SwfMovie movie;
  movie.AddTag(import({{7, "A"}}));
  for (int k = 0; k < 3; ++k) {
    auto sprite = std::make_unique<SwfDefineSprite>(uint16_t(20 + k));
    sprite->AddTag(import({{7, "A"}, {8, "B"}}));
    sprite->AddTag(std::make_unique<SwfShowFrame>());
    movie.AddTag(std::move(sprite));
  }
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const std::vector<uint8_t> bytes = movie.ToBytes();
  // The first sprite's import loses A and keeps B. The second and third have nothing left, so
  // their tags and their copies of the address disappear.
  EXPECT_EQ(count(bytes, "fonts/f.swf"), 2u);  // the movie's own, then B in the first sprite
  // The explicit length keeps the zero byte in the string; with it the search matches a name's end
  // and not just a letter.
  EXPECT_EQ(count(bytes, std::string("A\0", 2)), 1u);
  EXPECT_EQ(count(bytes, std::string("B\0", 2)), 1u);
  // Each movie has imports of its own; a tag written alone is whole.
  EXPECT_EQ(count(movie.ToBytes(), "fonts/f.swf"), 2u);
  EXPECT_EQ(TagHex(*import({{7, "A"}})), TagHex(*import({{7, "A"}})));
}

TEST_F(SwfTagsTest, JpegBitmapsFrameTheirData) {
  SwfDefineBitsJPEG2 jpeg2(Bytes{0x01, 0x02}, true, 0x33);
  // The data is framed by FF D9 FF D8 in front and FF D9 behind, which makes 8 bytes with the two
  // given, plus 2 for the id.
  EXPECT_EQ(TagHex(jpeg2), "4A 05 33 00 FF D9 FF D8 01 02 FF D9");
  SwfDefineBitsJPEG3 jpeg3(Bytes{0x01, 0x02}, Bytes{0x78, 0x9C}, false, 0);
  EXPECT_EQ(jpeg3.GetCharacterID(), 3);  // base ids 1 and 2, own id 3
  // The 08 00 00 00 is the size of the framed JPEG part, 4 + 2 + 2, and so tells where the alpha
  // data starts.
  EXPECT_EQ(TagHex(jpeg3), "D0 08 03 00 08 00 00 00 FF D9 FF D8 01 02 FF D9 78 9C");
}

// Every zlib stream of a movie comes from one compressor: nothing, a byte,
// and a megabyte that does not compress at all (the worst case of the
// output's bound) inflate to what went in.
TEST_F(SwfTagsTest, ZlibStreamsInflateToTheirBytesWhateverTheSize) {
  Bytes noise(1 << 20);
  std::uint32_t x = 2463534242u;
  // A xorshift generator with a fixed seed: the noise has no pattern for zlib to use, yet is the
  // same on each run.
  for (auto& b : noise) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = std::uint8_t(x);
  Bytes runs(100000, 7);
  for (const Bytes& in : {Bytes{}, Bytes{42}, runs, noise}) {
    Bytes packed = SwfZlibCompress(in);
    // One byte of extra room gives the empty input a real buffer and would let a surplus byte show
    // up as a difference.
    EXPECT_EQ(Inflate(packed, in.size() + 1), in) << in.size() << " bytes";
    // Equal bytes must shrink a hundredfold, so merely storing the data would not pass.
    if (in.size() == runs.size()) EXPECT_LT(packed.size(), 1000u);
  }
}

TEST_F(SwfTagsTest, LosslessBitmapsCompressTableAndPixels) {
  const Bytes argb = {0xFF, 0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03};
  SwfDefineBitsLossless2 two(5, 2, 1, 0, {}, argb, true, 9);
  SwfStream s;
  two.Write(s);
  Bytes b = s.ToBytes();
  // Puts the ten-bit code together from the two header bytes. The length is left out, as it
  // depends on the compressed size. The body offsets used below hold for the short header, so the
  // data has to stay small.
  EXPECT_EQ(b[0] >> 6 | b[1] << 2, 36);
  EXPECT_EQ(ToHex(Bytes(b.begin() + 2, b.begin() + 9)), "09 00 05 02 00 01 00");
  EXPECT_EQ(Inflate(Bytes(b.begin() + 9, b.end()), 64), argb);

  const Bytes table = {1, 2, 3, 4, 5, 6};
  const Bytes indexes = {0, 1, 1, 0};
  SwfDefineBitsLossless one(3, 4, 1, 2, table, indexes);
  SwfStream t;
  one.Write(t);
  Bytes c = t.ToBytes();
  EXPECT_EQ(c[0] >> 6 | c[1] << 2, 20);
  EXPECT_EQ(c[9], 1);  // colour count - 1
  // Table and indexes form one zlib stream: two colours of three bytes, then one byte for each of
  // the four pixels.
  EXPECT_EQ(Inflate(Bytes(c.begin() + 10, c.end()), 64), (Bytes{1, 2, 3, 4, 5, 6, 0, 1, 1, 0}));

  // 100 x 100 pixels at four bytes need 40000 bytes; the constructor rejects the eight given here.
  EXPECT_THROW(SwfDefineBitsLossless2(5, 100, 100, 0, {}, argb), std::invalid_argument);
}
