// Shape pictures: the replacement settings read from the pre-conversion
// bits, the background taken out through QvTools, and the numbering tags
// that a run with nothing to replace leaves behind (none).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/ByteOrder.h"
#include "shared/Settings.h"
#include "staging/tests/StagingFixtures.h"

namespace pp = platform::powerpoint;
namespace fs = std::filesystem;

namespace {

using stagingtest::Bytes;
using stagingtest::Engine;
using stagingtest::StagingContentTest;
using stagingtest::Write;

// Runs the shape replacement steps of an engine one by one on decks in memory and checks what they
// leave on shapes, slides and disk. A test hands over its deck and target folder through Use and
// its digits through Config, and then calls the step. Where the tool library matters, InstallPath
// is written and the settings caches are reset before the step, so that it looks in the folder
// just prepared. The helpers here put together the bytes of a small metafile as input for the
// background test.
std::string U16(uint16_t v) {
  std::string s;
  platform::base::Put16(s, v);
  return s;
}
std::string U32(uint32_t v) {
  std::string s;
  platform::base::Put32(s, v);
  return s;
}

// A placeable metafile whose first record fills a polygon (the slide's
// background as an export draws it).
std::string Metafile() {
  // A count of four points and four pairs of 16-bit coordinates: 2 + 16 = 18 bytes.
  std::string polygon = U16(4);
  for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 80}, {0, 80}})
    polygon += U16(uint16_t(x)) + U16(uint16_t(y));
  // A record gives its length in 16-bit words, itself included: 3 words of length and function
  // plus 18 / 2 = 9 make 12. The second record, 3 words long with function 0, ends the list.
  std::string records = U32(uint32_t(3 + polygon.size() / 2)) + U16(0x0324) + polygon + U32(3) + U16(0);
  std::string head = U32(0x9AC6CDD7) + std::string(18, '\0');
  head +=
      U16(1) + U16(9) + U16(0x0300) + U32(uint32_t((40 + records.size()) / 2)) + U16(0) + U32(64) + U16(0);
  return head + records;
}

class ShapeConversionTest : public StagingContentTest {};

// Digits map to settings by position. 2 turns a setting on with solid fill, 1 turns it on, and
// others leave it off, so "3x2" sets the third alone; a short text leaves the rest off.
TEST_F(ShapeConversionTest, ThePreConversionBitsChooseWhatIsReplaced) {
  struct Case {
    const char16_t* bits;
    const char* expected;  // per setting: "-" off, "1" on, "2" on with solid fill first
  } cases[] = {{u"21000", "21---"}, {u"12121", "12121"}, {u"00000", "-----"},
               {u"1", "1----"},     {u"", "-----"},      {u"3x2", "--2--"}};
  for (const Case& c : cases) {
    // A fresh engine for each case, so that no setting carries over from the case before.
    Engine e;
    e.Config().preconvertBits = c.bits;
    e.ReadReplacementSettings();
    std::string got;
    for (int i = 0; i < 5; ++i)
      got += !e.Replacement()[i].first ? '-' : e.Replacement()[i].second ? '2' : '1';
    EXPECT_EQ(got, c.expected) << WideToUtf8(c.bits);
  }
}

TEST_F(ShapeConversionTest, TheBackgroundIsTakenOutThroughQvTools) {
  Write(dir_ / "in.wmf", Metafile());
  Engine e;
  // No QvTools in the installation: no picture.
  fs::create_directories(dir_ / "empty/bin");
  WriteAddInSetting(u"InstallPath", Path("empty"));
  ResetSettingsCaches();
  EXPECT_FALSE(e.StripBackground(Path("in.wmf"), Path("out.wmf")));
  EXPECT_FALSE(fs::exists(dir_ / "out.wmf"));

  fs::create_directories(dir_ / "install/bin");
  fs::create_symlink(fs::path(FW_TEST_TREE) / "bin/QvTools.so", dir_ / "install/bin/QvTools.so");
  WriteAddInSetting(u"InstallPath", Path("install"));
  ResetSettingsCaches();
  ASSERT_TRUE(e.StripBackground(Path("in.wmf"), Path("out.wmf")));
  const std::string out = Bytes(dir_ / "out.wmf");
  // Same length but other bytes: the fill is changed in place and no record is cut out.
  EXPECT_EQ(out.size(), Metafile().size());
  EXPECT_NE(out, Metafile()) << "the first fill paints nothing now";
}

TEST_F(ShapeConversionTest, AMissingStripBackToolStopsTheRunWithAMessage) {
  fs::create_directories(dir_ / "empty/bin");
  WriteAddInSetting(u"InstallPath", Path("empty"));
  ResetSettingsCaches();
  auto p = NewPresentation(u"Deck.ppt");
  auto slide = p->AddSlide(1, 12);
  slide->AddShape(pp::kAutoShape, u"");
  slide->AddShape(15, u"");  // WordArt, to be replaced
  Engine e;
  e.Use(p, Folder());
  e.Config().preconvertBits = u"10000";
  // The answer is queued before the run, because the message opens inside ConvertShapes.
  Script().Then(platform::ui::UiStep::Click(platform::ui::kIdOk));
  EXPECT_FALSE(e.ConvertShapes()) << "no silent success";
  EXPECT_EQ(Script().Opened().size(), 1u) << "the author is told why";
  ExpectScriptUsedUp();
  EXPECT_EQ(p->Slides().size(), 1u) << "no scratch slide stays";
  EXPECT_EQ(slide->Shapes()[1]->GetTags().Get(u"_QVSHREPL_"), u"");
  // With nothing to replace the tool is not needed.
  e.Config().preconvertBits = u"00000";
  EXPECT_TRUE(e.ConvertShapes());
}

// The shadow and the 3-D effect make shapes that other digits could choose. Both runs share one
// deck, so a tag left by the first would show in the second.
TEST_F(ShapeConversionTest, NothingChosenLeavesNoTagsAndNoScratchSlides) {
  auto p = NewPresentation(u"Deck.ppt");
  for (int i = 0; i < 2; ++i) {
    auto slide = p->AddSlide(i + 1, 12);
    slide->AddShape(pp::kAutoShape, u"")->shadowVisible = true;
    slide->AddShape(15, u"");  // WordArt
    slide->AddShape(pp::kLine, u"")->threeDVisible = true;
  }
  for (const char16_t* bits : {u"00000", u""}) {
    Engine e;
    e.Use(p, Folder());
    e.Config().preconvertBits = bits;
    ASSERT_TRUE(e.ConvertShapes());
    EXPECT_EQ(p->Slides().size(), 2u);
    for (const auto& slide : p->Slides())
      for (const auto& shape : slide->Shapes()) {
        EXPECT_EQ(shape->GetTags().Get(u"_QVSHREPLID_"), u"") << "the numbers are removed in the third pass";
        EXPECT_EQ(shape->GetTags().Get(u"_QVSHREPL_"), u"");
      }
    EXPECT_FALSE(fs::exists(dir_ / "replshapes"));
  }
}

}  // namespace
