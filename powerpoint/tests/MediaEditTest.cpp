// Pictures, embedded sounds, hyperlinks and notes added through the object
// model and saved: read back by the converter's reader and the stand-in,
// and, where installed, by Apache POI and LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "converter/reader/Multimedia.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Sound.h"
#include "converter/reader/Storage.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"
#include "platform/imaging/Codecs.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/SaveFile.h"
#include "platform/storage/CompoundFile.h"
#include "powerpoint/tests/StandInTestSupport.h"

using platform::base::Le32;
using platform::base::Put32;
using platform::base::PutBe32;
using platform::base::PutLe;
using platform::base::Set32;

namespace pp = platform::powerpoint;
namespace img = platform::imaging;
namespace fs = std::filesystem;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using platform::com::Args;
using platform::com::CallKind;
using platform::com::ComError;
using platform::com::DispatchPtr;
using platform::com::Variant;
using standin_test::CorpusDecks;
using Bytes = std::vector<uint8_t>;

namespace {

using standin_test::App;
using standin_test::OpenCopy;

// Empties and recreates a folder of the test's own under the build tree, so files from an earlier
// run cannot satisfy a check. Calling it twice with one name would delete what the first call's
// user wrote. The returned path has no trailing slash; callers add it.
std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "media" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file is closed before the function returns and AddPicture or another reader opens it.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads the file as raw bytes. A file that cannot be opened gives an empty vector rather than an
// exception.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The sample deck, copied where the test may write.
std::string Sample(const std::string& dir) {
  // copy_file without options throws when the target exists, so this works once for each fresh
  // folder from Dir.
  fs::path to = fs::path(dir) / "sample.ppt";
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", to);
  // The copy takes over the source's permission bits. A read-only source tree would otherwise give
  // a deck that cannot be saved, so the bits are replaced with owner read and write.
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  return to.string();
}

// Calls a member by name through the dispatch interface, as a script would, and turns a failed
// HRESULT into a ComError. A refusal can therefore be tested with EXPECT_THROW, and an unexpected
// failure ends the test instead of passing an empty result along. MGet and MPut are the same call
// with another kind.
Variant MCall(const DispatchPtr& object, const std::u16string& name, Args args = {},
              CallKind kind = CallKind::Method) {
  Variant result;
  platform::com::ErrorInfo e;
  platform::com::HRESULT hr = platform::com::InvokeName(object, name, kind, std::move(args), &result, &e);
  if (platform::com::Failed(hr)) throw ComError(hr, e.description);
  return result;
}
Variant MGet(const DispatchPtr& object, const std::u16string& name, Args args = {}) {
  return MCall(object, name, std::move(args), CallKind::PropertyGet);
}
// The value is the sole argument, so this suits plain properties and not ones that take an index.
void MPut(const DispatchPtr& object, const std::u16string& name, Variant v) {
  MCall(object, name, {v}, CallKind::PropertyPut);
}
Variant Text(const std::string& s) { return Variant::Text(Utf8ToUtf16(s)); }
Variant R4(double v) { return Variant::R4(float(v)); }

// The CRC-32 that PNG chunks carry, worked bit by bit: it starts from all ones, shifts right and
// is inverted at the end. The factor 0 - (c & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in without a branch.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

img::Image Filled(int w, int h, uint32_t argb) {
  img::Image image(w, h, img::PixelFormat::Rgb24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, argb);
  return image;
}

// A placeable WMF of the given bounds (at 1440 units an inch) that draws
// nothing: its placeable header, its header and the end record.
Bytes Wmf(int16_t right, int16_t bottom) {
  // The placeable header comes to 22 bytes (4 + 2 + 8 + 2 + 4 + 2). The store test subtracts that
  // same 22 when it checks the size of the saved metafile, so the two must change together.
  Bytes b;
  PutLe(b, 0x9AC6CDD7, 4), PutLe(b, 0, 2);
  for (int16_t v : {int16_t(0), int16_t(0), right, bottom}) PutLe(b, uint16_t(v), 2);
  // With 1440 units an inch, bounds of 1440 by 720 mean 1 by 0.5 inch, which is 72 by 36 points.
  PutLe(b, 1440, 2), PutLe(b, 0, 4), PutLe(b, 0, 2);
  // The 18-byte standard header counts in 16-bit words: 9 for itself and 12 for the whole
  // metafile, since the end record adds 3. The largest record is also 3 words. Adding a record
  // means raising the 12, and perhaps the 3.
  PutLe(b, 1, 2), PutLe(b, 9, 2), PutLe(b, 0x300, 2), PutLe(b, 12, 4), PutLe(b, 0, 2), PutLe(b, 3, 4), PutLe(b, 0, 2);
  PutLe(b, 3, 4), PutLe(b, 0, 2);  // the end record
  return b;
}

// An EMF whose frame is the given hundredths of a millimetre.
Bytes Emf(int32_t frameRight, int32_t frameBottom) {
  // An 88-byte header followed by a 20-byte end record, hence the total of 108 bytes and 2 records
  // written into the header. A further record would change both figures.
  Bytes b;
  PutLe(b, 1, 4), PutLe(b, 88, 4);
  // The bounds, in device pixels, deliberately disagree with the frame: 100 pixels on the
  // 1024-pixel, 320 mm device below are 31.25 mm, about 89 points. A frame of 2540 is 25.4 mm, or
  // 72 points, so the expected size can only come from the frame.
  for (uint32_t v : {0u, 0u, 99u, 49u}) PutLe(b, v, 4);
  for (int32_t v : {0, 0, frameRight, frameBottom}) PutLe(b, uint32_t(v), 4);
  PutLe(b, 0x464D4520, 4), PutLe(b, 0x10000, 4), PutLe(b, 108, 4), PutLe(b, 2, 4), PutLe(b, 1, 2), PutLe(b, 0, 2);
  PutLe(b, 0, 4), PutLe(b, 0, 4), PutLe(b, 0, 4);
  for (uint32_t v : {1024u, 768u, 320u, 240u}) PutLe(b, v, 4);
  PutLe(b, 14, 4), PutLe(b, 20, 4), PutLe(b, 0, 4), PutLe(b, 16, 4), PutLe(b, 20, 4);  // the end record
  return b;
}

// A PNG with a resolution chunk of the given pixels an inch.
Bytes PngAt(const img::Image& image, double dpi) {
  Bytes png = img::EncodePng(image);
  // PNG states resolution in pixels a metre: 144 / 0.0254 is 5669.29, stored as 5669. Read back,
  // that is 143.99 an inch, which is why the size checks allow a small tolerance.
  uint32_t ppm = uint32_t(std::lround(dpi / 0.0254));
  // The length field counts the data alone: two 4-byte resolutions and one unit byte make 9. The
  // name and the checksum are not counted.
  Bytes chunk = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
  PutBe32(chunk, ppm), PutBe32(chunk, ppm);
  // Unit 1 means metres. With unit 0 the two numbers would give only the pixel's shape and no
  // size.
  chunk.push_back(1);
  // A chunk's checksum covers its name and data but not its length, so the first 4 bytes are left
  // out: 13 of the 17 bytes built so far.
  uint32_t crc = Crc32(chunk.data() + 4, chunk.size() - 4);
  PutBe32(chunk, crc);
  // The signature takes 8 bytes and the header chunk 25 (4 + 4 + 13 + 4), so 33 is the first place
  // a chunk may go. The resolution must stand before the image data.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the header chunk
  return png;
}

// Parses the saved file with the converter's own reader, so what the object model wrote is judged
// by separate code. A failed import marks the test as failed but the object is still returned, so
// callers check the pointers they take from it. Those pointers belong to the returned document and
// must not outlive it.
std::unique_ptr<::Presentation> ReadBack(const std::string& path, const std::string& dir) {
  auto doc = std::make_unique<::Presentation>();
  EXPECT_TRUE(doc->Import(std::make_unique<Storage>(Utf8ToUtf16(path)), Utf8ToUtf16(dir)));
  return doc;
}

::Shape* ReaderShape(::Presentation& doc, size_t slide, uint32_t id) {
  // Null entries are dropped before the index is applied, so the zero-based index counts real
  // slides. An index past the end gives null, as does an id the slide does not have.
  std::vector<::Slide*> slides;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s) slides.push_back(s);
  if (slide >= slides.size()) return nullptr;
  for (::Shape* sh : slides[slide]->GetShapes().Items<::Shape>())
    if (sh && sh->GetShapeId() == id) return sh;
  return nullptr;
}

