// The image page: default and clamped margins, "Fit to entire slide", and
// Finish: one title-only slide per picture, the picture fitted into the
// box and centred, in the stand-in and in the saved file.
#include "media/DImportImagePage.h"
#include "media/DImportWizard.h"
#include "media/DMarginPreview.h"
#include "media/ImportRowList.h"
#include "media/MediaResources.h"
#include "media/tests/MediaTestSupport.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace mtest {
namespace {

// Drives the wizard in image mode, from choosing pictures through the image page to Finish, and
// checks the margins shown and the slides made. ToImagePage queues the steps that both pages need,
// each test adds its own, and Run then plays them in the modal wizard. Checks on the open page sit
// in Do callbacks, which look at the result of the step before and return the next step. The deck
// is examined after Run, and in two tests again from the saved file.
class ImageImportTest : public MediaTest {
protected:
  // Browse the pictures, then Next to the image page.
  void ToImagePage(std::vector<std::u16string> pictures) {
    driver->Step(UiStep::Click(kBrowseId)).Pick(std::move(pictures));
    driver->Step(UiStep::Click(kWizardNextId));
  }
  intptr_t Run() {
    DImportWizard wizard(nullptr);
    wizard.SetMode(kImportImages);
    return wizard.DoModal();
  }
  // Gives the texts as left, top, right, bottom; the expected lists below use the same order. The
  // edits belong to the page inside the frame, hence the deep search.
  static std::vector<std::string> Margins(ui::Dialog& d) {
    std::vector<std::string> out;
    for (int id : {kLeftEditId, kTopEditId, kRightEditId, kBottomEditId})
      out.push_back(WideToUtf8(d.FindDeep(id)->Text()));
    return out;
  }
  // The cast is unchecked, so the number must be that of a spin control on the page being shown.
  static int SpinMax(ui::Dialog& d, int id) { return static_cast<ui::RangeControl*>(d.FindDeep(id))->Max(); }
  // Returns the first picture in shape order, or null when the slide has none.
  std::shared_ptr<pp::Shape> PictureOf(const pp::Slide& s) {
    for (const auto& shape : s.Shapes())
      if (shape->Type() == pp::kPicture) return shape;
    return nullptr;
  }
  // The fallback text tells a slide without a title shape from one whose title is empty.
  std::u16string TitleOf(const pp::Slide& s) {
    for (const auto& shape : s.Shapes())
      if (shape->isTitle) return shape->text;
    return u"(none)";
  }
};

// The pictures are chosen as wide, small, tall but the slides come in name order, each titled with
// the prefix and the file name without its extension.
TEST_F(ImageImportTest, EachPictureBecomesATitleOnlySlideFittedAndCentredInTheBox) {
  NewDeck(2);
  WritePicture(File("wide.png"), 2000, 1000);
  WritePicture(File("small.png"), 100, 100);
  WritePicture(File("tall.png"), 300, 800);
  ToImagePage({W(File("wide.png")), W(File("small.png")), W(File("tall.png"))});
  driver->Step(UiStep::Type(kTitlePrefixId, u"ABC"));
  driver->Step(UiStep::Click(kWizardNextId));  // Finish
  driver->Step(UiStep::Enter());               // the count
  EXPECT_EQ(Run(), ui::kIdOk);
  ExpectDriverDone();
  ASSERT_EQ(driver->messages.size(), 1u);
  EXPECT_EQ(driver->messages[0], u"Imported 3 image(s).");
  ASSERT_EQ(deck->Slides().size(), 5u);
  struct Want {
    const char16_t* title;
    double left, top, width, height;
  };
  // The box is 620 x 390 at (50, 100); pictures are never enlarged.
  const Want want[] = {{u"ABCsmall", 310, 245, 100, 100},
                       {u"ABCtall", 286.875, 100, 146.25, 390},
                       {u"ABCwide", 50, 140, 620, 310}};
  for (size_t i = 0; i < 3; ++i) {
    // The deck's own two slides come first; the new ones are appended after them.
    const pp::Slide& s = *deck->Slides()[2 + i];
    SCOPED_TRACE(WideToUtf8(want[i].title));
    // 11 is PowerPoint's layout with a title only.
    EXPECT_EQ(s.layout, 11);
    EXPECT_EQ(TitleOf(s), want[i].title);
    auto picture = PictureOf(s);
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->left, want[i].left, 0.1);
    EXPECT_NEAR(picture->top, want[i].top, 0.1);
    EXPECT_NEAR(picture->width, want[i].width, 0.1);
    EXPECT_NEAR(picture->height, want[i].height, 0.1);
  }
  EXPECT_EQ(TitleOf(*deck->Slides()[0]), u"Title 1");

