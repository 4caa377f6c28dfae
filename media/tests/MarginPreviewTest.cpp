// The margin preview: the page and box it draws, dragging the box and its
// edges within the page, and the leave timer.
#include "media/DImportImagePage.h"
#include "media/DImportWizard.h"
#include "media/DMarginPreview.h"
#include "media/MediaResources.h"
#include "media/tests/MediaTestSupport.h"

#include <algorithm>

#include "shared/SysColors.h"

namespace mtest {
namespace {

constexpr int kTop = 1, kBottom = 2, kLeft = 3, kRight = 4, kPreview = 9;

// A preview of 180 x 135 pixels with its four edits, in a dialog of its own.
class PreviewTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    for (int id : {kTop, kBottom, kLeft, kRight}) dialog.AddEdit(id);
    preview = &dialog.Add(std::make_unique<DMarginPreview>(kPreview));
    preview->SetBounds({0, 0, 180, 135});
    preview->Subclass();
    for (int id : {kTop, kBottom, kLeft, kRight})
      dialog.On(id, ui::Code::kChange, [this](const ui::Notification& n) { changes.push_back(n.id); });
  }
  void TearDown() override {
    ui::ResetTimers();
    UiTest::TearDown();
  }
  void Show(float width, float height, const char16_t* top, const char16_t* bottom, const char16_t* left,
            const char16_t* right) {
    dialog.SetItemText(kTop, top);
    dialog.SetItemText(kBottom, bottom);
    dialog.SetItemText(kLeft, left);
    dialog.SetItemText(kRight, right);
    preview->SetSlideSize(width, height);
    preview->SetMarginEdits(dialog.Get<ui::Edit>(kTop), dialog.Get<ui::Edit>(kBottom),
                            dialog.Get<ui::Edit>(kLeft), dialog.Get<ui::Edit>(kRight));
    preview->LayoutPage();
    preview->Refresh();
  }
  std::vector<std::string> Edits() {
    std::vector<std::string> out;
    for (int id : {kTop, kBottom, kLeft, kRight}) out.push_back(WideToUtf8(dialog.GetItemText(id)));
    return out;
  }
  ui::Dialog dialog;
  DMarginPreview* preview = nullptr;
  std::vector<int> changes;
};

TEST_F(PreviewTest, PageKeepsTheSlidesProportionsAndTheBoxFollowsTheMargins) {
  Show(720, 540, u"100", u"50", u"50", u"50");
  EXPECT_EQ(preview->PageRect(), (ui::Rect{12, 9, 168, 126}));
  EXPECT_EQ(preview->BoxRect(), (ui::Rect{23, 31, 157, 115}));
  const auto& bmp = *preview->Bitmap();
  EXPECT_EQ(PixelColor(bmp, 5, 60), MakeRgb(130, 130, 130));   // ground (inside the border)
  EXPECT_EQ(PixelColor(bmp, 11, 60), 0u);                      // the page's frame
  EXPECT_EQ(PixelColor(bmp, 15, 60), MakeRgb(255, 255, 255));  // page
  EXPECT_EQ(PixelColor(bmp, 0, 0), MakeRgb(160, 160, 160));    // sunken border
  int dots = 0;
  for (int x = 22; x <= 157; ++x) dots += PixelColor(bmp, x, 30) == 0;
  EXPECT_NEAR(dots, 68, 1);  // every other pixel of the box's top

  // Portrait: fitted by height.
  Show(540, 720, u"0", u"0", u"0", u"0");
  EXPECT_EQ(preview->PageRect().Height(), 135 - 24);
  EXPECT_EQ(preview->PageRect().Width(), 83);
  EXPECT_EQ(preview->BoxRect(), preview->PageRect());
  // A refresh while the preview writes the edits itself changes nothing.
  EXPECT_TRUE(changes.empty());
}