// The store entry a picture frame shows, as the reader finds it.
const Picture* PictureOf(::Presentation& doc, const ::Shape& shape) {
  // Property 0x0104 holds a one-based index into the picture store. A missing property or a zero
  // means the shape shows no picture.
  uint32_t index = 0;
  if (!shape.GetProperty(0x0104, index) || index == 0) return nullptr;
  // Null entries are kept here, unlike in ReaderShape: dropping one would shift those after it,
  // and the stored index would name the wrong picture.
  std::vector<Picture*> all;
  for (Picture* p : doc.pictures.Items<Picture>()) all.push_back(p);
  return index <= all.size() ? all[index - 1] : nullptr;
}

}  // namespace

// ---- pictures

TEST(MediaEdit, PicturesComeInAtTheirOwnSizeOrAreRefused) {
  std::string dir = Dir("pictures");
  // One 40 by 20 pixel image serves for all the bitmap formats, so differences in the resulting
  // size come from the resolution each file states: 30 by 15 points at 96 an inch, 40 by 20 at 72,
  // 20 by 10 at 144.
  img::Image red = Filled(40, 20, 0xFFFF0000);
  Bytes jpeg = img::EncodeJpeg(red, 90);
  Bytes jpeg72 = jpeg;
  // Byte 3 is E0 when the JFIF segment directly follows the start marker. Only then do bytes 13 to
  // 17 hold the density unit and the two big-endian densities. Without the patch print.jpg would
  // equal photo.jpg byte for byte, yet the two expect different sizes.
  if (jpeg72.size() > 18 && jpeg72[3] == 0xE0) {
    jpeg72[13] = 1;  // dots an inch
    jpeg72[14] = 0, jpeg72[15] = 72, jpeg72[16] = 0, jpeg72[17] = 72;
  }
  Bytes bmp = img::EncodeBmp32(red);
  const img::Image* frames[] = {&red};
  Bytes gif = img::EncodeGif({frames[0]}, {0});
  Bytes cut = img::EncodePng(red);
  // 40 bytes keep the signature, the whole header chunk and 7 bytes of the next chunk. The width
  // and height can still be read but there are no pixels, so a check of the header alone would
  // wrongly accept the file.
  cut.resize(40);
  // Each case is a file written to disk and the size it should come in at. For the bitmap, 2835
  // pixels a metre are about 72 an inch, so 40 pixels give 40 points. For the metafiles, 1440
  // units and 2540 hundredths of a millimetre are both one inch, or 72 points.
  struct Case {
    const char* name;
    Bytes bytes;
    double width, height;  // points; 0: refused
  } cases[] = {
      {"plain.png", img::EncodePng(red), 30, 15},  // no resolution: 96 an inch
      {"fine.png", PngAt(red, 144), 20, 10},
      {"photo.jpg", jpeg, 30, 15},
      {"print.jpg", jpeg72, 40, 20},
      {"paint.bmp", bmp, 40, 20},  // its header says 2835 pixels a metre
      {"anim.gif", gif, 30, 15},
      {"drawing.wmf", Wmf(1440, 720), 72, 36},
      {"drawing.emf", Emf(2540, 1270), 72, 36},
      {"flat.wmf", Wmf(0, 0), 0, 0},  // bounds without a size
      {"notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}, 0, 0},
      {"cut.png", cut, 0, 0},
  };
  auto p = App()->Open(Utf8ToUtf16(Sample(dir)), false, false);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name;
    WriteFile(path, c.bytes);
    // A zero width marks a file that must be refused. The loop goes on with the same presentation,
    // so a refusal must also leave it able to take further pictures.
    if (c.width == 0) {
      EXPECT_THROW(MCall(shapes, u"AddPicture", {Text(path), Variant::I4(0), Variant::I4(-1), R4(0), R4(0)}),
                   ComError);
      continue;
    }
    // The arguments are the path, link to the file (0, no), save with the document (-1, yes), left
    // and top. Width and height are left out, which is what asks for the picture's own size.
    DispatchPtr pic =
        MCall(shapes, u"AddPicture", {Text(path), Variant::I4(0), Variant::I4(-1), R4(10), R4(20)})
            .ToObject();
    EXPECT_EQ(MGet(pic, u"Type").ToLong(), 13);
    // The tolerance absorbs the rounding of whole pixels a metre: 2835 gives 39.995 points instead
    // of 40.
    EXPECT_NEAR(MGet(pic, u"Width").ToDouble().value_or(0), c.width, 0.05);
    EXPECT_NEAR(MGet(pic, u"Height").ToDouble().value_or(0), c.height, 0.05);
    // -1 is the true value of Office's three-state type. A new picture must start with its ratio
    // locked, and the fitting test below depends on it.
    EXPECT_EQ(MGet(pic, u"LockAspectRatio").ToLong(), -1);
  }
  // Neither linked nor kept: nothing to show.
  EXPECT_THROW(
      MCall(shapes, u"AddPicture", {Text(dir + "/plain.png"), Variant::I4(0), Variant::I4(0), R4(0), R4(0)}),
      ComError);
  App()->Close(p.get());
}

TEST(MediaEdit, APictureFitsItsBoxTheWayTheImporterPlacesIt) {
  std::string dir = Dir("fit");
  std::string path = dir + "/wide.png";
  WriteFile(path, img::EncodePng(Filled(400, 100, 0xFF00FF00)));  // 300 x 75 points
  auto p = App()->Open(Utf8ToUtf16(Sample(dir)), false, false);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  // Placed in a 200 x 200 box, brought to its own size, then fitted.
  DispatchPtr pic = MCall(shapes, u"AddPicture",
                          {Text(path), Variant::I4(0), Variant::I4(-1), R4(50), R4(60), R4(200), R4(200)})
                        .ToObject();
  // When both sizes are given they are taken as they are: the 4:1 picture is stretched to a
  // square, although its ratio is locked.
  EXPECT_NEAR(MGet(pic, u"Height").ToDouble().value_or(0), 200, 0.01);
  // A factor of 1 with -1 as second argument means once the original size, not once the present
  // size. Relative to the present 200 by 200 box, both calls would change nothing.
  MCall(pic, u"ScaleHeight", {R4(1), Variant::I4(-1), Variant::I4(1)});
  MCall(pic, u"ScaleWidth", {R4(1), Variant::I4(-1), Variant::I4(1)});
  EXPECT_NEAR(MGet(pic, u"Width").ToDouble().value_or(0), 300, 0.01);
  EXPECT_NEAR(MGet(pic, u"Height").ToDouble().value_or(0), 75, 0.01);
  // With the ratio locked the height follows: 75 * 200 / 300 = 50.
  MPut(pic, u"Width", R4(200));
  EXPECT_NEAR(MGet(pic, u"Height").ToDouble().value_or(0), 50, 0.01) << "the aspect ratio is locked";
  // Once unlocked, a new height of 80 must leave the width at 200. With the lock still on it would
  // become 320.
  MPut(pic, u"LockAspectRatio", Variant::I4(0));
  MPut(pic, u"Height", R4(80));
  EXPECT_NEAR(MGet(pic, u"Width").ToDouble().value_or(0), 200, 0.01);
  // A shape that is no picture has no own size to go back to.
  DispatchPtr box = MCall(shapes, u"AddShape", {Variant::I4(1), R4(0), R4(0), R4(10), R4(10)}).ToObject();
  EXPECT_THROW(MCall(box, u"ScaleHeight", {R4(1), Variant::I4(-1)}), ComError);
  App()->Close(p.get());
}

