// WordArt as an edit field and as outline text, read back from the records
// and movies the exporters write.
#include "converter/shapes/WordArtExport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "platform/base/ByteOrder.h"
#include "platform/testing/TestSupport.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfTag.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

using platform::base::Le16;
using platform::base::Put16;

namespace {

using swfread::BitReader;
using swfread::Bytes;
using swfread::SplitTags;
using swfread::SpriteTags;
using swfread::TagBytes;

// Runs the two WordArt exporters, one that makes an edit field and one that draws outlines inside
// a sprite, and checks the bytes they produce. A Deck supplies the presentation, the slide and the
// shape for a call; the result goes into the list passed in, or into a movie on disk when that
// list is null. ListTags and ReadMovie turn either result into pairs of tag code and body, Find
// picks one body, and ReadEditText or the shared tag readers take it apart. Expected positions
// follow from 25/9 twips to a shape unit, so 900 becomes 2500.
constexpr int kShowFrame = 1, kDefineShape3 = 32, kPlaceObject2 = 26, kDefineEditText = 37;
constexpr int kDefineSprite = 39, kDefineFont2 = 48;
constexpr uint32_t kShapeId = 1027;

// Everything an export call needs besides the shape. The shapes made here are not added to the
// slide; each belongs to the test and is handed to the exporter directly.
struct Deck {
  Deck() : log(fw_test::ScratchPath("wordart-log.txt"), 1, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    SlidePersistRef ref;
    ref.slideId = 4;
    auto s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    // The pointer is taken before the slide is moved into the presentation, since the unique_ptr
    // is empty afterwards.
    slide = s.get();
    p.slides.Add(std::move(s));
  }

  // A WordArt shape (plain text type) with its text and font name.
  std::unique_ptr<Shape> WordArt(const std::u16string& text, ShapeRect anchor = {900, 900, 1800, 1350}) {
    auto s = std::make_unique<Shape>(kShapeId, Shape::kHasAnchorFlag, 136);
    // The table has to be in place before the calls to Wide below, which add their entries to it.
    s->SetPropertyTable(std::make_unique<HashTable>());
    s->SetBounds(anchor);
    Wide(*s, kWordArtTextProperty, text);
    Wide(*s, kWordArtFontProperty, u"Arial");
    return s;
  }

  // Stores a string property as complex data: 16-bit units with a closing zero, so "Hello" takes 6
  // units and 12 bytes.
  static void Wide(Shape& s, uint16_t id, const std::u16string& text) {
    std::vector<uint8_t> data;
    for (char16_t c : text + u'\0') Put16(data, c);
    // The entry is given the length in bytes here, before the vector is moved into it two
    // statements on.
    auto entry = std::make_unique<HashTableEntry>(id, uint32_t(data.size()));
    entry->SetComplex(true);
    entry->SetComplexData(std::move(data));
    s.GetPropertyTable()->AddEntry(std::move(entry));
  }

  // Declared before the presentation, which keeps a pointer to it: members are destroyed in
  // reverse order, so the log outlives its user.
  ConversionLog log;
  Presentation p;
  // Not owned; valid as long as the presentation holds the slide.
  NormalSlide* slide;
};

// Writes each tag out to bytes and splits those again, so the tests judge the encoded records and
// not the tag objects. The order of the list is kept.
std::vector<std::pair<int, Bytes>> ListTags(List& list) {
  std::vector<std::pair<int, Bytes>> tags;
  for (SwfObjectItem* item : list.Items<SwfObjectItem>())
    for (auto& t : SplitTags(TagBytes(*item->GetTag()))) tags.push_back(std::move(t));
  return tags;
}

// Fields stand in the order of the SWF record, both x values first. Expected values in braces
// follow it, unlike the anchor's left, top, right, bottom: anchor {900, 900, 1800, 1350} is Rect
// {2500, 5000, 2500, 3750}.
struct Rect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool operator==(const Rect&) const = default;
};

// Five bits give the width of the four signed values that follow. With 14 bits each that makes 61
// bits, and Align skips the last 3 so that the next field starts on a byte.
Rect ReadRect(BitReader& r) {
  Rect rect;
  const int n = int(r.UB(5));
  rect.xmin = r.SB(n), rect.xmax = r.SB(n), rect.ymin = r.SB(n), rect.ymax = r.SB(n);
  r.Align();
  return rect;
}

