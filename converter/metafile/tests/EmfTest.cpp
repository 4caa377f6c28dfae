// The EMF interpreter (records read directly, mapped onto the picture
// frame) and real pictures written by LibreOffice in both formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/ByteOrder.h"
#include "platform/testing/TestSupport.h"
#include "converter/metafile/tests/MetafileTestSupport.h"
#include "platform/storage/CompoundFile.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Set32;

using namespace mftest;

namespace {

enum : std::uint32_t {
  kPolygon = 3,
  kPolyBezierTo = 5,
  kSetWindowExtEx = 9,
  kSetWindowOrgEx = 10,
  kSetViewportExtEx = 11,
  kSetMapMode = 17,
  kSetRop2 = 20,
  kSetTextColor = 24,
  kMoveToEx = 27,
  kSaveDC = 33,
  kRestoreDC = 34,
  kSetWorldTransform = 35,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kLineTo = 54,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStretchDIBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutW = 84,
  kPolygon16 = 86,
};

// A missing file gives an empty vector, which the callers have to check for.
Bytes ReadFixture(const char* name) {
  std::ifstream in(std::string(FW_TEST_DATA_DIR) + "/metafile/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Gives the first placement of the character, or null. The pointer leads into res, so res must
// outlive it.
const Place* PlaceOf(const Result& res, int id) {
  for (auto& p : res.places)
    if (p.id == id) return &p;
  return nullptr;
}

// Finds the first shape with a solid fill (type 0) of exactly this colour, or null; the pointer
// leads into res.
const Shape* FilledWith(const Result& res, int r, int g, int b) {
  for (auto& s : res.shapes)
    for (auto& f : s.fills)
      if (f.type == 0 && f.r == r && f.g == g && f.b == b) return &s;
  return nullptr;
}

// Copies the bit pattern of the floats, as EMF stores them, instead of converting their values to
// integers.
Bytes FloatBytes(std::initializer_list<float> values) {
  Bytes b;
  for (float f : values) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
  }
  return b;
}

}  // namespace

TEST(EmfTest, DeviceUnitsMapOntoTheFrame) {
  // MM_TEXT: 1000 device pixels across a 10000-twip frame.
  EmfWriter w;
  // Handle 1, solid style. A COLORREF has red in its low byte, so 0x0000FF is red.
  w.Rec(kCreateBrushIndirect, {1, 0, 0x0000FF, 0}).Rec(kSelectObject, {1});
  w.Rec(kSelectObject, {0x80000008});  // NULL_PEN
  w.Rec(kRectangle, {100, 100, 300, 200});
  Result res = RunEmf(w.Build());
  // The rectangle and the frame clip.
  ASSERT_EQ(res.shapes.size(), 2u);
  const Shape& s = res.shapes[0];
  EXPECT_EQ(s.fills[0].r, 255);
  EXPECT_TRUE(s.lines.empty());
  // One pixel is 10 twips, so the corner at 100 lands on 1000. The records after the first hold
  // distances: 2000 is the width of 200 pixels, not a position.
  EXPECT_EQ(s.records[0].x, 1000);
  EXPECT_EQ(s.records[0].y, 1000);
  EXPECT_EQ(s.records[1].x, 2000);
  EXPECT_EQ(s.records[2].y, 1000);
}

// Corners at the ends of the 32-bit range: the sides, ten times as long in
// twips, once overflowed an int (found by fuzzing); they are held inside
// the range SWF records hold.
TEST(EmfTest, RoundRectangleAsWideAsTheRangeIsHeldInside) {
  EmfWriter w;
  w.Rec(kCreateBrushIndirect, {1, 0, 0x0000FF, 0}).Rec(kSelectObject, {1});
  // Read as signed numbers, the corners are -2147483648 and 2147483647, so right minus left leaves
  // the int range even before it is scaled.
  w.Rec(kRoundRect, {0x80000000u, 0x80000000u, 0x7FFFFFFFu, 0x7FFFFFFFu, 10, 10});
  w.Rec(kEllipse, {0x80000000u, 0, 0x7FFFFFFFu, 10});
  Result res = RunEmf(w.Build());
  ASSERT_GE(res.shapes.size(), 2u);
  for (const Shape& shape : res.shapes)
    for (const auto& r : shape.records) {
      // Widened before abs, because the smallest int has no positive counterpart.
      EXPECT_LE(std::abs(static_cast<long long>(r.x)), 1ll << 29);
      EXPECT_LE(std::abs(static_cast<long long>(r.y)), 1ll << 29);
    }
}

TEST(EmfTest, AnisotropicWindowViewportAndWorldTransform) {
  EmfWriter w;
  // Mode 8 is MM_ANISOTROPIC, in which both extents can be set freely.
  w.Rec(kSetMapMode, {8});
  w.Rec(kSetWindowExtEx, {2000, 2000}).Rec(kSetViewportExtEx, {1000, 1000});  // 2 units a pixel
  w.Rec(kSetWindowOrgEx, {100, 0});
  w.Rec(kSelectObject, {0x80000004});  // BLACK_BRUSH
  // Four words of bounds, the count, then points with x in the low half and y in the high half.
  // The same triangle is drawn three times, so differences in the result come from the device
  // context alone.
  w.Rec(kPolygon16, {0, 0, 0, 0, 3, 100 | (0 << 16), 300 | (0 << 16), 300 | (200 << 16)});
  w.Rec(kSaveDC, {});
  // The first four values are the identity and the last two the shift, here 100 units to the
  // right.
  w.Raw(kSetWorldTransform, FloatBytes({1, 0, 0, 1, 100, 0}));
  w.Rec(kPolygon16, {0, 0, 0, 0, 3, 100 | (0 << 16), 300 | (0 << 16), 300 | (200 << 16)});
  // -1 means the state saved last.
  w.Rec(kRestoreDC, {-1});
  w.Rec(kPolygon16, {0, 0, 0, 0, 3, 100 | (0 << 16), 300 | (0 << 16), 300 | (200 << 16)});
  Result res = RunEmf(w.Build());
  ASSERT_EQ(res.shapes.size(), 4u);
  EXPECT_EQ(res.shapes[0].fills[0].r, 0);
  EXPECT_EQ(res.shapes[0].records[0].x, 0);     // x 100 is the window origin
  EXPECT_EQ(res.shapes[0].records[1].x, 1000);  // 200 units = 100 pixels = 1000 twips
  EXPECT_EQ(res.shapes[0].records[2].y, 1000);
  // x 100 is moved to 200, which is 100 units from the window origin: 50 pixels or 500 twips.
  EXPECT_EQ(res.shapes[1].records[0].x, 500);  // moved by the world transform
  EXPECT_EQ(res.shapes[2].records[0].x, 0);    // and back after RESTOREDC
}

TEST(EmfTest, FilledPathWithBezierAndTextRecords) {
  EmfWriter w;
  w.Rec(kCreateBrushIndirect, {1, 0, 0x00FF00, 0}).Rec(kSelectObject, {1});
  w.Rec(kBeginPath, {});
  w.Rec(kMoveToEx, {100, 100});
  w.Rec(kLineTo, {300, 100});
  // Bounds, the count, then two control points and the end point. The curve starts at the current
  // position, (300, 100), where the line ended.
  w.Rec(kPolyBezierTo, {0, 0, 0, 0, 3, 300, 200, 200, 300, 100, 300});
  w.Rec(kCloseFigure, {});
  w.Rec(kEndPath, {});
  w.Rec(kFillPath, {0, 0, 0, 0});
  // A font (LOGFONTW) and a wide text.
  Bytes font;
  Put32(font, 2);
  // Height, width, escapement, orientation and weight. Angles are in tenths of a degree, so 450
  // turns the text by 45 degrees.
  for (std::int32_t v : {-40, 0, 450, 450, 700}) Put32(font, static_cast<std::uint32_t>(v));
  for (int v : {0, 0, 0, 0, 0, 0, 0, 0}) font.push_back(static_cast<std::uint8_t>(v));
  for (char c : std::string("Arial")) Put16(font, c);
  // The handle and a LOGFONTW of 92 bytes; the zeros fill up the face name.
  font.resize(4 + 92, 0);
  w.Raw(kExtCreateFontIndirectW, font).Rec(kSelectObject, {2});
  w.Rec(kSetTextColor, {0x0000FF});
  Bytes text;
  for (int i = 0; i < 7; ++i) Put32(text, 0);          // bounds, graphics mode, scales
  Put32(text, 500), Put32(text, 500), Put32(text, 3);  // reference, count
  // The offset counts from the start of the record with its 8-byte head: 8 + 28 + 12 + 8 + 20 =
  // 76, just after the rectangle and the spacing offset.
  Put32(text, 76), Put32(text, 0);                     // string offset, options
  for (int i = 0; i < 5; ++i) Put32(text, 0);          // rectangle, spacing offset
  for (char16_t c : std::u16string(u"Ωmm")) Put16(text, c);
  w.Raw(kExtTextOutW, text);
  Result res = RunEmf(w.Build());
  const Shape* path = FilledWith(res, 0, 255, 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->records[0].x, 1000);
  EXPECT_GT(path->Edges(), 10);  // the curve flattened into lines
  EXPECT_FALSE(PlaceOf(res, path->id)->hasClip);
  ASSERT_EQ(res.texts.size(), 1u);
  // The second m adds no glyph, since the font holds one for each distinct character.
  EXPECT_EQ(res.fontInfoCodes[0], u"Ωm");
  const Place* tp = PlaceOf(res, res.texts[0].id);
  ASSERT_TRUE(tp);
  // A 16.16 fixed-point sine: 0.7071 * 65536 is cut to 46340.
  EXPECT_EQ(tp->matrix.r1, static_cast<int>(std::sin(0.785398163) * 65536));  // 45 degrees
}

TEST(EmfTest, StretchDibitsAndMalformedRecords) {
  // One row of two pixels in blue, green, red order: red, then blue, with two bytes of padding to
  // a multiple of four.
  Bytes dib = Dib(2, 1, 24, 0, {}, {0, 0, 255, 255, 0, 0, 0, 0});
  Bytes p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);                                   // bounds
  for (int v : {0, 0, 0, 0, 2, 1}) Put32(p, static_cast<std::uint32_t>(v));  // xD, yD, xS, yS, cxS, cyS
  // Header offset and size, then bits offset and size, counted from the record's start: 8 bytes of
  // head and 72 of fixed fields put the DIB at 80 and its pixels at 120.
  Put32(p, 8 + 72), Put32(p, 40), Put32(p, 8 + 72 + 40), Put32(p, 8);
  // Colour usage, the raster operation SRCCOPY, and the destination's width and height.
  Put32(p, 0), Put32(p, 0x00CC0020), Put32(p, 200), Put32(p, 100);
  p.insert(p.end(), dib.begin(), dib.end());
  EmfWriter w;
  w.Raw(kStretchDIBits, p);
  Bytes good = w.Build();
  Result res = RunEmf(good);
  ASSERT_EQ(res.bitmaps.size(), 1u);
  EXPECT_EQ(res.bitmaps[0].width, 2);
  // Alpha comes first in the output, then red, green and blue.
  EXPECT_EQ(res.bitmaps[0].data, Bytes({0xFF, 255, 0, 0, 0xFF, 0, 0, 255}));
  EXPECT_EQ(res.shapes[0].fills[1].matrix.sx, 1000 * 65536);  // 2 pixels over 2000 twips

  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
  };
  // The record under test starts at 108, behind the EMF header. Its size is at +4, the offset of
  // the DIB header at +48 and that of the pixels at +56.
  for (const Case& c : {Case{"record size past the data", 108 + 4, 100000},
                        Case{"bits offset past the record", 108 + 56, 5000},
                        Case{"header offset inside the header", 108 + 48, 4},
                        Case{"record size not a multiple of 4", 108 + 4, 9}}) {
    // A fresh copy, so that the cases do not add up.
    Bytes bad = good;
    Set32(bad.data() + c.at, c.value);
    Result r = RunEmf(bad);
    EXPECT_TRUE(r.bitmaps.empty()) << c.name;
    EXPECT_EQ(r.shapes.size(), 1u) << c.name;  // the frame clip alone
  }
  EXPECT_EQ(RunEmf(Bytes(100, 0)).shapes.size(), 1u);  // not an EMF at all
}