TEST(MediaEdit, SavedPicturesAreStoredOnceAndReadBack) {
  std::string dir = Dir("store");
  std::string deck = Sample(dir);
  // At 144 an inch the 40 by 20 pixels measure 20 by 10 points. The position and size checks near
  // the end rest on this.
  Bytes png = PngAt(Filled(40, 20, 0xFFFF0000), 144);
  Bytes jpeg = img::EncodeJpeg(Filled(16, 16, 0xFF0000FF), 90);
  WriteFile(dir + "/a.png", png);
  // The same bytes under a second name, so the picture can be shared only by comparing contents,
  // not paths.
  WriteFile(dir + "/same.png", png);
  WriteFile(dir + "/b.jpg", jpeg);
  // 2880 by 1440 units are 2 by 1 inches, or 144 by 72 points.
  Bytes wmf = Wmf(2880, 1440);
  WriteFile(dir + "/c.wmf", wmf);
  size_t picturesBefore = 0;
  {
    // The block ends the Storage before the deck is opened for editing, so the file is not held by
    // two owners during the save. The sample may have pictures of its own, so the stream's size is
    // noted and later checks look at the growth.
    Storage st(Utf8ToUtf16(deck));
    Bytes stream;
    st.GetRoot()->ReadRootStream(u"Pictures", stream);
    picturesBefore = stream.size();
  }
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_GE(p->Slides().size(), 2u);
  // Returns the model's own shape type instead of a dispatch pointer, because the checks need
  // fileShapeId and the picture's storeIndex.
  auto add = [&](size_t slide, const std::string& file) {
    DispatchPtr shapes = MGet(p->Slides()[slide], u"Shapes").ToObject();
    return std::static_pointer_cast<pp::Shape>(
        MCall(shapes, u"AddPicture",
              {Text(dir + "/" + file), Variant::I4(0), Variant::I4(-1), R4(100), R4(50)})
            .ToObject());
  };
  // The twins sit on different slides, so sharing has to work across the whole deck and not just
  // within one slide.
  auto a = add(0, "a.png"), twin = add(1, "same.png"), b = add(1, "b.jpg"), c = add(1, "c.wmf");
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  // The id in the file is given out by the save, so it is meaningful only from here on. The
  // lookups through ReaderShape need it.
  ASSERT_GT(a->fileShapeId, 0);
  EXPECT_EQ(a->picture->storeIndex, twin->picture->storeIndex) << "the same bytes are stored once";
  EXPECT_NE(a->picture->storeIndex, b->picture->storeIndex);
  size_t picturesAfter = 0;
  {
    Storage st(Utf8ToUtf16(deck));
    Bytes stream;
    st.GetRoot()->ReadRootStream(u"Pictures", stream);
    picturesAfter = stream.size();
  }
  // Carried out of the block below because the compressed length of the metafile is known only
  // after reading it, and the sum over the whole stream needs it.
  size_t metafile = 0;
  {
    auto doc = ReadBack(deck, dir);
    ::Shape* rc = ReaderShape(*doc, 1, uint32_t(c->fileShapeId));
    ASSERT_TRUE(rc);
    const Picture* pc = PictureOf(*doc, *rc);
    ASSERT_TRUE(pc);
    // A WMF without its placeable header, compressed, behind the store's
    // metafile header: its size whole and its size in EMUs.
    EXPECT_EQ(pc->GetBlipType(), 0x216);
    const Bytes& body = pc->GetData();
    // 50 bytes are the fixed part: a 16-byte identifier and a 34-byte metafile header. The reads
    // below stay within them, so this check must come first.
    ASSERT_GE(body.size(), 50u);
    auto le32 = [&body](size_t at) { return Le32(body.data() + at); };
    // The uncompressed size at offset 16 counts the metafile without the 22 bytes of its placeable
    // header.
    EXPECT_EQ(le32(16), wmf.size() - 22);
    // The width in EMUs, 12700 to a point: 144 * 12700 = 1828800.
    EXPECT_EQ(le32(36), 144u * 12700);
    EXPECT_EQ(le32(48) & 0xFFFF, 0xFE00u);  // DEFLATE, no filter
    // Offset 44 holds the compressed length, and nothing may follow the compressed data.
    EXPECT_EQ(body.size(), 50 + size_t(le32(44)));
    // The body excludes the 8-byte record header, which does take up room in the stream.
    metafile = 8 + body.size();
  }
  // Accounts for every byte the stream gained. The PNG and the JPEG each add an 8-byte record
  // header, a 16-byte identifier and one tag byte, so 25 bytes beside their own. The twin adds
  // nothing; a second copy would show here even if the indexes agreed.
  EXPECT_EQ(picturesAfter - picturesBefore, png.size() + jpeg.size() + 2 * (8 + 17) + metafile);

  auto doc = ReadBack(deck, dir);
  ::Shape* ra = ReaderShape(*doc, 0, uint32_t(a->fileShapeId));
  ::Shape* rb = ReaderShape(*doc, 1, uint32_t(b->fileShapeId));
  ASSERT_TRUE(ra && rb);
  // Shape type 75 is the picture frame of the binary format.
  EXPECT_EQ(ra->GetShapeType(), 75);
  const Picture* pa = PictureOf(*doc, *ra);
  const Picture* pb = PictureOf(*doc, *rb);
  ASSERT_TRUE(pa && pb);
  // The form of std::equal with both ends compares lengths too, so a cut or padded picture fails.
  // PNG and JPEG bytes must be stored as they were, not encoded again.
  EXPECT_TRUE(std::equal(png.begin(), png.end(), pa->GetImage().begin(), pa->GetImage().end()));
  EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), pb->GetImage().begin(), pb->GetImage().end()));
  // Two shapes use the one entry, a and its twin. A count that is too low could let the picture be
  // dropped while a shape still shows it.
  EXPECT_EQ(pa->GetReferenceCount(), 2u);
  // At its own size, where it was put (master units, eight to a point).
  EXPECT_EQ(ra->GetBounds().left, 800);
  // 40 pixels at 144 an inch are 20 points, and 20 * 8 = 160 master units. The left edge of 100
  // points becomes 800 in the same way.
  EXPECT_EQ(ra->GetBounds().right - ra->GetBounds().left, 160);

  // The stand-in reads its own file back, and a second save stores nothing again.
  App()->Close(p.get());
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  size_t pictures = 0;
  for (const auto& s : again->Slides())
    for (const auto& sh : s->Shapes()) pictures += sh->Type() == pp::kPicture;
  EXPECT_GE(pictures, 3u);
  // A small move gives the second save something to write. Without a change, an unchanged stream
  // would prove little.
  again->Slides()[0]->Shapes().back()->left += 10;
  ASSERT_EQ(again->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  Storage st(Utf8ToUtf16(deck));
  Bytes stream;
  st.GetRoot()->ReadRootStream(u"Pictures", stream);
  EXPECT_EQ(stream.size(), picturesAfter);
  App()->Close(again.get());
}

TEST(MediaEdit, ACopyOrAFailedSaveLeavesTheEditsToTheNextSave) {
  std::string dir = Dir("copy");
  std::string deck = Sample(dir);
  WriteFile(dir + "/a.png", img::EncodePng(Filled(8, 8, 0xFF00FF00)));
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  auto pic = std::static_pointer_cast<pp::Shape>(
      MCall(shapes, u"AddPicture", {Text(dir + "/a.png"), Variant::I4(0), Variant::I4(-1), R4(5), R4(5)})
          .ToObject());
  DispatchPtr button =
      MCall(shapes, u"AddShape", {Variant::I4(1), R4(10), R4(10), R4(40), R4(20)}).ToObject();
  MPut(MGet(MGet(button, u"ActionSettings", {Variant::I4(1)}).ToObject(), u"Hyperlink").ToObject(),
       u"Address", Text("https://example.org/"));
  // Counts what the reader finds in a file: shapes whose picture can be followed into the store,
  // and shapes whose action is 4, the hyperlink action. Null slides and shapes are passed over.
  auto inFile = [&](const std::string& path) {
    auto doc = ReadBack(path, dir);
    int pictures = 0, links = 0;
    for (::Slide* s : doc->slides.Items<::Slide>()) {
      if (!s) continue;
      for (::Shape* sh : s->GetShapes().Items<::Shape>()) {
        pictures += sh && PictureOf(*doc, *sh) != nullptr;
        links += sh && sh->GetAction() && sh->GetAction()->action == 4;
      }
    }
    return std::pair{pictures, links};
  };
  // The sample's own pictures and links are counted first, so the later checks compare increases
  // and do not depend on what the sample contains.
  auto before = inFile(deck);
  platform::com::ErrorInfo e;
  // The copy gets both edits, but they must stay pending for the deck itself. If writing the copy
  // marked them as done, the next save would leave them out.
  ASSERT_EQ(p->SaveCopyAs(Utf8ToUtf16(dir + "/copy.ppt"), &e), platform::com::S_OK)
      << Utf16ToUtf8(e.description);
  EXPECT_EQ(inFile(dir + "/copy.ppt"), (std::pair{before.first + 1, before.second + 1}));
  EXPECT_EQ(pic->fileShapeId, 0) << "the own file does not hold the picture yet";
  // Makes the next save fail after a limited amount of writing. The limit is set through a free
  // function and not on the presentation, so it must be lifted again before the next save, here or
  // in a later test.
  pp::SetSaveWriteLimitForTests(1000);
  EXPECT_NE(p->Save(&e), platform::com::S_OK);
  pp::SetSaveWriteLimitForTests(-1);
  // After the failed save the deck must read just as it did before, with no half-written picture
  // or link.
  EXPECT_EQ(inFile(deck), before);
  // The same edits go in on the retry, once each. A failed save that had already marked them as
  // written would lose them, and one that kept partial additions could double them.
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  EXPECT_EQ(inFile(deck), (std::pair{before.first + 1, before.second + 1}));
  App()->Close(p.get());
}