// Reads up to the closing zero and consumes it, which leaves the reader at the field after the
// string.
std::string ReadString(BitReader& r) {
  std::string s;
  while (uint32_t c = r.U8()) s += char(c);
  return s;
}

struct EditText {
  // An alignment of -1 tells a record without a layout block from one aligned left, which is 0.
  int id = 0, fontId = 0, height = 0, align = -1, leading = 0;
  Rect bounds;
  uint16_t flags = 0;
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  std::string variable, text;
};

// Walks a DefineEditText body in record order. The optional fields have no markers of their own,
// so each flag must be tested in this sequence, and a field of no interest must still be read
// past.
EditText ReadEditText(const Bytes& body) {
  EditText e;
  BitReader r(body);
  e.id = int(r.U16());
  e.bounds = ReadRect(r);
  // The flags are two separate bytes, the first kept in the high half. A single U16 would swap
  // them, as it reads the low byte first.
  e.flags = uint16_t(r.U8() << 8);
  e.flags |= uint16_t(r.U8());
  if (e.flags & 0x0100) e.fontId = int(r.U16()), e.height = int(r.U16());
  if (e.flags & 0x0400) e.red = uint8_t(r.U8()), e.green = uint8_t(r.U8()), e.blue = uint8_t(r.U8());
  if (e.flags & 0x0400) e.alpha = uint8_t(r.U8());
  // The maximum length, read past so that the layout and the strings are found in their places.
  if (e.flags & 0x0200) r.U16();
  if (e.flags & 0x0020) {
    e.align = int(r.U8());
    // Left margin, right margin and indent are skipped; the leading after them is signed.
    r.U16(), r.U16(), r.U16();
    e.leading = int16_t(r.U16());
  }
  e.variable = ReadString(r);
  if (e.flags & 0x8000) e.text = ReadString(r);
  return e;
}

// The frame size and the tags of a saved uncompressed movie.
struct Movie {
  Rect frame;
  std::vector<std::pair<int, Bytes>> tags;
};

Movie ReadMovie(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Movie m;
  // Eight header bytes and at least one of the frame rectangle are needed, and a compressed movie
  // starts with another letter. The empty result then fails the caller's comparisons.
  if (bytes.size() < 9 || bytes[0] != 'F') return m;
  BitReader r(bytes, 8);
  m.frame = ReadRect(r);
  // The four bytes after the rectangle are the frame rate and the frame count; the tags begin
  // behind them.
  m.tags = SplitTags(bytes, r.Pos() + 4);
  return m;
}

// Gives the first body with the code, or null. The pointer leads into the caller's vector, so that
// vector must be a named variable that outlives it.
const Bytes* Find(const std::vector<std::pair<int, Bytes>>& tags, int code) {
  for (const auto& [c, body] : tags)
    if (c == code) return &body;
  return nullptr;
}

TEST(WordArtExport, FieldWithoutSizeIs720TwipsHighBlackCentredAndNamedAfterTheShape) {
  Deck d;
  auto shape = d.WordArt(u"Hello");
  shape->SetProperty(kWordArtBooleansProperty, 0x20);  // bold for the field
  List list;
  ExportWordArt2SWF(*shape, &d.p, d.slide, &list);
  const auto tags = ListTags(list);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].first, kDefineFont2);
  ASSERT_EQ(tags[1].first, kDefineEditText);
  ASSERT_EQ(tags[2].first, kPlaceObject2);
  const int fontId = Le16(tags[0].second.data());
  // The flags of DefineFont2 follow its two id bytes; bit 0 is bold and bit 1 italic.
  EXPECT_EQ(tags[0].second[2] & 0x01, 1) << "bold";
  EXPECT_EQ(tags[0].second[2] & 0x02, 0) << "not italic";

  const EditText e = ReadEditText(tags[1].second);
  EXPECT_EQ(e.fontId, fontId);
  // The default of 36 points at 20 twips a point.
  EXPECT_EQ(e.height, 720);
  EXPECT_EQ(e.bounds, (Rect{2500, 5000, 2500, 3750}));
  EXPECT_EQ((std::vector<int>{e.red, e.green, e.blue, e.alpha}), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(e.align, 2);
  EXPECT_EQ(e.leading, 40);
  EXPECT_EQ(e.text, "Hello");
  // Never the document's text: a text can hold anything a variable path
  // would read as a target.
  EXPECT_EQ(e.variable, "textField" + std::to_string(kShapeId));
  // has text, word wrap, multiline, colour, font, layout; nothing else.
  EXPECT_EQ(e.flags, 0x8000 | 0x4000 | 0x2000 | 0x0400 | 0x0100 | 0x0020);

  // The bounds already hold the position on the slide, so the placement has no matrix. The clip
  // depth field is present although its value is 0.
  const auto place = swfread::ReadPlace(tags[2].second);
  EXPECT_EQ(place.id, e.id);
  EXPECT_EQ(place.depth, Shape::kFirstDepth + 1);
  EXPECT_FALSE(place.hasMatrix);
  EXPECT_TRUE(place.hasClip);
  EXPECT_EQ(place.clipDepth, 0);
}

