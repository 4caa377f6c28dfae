/*
 * Queues user actions in Script() before a dialog or message box runs, lets the modal loop consume
 * them, and then compares the controls, the stored settings and the script's own records with what
 * the steps should have produced. ExportDialog carries one round trip: settings go into the
 * controls in OnInitDialog(), handlers and a timer change them, and OnOK() writes them back. The
 * frame tests use a plain dialog of known size, so that button rectangles and hit codes can be
 * checked as exact numbers. They install a substitute style library loader before making their
 * first dialog, and the fixture counts how often it is asked.
 */
#include "shared/DDialog.h"

#include <string>

#include "platform/ui/MessageBox.h"
#include "shared/DPopupMenu.h"
#include "shared/Settings.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

// Script steps, handlers and lookups address the controls by these numbers, so each must be unique
// within the dialog.
enum : int {
  kTitle = 101,
  kNotes = 102,
  kHigh = 103,
  kLow = 104,
  kFormat = 105,
  kSlides = 106,
  kTree = 107,
  kLabels = 108,
  kVolume = 109,
  kProgress = 110,
  kPages = 111,
  kPreview = 112,
  kTopic = 113,
};
constexpr int kPreviewTimer = 7;

// The digits and the sign are plain ASCII, so the conversion only widens the text.
std::u16string Num(int n) { return FromUtf8(std::to_string(n)); }

// A dialog of the kind the feature libraries build: every kind of control,
// its settings loaded at start and stored on OK.
class ExportDialog : public DDialog {
public:
  // The handlers registered here capture this, so the dialog has to stay at its address for as
  // long as it can receive notifications.
  ExportDialog() : DDialog(300, nullptr) {
    SetText(u"Export");
    AddEdit(kTitle);
    AddCheckBox(kNotes, u"Include &notes");
    AddRadio(kHigh, u"&High", 1);
    AddRadio(kLow, u"&Low", 1);
    auto& format = AddComboBox(kFormat);
    for (auto t : {u"SWF", u"HTML", u"Zip"}) format.AddItem(t);
    auto& slides = AddListBox(kSlides);
    // With several selections allowed, toggling rows 0 and 2 leaves both selected, which OnOK()
    // stores as "0,2".
    slides.multiSelect = true;
    for (auto t : {u"Slide 1", u"Slide 2", u"Slide 3"}) slides.AddItem(t);
    auto& tree = AddTree(kTree);
    // The index returned for the parent goes into both child inserts; it is what makes
    // "Course/Quiz" a valid path for the script.
    int course = tree.InsertItem(u"Course");
    tree.InsertItem(u"Intro", course);
    tree.InsertItem(u"Quiz", course);
    auto& labels = AddGrid(kLabels);
    labels.columns = {u"Label", u"Shown"};
    // Column 0 is a fixed caption; column 1 is a check box whose state lives in the cell text as
    // "0" or "1". OnOK() can therefore store that text as it stands.
    for (auto t : {u"Play", u"Stop"}) {
      int r = labels.AddRow();
      labels.CellAt(r, 0)->text = t;
      labels.CellAt(r, 0)->readOnly = true;
      labels.CellAt(r, 1)->isCheck = true;
      labels.CellAt(r, 1)->text = u"0";
    }
    AddSlider(kVolume, 0, 100).Show(false);  // on the second page
    AddProgress(kProgress, 0, 10);
    auto& pages = AddTab(kPages);
    pages.AddTab(u"General");
    pages.AddTab(u"Player");
    AddButton(kPreview, u"&Preview");
    AddStatic(kTopic, u"");
    AddButton(kIdOk, u"OK", true);
    AddButton(kIdCancel, u"Cancel");
    // The click only starts the timer. The progress bar moves in OnTimer(), once every 100 ms.
    On(kPreview, Code::kClicked, [this](const Notification&) { SetTimer(kPreviewTimer, 100); });
    // The slider belongs to page index 1, so going back to page 0 hides it again. A script step
    // aimed at it while hidden is refused.
    On(kPages, Code::kSelChange, [this](const Notification& n) { ShowItem(kVolume, n.item == 1); });
    On(kTree, Code::kSelChange,
       [this](const Notification& n) { SetItemText(kTopic, Get<TreeControl>(kTree)->Get(n.item)->text); });
    // Counts edits the grid accepted; a refused edit of a read-only cell must not get here.
    On(kLabels, Code::kItemChanged, [this](const Notification&) { ++labelChanges; });
  }