// ---- sounds

namespace {

// A short WAVE file: 8 kHz, 8 bits, mono, the given milliseconds.
Bytes Wave(uint32_t millis) {
  // At 8 kHz a millisecond is 8 samples of one byte each, so 250 ms give 2000 bytes. The count is
  // a multiple of 8, so the data needs no padding byte, which RIFF asks for after an odd length.
  uint32_t samples = 8 * millis;
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0};
  // The sample rate and then the bytes a second, which are equal because a mono 8-bit sample is
  // one byte.
  Put32(b, 8000), Put32(b, 8000);
  b.insert(b.end(), {1, 0, 8, 0, 'd', 'a', 't', 'a'});
  Put32(b, samples);
  // A square wave around 128, the silent level of unsigned 8-bit sound: 8 samples at 88, then 8 at
  // 168. Sixteen samples a cycle make 500 Hz.
  for (uint32_t i = 0; i < samples; ++i) b.push_back(uint8_t(128 + ((i / 8) % 2 ? 40 : -40)));
  // The outer size leaves out the first 8 bytes and is known only when everything is in place, so
  // it is filled in last. For 250 ms it is 2044 - 8 = 2036.
  uint32_t riff = uint32_t(b.size() - 8);
  Set32(b.data() + 4, riff);
  return b;
}

}  // namespace

TEST(MediaEdit, EmbeddedAndLinkedSoundsAreSavedWithTheirPlaySettings) {
  std::string dir = Dir("sounds");
  std::string deck = Sample(dir);
  Bytes wave = Wave(250);
  WriteFile(dir + "/chime.wav", wave);
  // A bare 10-byte ID3 header without any audio. It is enough for a link, while the attempt to
  // keep the same file in the deck is expected to be refused.
  WriteFile(dir + "/song.mp3", Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  // The flags for linking and for saving with the document are set opposite to each other, so a
  // sound is either linked or kept. The return stays a dispatch pointer because the play settings
  // and link format are reached by name.
  auto add2 = [&](const std::string& file, int link) {
    return MCall(shapes, u"AddMediaObject2",
                 {Text(dir + "/" + file), Variant::I4(link), Variant::I4(link ? 0 : -1), R4(600), R4(400)})
        .ToObject();
  };
  DispatchPtr kept = add2("chime.wav", 0);
  DispatchPtr linked = add2("song.mp3", -1);
  EXPECT_THROW(add2("song.mp3", 0), ComError) << "only WAVE sounds are kept in the file";
  EXPECT_EQ(MGet(kept, u"MediaType").ToLong(), 2);
  EXPECT_THROW(MGet(kept, u"LinkFormat"), ComError) << "a kept sound has no link";
  EXPECT_EQ(MGet(MGet(linked, u"LinkFormat").ToObject(), u"SourceFullName").ToText(),
            Utf8ToUtf16(dir + "/song.mp3"));
  // The older model's play settings, as narration sets them.
  DispatchPtr anim = MGet(kept, u"AnimationSettings").ToObject();
  MPut(anim, u"Animate", Variant::I4(-1));
  // Advance mode 2 is the timed setting of the older model. It is checked again after reopening,
  // with the two play settings below.
  MPut(anim, u"AdvanceMode", Variant::I4(2));
  MPut(MGet(anim, u"PlaySettings").ToObject(), u"HideWhileNotPlaying", Variant::I4(-1));
  MPut(MGet(anim, u"PlaySettings").ToObject(), u"PlayOnEntry", Variant::I4(-1));
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  auto keptShape = std::static_pointer_cast<pp::Shape>(kept);
  auto linkedShape = std::static_pointer_cast<pp::Shape>(linked);
  // Saving gives each sound an object id, which ties the shape to its entry in the external object
  // list. Two sounds sharing an id would play the same one.
  ASSERT_GT(keptShape->exObjId, 0);
  ASSERT_GT(linkedShape->exObjId, 0);
  EXPECT_NE(keptShape->exObjId, linkedShape->exObjId);

  auto doc = ReadBack(deck, dir);
  // The chain runs from the shape's object id to a multimedia entry, and from that entry's sound
  // reference to the sound collection. Each step is checked, since a break in it leaves a shape
  // that plays nothing.
  const Multimedia* m = doc->FindMultimedia(uint32_t(keptShape->exObjId));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetKind(), Multimedia::kSound);
  const Sound* sound = nullptr;
  for (Sound* s : doc->sounds.Items<Sound>())
    if (s && s->refId == m->GetSoundRef()) sound = s;
  ASSERT_TRUE(sound);
  // The whole WAVE file is compared, headers included. The name is the file's name without folder
  // or extension.
  EXPECT_EQ(sound->data, wave);
  EXPECT_EQ(sound->name, u"chime");
  // The length is in milliseconds, worked out from the sound: 2000 samples at 8000 a second.
  EXPECT_EQ(m->GetSoundLength(), 250);
  ::Shape* rs = ReaderShape(*doc, 0, uint32_t(keptShape->fileShapeId));
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->GetExternalObjectRef(), uint32_t(keptShape->exObjId));

  // Read again by the stand-in: the sound plays on entry and hides.
  App()->Close(p.get());
  // Opening again makes new shape objects, so the old ones serve only for their ids. fileShapeId
  // is what identifies a shape across saves.
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  std::shared_ptr<pp::Shape> back;
  for (const auto& sh : again->Slides()[0]->Shapes())
    if (sh->fileShapeId == keptShape->fileShapeId) back = sh;
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Type(), pp::kMedia);
  EXPECT_TRUE(back->build.playOnEntry);
  EXPECT_TRUE(back->build.hideWhileNotPlaying);
  EXPECT_EQ(back->build.advanceMode, 2);
  // The linked sound's source is rewritten, as pre-conversion points it at
  // its copy; the kept one has no link to rewrite.
  DispatchPtr link;
  for (const auto& sh : again->Slides()[0]->Shapes())
    if (sh->fileShapeId == linkedShape->fileShapeId) link = MGet(sh, u"LinkFormat").ToObject();
  ASSERT_TRUE(link);
  EXPECT_EQ(MGet(link, u"SourceFullName").ToText(), Utf8ToUtf16(dir + "/song.mp3"));
  // A bare file name replaces the full path and must come back as given, without being resolved
  // against a folder.
  MPut(link, u"SourceFullName", Text("song-copy.mp3"));
  EXPECT_THROW(MGet(back, u"LinkFormat"), ComError);
  ASSERT_EQ(again->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  App()->Close(again.get());
  auto third = App()->Open(Utf8ToUtf16(deck), false, false);
  std::u16string source;
  for (const auto& sh : third->Slides()[0]->Shapes())
    if (sh->fileShapeId == linkedShape->fileShapeId) source = sh->mediaFile;
  EXPECT_EQ(source, u"song-copy.mp3");
  App()->Close(third.get());
}

// ---- hyperlinks and notes

// A deck of one slide with a drawing and a drawing group, and no list of
// external objects, sound collection or picture store.
// withGroup false: no drawing group counts the drawings.
std::string BareDeck(const std::string& dir, bool withGroup = true) {
  using namespace pptfix;
  // The drawing group's counters: shape ids below 2 << 10 = 2048, two shapes saved in one drawing,
  // and a single cluster that belongs to drawing 1 and has used two ids. New shapes get their ids
  // from this record, so it must agree with the ids in the drawing.
  Bytes dgg = U32s({2 << 10, 2, 2, 1, 1, 2});
  Bytes group = withGroup ? Cont(0x040B, {Cont(0xF000, {Rec(0xF006, dgg)})}) : Bytes();
  Bytes patriarch =
      Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({1 << 10, 5}), 0, 2)});
  Bytes drawing = Cont(
      0x040C, {Cont(0xF002, {Rec(0xF008, U32s({1, (1 << 10) + 1}), 1), Rec(0xF003, patriarch, 0, 0xF)})});
  Edit e;
  // Object 1 is the document and object 2 the slide. SlidePersist names the slide by that number,
  // 2, and gives it the id 256, so renumbering the objects means changing this reference as well.
  e.objects[1] = Document({group, Rec(0x0FF0, SlidePersist(2, 256), 0, 0xF)});
  e.objects[2] = Rec(0x03EE, Cat({SlideAtom(16, 0x80000000), drawing}), 0, 0xF);
  std::string path = dir + "/bare.ppt";
  WriteFile(path, BuildFile(BuildDocument({e})));
  return path;
}