TEST(WordArtExport, FieldAloneIsSavedInAMovieReachingToTheShapesCorner) {
  Deck d;
  auto shape = d.WordArt(u"Hi");
  // The size is 16.16 fixed point with whole points in the high half: 20 points give the height of
  // 400 twips expected below.
  shape->SetProperty(kWordArtSizeProperty, 20u << 16);
  // Red is the lowest byte of the colour, so 0x336699 reads back as red 0x99, green 0x66, blue
  // 0x33.
  shape->SetProperty(kWordArtColorProperty, 0x00336699);
  ExportWordArt2SWF(*shape, &d.p, d.slide, nullptr);
  const Movie m = ReadMovie(GenerateFileName(*shape, &d.p, d.slide, 1));
  // The frame starts at the origin and not at the shape, so its far corner equals the right and
  // bottom of the field's bounds.
  EXPECT_EQ(m.frame, (Rect{0, 5000, 0, 3750}));
  std::vector<int> codes;
  for (const auto& t : m.tags) codes.push_back(t.first);
  // The font comes before the field that refers to it by id; the closing 0 is the End tag.
  EXPECT_EQ(codes, (std::vector<int>{kDefineFont2, kDefineEditText, kPlaceObject2, kShowFrame, 0}));
  const Bytes* field = Find(m.tags, kDefineEditText);
  ASSERT_NE(field, nullptr);
  const EditText e = ReadEditText(*field);
  EXPECT_EQ(e.bounds, (Rect{2500, 5000, 2500, 3750}));
  EXPECT_EQ(e.height, 400);
  EXPECT_EQ((std::vector<int>{e.red, e.green, e.blue}), (std::vector<int>{0x99, 0x66, 0x33}));
  EXPECT_EQ(e.variable, "textField" + std::to_string(kShapeId));
}