  int labelChanges = 0;

  bool OnInitDialog() override {
    // The base class runs first and its result is returned unchanged, after the controls have been
    // filled.
    bool r = DDialog::OnInitDialog();
    SetItemText(kTitle, ReadAddInSetting(u"ExportTitle"));
    CheckItem(kNotes, ReadAddInSetting(u"ExportNotes") == u"1");
    // Every value other than "Low", an empty one included, selects High, so one of the two radio
    // buttons is set from the start.
    CheckItem(ReadAddInSetting(u"ExportQuality") == u"Low" ? kLow : kHigh, 1);
    auto* format = Get<ListControl>(kFormat);
    // A format that is not found gives a negative index, which max() turns into 0. The combo box
    // then falls back to "SWF", and OnOK() can rely on there being a selection.
    format->SetSelection(std::max(0, format->FindExact(ReadAddInSetting(u"ExportFormat"))));
    std::u16string volume = ReadAddInSetting(u"ExportVolume");
    // An empty setting puts the slider at 50, the middle of 0 to 100. Other text must begin with a
    // number, because std::stoi throws otherwise; OnOK() writes this setting through Num().
    Get<RangeControl>(kVolume)->SetPos(volume.empty() ? 50 : std::stoi(ToUtf8(volume)));
    return r;
  }

  void OnTimer(int id) override {
    // Ticks of other timers must not move the bar.
    if (id != kPreviewTimer) return;
    auto* progress = Get<RangeControl>(kProgress);
    progress->SetPos(progress->Pos() + 1);
    // The bar rises by one per tick from 0, so it meets the maximum of 10 exactly on the tenth
    // tick, and the timer stops itself there.
    if (progress->Pos() == progress->Max()) KillTimer(kPreviewTimer);
  }

  void OnOK() override {
    // This check stands before the first write. A refused OK leaves all settings as they were and,
    // since EndDialog() is not reached, the dialog open.
    if (GetItemText(kTitle).empty()) {
      XMessageBox(this, u"Please enter a title.", u"Export", kMbOk | kMbIconExclamation | kMbNoResources);
      return;
    }
    WriteAddInSetting(u"ExportTitle", GetItemText(kTitle));
    WriteAddInSetting(u"ExportNotes", IsChecked(kNotes) ? u"1" : u"0");
    // Only kLow is asked; kHigh is taken to be its opposite.
    WriteAddInSetting(u"ExportQuality", IsChecked(kLow) ? u"Low" : u"High");
    auto* format = Get<ListControl>(kFormat);
    WriteAddInSetting(u"ExportFormat", format->ItemAt(format->Selection())->text);
    WriteAddInSetting(u"ExportVolume", Num(Get<RangeControl>(kVolume)->Pos()));
    std::u16string slides;
    // The comma goes in front of each number but the first: rows 0 and 2 give "0" and then "0,2".
    for (int i : Get<ListControl>(kSlides)->Selections()) slides += (slides.empty() ? u"" : u",") + Num(i);
    WriteAddInSetting(u"ExportSlides", slides);
    // Row 0 is "Play" and column 1 its check box.
    WriteAddInSetting(u"ExportPlayShown", Get<GridControl>(kLabels)->CellAt(0, 1)->text);
    EndDialog(kIdOk);
  }
};

class DDialogTest : public UiTest {};