TEST(MediaEdit, ADeckWithoutExternalObjectsTakesSoundsPicturesAndLinks) {
  std::string dir = Dir("bare");
  std::string deck = BareDeck(dir);
  // The test needs one addition of each kind, because each has its own list or stream that the
  // save must create from nothing.
  Bytes wave = Wave(40), png = img::EncodePng(Filled(4, 4, 0xFF0000FF));
  WriteFile(dir + "/w.wav", wave);
  WriteFile(dir + "/p.png", png);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_EQ(p->Slides().size(), 1u);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  auto sound = std::static_pointer_cast<pp::Shape>(
      MCall(shapes, u"AddMediaObject2", {Text(dir + "/w.wav"), Variant::I4(0), Variant::I4(-1), R4(0), R4(0)})
          .ToObject());
  auto pic = std::static_pointer_cast<pp::Shape>(
      MCall(shapes, u"AddPicture", {Text(dir + "/p.png"), Variant::I4(0), Variant::I4(-1), R4(0), R4(0)})
          .ToObject());
  DispatchPtr button =
      MCall(shapes, u"AddShape", {Variant::I4(1), R4(10), R4(10), R4(40), R4(20)}).ToObject();
  MPut(MGet(MGet(button, u"ActionSettings", {Variant::I4(1)}).ToObject(), u"Hyperlink").ToObject(),
       u"Address", Text("https://example.org/"));
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  App()->Close(p.get());
  auto doc = ReadBack(deck, dir);
  // Checks the references and not just the presence of the new lists: a sound, picture or link
  // must be found by following the number stored with its shape.
  const Multimedia* m = doc->FindMultimedia(uint32_t(sound->exObjId));
  ASSERT_TRUE(m);
  bool kept = false;
  // Both the reference and the bytes must match, so another sound in the collection cannot satisfy
  // the check.
  for (Sound* s : doc->sounds.Items<Sound>()) kept |= s && s->refId == m->GetSoundRef() && s->data == wave;
  EXPECT_TRUE(kept);
  ::Shape* rp = ReaderShape(*doc, 0, uint32_t(pic->fileShapeId));
  ASSERT_TRUE(rp);
  EXPECT_TRUE(PictureOf(*doc, *rp));
  ::Shape* rb = ReaderShape(*doc, 0, uint32_t(std::static_pointer_cast<pp::Shape>(button)->fileShapeId));
  ASSERT_TRUE(rb && rb->GetAction());
  EXPECT_TRUE(doc->FindHyperlink(int32_t(rb->GetAction()->hyperlinkRef)));
}

TEST(MediaEdit, HyperlinksOnShapesAndTextAreSavedAndRewritten) {
  std::string dir = Dir("links");
  std::string deck = Sample(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  DispatchPtr slide = p->Slides()[0];
  DispatchPtr shapes = MGet(slide, u"Shapes").ToObject();
  DispatchPtr box =
      MCall(shapes, u"AddTextbox", {Variant::I4(1), R4(100), R4(100), R4(300), R4(50)}).ToObject();
  MPut(MGet(MGet(box, u"TextFrame").ToObject(), u"TextRange").ToObject(), u"Text",
       Text("See the manual here"));
  DispatchPtr button =
      MCall(shapes, u"AddShape", {Variant::I4(1), R4(100), R4(200), R4(80), R4(40)}).ToObject();
  DispatchPtr click =
      MGet(MGet(button, u"ActionSettings", {Variant::I4(1)}).ToObject(), u"Hyperlink").ToObject();
  MPut(click, u"Address", Text("https://example.org/start"));
  // Characters takes a one-based start and a length. In "See the manual here" the word begins at
  // position 9 and has 6 letters; the file stores the same range zero-based, from 8 up to but not
  // including 14.
  DispatchPtr range = MGet(MGet(MGet(box, u"TextFrame").ToObject(), u"TextRange").ToObject(), u"Characters",
                           {Variant::I4(9), Variant::I4(6)})
                          .ToObject();
  EXPECT_EQ(MGet(range, u"Text").ToText(), u"manual");
  MPut(MGet(MGet(range, u"ActionSettings", {Variant::I4(1)}).ToObject(), u"Hyperlink").ToObject(), u"Address",
       Text("docs/manual.doc"));
  DispatchPtr links = MGet(slide, u"Hyperlinks").ToObject();
  // The slide's list joins links on shapes with links on text: the button's click and the word in
  // the box.
  EXPECT_EQ(MGet(links, u"Count").ToLong(), 2);
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);

  // The reader numbers the hyperlinks as the file lists them and finds
  // each where it was put.
  auto check = [&](const std::string& start, const std::string& manual) {
    auto doc = ReadBack(deck, dir);
    std::vector<const ::Hyperlink*> all;
    for (::Hyperlink* h : doc->hyperlinks.Items<::Hyperlink>()) all.push_back(h);
    // Links are matched by the id stored in them, not by their position in the list, because that
    // id is what the action and the text range refer to.
    auto find = [&](uint32_t id) -> const ::Hyperlink* {
      for (const ::Hyperlink* h : all)
        if (h && uint32_t(h->GetLinkId()) == id) return h;
      return nullptr;
    };
    ::Shape* rb = ReaderShape(*doc, 0, uint32_t(std::static_pointer_cast<pp::Shape>(button)->fileShapeId));
    ::Shape* rt = ReaderShape(*doc, 0, uint32_t(std::static_pointer_cast<pp::Shape>(box)->fileShapeId));
    ASSERT_TRUE(rb && rt && rb->GetAction() && rt->GetTextBox());
    // 4 is the hyperlink action. With another action the reference could be right and the click
    // would still not follow it.
    EXPECT_EQ(rb->GetAction()->action, 4);
    const ::Hyperlink* hb = find(rb->GetAction()->hyperlinkRef);
    ASSERT_TRUE(hb);
    EXPECT_EQ(Utf16ToUtf8(hb->address), start);
    List* infos = rt->GetTextBox()->GetInteractiveInfos();
    ASSERT_TRUE(infos);
    std::vector<InteractiveInfo*> items;
    for (InteractiveInfo* i : infos->Items<InteractiveInfo>()) items.push_back(i);
    // Exactly one range: a second would mean the link had been split or written twice.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->firstChar, 8);
    EXPECT_EQ(items[0]->lastChar, 14);
    const ::Hyperlink* ht = find(items[0]->hyperlinkRef);
    ASSERT_TRUE(ht);
    EXPECT_EQ(Utf16ToUtf8(ht->address), manual);
  };
  check("https://example.org/start", "docs/manual.doc");

  // Opened again, the links are listed by the slide and their addresses
  // are rewritten in place, as pre-conversion does with local files.
  App()->Close(p.get());
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  DispatchPtr list = MGet(again->Slides()[0], u"Hyperlinks").ToObject();
  ASSERT_EQ(MGet(list, u"Count").ToLong(), 2);
  // The list counts from 1. The link is picked by its address, so the test does not depend on
  // whether shape or text links come first.
  for (int i = 1; i <= 2; ++i) {
    DispatchPtr h = MGet(list, u"Item", {Variant::I4(i)}).ToObject();
    if (MGet(h, u"Address").ToText() == u"docs/manual.doc") MPut(h, u"Address", Text("manual.doc.html"));
  }
  // Measured just before the save, so the difference afterwards is what this save alone appended.
  size_t before = 0;
  {
    Storage st(Utf8ToUtf16(deck));
    Bytes d;
    st.GetRoot()->ReadRootStream(u"PowerPoint Document", d);
    before = d.size();
  }
  ASSERT_EQ(again->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  check("https://example.org/start", "manual.doc.html");
  {
    // Only the document container changed: the slide was not written again.
    Storage st(Utf8ToUtf16(deck));
    Bytes d;
    st.GetRoot()->ReadRootStream(u"PowerPoint Document", d);
    Bytes old = ReadFile(deck);
    // A save appends changed objects, so a small growth shows that just a little was rewritten.
    // The sizes are unsigned: if the stream had shrunk, the difference would wrap to a huge number
    // and fail as well.
    EXPECT_LT(d.size() - before, 4096u);
  }
  App()->Close(again.get());
}

TEST(MediaEdit, AShapesMouseOverHyperlinkIsSavedBesideItsClick) {
  std::string dir = Dir("mouseover");
  std::string deck = Sample(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  DispatchPtr button =
      MCall(shapes, u"AddShape", {Variant::I4(1), R4(100), R4(200), R4(80), R4(40)}).ToObject();
  // Gives the hyperlink object for one of a shape's two actions, 1 for the click and 2 for the
  // mouse-over.
  auto address = [](const DispatchPtr& shape, int which) {
    return MGet(MGet(shape, u"ActionSettings", {Variant::I4(which)}).ToObject(), u"Hyperlink").ToObject();
  };
  // The mouse-over is set before the click, so the test would notice if the two were told apart by
  // the order of setting them.
  MPut(address(button, 2), u"Address", Text("over.html"));
  MPut(address(button, 1), u"Address", Text("click.html"));
  EXPECT_THROW(MGet(button, u"ActionSettings", {Variant::I4(3)}), ComError);
  DispatchPtr box =
      MCall(shapes, u"AddTextbox", {Variant::I4(1), R4(10), R4(10), R4(200), R4(30)}).ToObject();
  MPut(MGet(MGet(box, u"TextFrame").ToObject(), u"TextRange").ToObject(), u"Text", Text("Some text"));
  DispatchPtr range = MGet(MGet(MGet(box, u"TextFrame").ToObject(), u"TextRange").ToObject(), u"Characters",
                           {Variant::I4(1), Variant::I4(4)})
                          .ToObject();
  MPut(MGet(MGet(range, u"ActionSettings", {Variant::I4(2)}).ToObject(), u"Hyperlink").ToObject(), u"Address",
       Text("text-over.html"));
  // The shape counts twice, once for its click and once for its mouse-over, and the text range
  // once.
  EXPECT_EQ(MGet(MGet(p->Slides()[0], u"Hyperlinks").ToObject(), u"Count").ToLong(), 3);
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  // Copied out before closing. The reader and both later openings look the shape up by this id.
  const int32_t id = std::static_pointer_cast<pp::Shape>(button)->fileShapeId;
  App()->Close(p.get());

  // The reader finds both links in the list.
  {
    auto doc = ReadBack(deck, dir);
    std::vector<std::u16string> addresses;
    for (::Hyperlink* h : doc->hyperlinks.Items<::Hyperlink>())
      if (h) addresses.push_back(h->address);
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), u"click.html"), addresses.end());
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), u"over.html"), addresses.end());
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), u"text-over.html"), addresses.end());
    // The click link is the shape's action, though its mouse-over comes after.
    ::Shape* read = ReaderShape(*doc, 0, uint32_t(id));
    ASSERT_TRUE(read && read->GetAction());
    // Follows the action's reference to an address. Entries without an id are skipped, since they
    // cannot be what an action points to.
    std::u16string acted;
    for (::Hyperlink* h : doc->hyperlinks.Items<::Hyperlink>())
      if (h && h->HasLinkId() && uint32_t(h->GetLinkId()) == read->GetAction()->hyperlinkRef)
        acted = h->address;
    EXPECT_EQ(acted, u"click.html");
  }
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  std::shared_ptr<pp::Shape> back;
  for (const auto& sh : again->Slides()[0]->Shapes())
    if (sh->fileShapeId == id) back = sh;
  ASSERT_TRUE(back);
  EXPECT_EQ(MGet(address(back, 1), u"Address").ToText(), u"click.html");
  EXPECT_EQ(MGet(address(back, 2), u"Address").ToText(), u"over.html");
  // Rewritten in place, as pre-conversion does with local files.
  MPut(address(back, 2), u"Address", Text("over.html.html"));
  // Changing one of the two addresses must leave the other alone; the third opening checks both.
  ASSERT_EQ(again->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  App()->Close(again.get());
  auto third = App()->Open(Utf8ToUtf16(deck), false, false);
  for (const auto& sh : third->Slides()[0]->Shapes())
    if (sh->fileShapeId == id) {
      ASSERT_TRUE(sh->overLink && sh->clickLink);
      EXPECT_EQ(sh->overLink->address, u"over.html.html");
      EXPECT_EQ(sh->clickLink->address, u"click.html");
    }
  App()->Close(third.get());
}