TEST(EmfTest, XorMaskThroughRop2RecordsToo) {
  EmfWriter w;
  w.Rec(kCreateBrushIndirect, {1, 0, 0x0000FF, 0}).Rec(kCreateBrushIndirect, {2, 0, 0, 0});
  // Mode 7 is XOR, 9 is AND and 13 plain copying. Red is XORed in, black ANDed over the ellipse,
  // then red XORed again: outside the ellipse the two XORs cancel out, inside it red remains.
  w.Rec(kSelectObject, {1}).Rec(kSetRop2, {7}).Rec(kRectangle, {0, 0, 500, 500});
  w.Rec(kSetRop2, {9}).Rec(kSelectObject, {2}).Rec(kEllipse, {100, 100, 400, 400});
  w.Rec(kSetRop2, {7}).Rec(kSelectObject, {1}).Rec(kRectangle, {0, 0, 500, 500});
  w.Rec(kSetRop2, {13});
  Result res = RunEmf(w.Build());
  // The three drawing records do not come out one by one, which with the frame clip would make
  // four shapes.
  ASSERT_EQ(res.shapes.size(), 3u);
  const Place* mask = PlaceOf(res, res.shapes[1].id);
  ASSERT_TRUE(mask);
  // The ellipse has become a clip layer, which masks what lies above it up to depth 3.
  EXPECT_EQ(mask->clipDepth, 3);
}