TEST_F(PreviewTest, DragsMoveTheirZoneAndStopAtThePage) {
  struct Case {
    const char* what;
    ui::Point grab, to;  // inside the control: moves outside it do not reach it
    ui::Rect box;
    std::vector<int> zero;  // edits that read 0: the box touches the page there
  };
  // Box (23, 31)-(157, 115) on the page (12, 9)-(168, 126).
  const Case cases[] = {
      {"inside, small", {90, 70}, {95, 70}, {28, 31, 162, 115}, {}},
      {"inside, to the top left", {90, 70}, {2, 2}, {12, 9, 146, 93}, {kTop, kLeft}},
      {"inside, to the bottom right", {90, 70}, {178, 133}, {34, 42, 168, 126}, {kBottom, kRight}},
      {"top edge", {90, 29}, {90, 2}, {23, 9, 157, 115}, {kTop}},
      {"top edge past the bottom", {90, 29}, {90, 130}, {23, 31, 157, 115}, {}},
      {"bottom edge", {90, 116}, {90, 133}, {23, 31, 157, 126}, {kBottom}},
      {"left edge", {21, 70}, {2, 70}, {12, 31, 157, 115}, {kLeft}},
      {"right edge", {158, 70}, {178, 70}, {23, 31, 168, 115}, {kRight}},
      {"top left corner", {21, 29}, {2, 2}, {12, 9, 157, 115}, {kTop, kLeft}},
      {"bottom right corner", {158, 116}, {178, 133}, {23, 31, 168, 126}, {kBottom, kRight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(720, 540, u"100", u"50", u"50", u"50");
    changes.clear();
    preview->PointerAt(c.grab, false);  // starts tracking
    preview->PointerAt(c.grab, false);  // finds the zone
    preview->OnLButtonDown(c.grab);
    preview->PointerAt(c.to, true);
    EXPECT_EQ(preview->BoxRect(), c.box);
    EXPECT_EQ(changes, (std::vector<int>{kTop, kBottom, kLeft, kRight}));
    for (int id : {kTop, kBottom, kLeft, kRight}) {
      bool zero = std::find(c.zero.begin(), c.zero.end(), id) != c.zero.end();
      EXPECT_EQ(dialog.GetItemText(id) == u"0", zero) << id;
    }
    // The edits now give the box back.
    preview->Refresh();
    EXPECT_EQ(preview->BoxRect(), c.box);
    ui::ResetTimers();
    preview->OnLeaveTimer();
  }
}

TEST_F(PreviewTest, HoverCursorsAndTheLeaveTimer) {
  Show(720, 540, u"100", u"50", u"50", u"50");
  preview->PointerAt({90, 70}, false);
  EXPECT_TRUE(preview->IsTracking());
  EXPECT_TRUE(preview->HasLeaveTimer());
  using C = DBufferedStatic::Cursor;
  const std::pair<ui::Point, C> spots[] = {{{90, 70}, C::kSizeAll},   {{90, 28}, C::kSizeNS},
                                           {{20, 70}, C::kSizeWE},    {{20, 28}, C::kSizeNWSE},
                                           {{158, 28}, C::kSizeNESW}, {{5, 5}, C::kArrow}};
  for (const auto& [p, cursor] : spots) {
    preview->PointerAt(p, false);
    EXPECT_EQ(preview->CurrentCursor(), cursor) << p.x << "," << p.y;
  }
  // Still inside: the timer goes on; outside: it stops and the preview
  // redraws once.
  ui::AdvanceClock(120);
  EXPECT_TRUE(preview->HasLeaveTimer());
  const int redraws = preview->Redraws();
  preview->PointerAt({300, 300}, false);
  ui::AdvanceClock(50);
  EXPECT_FALSE(preview->HasLeaveTimer());
  EXPECT_FALSE(preview->IsTracking());
  EXPECT_EQ(preview->Redraws(), redraws + 1);
}

// Through the wizard: scripted mouse steps over the image page drag the
// box, and the page clamps what the preview wrote.
class PreviewWizardTest : public MediaTest {};

TEST_F(PreviewWizardTest, MouseStepsOverTheWizardDragThePreview) {
  NewDeck(1);
  WritePicture(File("p.png"), 10, 10);
  driver->Step(UiStep::Click(kBrowseId)).Pick({W(File("p.png"))});
  driver->Step(UiStep::Click(kWizardNextId));
  ui::Point origin;
  driver->Do([&](ui::Dialog& d) {
    auto& w = static_cast<DImportWizard&>(d);
    ui::Rect page = w.PageRect(), b = w.ImagePage()->Preview().Bounds();
    // Screen point of the preview's client point (grab the right edge).
    origin = d.ClientToScreen({page.left + b.left, page.top + b.top});
    EXPECT_EQ(w.ImagePage()->Preview().PageRect().Width(), b.Width() - 24);
    return UiStep::Mouse(UiStep::Kind::kMouseMove,
                         {origin.x + w.ImagePage()->Preview().BoxRect().right + 1, origin.y + 70});
  });
  driver->Do([&](ui::Dialog& d) {
    auto& w = static_cast<DImportWizard&>(d);
    return UiStep::Mouse(UiStep::Kind::kMouseMove,
                         {origin.x + w.ImagePage()->Preview().BoxRect().right + 1, origin.y + 70});
  });
  driver->Do([&](ui::Dialog& d) {
    auto& w = static_cast<DImportWizard&>(d);
    EXPECT_EQ(w.ImagePage()->Preview().CurrentZone(), DMarginPreview::kRight);
    return UiStep::Mouse(UiStep::Kind::kMouseDown,
                         {origin.x + w.ImagePage()->Preview().BoxRect().right + 1, origin.y + 70});
  });
  // Close to the left edge: the margins come back from the pixels (so
  // 50 reads 51) and the page keeps 25 points between left and right.
  driver->Do([&](ui::Dialog&) {
    return UiStep::Mouse(UiStep::Kind::kMouseMove, {origin.x + 26, origin.y + 70});
  });
  driver->Do([&](ui::Dialog&) {
    return UiStep::Mouse(UiStep::Kind::kMouseUp, {origin.x + 26, origin.y + 70});
  });
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(d.FindDeep(kLeftEditId)->Text(), u"51");
    EXPECT_EQ(d.FindDeep(kRightEditId)->Text(), u"644");
    return UiStep::Click(kWizardCancelId);
  });
  DImportWizard wizard(nullptr);
  wizard.SetMode(kImportImages);
  wizard.DoModal();
  ExpectDriverDone();
}

}  // namespace
}  // namespace mtest