TEST(MediaEdit, NotesTextIsSavedIntoTheNotesPage) {
  std::string dir = Dir("notes");
  // The sample has notes pages; a slide made here and the bare deck (no
  // notes list at all) have none until their notes are set.
  for (std::string deck : {Sample(dir), BareDeck(dir)}) {
    SCOPED_TRACE(deck);
    auto p = App()->Open(Utf8ToUtf16(deck), false, false);
    // A slide number one above the present count puts the slide at the end. Two are added, so even
    // the bare deck ends with one slide that gets notes and one that does not.
    p->AddSlide(int32_t(p->Slides().size()) + 1, 12);
    p->AddSlide(int32_t(p->Slides().size()) + 1, 12);  // left without notes
    // The number of slides that get notes, and also the zero-based index of the last slide, which
    // gets none. The checks below use it in both ways: the bare deck has 3 slides, so this is 2.
    const size_t noted = p->Slides().size() - 1;
    // The notes page of each slide, as PowerPoint's notes page object gives it.
    for (size_t i = 0; i < noted; ++i) {
      DispatchPtr range =
          MGet(MGet(MGet(MGet(MGet(p->Slides()[i], u"NotesPage").ToObject(), u"Shapes").ToObject(),
                         u"Placeholders", {Variant::I4(2)})
                        .ToObject(),
                    u"TextFrame")
                   .ToObject(),
               u"TextRange")
              .ToObject();
      // The text differs from slide to slide, so notes attached to the wrong slide would show. The
      // carriage return is PowerPoint's paragraph break and must survive the save.
      MPut(range, u"Text", Text("Say this about slide " + std::to_string(i + 1) + "\rand this."));
    }
    platform::com::ErrorInfo e;
    ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
    // The ids are collected while the presentation is open, because the reader's notes pages name
    // their slides by id and not by position.
    std::vector<int32_t> ids;
    for (const auto& s : p->Slides()) ids.push_back(s->SlideId());
    App()->Close(p.get());
    auto again = App()->Open(Utf8ToUtf16(deck), false, false);
    ASSERT_EQ(again->Slides().size(), noted + 1);
    for (size_t i = 0; i < noted; ++i)
      EXPECT_EQ(Utf16ToUtf8(again->Slides()[i]->notes),
                "Say this about slide " + std::to_string(i + 1) + "\rand this.");
    // The last slide must stay without notes and not receive an empty page or a neighbour's text.
    EXPECT_EQ(again->Slides()[noted]->notes, u"");
    App()->Close(again.get());
    // The reader finds one page for each slide with notes, naming its slide,
    // and the slides name their pages.
    auto doc = ReadBack(deck, dir);
    // One direction of the link, from page to slide. The set below covers the other, from slide to
    // page, because a save could write one and forget the other.
    std::set<uint32_t> refs;
    for (Notes* n : doc->notes.Items<Notes>())
      if (n) refs.insert(n->GetSlideRef());
    for (size_t i = 0; i < noted; ++i) EXPECT_TRUE(refs.count(uint32_t(ids[i]))) << ids[i];
    EXPECT_FALSE(refs.count(uint32_t(ids[noted])));
    // A set drops repeats, so its size equals the number of slides with notes only if no two share
    // a page. Zero would mean that a slide names no page, and is ruled out separately.
    std::set<uint32_t> notesIds;
    for (::Slide* s : doc->slides.Items<::Slide>())
      if (s && s->GetId() != ids[noted]) notesIds.insert(s->GetNotesId());
    EXPECT_EQ(notesIds.size(), noted) << "each slide names a page of its own";
    EXPECT_FALSE(notesIds.count(0));
  }
}

TEST(MediaEdit, NotesThatCannotGetAPageFailTheSaveAndLeaveTheFile) {
  std::string dir = Dir("notes-nogroup");
  // Without a drawing group there is no place to count the drawing a new notes page needs, so the
  // page cannot be made.
  std::string deck = BareDeck(dir, false);
  // The file's bytes are kept to show that a refused save changed nothing at all, which is
  // stricter than the deck still being readable.
  const Bytes before = ReadFile(deck);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_EQ(p->Slides().size(), 1u);
  DispatchPtr range =
      MGet(MGet(MGet(MGet(MGet(p->Slides()[0], u"NotesPage").ToObject(), u"Shapes").ToObject(),
                     u"Placeholders", {Variant::I4(2)})
                    .ToObject(),
                u"TextFrame")
               .ToObject(),
           u"TextRange")
          .ToObject();
  MPut(range, u"Text", Text("Lost?"));
  platform::com::ErrorInfo e;
  EXPECT_NE(p->Save(&e), platform::com::S_OK);
  // The message has to name the notes, so the user learns what could not be saved instead of
  // losing the text without a word.
  EXPECT_NE(e.description.find(u"notes"), std::u16string::npos) << Utf16ToUtf8(e.description);
  EXPECT_EQ(ReadFile(deck), before);
  App()->Close(p.get());
}