// ---- real pictures written by LibreOffice

void CheckDrawing(const Result& res, const char* format) {
  // Both formats run through the same checks; the trace tells which one failed.
  SCOPED_TRACE(format);
  // Frame 400 x 300 points = 8000 x 6000 twips; the drawing fills it.
  const Shape* red = FilledWith(res, 255, 0, 0);
  const Shape* blue = FilledWith(res, 0, 0, 255);
  const Shape* green = FilledWith(res, 0, 192, 0);
  ASSERT_TRUE(red && blue && green);
  // The drawing's logical units are 0.01 mm with the page 364 units off the
  // picture's corner: the red rectangle (20, 20)-(170, 120) px and the blue
  // ellipse centred at (290, 80) px land here in twips.
  auto box = [](const Shape* s) {
    // Adds up the relative records into positions. A curve counts by its end point, the control
    // and anchor distances together, so a bulge beyond the end points is not in the box. Style
    // changes without a move are passed over.
    int x = 0, y = 0, minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (auto& r : s->records) {
      if (r.kind == 's' && r.moves)
        x = r.x, y = r.y;
      else if (r.kind == 'l')
        x += r.x, y += r.y;
      else if (r.kind == 'c')
        x += r.x + r.ax, y += r.y + r.ay;
      else
        continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    return std::array<int, 4>{minX, minY, maxX, maxY};
  };
  auto r = box(red);
  // 40 twips are two points of the frame.
  EXPECT_NEAR(r[0], 134, 40);
  EXPECT_NEAR(r[1], 137, 40);
  EXPECT_NEAR(r[2], 3355, 40);
  EXPECT_NEAR(r[3], 2339, 40);
  auto b = box(blue);
  // The centre is compared, with a wider margin, instead of the edges of the curved outline.
  EXPECT_NEAR((b[0] + b[2]) / 2, 5933, 80);
  EXPECT_NEAR((b[1] + b[3]) / 2, 1459, 80);
  ASSERT_EQ(res.texts.size(), 3u);
  bool greek = false, rotated = false;
  // An epsilon among the codes shows that the Greek text was decoded to Unicode in both formats.
  for (auto& codes : res.fontInfoCodes) greek = greek || codes.find(u'\u03B5') != std::u16string::npos;
  for (auto& t : res.texts) {
    const Place* p = PlaceOf(res, t.id);
    rotated = rotated || (p && p->matrix.r1 != 0);
  }
  EXPECT_TRUE(greek);
  EXPECT_TRUE(rotated);
  ASSERT_FALSE(res.bitmaps.empty());
  // The frame clip is the last shape defined, yet it lies at depth 1, below the drawing.
  const Place* clip = PlaceOf(res, res.shapes.back().id);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->depth, 1);
}