TEST_F(DDialogTest, ScriptDrivesEveryKindOfControlAndTheSettingsAreStored) {
  // The first OK opens a message box from inside OnOK(), so the second step names the window it is
  // meant for. Of the 1650 ms that pass later, the first 650 give six timer ticks and the rest
  // give the four still needed to fill the bar.
  Script()
      .Then(UiStep::Click(kIdOk))                      // no title yet: a warning comes
      .Then(UiStep::Click(kIdOk).For(u"Message box"))  // and is answered
      .Then(UiStep::Type(kTitle, u"My course\nsecond line"))
      .Then(UiStep::Click(kNotes))
      .Then(UiStep::Click(kLow))
      .Then(UiStep::Select(kFormat, 2))
      .Then(UiStep::Toggle(kSlides, 0))
      .Then(UiStep::Toggle(kSlides, 2))
      .Then(UiStep::SelectPath(kTree, u"Course/Quiz"))
      .Then(UiStep::SetCell(kLabels, 0, 0, u"Go"))  // read-only: refused
      .Then(UiStep::SetCell(kLabels, 0, 1, u"1"))
      .Then(UiStep::SetPos(kVolume, 70))  // hidden on the first page: refused
      .Then(UiStep::Select(kPages, 1))
      .Then(UiStep::SetPos(kVolume, 70))
      .Then(UiStep::Click(kPreview))
      .Then(UiStep::Advance(650))
      .Then(UiStep::Advance(1000))
      .Then(UiStep::Click(kIdOk));
  ExportDialog d;
  EXPECT_EQ(d.DoModal(), kIdOk);
  ExpectScriptUsedUp();
  // The two are the edit of the read-only cell and the slider move made before the second page was
  // chosen.
  EXPECT_EQ(Script().Ignored().size(), 2u);
  // The warning closes before the dialog that opened it, so it comes first; 11 is the length of
  // "Message box".
  EXPECT_EQ(Script().Closed().front().first.substr(0, 11), u"Message box");
  // The preview timer stepped the progress bar every 100 ms until full.
  EXPECT_EQ(d.Get<RangeControl>(kProgress)->Pos(), 10);
  EXPECT_FALSE(d.HasTimer(kPreviewTimer));
  EXPECT_EQ(d.GetItemText(kTopic), u"Quiz");
  EXPECT_EQ(d.labelChanges, 1);
  // The title was typed with a line break, and only its first line is kept.
  EXPECT_EQ(ReadAddInSetting(u"ExportTitle"), u"My course");
  EXPECT_EQ(ReadAddInSetting(u"ExportNotes"), u"1");
  EXPECT_EQ(ReadAddInSetting(u"ExportQuality"), u"Low");
  EXPECT_EQ(ReadAddInSetting(u"ExportFormat"), u"Zip");
  EXPECT_EQ(ReadAddInSetting(u"ExportVolume"), u"70");
  EXPECT_EQ(ReadAddInSetting(u"ExportSlides"), u"0,2");
  EXPECT_EQ(ReadAddInSetting(u"ExportPlayShown"), u"1");
}

TEST_F(DDialogTest, StoredSettingsAreLoadedAndCancelKeepsThem) {
  WriteAddInSetting(u"ExportTitle", u"Kept");
  WriteAddInSetting(u"ExportQuality", u"Low");
  WriteAddInSetting(u"ExportFormat", u"HTML");
  // Escape ends the dialog without OnOK(), the only place that writes settings, so the typed title
  // is lost.
  Script().Then(UiStep::Type(kTitle, u"Changed")).Then(UiStep::Escape());
  ExportDialog d;
  EXPECT_EQ(d.DoModal(), kIdCancel);
  // The first snapshot is from before the typing, so it shows what OnInitDialog() loaded.
  const auto& first = Script().snapshots.front();
  EXPECT_EQ(first.texts.at(kTitle), u"Kept");
  EXPECT_EQ(first.texts.at(kFormat), u"HTML");
  EXPECT_EQ(d.IsChecked(kLow), 1);
  EXPECT_EQ(ReadAddInSetting(u"ExportTitle"), u"Kept");
  ExpectScriptUsedUp();
}

// ---- the frame look ----

class FrameTest : public UiTest {
protected:
  void UseStyleLibrary(bool present) {
    // Without the reset, a library found by an earlier test could still be in use and the loader
    // would not be asked again.
    ResetVisualStyleForTesting();
    // The loader counts in this fixture through the captured this, so it must not be called once
    // the fixture is gone. A null result stands for a library that cannot be found.
    SetStyleModuleLoader([this, present]() -> const Module* {
      ++loads;
      return present ? &NamedModule(u"QvOutput") : nullptr;
    });
  }
  int loads = 0;
};

// A 300 × 200 dialog at the screen's origin: caption (4, 4)-(296, 23), the
// close button 25 × 17 at its right end.
class PlainDialog : public DDialog {
public:
  explicit PlainDialog(uint32_t extraStyle = 0) : DDialog(200, nullptr) {
    // The extra bits join the default style before Create(), because the caption buttons are laid
    // out from the style.
    SetStyle(Style() | extraStyle);
    SetWindowRect({0, 0, 300, 200});
    AddButton(kIdOk, u"OK", true);
  }
};