  // A save keeps the new slides (other readers count the pictures below).
  platform::com::ErrorInfo e;
  ASSERT_EQ(deck->Save(&e), platform::com::S_OK) << WideToUtf8(e.description);
  // A separate application object reads the file back, so the check does not see the deck still in
  // memory.
  auto again = std::make_shared<pp::Application>()->Open(W(dir / "Deck.ppt"), true, false);
  ASSERT_EQ(again->Slides().size(), 5u);
  EXPECT_EQ(TitleOf(*again->Slides()[4]), u"ABCwide");
}

TEST_F(ImageImportTest, APictureThatCannotBeInsertedLeavesNoEmptySlideAndSaysWhich) {
  NewDeck(1);
  WritePicture(File("a.png"), 50, 50);
  // The file exists and has a picture's extension, so it passes the file page and fails only when
  // it is inserted.
  WriteBytes(File("b.png"), "not a picture at all");
  WritePicture(File("c.png"), 50, 50);
  ToImagePage({W(File("a.png")), W(File("b.png")), W(File("c.png"))});
  driver->Step(UiStep::Click(kWizardNextId));  // Finish: a is placed, b fails
  driver->Step(UiStep::Enter());               // the message
  driver->Do([&](ui::Dialog& d) {
    // The wizard stays on the image page with what is left to import.
    auto& wizard = static_cast<DImportWizard&>(d);
    EXPECT_EQ(wizard.CurrentPage(), wizard.ImagePage());
    ImportRowList* rows = PeekImportRows(wizard);
    // The placed picture has left the list; b, which failed, and c, which was not tried, remain.
    // Another Finish would thus not import a twice.
    EXPECT_TRUE(rows && rows->RowCount() == 2 && rows->At(0)[0] == u"b");
    return UiStep::Click(kWizardCancelId);
  });
  // The result is Cancel although one picture was imported, and that slide stays in the deck.
  EXPECT_EQ(Run(), ui::kIdCancel);
  ExpectDriverDone();
  ASSERT_EQ(driver->messages.size(), 1u);
  // One box reports both the full path of the failing file and the number placed before it.
  EXPECT_NE(driver->messages[0].find(W(File("b.png"))), std::u16string::npos)
      << WideToUtf8(driver->messages[0]);
  EXPECT_NE(driver->messages[0].find(u"Imported 1 image(s)."), std::u16string::npos);
  // The original slide and the one for a; the slide begun for b must be gone.
  ASSERT_EQ(deck->Slides().size(), 2u);
  EXPECT_NE(PictureOf(*deck->Slides()[1]), nullptr);
}

// A default margin gives way to a quarter of the slide when that is smaller. On 80 x 120 this
// makes 80 / 4 = 20 at the sides and 120 / 4 = 30 above and below, while on 720 x 540 the quarters
// are larger and the defaults stand.
TEST_F(ImageImportTest, MarginsStartAtTheDefaultsAndOppositeMarginsLeaveRoomForThePicture) {
  struct Case {
    double width, height;
    std::vector<std::string> margins;  // left, top, right, bottom
  };
  // A narrow slide: a quarter of its width left and right; a low one: a
  // quarter of its height above and below.
  for (const Case& c : {Case{720, 540, {"50", "100", "50", "50"}}, Case{80, 120, {"20", "30", "20", "30"}},
                        Case{720, 100, {"50", "25", "50", "25"}}}) {
    SCOPED_TRACE(c.width);
    NewDeck(1, c.width, c.height);
    WritePicture(File("p.png"), 10, 10);
    ToImagePage({W(File("p.png"))});
    driver->Do([&](ui::Dialog& d) {
      EXPECT_EQ(Margins(d), c.margins);
      // The limit is the width less the margin opposite, 720 - 50 = 670. Left and right are equal
      // in each case, so margins[0] can stand for either.
      EXPECT_EQ(SpinMax(d, kLeftSpinId), int(c.width) - std::stoi(c.margins[0]));
      return UiStep::Click(kWizardCancelId);
    });
    Run();
    app->Close(deck.get());
  }
  deck.reset();
  NewDeck(1);
  WritePicture(File("p.png"), 10, 10);
  ToImagePage({W(File("p.png"))});
  driver->Step(UiStep::Type(kLeftEditId, u"700"));
  driver->Do([&](ui::Dialog& d) {
    // At least 25 points stay free for the picture: 720 - 50 - 25 = 645, so the typed 700 is cut
    // to that. The right spin's limit then follows the new left margin, 720 - 645 = 75.
    EXPECT_EQ(Margins(d), (std::vector<std::string>{"645", "100", "50", "50"}));
    EXPECT_EQ(SpinMax(d, kRightSpinId), 75);
    return UiStep::Type(kTopEditId, u"x");  // not a number: 0
  });
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Margins(d)[1], "0");
    return UiStep::SetPos(kBottomSpinId, 200);  // the arrows write the edit
  });
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Margins(d)[3], "200");
    return UiStep::Click(kWizardCancelId);
  });
  Run();
  ExpectDriverDone();
}