TEST(EmfTest, RealPicturesFromLibreOffice) {
  Bytes wmf = ReadFixture("drawing.wmf");
  Bytes emf = ReadFixture("drawing.emf");
  ASSERT_FALSE(wmf.empty());
  ASSERT_FALSE(emf.empty());
  MetafileParams p = Frame(400, 300);
  // A separate movie for each conversion, set in the parameters before the call and alive until
  // the result has been read.
  SwfMovie wmfMovie;
  p.movie = &wmfMovie;
  CheckDrawing(Read(ConvertWmfToSwf(wmf, 22, p), wmfMovie), "wmf");
  SwfMovie emfMovie;
  p.movie = &emfMovie;
  CheckDrawing(Read(ConvertEmfToSwf(emf, p), emfMovie), "emf");
}

// ---- every metafile picture of the .ppt corpus

namespace {

// The bytes are already inflated; those of a WMF may still start with a placeable header.
struct CorpusPicture {
  std::string file;
  bool emf;
  Bytes bytes;
};

// Collects the WMF and EMF pictures from the Pictures stream of the presentations. Files that do
// not open or have no such stream are passed over, and a folder that cannot be opened gives an
// empty list, as the error code replaces the exception.
std::vector<CorpusPicture> CorpusMetafiles() {
  std::vector<CorpusPicture> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fw_test::CorpusFolder(), ec)) {
    if (entry.path().extension() != ".ppt") continue;
    Bytes pictures;
    try {
      auto cf = platform::storage::CompoundFile::Open(entry.path().string());
      if (!cf->ReadRootStream(u"Pictures", pictures)) continue;
    } catch (const std::exception&) {
      continue;
    }
    for (std::size_t pos = 0; pos + 8 <= pictures.size();) {
      // The low four bits of the first word are the version; the instance is the rest.
      unsigned instance = Le16(pictures.data() + pos) >> 4;
      unsigned type = Le16(pictures.data() + pos + 2);
      std::size_t len = Le32(pictures.data() + pos + 4);
      // A record cut off by the end of the stream ends this file's walk; the pictures found before
      // it are kept.
      if (len > pictures.size() - pos - 8) break;
      // An odd instance means that two 16-byte identifiers stand before the metafile header
      // instead of one.
      std::size_t ids = (instance & 1) ? 32 : 16;
      if ((type == 0xF01A || type == 0xF01B) && len > ids + 34) {
        std::span<const std::uint8_t> data(pictures.data() + pos + 8 + ids, len - ids);
        std::optional<Bytes> picture;
        // Byte 32 of the 34-byte header tells the compression: 0 is deflate, otherwise the picture
        // follows as it is.
        if (data[32] == 0)
          picture = InflateMetafileBlip(data);
        else
          picture = Bytes(data.begin() + 34, data.end());
        if (picture) out.push_back({entry.path().filename().string(), type == 0xF01A, *picture});
      }
      // Skips the 8-byte head and the contents, so records of other types are stepped over as
      // well.
      pos += 8 + len;
    }
  }
  return out;
}

}  // namespace