TEST_F(FrameTest, StyleLibraryIsLoadedOnceAndCaptionButtonsAreLaidOut) {
  UseStyleLibrary(true);
  PlainDialog a;
  PlainDialog b(kWsMaximizeBox);
  a.Create();
  b.Create();
  // Queued beforehand, since XMessageBox() returns only after something has closed it.
  Script().Then(UiStep::Click(kIdOk));
  XMessageBox(nullptr, u"Hi", u"c", kMbOk);
  // Two dialogs and a message box share a single load.
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(IsOffice2007Style());
  EXPECT_EQ(CurrentVisualManager().resources, &NamedModule(u"QvOutput"));
  ASSERT_NE(a.FrameImpl(), nullptr);
  ASSERT_EQ(a.FrameImpl()->CaptionButtons().size(), 1u);
  // The right edge is 300 - 4 = 296 and the left 296 - 25 = 271. The caption is 19 high and the
  // button 17, which leaves one pixel above and below: 5 to 22.
  EXPECT_EQ(a.FrameImpl()->CaptionButtons()[0].rect, (Rect{271, 5, 296, 22}));
  ASSERT_EQ(b.FrameImpl()->CaptionButtons().size(), 2u);
  EXPECT_EQ(b.FrameImpl()->CaptionButtons()[1].hit, kHitCaptionMaximize);
  // The next button touches the close button on its left: 271 - 25 = 246.
  EXPECT_EQ(b.FrameImpl()->CaptionButtons()[1].rect, (Rect{246, 5, 271, 22}));
  // Hit tests: the icon area, the caption, the close button, the client area.
  EXPECT_EQ(a.OnNcHitTest({10, 10}), kHtSysMenu);
  EXPECT_EQ(a.OnNcHitTest({100, 10}), kHtCaption);
  EXPECT_EQ(a.OnNcHitTest({283, 13}), kHitCaptionClose);
  // Zero means that no part of the caption was hit; OnNcHitTest() then answers with the client
  // area.
  EXPECT_EQ(a.FrameImpl()->HitTestCaption({150, 100}), 0);
  EXPECT_EQ(a.OnNcHitTest({150, 100}), kHtClient);
  // A resize lays the buttons out again at the new width.
  EXPECT_TRUE(a.Apply(UiStep::Resize(400, 200)));
  EXPECT_EQ(a.FrameImpl()->CaptionButtons()[0].rect.right, 396);
  int redraws = a.FrameRedraws();
  a.SetCaption(u"New title");
  EXPECT_EQ(a.Text(), u"New title");
  EXPECT_GT(a.FrameRedraws(), redraws);
}

TEST_F(FrameTest, CloseButtonClosesOnlyWhenReleasedOnIt) {
  UseStyleLibrary(true);
  // The middle of the close button, whose rectangle is (271, 5)-(296, 22).
  Point close{283, 13};
  Script()
      .Then(UiStep::Mouse(UiStep::Kind::kMouseMove, close))
      .Then(UiStep::Mouse(UiStep::Kind::kMouseDown, close))
      .Then(UiStep::Mouse(UiStep::Kind::kMouseMove, {150, 100}))
      .Then(UiStep::Mouse(UiStep::Kind::kMouseUp, {150, 100}))  // released outside: nothing
      .Then(UiStep::Mouse(UiStep::Kind::kMouseMove, close))
      .Then(UiStep::Mouse(UiStep::Kind::kMouseDown, close))
      .Then(UiStep::Mouse(UiStep::Kind::kMouseUp, close));
  PlainDialog d;
  // If the first press had closed the dialog, the later steps would be left over and the next
  // check would fail.
  EXPECT_EQ(d.DoModal(), kIdCancel);  // SC_CLOSE, then IDCANCEL
  ExpectScriptUsedUp();
  EXPECT_EQ(CaptureWindow(), nullptr);
}

