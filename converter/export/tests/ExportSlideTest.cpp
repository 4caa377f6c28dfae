#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "converter/export/PresentationModel.h"
#include "converter/reader/tests/PptBuilder.h"
#include "converter/shapes/ShapeExport.h"

namespace {

namespace fs = std::filesystem;
using namespace pptfix;

std::string Scratch(const std::string& name) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// A slide with one text shape of the given shape id whose slide-show
// information carries the given transition flags.
Bytes SlideWithFlags(const std::u16string& title, uint32_t flags, uint32_t shapeId) {
  Bytes shape = Cont(0xF004, {Rec(0xF00A, U32s({shapeId, 0}), 1, 2),
                              Cont(0xF00D, {TextHeader(0), TextChars(title)})});
  Bytes drawing = Cont(0x040C, {Cont(0xF002, {Cont(0xF003, {shape})})});
  Bytes slide = Cont(0x03EE, {SlideAtom(1, 0x80000000), drawing});
  Bytes info = Rec(0x03F9, U32s({0, 0, flags, 0}));
  Bytes body(slide.begin() + 8, slide.end());
  body.insert(body.end(), info.begin(), info.end());
  return Rec(0x03EE, body, 0, 0xF);
}

constexpr uint32_t kFirstShape = 1025, kSecondShape = 2049;

// Two slides, ids 256 and 257, with the given transition flags.
std::string Deck(const std::string& folder, uint32_t first, uint32_t second) {
  Edit e;
  Bytes list = Cat({SlidePersist(2, 256), SlidePersist(3, 257)});
  e.objects[1] = Document({Rec(0x0FF0, list, 0, 0xF)});
  e.objects[2] = SlideWithFlags(u"One", first, kFirstShape);
  e.objects[3] = SlideWithFlags(u"Two", second, kSecondShape);
  const Bytes bytes = BuildFile(BuildDocument({e}));
  const std::string path = folder + "/deck.ppt";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Each slide the run exports gets its movie; a hidden slide gets none,
// unless every slide is hidden. The fill colours its shapes recorded are
// used up by the slide's own timeline: the shapes of every slide are
// exported before the first timeline runs, so a later slide's colours stay
// until its turn.
TEST(ExportSlide, WritesTheMovieOfEachListedSlide) {
  constexpr uint32_t kHidden = 0x40000;
  struct Row {
    uint32_t first, second;
    bool firstMovie, secondMovie;
  };
  const Row rows[] = {{0, kHidden, true, false}, {kHidden, kHidden, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.second == row.first ? "all hidden" : "one hidden");
    const std::string folder = Scratch("export-slide");
    PresentationModel model;
    ASSERT_TRUE(model.Import(Deck(folder, row.first, row.second), folder + "/out"));
    ClearShapeFillColors();
    ShapeFillColors()[7] = 3;  // no shape of the deck
    ShapeFillColors()[kFirstShape] = 0xFF;
    ShapeFillColors()[kSecondShape] = 0xFF00;
    ASSERT_EQ(model.GetSlideCount(), 2);
    model.ExportSlide(0);
    EXPECT_EQ(ShapeFillColors().count(kFirstShape), 0u);
    ASSERT_EQ(ShapeFillColors().count(kSecondShape), 1u);
    EXPECT_EQ(ShapeFillColors()[kSecondShape], 0xFF00u);
    model.ExportSlide(1);
    EXPECT_EQ(fs::exists(folder + "/out/slide_00000256.swf"), row.firstMovie);
    EXPECT_EQ(fs::exists(folder + "/out/slide_00000257.swf"), row.secondMovie);
    // A hidden slide has no timeline and leaves its colours alone.
    EXPECT_EQ(ShapeFillColors().count(kSecondShape), row.secondMovie ? 0u : 1u);
    EXPECT_EQ(ShapeFillColors().count(7), 1u);
  }
}

}  // namespace
