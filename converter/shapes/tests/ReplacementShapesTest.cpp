#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/metafile/tests/MetafileTestSupport.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

namespace fs = std::filesystem;

// A placeable metafile whose bounding box is (0, 0, width, height) master
// units: a red rectangle over all of it.
mftest::Bytes Placeable(int width, int height) {
  mftest::Bytes b;
  mftest::Put32(b, 0x9AC6CDD7);
  mftest::Put16(b, 0);
  for (int v : {0, 0, width, height}) mftest::Put16(b, v);
  mftest::Put16(b, 576);
  mftest::Put32(b, 0);
  mftest::Put16(b, 0);
  mftest::WmfWriter w;
  w.Rec(0x020B, {0, 0});                  // SetWindowOrg
  w.Rec(0x020C, {height, width});         // SetWindowExt
  w.Rec(0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid red
  w.Rec(0x012D, {0});                     // SelectObject
  w.Rec(0x041B, {height, width, 0, 0});   // Rectangle
  const mftest::Bytes wmf = w.Build();
  b.insert(b.end(), wmf.begin(), wmf.end());
  return b;
}

struct Deck {
  Deck() : log(fw_test::ScratchPath("log.txt"), ConversionLog::kOutputHtml, 2, 9, 9) {
    p.SetLog(&log);
    folder = fw_test::ScratchFolder() / "deck";
    fs::create_directories(folder / "replshapes");
    // The presentation's own path: the replacements live beside it.
    p.SetFileName(Utf8ToWide((folder / "talk.ppt").string()));
    p.SetExportFolder(Utf8ToWide((fw_test::ScratchFolder() / "out").string()));
    fs::create_directories(fw_test::ScratchFolder() / "out");
    SlidePersistRef ref;
    ref.slideId = 4;
    slide = std::make_unique<NormalSlide>(ref, 0, nullptr);
  }
  std::unique_ptr<Shape> TaggedShape(uint32_t id, const std::string& value) {
    auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, 1);
    s->SetPropertyTable(std::make_unique<HashTable>());
    s->SetBounds({0, 0, 576, 288});
    auto tag = std::make_unique<Tag>();
    tag->SetName("_qvshrepl_");
    tag->SetValue(value);
    tag->SetShape(s.get());
    slide->GetTags().push_back(std::move(tag));
    return s;
  }
  void Write(const std::string& name, const mftest::Bytes& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  int Warnings() const {
    std::ifstream in(fw_test::ScratchPath("log.txt"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = 0; (at = text.find("Replacement shape expected but not found", at)) != text.npos; ++at)
      ++n;
    return n;
  }
  ConversionLog log;
  Presentation p;
  fs::path folder;
  std::unique_ptr<NormalSlide> slide;
};

// Names relative to the presentation's folder are used; anything that
// would leave it, or a file that is no placeable metafile, is refused with
// the warning, once.
TEST(ReplacementShapes, TagNamesAreResolvedInsideThePresentationFolder) {
  Deck d;
  d.Write("replshapes/wmf_out_001.wmf", Placeable(576, 288));
  d.Write("not_a_metafile.wmf", mftest::Bytes(64, 'x'));
  fs::create_directories(d.folder.parent_path() / "outside");
  std::ofstream(d.folder.parent_path() / "outside" / "a.wmf", std::ios::binary) << "x";
  struct Case {
    std::string value;
    bool found;
  };
  const Case cases[] = {
      {"replshapes\\wmf_out_001.wmf", true},
      {"replshapes/wmf_out_001.wmf", true},
      {"missing.wmf", false},
      {"not_a_metafile.wmf", false},
      {"..\\outside\\a.wmf", false},
      {(d.folder / "replshapes" / "wmf_out_001.wmf").string(), false},  // absolute
      {"C:\\talk\\replshapes\\wmf_out_001.wmf", false},
      {"", false},
  };
  uint32_t id = 10;
  int refused = 0;
  std::vector<std::unique_ptr<Shape>> shapes;  // alive: tags know their shape by address
  for (const Case& c : cases) {
    shapes.push_back(d.TaggedShape(id++, c.value));
    Shape* shape = shapes.back().get();
    EXPECT_EQ(FindReplacementPicture(*shape, &d.p, d.slide.get()), c.found) << c.value;
    EXPECT_EQ(FindReplacementPicture(*shape, &d.p, d.slide.get()), c.found) << c.value;
    refused += !c.found && !c.value.empty();
  }
  d.log.Close();
  EXPECT_EQ(d.Warnings(), refused);  // once per shape, not per look-up
}

// The element movie of a replacement: 576 x 288 units give an 80 x 40
// pixel drawing in a 1600 x 800 twip movie with the offsets the player
// reads; turned by a quarter the offsets swap and the rotation is cleared.
TEST(ReplacementShapes, ElementMovieTellsWhereTheDrawingSits) {
  Deck d;
  d.Write("replshapes/wmf_out_002.wmf", Placeable(576, 288));
  struct Case {
    uint32_t rotation;
    int x, y, w, h;
  };
  // The shape's box is 576 x 288 units at (720, 1440): 100, 200, 80, 40 px.
  // Turned by a quarter, its drawing box is the transposed anchor (200,
  // 100, 40, 80) and the exchange brings the offsets back to the box.
  std::vector<std::unique_ptr<Shape>> shapes;
  for (const Case& c : {Case{0, 100, 200, 80, 40}, Case{90u * 65536, 100, 200, 80, 40}}) {
    shapes.push_back(d.TaggedShape(c.rotation ? 21 : 20, "replshapes\\wmf_out_002.wmf"));
    Shape* shape = shapes.back().get();
    shape->SetBounds({720, 1440, 720 + 576, 1440 + 288});
    shape->SetProperty(4, c.rotation);
    ASSERT_TRUE(FindReplacementPicture(*shape, &d.p, d.slide.get()));
    d.p.slideMovieMode = false;
    ASSERT_TRUE(ExportReplacementShape(*shape, &d.p, d.slide.get(), nullptr, nullptr));
    uint32_t rotation = 1;
    shape->GetProperty(4, rotation);
    EXPECT_EQ(rotation, 0u);
    std::ifstream in(GenerateFileName(*shape, &d.p, d.slide.get(), 0), std::ios::binary);
    ASSERT_TRUE(in);
    const swfread::Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SwfBitReader r(movie, 8);
    const int n = int(r.UB(5));
    const int xmin = r.SB(n), xmax = r.SB(n), ymin = r.SB(n), ymax = r.SB(n);
    EXPECT_EQ(xmax - xmin, 1600);
    EXPECT_EQ(ymax - ymin, 800);
    // The DoAction: name, value, SetVariable for X, Y, W and H in turn.
    std::vector<int> values;
    for (auto& [code, body] : swfread::SplitTags(movie, 8 + (5 + 4 * n + 7) / 8 + 4)) {
      if (code != 12) continue;
      for (size_t at = 0; at + 3 < body.size();) {
        const int action = body[at];
        if (action < 0x80) {
          ++at;
          continue;
        }
        const int length = Le16(body.data() + at + 1);
        if (action == 0x96 && body[at + 3] == 7)
          values.push_back(
              int32_t(Le32(body.data() + at + 4)));
        at += 3 + size_t(length);
      }
    }
    const int x = c.x + c.w / 2 - 40, y = c.y + c.h / 2 - 20;
    EXPECT_EQ(values, (std::vector<int>{x, y, 80, 40})) << c.rotation;
  }
}

// In a slide or group movie the drawing and its placement join the list,
// each replacement under an id of its own from the writer's counter.
TEST(ReplacementShapes, ListModeAddsTheDrawingAndItsPlacement) {
  Deck d;
  d.Write("r.wmf", Placeable(576, 288));
  List elements;
  auto first = d.TaggedShape(30, "r.wmf");
  auto second = d.TaggedShape(31, "r.wmf");
  Export2SWF(*first, &d.p, d.slide.get(), &elements);
  Export2SWF(*second, &d.p, d.slide.get(), &elements);
  std::vector<int> ids, placed;
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>()) {
    for (auto& [code, body] : swfread::SplitTags(swfread::TagBytes(*item->GetTag()))) {
      if (code == 39) ids.push_back(Le16(body.data()));
      if (code == 26) placed.push_back(swfread::ReadPlace(body).id);
    }
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(placed, ids);
  EXPECT_EQ(first->GetDepth(), Shape::kFirstDepth + 2);
}

// A group movie with two replacements defines each drawing once, under ids
// of their own.
TEST(ReplacementShapes, GroupMovieDefinesEachReplacementOnce) {
  Deck d;
  d.Write("r.wmf", Placeable(576, 288));
  GroupShape group(40, Shape::kGroupFlag, 0);
  group.SetGroupCoordinates(0, 0, 1152, 288);
  group.SetAnchor(0, 0, 1152, 288);
  auto a = d.TaggedShape(41, "r.wmf");
  auto b = d.TaggedShape(42, "r.wmf");
  b->SetBounds({576, 0, 1152, 288});
  group.GetChildren()->Add(std::move(a));
  group.GetChildren()->Add(std::move(b));
  List elements;
  Export2SWF(group, &d.p, d.slide.get(), &elements);
  std::map<int, int> defined;
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>())
    for (auto& [code, body] : swfread::SplitTags(swfread::TagBytes(*item->GetTag())))
      if (code == 39)
        for (auto& [inner, innerBody] : swfread::SpriteTags(body))
          if (inner == 39) ++defined[Le16(innerBody.data())];
  ASSERT_EQ(defined.size(), 2u);
  for (auto [id, count] : defined) EXPECT_EQ(count, 1) << id;
}

}  // namespace
