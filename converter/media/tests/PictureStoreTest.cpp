// A picture shown again in the run is not decoded, resized or compressed
// again, and what the run gives up it makes again as it made it first.
#include "converter/media/PictureStore.h"

#include <gtest/gtest.h>

#include "converter/base/ConversionLog.h"
#include "converter/base/tests/TestFiles.h"
#include "converter/media/BLIPData.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfStream.h"
#include "converter/swf/SwfTag.h"

using namespace fixtures;

namespace {

// A photo-like picture: no two rows alike, so that resizing and packing
// have work to do.
Bytes Photo(int w, int h, std::uint32_t seed) {
  img::Image im(w, h, img::PixelFormat::Rgb24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.SetPixel(x, y, 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
  return img::EncodePng(im);
}

Bytes TagBytes(const SwfTag& tag) {
  SwfStream s;
  tag.Write(s);
  return s.ToBytes();
}

struct Shown {
  Bytes tag;
  int width = 0, height = 0;
};

// The steps the picture export takes for one shape.
Shown Show(const Bytes& png, int w, int h, int kind, bool grey = false, bool keyed = false) {
  BLIPData blip(png.data(), png.size(), kBlipPng);
  if (keyed) blip.SetTransparentColor(255, 255, 255);
  blip.ResizeImage(w, h, false);
  if (grey) blip.ConvertToGrayscale(false, 0, 65536);
  auto tag = blip.CreateSwfBitmap(7, kind, 80);
  EXPECT_TRUE(tag);
  return {tag ? TagBytes(*tag) : Bytes{}, blip.GetWidth(), blip.GetHeight()};
}

PictureStore::Work Less(PictureStore::Work a, PictureStore::Work b) {
  return {a.decoded - b.decoded, a.resized - b.resized, a.greyed - b.greyed, a.packed - b.packed};
}

void ExpectWork(PictureStore::Work w, std::size_t decoded, std::size_t resized, std::size_t greyed,
                std::size_t packed, const char* what) {
  EXPECT_EQ(w.decoded, decoded) << what;
  EXPECT_EQ(w.resized, resized) << what;
  EXPECT_EQ(w.greyed, greyed) << what;
  EXPECT_EQ(w.packed, packed) << what;
}

}  // namespace

TEST(PictureStore, APictureShownAgainIsMadeOnce) {
  PictureStore& store = PictureStore::Run();
  store.Clear();
  const Bytes png = Photo(120, 90, 1);
  const Shown first = Show(png, 60, 45, 1);
  ExpectWork(store.Done(), 1, 1, 0, 1, "first");
  EXPECT_EQ(first.width, 60);

  // The same picture again, at the same size: the same tag, nothing made.
  PictureStore::Work before = store.Done();
  const Bytes copy = png;  // other bytes alike: known by content
  const Shown again = Show(copy, 60, 45, 1);
  ExpectWork(Less(store.Done(), before), 0, 0, 0, 0, "again");
  EXPECT_EQ(again.tag, first.tag);
  EXPECT_EQ(again.height, 45);

  // Other uses of the same pixels: a JPEG, a keyed and a grey bitmap; the
  // decoded and resized pixels serve them all.
  before = store.Done();
  Show(png, 60, 45, 2);
  Show(png, 60, 45, 1, false, true);
  Show(png, 60, 45, 1, true);
  ExpectWork(Less(store.Done(), before), 0, 0, 1, 3, "variants");

  // Another size is resized once more, from the pixels decoded before.
  before = store.Done();
  Show(png, 30, 20, 1);
  ExpectWork(Less(store.Done(), before), 0, 1, 0, 1, "another size");
}

// Pixels the run gave up are made again from the bytes when a bitmap needs
// them, step by step as before: the same bitmap as a run that never kept
// anything. The facts of the steps stay known without decoding.
TEST(PictureStore, PixelsGivenUpAreMadeAgainAlike) {
  PictureStore& store = PictureStore::Run();
  store.Clear();
  const Bytes png = Photo(97, 61, 2);
  const Shown fresh = Show(png, 40, 25, 1, true, true);
  store.Clear();
  Show(png, 40, 25, 1);  // the steps known, then pixels and bitmaps given up
  store.DropPixels();
  PictureStore::Work before = store.Done();
  BLIPData blip(png.data(), png.size(), kBlipPng);
  blip.SetTransparentColor(255, 255, 255);
  blip.ResizeImage(40, 25, false);
  EXPECT_EQ(blip.GetWidth(), 40);
  ExpectWork(Less(store.Done(), before), 0, 0, 0, 0, "facts known");
  blip.ConvertToGrayscale(false, 0, 65536);
  auto tag = blip.CreateSwfBitmap(7, 1, 80);
  ASSERT_TRUE(tag);
  EXPECT_EQ(TagBytes(*tag), fresh.tag);
  ExpectWork(Less(store.Done(), before), 1, 1, 1, 1, "made again");
}

// An undecodable picture is tried once, and logged each time it is shown,
// as a picture decoded each time would be.
TEST(PictureStore, AnUndecodablePictureIsTriedOnceAndLoggedEachTime) {
  PictureStore& store = PictureStore::Run();
  store.Clear();
  ConversionLog log(Scratch("store-broken.html"), ConversionLog::kOutputHtml, 3, 5, 5);
  SetConversionLog(&log);
  const Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(BLIPData(junk.data(), junk.size(), kBlipPng).IsLoaded());
  SetConversionLog(nullptr);
  EXPECT_EQ(log.GetErrorCount(), 3);
  EXPECT_EQ(store.Done().decoded, 1u);
}

// The budgets hold: the least recently used pixels and bitmaps go first, a
// thing larger than its budget is not kept, and past the count of pictures
// the oldest picture's facts are forgotten.
TEST(PictureStore, BudgetsGiveUpTheLeastRecentlyUsed) {
  PictureStore store(3 * 5, 100, 2);  // three 1 x 1 pictures (4 bytes a pixel and 1 an index)
  auto pixel = std::make_shared<const img::Image>(1, 1, img::PixelFormat::Argb32);
  store.KeepPixels("a", pixel);
  store.KeepPixels("b", pixel);
  store.KeepPixels("c", pixel);
  EXPECT_TRUE(store.Pixels("a"));  // a is used: b is now the oldest
  store.KeepPixels("d", pixel);
  EXPECT_TRUE(store.Pixels("a"));
  EXPECT_FALSE(store.Pixels("b"));
  EXPECT_TRUE(store.Pixels("c") && store.Pixels("d"));
  store.KeepPixels("big", std::make_shared<const img::Image>(10, 10, img::PixelFormat::Argb32));
  EXPECT_FALSE(store.Pixels("big"));
  EXPECT_TRUE(store.Pixels("a"));

  auto bitmap = std::make_shared<PackedBitmap>();
  bitmap->jpeg.resize(60);
  store.KeepBitmap("x", bitmap);
  store.KeepBitmap("y", bitmap);  // 120 bytes: x goes
  EXPECT_FALSE(store.Bitmap("x"));
  EXPECT_TRUE(store.Bitmap("y"));

  const Bytes one = {1}, two = {2}, three = {3};
  const std::string r1 = store.RecipeOf(one);
  EXPECT_EQ(store.RecipeOf(Bytes{1}), r1);
  EXPECT_NE(store.RecipeOf(two), r1);
  PictureFacts facts;
  facts.ok = true;
  store.SetFacts(r1 + "step", facts);
  EXPECT_TRUE(store.Facts(r1 + "step"));
  store.RecipeOf(three);  // a third picture: the first is forgotten
  EXPECT_FALSE(store.Facts(r1 + "step"));
  EXPECT_NE(store.RecipeOf(one), r1);
}