// ---- other readers, where they are installed

namespace {

// What PptMediaCheck (Apache POI) prints for the deck.
fw_test::JavaRun PoiCheck(const std::string& deck) {
  // Runs the checker on the deck's path. Its output is one line for each thing found, and the
  // tests compare whole lines, so their wording must follow what the tool prints.
  return fw_test::PoiRun({std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/PptMediaCheck.java"},
                         "PptMediaCheck", {deck});
}

// A slide exported as PNG at 96 pixels an inch; At gives the colour
// (0xRRGGBB) at a point of the slide.
struct SlidePicture {
  // Null when the export or the loading failed, with the reason in error. At uses the image
  // without checking it, so callers assert it first.
  std::unique_ptr<img::Image> image;
  std::string error;
  uint32_t At(double xPt, double yPt) const {
    uint32_t argb = 0;
    // 96 pixels to 72 points is a factor of 4/3, and the result is cut to a whole pixel: 310
    // points fall on pixel 413. Callers test points well inside an area, so this rounding does not
    // matter.
    image->GetPixel(int(xPt * 4 / 3), int(yPt * 4 / 3), argb);
    return argb & 0xFFFFFF;
  }
};
SlidePicture ExportSlide(pp::Presentation& p, size_t index, const std::string& path) {
  SlidePicture out;
  // A point is four thirds of a pixel.
  int w = int(std::lround(p.slideWidth * 4 / 3)), h = int(std::lround(p.slideHeight * 4 / 3));
  platform::com::ErrorInfo e;
  // The result is checked here instead of through MCall, so a failed export becomes a message in
  // error and not an exception, and the caller can still close the presentation.
  if (platform::com::InvokeName(p.Slides().at(index), u"Export", CallKind::Method,
                                {Text(path), Variant::Text(u"png"), Variant::I4(w), Variant::I4(h)}, nullptr,
                                &e) != platform::com::S_OK) {
    out.error = Utf16ToUtf8(e.description);
    return out;
  }
  out.image = img::LoadImageFile(path);
  if (!out.image) out.error = "the exported picture does not load";
  return out;
}

// The sample deck with a picture, a kept sound, a click and a text
// hyperlink on its first slide and notes on it; the shapes' file ids.
struct MediaDeck {
  std::string path;
  int32_t picture = 0, button = 0, box = 0;
  size_t pngBytes = 0, waveBytes = 0;
  int32_t freshSlide = 0;  // the number of a slide made with notes
};
MediaDeck BuildMediaDeck(const std::string& dir) {
  MediaDeck out;
  out.path = Sample(dir);
  // 150 pixels without a stated resolution are 112.5 points at 96 an inch. Placed at 300, 250, the
  // picture ends at 412.5, 362.5, which the LibreOffice test relies on.
  Bytes png = img::EncodePng(Filled(150, 150, 0xFFFF0000));  // 112.5 points square
  Bytes wave = Wave(100);
  WriteFile(dir + "/red.png", png);
  WriteFile(dir + "/beep.wav", wave);
  out.pngBytes = png.size(), out.waveBytes = wave.size();
  auto p = App()->Open(Utf8ToUtf16(out.path), false, false);
  DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
  auto pic = MCall(shapes, u"AddPicture",
                   {Text(dir + "/red.png"), Variant::I4(0), Variant::I4(-1), R4(300), R4(250)})
                 .ToObject();
  MCall(shapes, u"AddMediaObject2",
        {Text(dir + "/beep.wav"), Variant::I4(0), Variant::I4(-1), R4(700), R4(500)});
  auto button = MCall(shapes, u"AddShape", {Variant::I4(1), R4(10), R4(10), R4(40), R4(20)}).ToObject();
  MPut(MGet(MGet(button, u"ActionSettings", {Variant::I4(1)}).ToObject(), u"Hyperlink").ToObject(),
       u"Address", Text("https://example.org/"));
  auto box = MCall(shapes, u"AddTextbox", {Variant::I4(1), R4(10), R4(40), R4(200), R4(30)}).ToObject();
  DispatchPtr range = MGet(MGet(box, u"TextFrame").ToObject(), u"TextRange").ToObject();
  MPut(range, u"Text", Text("Read more"));
  // In "Read more" the sixth character starts the 4-letter word "more", so the link covers that
  // word and not the whole text.
  MPut(MGet(MGet(MGet(range, u"Characters", {Variant::I4(6), Variant::I4(4)}).ToObject(), u"ActionSettings",
                 {Variant::I4(1)})
                .ToObject(),
            u"Hyperlink")
           .ToObject(),
       u"Address", Text("more.html"));
  p->Slides()[0]->notes = u"Speak slowly";
  // The text is set on the slide object directly and not through the notes page, so the flag that
  // marks it as changed is set by hand as well.
  p->Slides()[0]->notesChanged = true;
  auto fresh = p->AddSlide(int32_t(p->Slides().size()) + 1, 12);  // no notes page yet
  fresh->notes = u"Fresh page";
  fresh->notesChanged = true;
  // The added slide is the last one, so the count is also its one-based number, the form the
  // checker prints.
  out.freshSlide = int32_t(p->Slides().size());
  // The slide gives up its master's shapes and background, so the colour set next is its own.
  // Later slides keep following the master, and the checker's line for slide 2 shows that.
  p->Slides()[0]->displayMasterShapes = p->Slides()[0]->followMasterBackground = false;
  p->Slides()[0]->backgroundColor = 0x336699;  // blue 33, green 66, red 99
  platform::com::ErrorInfo e;
  // A non-fatal check, because a function that returns a value cannot use ASSERT.
  EXPECT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  // The ids are read after the save, which assigns them, and before closing.
  out.picture = std::static_pointer_cast<pp::Shape>(pic)->fileShapeId;
  out.button = std::static_pointer_cast<pp::Shape>(button)->fileShapeId;
  out.box = std::static_pointer_cast<pp::Shape>(box)->fileShapeId;
  App()->Close(p.get());
  return out;
}

}  // namespace

TEST(MediaEditReaders, ApachePoiReadsPicturesSoundsLinksAndNotes) {
  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  std::string dir = Dir("poi");
  MediaDeck deck = BuildMediaDeck(dir);
  const fw_test::JavaRun poi = PoiCheck(deck.path);
  const std::string& s = poi.output;
  ASSERT_EQ(poi.rc, 0) << s;
  // The newline is part of the search, so a line that merely begins with the expected text, such
  // as notes with something added, does not count.
  auto has = [&s](const std::string& line) { return s.find(line + "\n") != std::string::npos; };
  EXPECT_TRUE(has("picture 1 " + std::to_string(deck.picture) + " " + std::to_string(deck.pngBytes))) << s;
  EXPECT_TRUE(has("sound beep " + std::to_string(deck.waveBytes))) << s;
  EXPECT_TRUE(has("link 1 " + std::to_string(deck.button) + " https://example.org/")) << s;
  EXPECT_TRUE(has("textlink 1 " + std::to_string(deck.box) + " more more.html")) << s;
  EXPECT_TRUE(has("notes 1 Speak slowly")) << s;
  EXPECT_TRUE(has("notes " + std::to_string(deck.freshSlide) + " Fresh page")) << s;
  EXPECT_TRUE(has("master 1 false false")) << s;
  // The colour was set as 0x336699 with red in the low byte. Written the usual way round, red
  // first, that is 996633.
  EXPECT_TRUE(has("background 1 996633")) << s;
  EXPECT_TRUE(has("master 2 true true")) << s;
}

TEST(MediaEditReaders, LibreOfficeShowsTheAddedPicture) {
  FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  std::string dir = Dir("office");
  MediaDeck deck = BuildMediaDeck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck.path), false, false);
  const SlidePicture slide = ExportSlide(*p, 0, dir + "/slide.png");
  App()->Close(p.get());
  ASSERT_TRUE(slide.image) << slide.error;
  auto at = [&slide](double xPt, double yPt) { return slide.At(xPt, yPt); };
  // The picture covers 300..412.5 by 250..362.5 points.
  for (auto [x, y] : {std::pair{310.0, 260.0}, std::pair{356.0, 306.0}, std::pair{400.0, 350.0}}) {
    // The limits allow for the renderer's colour handling and smoothing: strong red with little
    // green and blue is enough.
    uint32_t c = at(x, y);
    EXPECT_GT((c >> 16) & 0xFF, 200u) << std::hex << c;
    EXPECT_LT((c >> 8) & 0xFF, 60u) << std::hex << c;
    EXPECT_LT(c & 0xFF, 60u) << std::hex << c;
  }
  // Both points lie outside the picture, 10 points beyond its top left corner and about 7 beyond
  // its bottom right. They catch a picture that is drawn too large or fills the slide.
  EXPECT_NE(at(290, 240), 0xFF0000u) << "outside the picture";
  EXPECT_NE(at(420, 370), 0xFF0000u) << "outside the picture";
}