TEST(WordArtExport, LineOnStandardOutputKeepsItsFormAndCarriesNoControlsOrColons) {
  struct Case {
    std::string text, font;
    int size;
    std::string line;
  };
  // Each control character or colon becomes one blank and existing blanks stay, so ": " turns into
  // two blanks. The expected label is spelled exactly as the exporter prints it.
  for (const Case& c : {
           Case{"Hello", "Arial", 36, "WordArt -> legth: 0, text: Hello, font: Arial, size: 36\n"},
           Case{"a\nnextshape: 3\r", "F:\x01", 12,
                "WordArt -> legth: 0, text: a nextshape  3 , font: F  , size: 12\n"},
           Case{"\t\x7f", "", 0, "WordArt -> legth: 0, text:   , font: , size: 0\n"},
       })
    EXPECT_EQ(WordArtLine(c.text, c.font, c.size), c.line);

  Deck d;
  auto shape = d.WordArt(u"x\n\x01y:z");
  List list;
  testing::internal::CaptureStdout();
  ExportWordArt2SWF(*shape, &d.p, d.slide, &list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WordArt -> legth: 0, text: x  y z, font: Arial, size: 36\n");
}

// The outline character of the static export and its placement in the
// sprite.
struct StaticResult {
  Bytes outline;  // the DefineShape3 body without its id
  swfread::Place inner, outer;
  int frames = 0;
};

// Exports into a list, expects a sprite and its placement, and looks inside the sprite for the
// outline. It returns a value, so gtest's ASSERT macros cannot be used; the early return guards
// the indexing instead.
StaticResult ExportStatic(Deck& d, Shape& shape) {
  List list;
  StaticExportWordArt2SWF(shape, &d.p, d.slide, &list, nullptr);
  StaticResult r;
  const auto tags = ListTags(list);
  EXPECT_EQ(tags.size(), 2u);
  if (tags.size() != 2u) return r;
  EXPECT_EQ(tags[0].first, kDefineSprite);
  r.outer = swfread::ReadPlace(tags[1].second);
  for (const auto& [code, body] : SpriteTags(tags[0].second)) {
    // The two id bytes are left out so that outlines of separate exports compare equal whatever
    // ids they were given.
    if (code == kDefineShape3) r.outline.assign(body.begin() + 2, body.end());
    if (code == kPlaceObject2) r.inner = swfread::ReadPlace(body);
    if (code == kShowFrame) ++r.frames;
  }
  EXPECT_EQ(r.outer.id, Le16(tags[0].second.data()));
  return r;
}

TEST(WordArtExport, StaticTextWithoutSizeIs36PointsAtTheShapesCorner) {
  Deck d;
  auto shape = d.WordArt(u"Word");
  const StaticResult r = ExportStatic(d, *shape);
  ASSERT_FALSE(r.outline.empty());
  EXPECT_EQ(r.frames, 1);
  // Depths inside the sprite are its own, so the outline sits at 1 while the sprite takes the
  // shape's depth on the slide.
  EXPECT_EQ(r.inner.depth, 1);
  // 36 points are 800 twips: outlines drawn at an em of 1024 and scaled by
  // 800/1024.
  EXPECT_EQ(r.inner.matrix.sx, 51200);
  EXPECT_EQ(r.inner.matrix.sy, 51200);
  EXPECT_EQ(r.inner.matrix.tx, 2500);
  EXPECT_EQ(r.inner.matrix.ty, 2500);
  EXPECT_EQ(r.outer.depth, Shape::kFirstDepth + 1);
  EXPECT_FALSE(r.outer.hasMatrix);
  EXPECT_FALSE(r.outer.hasClip);
}

TEST(WordArtExport, PositionsBeyond32767TwipsStayWhole) {
  // 12000 and 20000 units are 33333 and 55555 twips: past a 16-bit value.
  Deck d;
  auto shape = d.WordArt(u"Far", {12000, 20000, 13000, 21000});
  const StaticResult r = ExportStatic(d, *shape);
  // 12000 * 25 / 9 is 33333.3 and 20000 gives 55555.6; the fraction is dropped, not rounded.
  EXPECT_EQ(r.inner.matrix.tx, 33333);
  EXPECT_EQ(r.inner.matrix.ty, 55555);

  List list;
  ExportWordArt2SWF(*shape, &d.p, d.slide, &list);
  const auto tags = ListTags(list);
  const Bytes* field = Find(tags, kDefineEditText);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(ReadEditText(*field).bounds, (Rect{33333, 36111, 55555, 58333}));
}

TEST(WordArtExport, StaticTextTurnsBreaksAndTabsIntoBlanks) {
  Deck d;
  auto broken = d.WordArt(u"A\r\nB\tC");
  auto plain = d.WordArt(u"A  B C");
  // Carriage return and line feed each count as one blank, which is why the plain text has two
  // between A and B.
  const StaticResult a = ExportStatic(d, *broken), b = ExportStatic(d, *plain);
  ASSERT_FALSE(a.outline.empty());
  EXPECT_EQ(a.outline, b.outline);
  // A different text draws differently, so the comparison can tell.
  auto other = d.WordArt(u"A  B D");
  EXPECT_NE(ExportStatic(d, *other).outline, a.outline);
}

TEST(WordArtExport, StaticStyleReadsBoldFromBitZeroOnly) {
  Deck d;
  auto plain = d.WordArt(u"Bold");
  auto fieldBold = d.WordArt(u"Bold");
  // This bit makes the edit field bold, but the outline must stay as it is without it.
  fieldBold->SetProperty(kWordArtBooleansProperty, 0x20);
  auto bold = d.WordArt(u"Bold");
  bold->SetProperty(kWordArtBooleansProperty, 0x01);
  const Bytes regular = ExportStatic(d, *plain).outline;
  ASSERT_FALSE(regular.empty());
  EXPECT_EQ(ExportStatic(d, *fieldBold).outline, regular);
  EXPECT_NE(ExportStatic(d, *bold).outline, regular);
}

TEST(WordArtExport, StaticAloneIsSavedWithTheSprite) {
  Deck d;
  auto shape = d.WordArt(u"Solo");
  StaticExportWordArt2SWF(*shape, &d.p, d.slide, nullptr, nullptr);
  const Movie m = ReadMovie(GenerateFileName(*shape, &d.p, d.slide, 1));
  EXPECT_EQ(m.frame, (Rect{0, 5000, 0, 3750}));
  std::vector<int> codes;
  for (const auto& t : m.tags) codes.push_back(t.first);
  // No font tag is expected, as the letters are shapes inside the sprite.
  EXPECT_EQ(codes, (std::vector<int>{kDefineSprite, kPlaceObject2, kShowFrame, 0}));
}

TEST(WordArtExport, TheWordArtOfARealDeckExportsBothWays) {
  FW_NEED_CORPUS();
  ConversionLog log(fw_test::ScratchPath("wordart-corpus.log"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  ASSERT_TRUE(
      p.Import(Utf8ToWide((fw_test::CorpusFolder() / "bug60345_Jankovic_final_Retreat_2002.ppt").string()),
               Utf8ToWide(fw_test::ScratchFolder().string())));
  std::vector<std::string> lines;
  for (Slide* slide : p.slides.Items<Slide>())
    for (Shape* s : slide->GetShapes().Items<Shape>()) {
      // The loop sees the slide's top-level shapes and does not descend into groups.
      if (!s->IsWordArtType()) continue;
      SCOPED_TRACE(s->GetShapeId());
      List fields, outlines;
      // The capture spans the field export alone, so the string holds the line of this one shape.
      testing::internal::CaptureStdout();
      ExportWordArt2SWF(*s, &p, slide, &fields);
      const std::string line = testing::internal::GetCapturedStdout();
      lines.push_back(line);
      const auto fieldTags = ListTags(fields);
      const Bytes* field = Find(fieldTags, kDefineEditText);
      ASSERT_NE(field, nullptr);
      const EditText e = ReadEditText(*field);
      // The expected height comes from the size in the printed line: 24 points are 480 twips, 28
      // are 560.
      EXPECT_EQ(e.height, line.find("size: 24") != std::string::npos ? 480 : 560);
      EXPECT_EQ(e.variable, "textField" + std::to_string(s->GetShapeId()));
      EXPECT_EQ(e.bounds.xmin, ToTwips(s->GetBounds().left));
      EXPECT_EQ(e.bounds.ymax, ToTwips(s->GetBounds().bottom));

      StaticExportWordArt2SWF(*s, &p, slide, &outlines, nullptr);
      const auto tags = ListTags(outlines);
      ASSERT_EQ(tags.size(), 2u);
      // A shape record without edges would still be well formed but show nothing, so the edges are
      // counted.
      bool drawn = false;
      for (const auto& [code, body] : SpriteTags(tags[0].second))
        if (code == kDefineShape3) drawn = swfread::ReadShape(body, true).Edges() > 0;
      EXPECT_TRUE(drawn);
    }
  // The deck's four WordArt shapes, in slide order.
  const std::string sea = "WordArt -> legth: 0, text: SEA, font: Helvetica, size: 24\n";
  const std::string stag = "WordArt -> legth: 0, text: STAg, font: Helvetica, size: 28\n";
  EXPECT_EQ(lines, (std::vector<std::string>{sea, stag, stag, sea}));
}

}  // namespace

namespace {

// An explicit 0 stays 0 and does not fall back to 36. 4000 points would be 80000 twips, more than
// the 16-bit height holds, so the field stops at 65520, which is 3276 whole points.
TEST(WordArtExport, SizesOutsideTheRecordsAreHeldToWhatTheyCanCarry) {
  struct Case {
    uint32_t points;
    int fieldHeight;
  };
  for (const Case& c : {Case{0, 0}, Case{4000, 65520}, Case{0xFFFF, 65520}}) {
    SCOPED_TRACE(c.points);
    Deck d;
    auto shape = d.WordArt(u"Big");
    shape->SetProperty(kWordArtSizeProperty, c.points << 16);
    List list;
    testing::internal::CaptureStdout();
    ExportWordArt2SWF(*shape, &d.p, d.slide, &list);
    // The printed line keeps the size as the shape states it, without the limit put on the field.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WordArt -> legth: 0, text: Big, font: Arial, size: " + std::to_string(c.points) + "\n");
    const auto tags = ListTags(list);
    const Bytes* field = Find(tags, kDefineEditText);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ReadEditText(*field).height, c.fieldHeight);
    // The outline export takes the same sizes and still draws its sprite.
    const StaticResult r = ExportStatic(d, *shape);
    EXPECT_EQ(r.frames, 1);
    // Neither a size of 0 nor the largest one may lead to a zero or negative scale.
    EXPECT_GT(r.inner.matrix.sy, 0);
  }
}

}  // namespace
