/*
 * Builds a four-slide binary deck in memory, writes it to a scratch folder and imports it through
 * PresentationModel. One test imports through Cyrillic paths and then asks for slides by position;
 * the other expects a path with a byte that is not UTF-8 to raise a WException and leave the model
 * without slides. SlideWithTransition and FourSlides make the bytes, and Write puts them on disk.
 */
#include "converter/export/PresentationModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "converter/base/WException.h"
#include "converter/reader/tests/PptBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace pptfix;

// A slide whose slide-show information carries the given transition flags.
Bytes SlideWithTransition(const std::u16string& title, uint32_t flags) {
  Bytes slide = SlideWithText(0, title);
  Bytes info = Rec(0x03F9, U32s({0, 0, flags, 0}));
  // The container's children are its atom, its drawing and this record.
  Bytes body(slide.begin() + 8, slide.end());
  body.insert(body.end(), info.begin(), info.end());
  // The old eight-byte header was cut off above, so Rec writes a new one for the longer body.
  return Rec(0x03EE, body, 0, 0xF);
}

// Four slides, the second and the fourth hidden in the slide show.
Bytes FourSlides() {
  Edit e;
  Bytes list;
  for (uint32_t i = 0; i < 4; ++i) {
    // Persist ids 2 to 5 must match the keys of e.objects below; the slide ids run from 256 to
    // 259.
    Bytes p = SlidePersist(2 + i, 256 + i);
    list.insert(list.end(), p.begin(), p.end());
  }
  e.objects[1] = Document({Rec(0x0FF0, list, 0, 0xF)});
  // The first slide has no slide-show record and the third has one with zero flags, so both forms
  // of a visible slide are covered.
  e.objects[2] = SlideWithText(0, u"One");
  e.objects[3] = SlideWithTransition(u"Two", 0x40000);
  e.objects[4] = SlideWithTransition(u"Three", 0);
  e.objects[5] = SlideWithTransition(u"Four", 0x40000);
  return BuildFile(BuildDocument({e}));
}

std::string Scratch(const std::string& name) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  // Removes what an earlier run left, since the tests check which folders an import makes.
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The run's paths are native UTF-8, whatever the active code page holds;
// the run asks for slides by position, in and out of range.
TEST(PresentationModel, ImportsFromUtf8PathsAndFindsSlidesByPosition) {
  const std::string folder = Scratch("model") + "/Доклад";
  fs::create_directories(folder);
  const std::string deck = folder + "/Слайды.ppt";
  Write(deck, FourSlides());
  PresentationModel model;
  ASSERT_TRUE(model.Import(deck, folder + "/Выход"));
  EXPECT_EQ(model.GetExportFolder(), folder + "/Выход");
  EXPECT_TRUE(fs::is_directory(folder + "/Выход"));
  ASSERT_EQ(model.GetSlideCount(), 4);
  const bool hidden[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.IsSlideHidden(i), hidden[i]) << i;
  // The valid positions are 0 to 3, so -1 and 4 lie just outside.
  for (int i : {-1, 4}) {
    EXPECT_FALSE(model.IsSlideHidden(i));
    EXPECT_FALSE(model.SlideHasAnimations(i));
  }
}

TEST(PresentationModel, APathThatIsNotUtf8IsRefusedByName) {
  const std::string folder = Scratch("model-bytes");
  const std::string deck = folder + "/deck\xff.ppt";
  Write(deck, FourSlides());
  const std::pair<std::string, std::string> cases[] = {
      {deck, "The presentation path cannot be used: its name is not UTF-8 text"},
      {folder + "/deck.ppt", "The output folder cannot be used: its name is not UTF-8 text"},
  };
  // This deck's name is valid, so the second case can fail only on its output folder.
  Write(folder + "/deck.ppt", FourSlides());
  for (const auto& [path, message] : cases) {
    PresentationModel model;
    try {
      model.Import(path, path == deck ? folder + "/out" : folder + "/out\xff");
      ADD_FAILURE() << "imported " << path;
    } catch (WException& e) {
      EXPECT_EQ(e.GetMessage(), message);
      EXPECT_EQ(e.GetStack(), "Presentation::Import");
    }
    EXPECT_EQ(model.GetSlideCount(), 0);
  }
  EXPECT_FALSE(fs::exists(folder + "/out\xff"));
}

}  // namespace