TEST(MediaEditCorpus, PicturesLinksAndSoundsAddedToCorpusDecksReadBack) {
  FW_NEED_CORPUS();
  std::vector<std::string> decks = CorpusDecks();
  ASSERT_FALSE(decks.empty()) << "no decks in " << fw_test::CorpusFolder();
  std::string dir = Dir("corpus");
  Bytes png = img::EncodePng(Filled(24, 12, 0xFF123456));
  WriteFile(dir + "/p.png", png);
  WriteFile(dir + "/w.wav", Wave(50));
  int checked = 0;
  for (const std::string& source : decks) {
    SCOPED_TRACE(source);
    // Each round writes to the same path, so the presentation has to be closed on every way out of
    // the loop body before the next copy is made.
    std::string deck = dir + "/deck.ppt";
    std::shared_ptr<pp::Presentation> p = OpenCopy(source, deck);
    if (!p) continue;  // decks the reader refuses
    if (p->Slides().empty()) {
      App()->Close(p.get());
      continue;
    }
    DispatchPtr shapes = MGet(p->Slides()[0], u"Shapes").ToObject();
    auto pic = std::static_pointer_cast<pp::Shape>(
        MCall(shapes, u"AddPicture", {Text(dir + "/p.png"), Variant::I4(0), Variant::I4(-1), R4(20), R4(30)})
            .ToObject());
    MCall(shapes, u"AddMediaObject2", {Text(dir + "/w.wav"), Variant::I4(0), Variant::I4(-1), R4(0), R4(0)});
    auto button = std::static_pointer_cast<pp::Shape>(
        MCall(shapes, u"AddShape", {Variant::I4(1), R4(10), R4(10), R4(40), R4(20)}).ToObject());
    MPut(MGet(MGet(button, u"ActionSettings", {Variant::I4(1)}).ToObject(), u"Hyperlink").ToObject(),
         u"Address", Text("https://example.org/corpus"));
    platform::com::ErrorInfo e;
    // The outcome is kept so that the presentation is closed whether or not the save worked,
    // before the deck is opened again.
    bool saved = p->Save(&e) == platform::com::S_OK;
    App()->Close(p.get());
    // A deck whose drawings cannot take shapes (no drawing group) saves
    // without them; one whose save is refused stays as it was.
    if (!saved || pic->fileShapeId <= 0) {
      // Even when nothing could be added, the deck left on disk must still open.
      EXPECT_NO_THROW(App()->Close(App()->Open(Utf8ToUtf16(deck), false, false).get()));
      continue;
    }
    auto doc = ReadBack(deck, dir);
    ::Shape* rp = ReaderShape(*doc, 0, uint32_t(pic->fileShapeId));
    ASSERT_TRUE(rp);
    const Picture* stored = PictureOf(*doc, *rp);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(std::equal(png.begin(), png.end(), stored->GetImage().begin(), stored->GetImage().end()));
    ::Shape* rb = ReaderShape(*doc, 0, uint32_t(button->fileShapeId));
    ASSERT_TRUE(rb && rb->GetAction());
    const ::Hyperlink* link = nullptr;
    // The link is looked up by the id the button's action holds. A corpus deck may have many links
    // of its own, and a new id that clashed with one of them could lead to the wrong address.
    for (::Hyperlink* h : doc->hyperlinks.Items<::Hyperlink>())
      if (h && uint32_t(h->GetLinkId()) == rb->GetAction()->hyperlinkRef) link = h;
    ASSERT_TRUE(link);
    EXPECT_EQ(link->address, u"https://example.org/corpus");
    ++checked;
  }
  // Many decks may be skipped along the way, so a minimum number of full checks keeps the test
  // from passing with next to nothing tested.
  EXPECT_GT(checked, 40);
}

// The slide master of the sample edited: its title moved, a red box added
// and its background made green; Apache POI reads the master's shapes and
// background, and LibreOffice shows both on a slide that follows the
// master.
TEST(MediaEditReaders, MasterEditsShowInApachePoiAndLibreOffice) {
  FW_NEED_TOOL(fw_test::PoiInstalled() && fw_test::Installed("soffice"),
               "needs java, Apache POI and LibreOffice");
  std::string dir = Dir("masteredits");
  std::string deck = Sample(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_TRUE(p->slideMaster);
  DispatchPtr master = MGet(p, u"SlideMaster").ToObject();
  DispatchPtr shapes = MGet(master, u"Shapes").ToObject();
  DispatchPtr title = MCall(shapes, u"Item", {Variant::I4(1)}).ToObject();
  // The title comes from the file, so it has its id already. The new box gets its id from the save
  // and is asked for it only afterwards.
  const int32_t titleId = std::static_pointer_cast<pp::Shape>(title)->fileShapeId;
  MPut(title, u"Left", R4(50));
  DispatchPtr box = MCall(shapes, u"AddShape", {Variant::I4(1), R4(20), R4(460), R4(100), R4(50)}).ToObject();
  // Colours have red in the low byte, so 0x0000FF is red.
  MPut(MGet(MGet(box, u"Fill").ToObject(), u"ForeColor").ToObject(), u"RGB", Variant::I4(0x0000FF));
  DispatchPtr fill = MGet(MGet(master, u"Background").ToObject(), u"Fill").ToObject();
  // The fill is made solid before its colour is set, so the background becomes one plain colour,
  // whatever fill the master had.
  MCall(fill, u"Solid");
  MPut(MGet(fill, u"ForeColor").ToObject(), u"RGB", Variant::I4(0x00FF00));
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  const int32_t boxId = std::static_pointer_cast<pp::Shape>(box)->fileShapeId;
  App()->Close(p.get());

  const fw_test::JavaRun poi = PoiCheck(deck);
  const std::string& s = poi.output;
  ASSERT_EQ(poi.rc, 0) << s;
  auto has = [&s](const std::string& line) { return s.find(line + "\n") != std::string::npos; };
  // The numbers are left, top, width and height in points. Only the left edge was set, to 50, so
  // the other three show that the move did not disturb the title's size or height on the page.
  EXPECT_TRUE(has("mastershape 1 " + std::to_string(titleId) + " 50 22 648 90")) << s;
  EXPECT_TRUE(has("mastershape 1 " + std::to_string(boxId) + " 20 460 100 50")) << s;
  EXPECT_TRUE(has("masterbackground 1 00FF00")) << s;

  // The second slide follows the master's shapes and background.
  p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_GE(p->Slides().size(), 2u);
  // Checked before the export, because a slide with its own background or hidden master shapes
  // would show neither edit, even if the master was saved correctly.
  ASSERT_TRUE(p->Slides()[1]->displayMasterShapes && p->Slides()[1]->followMasterBackground);
  const SlidePicture slide = ExportSlide(*p, 1, dir + "/slide.png");
  App()->Close(p.get());
  ASSERT_TRUE(slide.image) << slide.error;
  auto at = [&slide](double xPt, double yPt) { return slide.At(xPt, yPt); };
  // Both points are inside the red box, which covers 20 to 120 by 460 to 510 points.
  for (auto [x, y] : {std::pair{30.0, 470.0}, std::pair{110.0, 500.0}}) {
    uint32_t c = at(x, y);
    EXPECT_GT((c >> 16) & 0xFF, 200u) << "the master's red box " << std::hex << c;
    EXPECT_LT((c >> 8) & 0xFF, 60u) << std::hex << c;
  }
  // Two places near opposite corners of the slide, clear of the box and of the title, which now
  // covers 50 to 698 by 22 to 112 points. What shows there should be the background.
  for (auto [x, y] : {std::pair{10.0, 10.0}, std::pair{700.0, 530.0}}) {
    uint32_t c = at(x, y);
    EXPECT_LT((c >> 16) & 0xFF, 60u) << "the master's green background " << std::hex << c;
    EXPECT_GT((c >> 8) & 0xFF, 200u) << std::hex << c;
  }
}