TEST(EmfTest, CorpusMetafilesConvert) {
  FW_NEED_CORPUS();
  std::vector<CorpusPicture> pictures = CorpusMetafiles();
  ASSERT_FALSE(pictures.empty()) << "no metafile pictures found in the corpus";
  int drawn = 0;
  for (const CorpusPicture& p : pictures) {
    SCOPED_TRACE(p.file + (p.emf ? " (EMF)" : " (WMF)"));
    bool placeable = p.bytes.size() > 4 && p.bytes[0] == 0xD7 && p.bytes[1] == 0xCD;
    Result res = p.emf
                     ? RunEmf(p.bytes, Frame(400, 300))
                     : RunWmf(Bytes(p.bytes.begin() + (placeable ? 22 : 0), p.bytes.end()), Frame(400, 300));
    ASSERT_TRUE(res.sprite);
    ASSERT_FALSE(res.places.empty());
    // One shape alone is the frame clip, so it does not count as a drawing.
    bool any = res.shapes.size() > 1 || !res.texts.empty() || !res.bitmaps.empty();
    drawn += any;
    if (!any) std::printf("corpus: nothing drawn from a %s of %s\n", p.emf ? "EMF" : "WMF", p.file.c_str());
  }
  // A picture may draw nothing without failing the test, as long as more than half of them,
  // rounded down, draw something.
  EXPECT_GT(drawn, static_cast<int>(pictures.size()) / 2) << "of " << pictures.size() << " pictures";
  std::printf("corpus: %zu metafile pictures, %d with drawings\n", pictures.size(), drawn);
}

TEST(EmfTest, BitfieldPixelsAndSourcesWiderThanTheirBitmap) {
  // A 32-bit BI_BITFIELDS DIB (BGRX masks) of 1 x 1, stretched as 2 x 1 (the
  // source rectangle is wider than the bitmap: its last column repeats).
  Bytes dib = Dib(1, 1, 32, 3, {}, {});
  // The red, green and blue masks stand directly behind the DIB header and count as part of it in
  // the header size below.
  Put32(dib, 0xFF0000), Put32(dib, 0xFF00), Put32(dib, 0xFF);
  // Blue 0x30, green 0x20, red 0x10 and an unused byte, which does not become the alpha: the
  // result below has 0xFF there.
  Bytes bits = {0x30, 0x20, 0x10, 0};
  Bytes p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);
  for (int v : {0, 0, 0, 0, 2, 1}) Put32(p, static_cast<std::uint32_t>(v));
  Put32(p, 8 + 72), Put32(p, static_cast<std::uint32_t>(dib.size()));
  Put32(p, static_cast<std::uint32_t>(8 + 72 + dib.size())), Put32(p, 4);
  Put32(p, 0), Put32(p, 0x00CC0020), Put32(p, 200), Put32(p, 100);
  p.insert(p.end(), dib.begin(), dib.end());
  p.insert(p.end(), bits.begin(), bits.end());
  EmfWriter w;
  w.Raw(kStretchDIBits, p);
  Result res = RunEmf(w.Build());
  ASSERT_EQ(res.bitmaps.size(), 1u);
  EXPECT_EQ(res.bitmaps[0].data, Bytes({0xFF, 0x10, 0x20, 0x30, 0xFF, 0x10, 0x20, 0x30}));
}