TEST_F(ImageImportTest, FitToEntireSlideUsesTheWholeSlideAndWinsAtASecondShowing) {
  NewDeck(1);
  // Twice the slide in both directions, so at half size it fills 720 x 540 exactly with no strip
  // left over.
  WritePicture(File("p.png"), 1440, 1080);
  ToImagePage({W(File("p.png"))});
  driver->Step(UiStep::Type(kLeftEditId, u"30"));
  driver->Step(UiStep::Click(kFitToSlideId));
  driver->Do([&](ui::Dialog& d) {
    // Ticking the box shows zeros and locks the edits, but the typed margins are kept: unticking
    // below brings back the 30.
    EXPECT_EQ(Margins(d), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_FALSE(d.FindDeep(kLeftEditId)->IsEnabled());
    return UiStep::Click(kFitToSlideId);
  });
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Margins(d), (std::vector<std::string>{"30", "100", "50", "50"}));
    EXPECT_TRUE(d.FindDeep(kLeftEditId)->IsEnabled());
    return UiStep::Click(kFitToSlideId);
  });
  // Leaves the page with the box ticked and shows it again. The second showing must keep the tick
  // and the zeros and not fall back to the margins.
  driver->Step(UiStep::Click(kWizardPreviousId));
  driver->Step(UiStep::Click(kWizardNextId));
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Margins(d), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(static_cast<ui::Button*>(d.FindDeep(kFitToSlideId))->Check(), 1);
    return UiStep::Click(kWizardNextId);
  });
  driver->Step(UiStep::Enter());
  EXPECT_EQ(Run(), ui::kIdOk);
  ExpectDriverDone();
  auto picture = PictureOf(*deck->Slides()[1]);
  ASSERT_NE(picture, nullptr);
  EXPECT_NEAR(picture->left, 0, 0.1);
  EXPECT_NEAR(picture->top, 0, 0.1);
  EXPECT_NEAR(picture->width, 720, 0.1);
  EXPECT_NEAR(picture->height, 540, 0.1);
}

// ---- A real deck, read back by other readers.

TEST_F(ImageImportTest, OnACorpusDeckTheSavedFileOpensElsewhereWithTheNewSlidesAndPictures) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::PoiInstalled() && fw_test::Installed("soffice"),
                          "needs java, Apache POI and LibreOffice");
  ASSERT_TRUE(OpenCorpusDeck());
  const size_t before = deck->Slides().size();
  for (const char* n : {"one.png", "two.png", "three.png"}) WritePicture(File(n), 200, 100);
  ToImagePage({W(File("one.png")), W(File("two.png")), W(File("three.png"))});
  driver->Step(UiStep::Click(kWizardNextId));
  driver->Step(UiStep::Enter());
  EXPECT_EQ(Run(), ui::kIdOk);
  ExpectDriverDone();
  ASSERT_EQ(deck->Slides().size(), before + 3);
  platform::com::ErrorInfo e;
  ASSERT_EQ(deck->Save(&e), platform::com::S_OK) << WideToUtf8(e.description);
  const std::string path = (dir / "Deck.ppt").string();

  {
    const std::string tools = std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/";
    const std::vector<std::string> sources{tools + "PptMediaCheck.java", tools + "PptEditCheck.java"};
    const fw_test::JavaRun edits = fw_test::PoiRun(sources, "PptEditCheck", {path});
    ASSERT_EQ(edits.rc, 0) << edits.output;
    std::istringstream slidesIn(edits.output);
    std::string line;
    // Adds 1 for each output line that starts with "slide ", which gives the number of slides that
    // the other reader found.
    size_t slides = 0;
    while (std::getline(slidesIn, line)) slides += line.rfind("slide ", 0) == 0;
    EXPECT_EQ(slides, before + 3);
    const fw_test::JavaRun media = fw_test::PoiRun(sources, "PptMediaCheck", {path});
    ASSERT_EQ(media.rc, 0) << media.output;
    std::istringstream picturesIn(media.output);
    // A set, because a slide with several pictures gives several lines. The number is cut out
    // between the prefix and the next space, so a line starting "picture 7 " yields "7".
    std::set<std::string> onSlides;
    while (std::getline(picturesIn, line))
      if (line.rfind("picture ", 0) == 0) onSlides.insert(line.substr(8, line.find(' ', 8) - 8));
    // The new slides, counted from 1, are the three after the deck's own. Corpus slides may have
    // pictures too, so only these three are looked up.
    for (size_t n = before + 1; n <= before + 3; ++n) EXPECT_TRUE(onSlides.count(std::to_string(n))) << n;
  }
  {
    // One input gives one result; an empty path means that the conversion produced no PDF.
    const fs::path pdf = fw_test::OfficeConvert({path}, "pdf", dir / "office").front();
    EXPECT_FALSE(pdf.empty()) << "LibreOffice opens the saved deck";
  }
}

}  // namespace
}  // namespace mtest
