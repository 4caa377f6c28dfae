// Slide pictures: a one-slide copy rendered by LibreOffice Impress where it
// is installed, scaled to the size asked; clear failures everywhere else.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/codepage/CodePage.h"
#include "platform/imaging/Codecs.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/SlideExport.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;
using com::Variant;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;

namespace {

// Uses a subfolder of its own, so these pictures and decks stay apart from those of the other
// slide tests. It is emptied first, which the check that no picture was written depends on.
std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "export" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// The sample deck (two slides or more), copied where the test may write.
std::string Sample(const std::string& dir) {
  fs::path to = fs::path(dir) / "sample.ppt";
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", to);
  return to.string();
}

// Goes through member 2025, Export, with its arguments by position: path, filter name, width,
// height. The HRESULT is handed back instead of being thrown, so the tests can tell a bad argument
// from a failed rendering.
com::HRESULT Export(const std::shared_ptr<pp::Slide>& slide, const std::string& path,
                    const std::u16string& filter, int32_t w, int32_t h, com::ErrorInfo* error) {
  return com::InvokeId(
      slide, 2025, com::CallKind::Method,
      {Variant::Text(Utf8ToUtf16(path)), Variant::Text(filter), Variant::I4(w), Variant::I4(h)}, nullptr,
      error);
}

// The program setting is shared by the whole process. The destructor calls the setter again, so
// the choice does not reach past the block even if a check leaves it early.
struct OfficeOverride {
  explicit OfficeOverride(const std::string& program) { pp::SetOfficeProgramForTests(program); }
  ~OfficeOverride() { pp::SetOfficeProgramForTests(""); }
};

}  // namespace

TEST(SlideExport, FailuresAreClearAndWriteNothing) {
  std::string dir = Dir("errors");
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(Sample(dir)), false, false);
  auto slide = p->Slides().at(0);
  std::string out = dir + "/slide.png";
  com::ErrorInfo error;
  {
    // The folder was just emptied, so this program cannot exist and the outcome is the same on
    // machines with and without LibreOffice.
    OfficeOverride none(dir + "/no-such-soffice");
    EXPECT_EQ(Export(slide, out, u"PNG", 0, 0, &error), com::E_FAIL);
    EXPECT_NE(Utf16ToUtf8(error.description).find("LibreOffice"), std::string::npos)
        << Utf16ToUtf8(error.description);
  }
  // An unknown filter is an argument error, not a rendering failure, and is expected whether or
  // not LibreOffice is installed.
  EXPECT_EQ(Export(slide, out, u"bmp", 0, 0, &error), com::E_INVALIDARG);
  // This presentation was added in memory and has no file behind it.
  auto unsaved = app->Add(false)->AddSlide(1, 12);
  EXPECT_EQ(Export(unsaved, out, u"png", 0, 0, &error), com::E_FAIL);
  // The attempts above share one output path, so a partial picture left by one of them would be
  // found here.
  EXPECT_FALSE(fs::exists(out));
}

TEST(SlideExport, LibreOfficeRendersTheOneSlideAtTheSizeAsked) {
  FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  std::string dir = Dir("render");
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(Sample(dir)), false, false);
  ASSERT_GE(p->Slides().size(), 2u);
  com::ErrorInfo error;
  std::string first = dir + "/first.png", second = dir + "/second.png";
  // The filter name is given in small letters here and in capitals below; both must work.
  ASSERT_EQ(Export(p->Slides()[0], first, u"png", 320, 240, &error), com::S_OK)
      << Utf16ToUtf8(error.description);
  ASSERT_EQ(Export(p->Slides()[1], second, u"PNG", 320, 240, &error), com::S_OK)
      << Utf16ToUtf8(error.description);
  auto a = platform::imaging::LoadImageFile(first), b = platform::imaging::LoadImageFile(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Width(), 320);
  EXPECT_EQ(a->Height(), 240);
  bool differ = false;
  // Samples one pixel in 16 and stops at the first difference. A pixel that cannot be read counts
  // as equal, so a broken picture cannot pass as a different one.
  for (int y = 0; y < 240 && !differ; y += 4)
    for (int x = 0; x < 320 && !differ; x += 4) {
      uint32_t pa = 0, pb = 0;
      differ = a->GetPixel(x, y, pa) && b->GetPixel(x, y, pb) && pa != pb;
    }
  EXPECT_TRUE(differ) << "the second slide's picture shows the second slide";

  // A width alone: the height follows the slide's proportions.
  std::string jpeg = dir + "/second.jpg";
  ASSERT_EQ(Export(p->Slides()[1], jpeg, u"jpg", 400, -1, &error), com::S_OK)
      << Utf16ToUtf8(error.description);
  auto c = platform::imaging::LoadImageFile(jpeg);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Width(), 400);
  // On a slide of 720 by 540 points, for example, a width of 400 gives 400 * 540 / 720 = 300.
  EXPECT_EQ(c->Height(), int(std::lround(400 * p->slideHeight / p->slideWidth)));

  std::string wmf = dir + "/second.wmf";
  ASSERT_EQ(Export(p->Slides()[1], wmf, u"wmf", -1, -1, &error), com::S_OK) << Utf16ToUtf8(error.description);
  std::vector<uint8_t> bytes = platform::imaging::ReadFileBytes(wmf);
  ASSERT_GE(bytes.size(), 22u);
  // A metafile may begin with the 22-byte placeable header, known by its four key bytes, or
  // directly with the standard header: type 1, then a header size of 9 words. Either is accepted.
  bool placeable = bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 && bytes[3] == 0x9A;
  bool plain = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 9 && bytes[3] == 0;
  EXPECT_TRUE(placeable || plain) << "a metafile";
}