// Close, maximise and minimise from the right. Maximise fills the screen
// and becomes restore, which brings back the place the dialog had; so does
// minimise. A press released beside its button does nothing.
TEST_F(FrameTest, MaximiseAndMinimiseButtonsSwitchTheWindowAndRestoreIt) {
  UseStyleLibrary(true);
  PlainDialog d(kWsMaximizeBox | kWsMinimizeBox);
  // Placed away from the screen's origin, to show that button rectangles count from the window's
  // corner: they equal those of a dialog at (0, 0).
  const Rect normal{100, 50, 400, 250};
  d.SetWindowRect(normal);
  d.Create();
  // The later checks read new rectangles through this reference after each layout, so it must not
  // become a copy.
  const auto& buttons = d.FrameImpl()->CaptionButtons();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].hit, kHitCaptionClose);
  EXPECT_EQ(buttons[1].hit, kHitCaptionMaximize);
  EXPECT_EQ(buttons[2].hit, kHitCaptionMinimize);
  EXPECT_EQ(buttons[2].rect, (Rect{221, 5, 246, 22}));
  // Presses on the button's centre and releases at a point of the caller's choice, both in screen
  // coordinates.
  auto press = [&](int hit, Point release) {
    const Point p = d.FrameImpl()->ButtonCenter(hit);
    EXPECT_EQ(d.OnNcHitTest(p), hit);
    for (auto [kind, at] : {std::pair{UiStep::Kind::kMouseMove, p},
                            {UiStep::Kind::kMouseDown, p},
                            {UiStep::Kind::kMouseMove, release},
                            {UiStep::Kind::kMouseUp, release}})
      EXPECT_TRUE(d.Apply(UiStep::Mouse(kind, at)));
    // Carries out what the release has posted, so the window state can be checked straight after
    // the call.
    d.RunPosted();
  };
  auto click = [&](int hit) { press(hit, d.FrameImpl()->ButtonCenter(hit)); };

  click(kHitCaptionMaximize);
  EXPECT_TRUE(d.IsMaximized());
  EXPECT_EQ(d.WindowRect(), (Rect{0, 0, GetMetrics().screenWidth, GetMetrics().screenHeight}));
  EXPECT_EQ(buttons[0].rect.right, GetMetrics().screenWidth) << "no border when maximised";
  // The hit code stays the same while maximised; the window's state decides whether a click
  // maximises or restores.
  click(kHitCaptionMaximize);
  EXPECT_FALSE(d.IsMaximized());
  EXPECT_EQ(d.WindowRect(), normal);
  EXPECT_EQ(buttons[0].rect, (Rect{271, 5, 296, 22}));

  click(kHitCaptionMinimize);
  EXPECT_TRUE(d.IsMinimized());
  EXPECT_FALSE(d.IsMaximized());
  click(kHitCaptionMinimize);
  EXPECT_FALSE(d.IsMinimized());
  EXPECT_EQ(d.WindowRect(), normal);

  // The release point is (250, 150), the middle of the dialog and well away from the caption.
  press(kHitCaptionMaximize, {normal.left + 150, normal.top + 100});
  EXPECT_FALSE(d.IsMaximized());
  EXPECT_EQ(CaptureWindow(), nullptr);
}

TEST_F(FrameTest, WithoutTheStyleLibraryDialogsKeepTheOrdinaryFrame) {
  UseStyleLibrary(false);
  PlainDialog a;
  a.Create();
  PlainDialog b;
  b.Create();
  // A failed load is remembered too: the second dialog does not ask again.
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(IsOffice2007Style());
  EXPECT_EQ(a.FrameImpl(), nullptr);
  // With the style library this same point is the close button.
  EXPECT_EQ(a.OnNcHitTest({283, 13}), kHtCaption);
  // The 2003 manager draws no captions: a helper made anyway answers nothing.
  DFrameImpl helper(&a);
  helper.UpdateCaptionButtons();
  EXPECT_TRUE(helper.CaptionButtons().empty());
  EXPECT_EQ(helper.HitTestCaption({100, 10}), 0);
  EXPECT_FALSE(helper.OnNcPaint());
}

TEST_F(FrameTest, ADialogMayKeepTheOrdinaryFrameUnderThe2007Look) {
  UseStyleLibrary(true);
  PlainDialog d;
  d.frameLookEnabled = 0;
  d.addSystemMenu = 1;
  // The system menu bit is removed here so that the last check passes only if Create() puts it
  // back for addSystemMenu.
  d.SetStyle(d.Style() & ~kWsSysMenu);
  d.Create();
  EXPECT_EQ(d.FrameImpl(), nullptr);
  EXPECT_TRUE(d.Style() & kWsSysMenu);
}

TEST_F(FrameTest, PopupMenuIsCreatedByItsClassName) {
  UseStyleLibrary(false);
  PlainDialog d;  // the first dialog registers the class
  const RuntimeClass* rc = FindRuntimeClass(u"DPopupMenu");
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->schema, 1u);
  // The object made by create() belongs to the caller; the smart pointer deletes it.
  std::unique_ptr<DPopupMenu> menu(static_cast<DPopupMenu*>(rc->create()));
  EXPECT_EQ(menu->ClassName(), u"DPopupMenu");
  // Create() has not been called, and the name is still that of the standard dialog class.
  EXPECT_EQ(GetWindowClassName(&d), u"#32770");
  EXPECT_EQ(GetWindowClassName(nullptr), u"");
}

}  // namespace
