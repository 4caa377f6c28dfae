/*
 * Sets the four margins around a picture on its slide, typed, moved by spin or zeroed by the check
 * box, and keeps a preview in step. Every route ends in an edit's change command and so in
 * MarginChanged, which limits the value against the opposite margin. While guard_ is set that
 * method returns at once, which lets the page write its own edits without calling itself again.
 */
#include "media/DImportImagePage.h"

#include <cstdio>
#include <memory>

#include "media/DImportWizard.h"
#include "media/DMarginPreview.h"
#include "media/ImportRowList.h"
#include "media/MediaApp.h"
#include "media/MediaResources.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/CmdBarDispatch.h"
#include "shared/DHyperLink.h"

namespace ui = platform::ui;
using platform::com::ComError;
using platform::com::DispatchPtr;

namespace {

constexpr int kTitleOnlyLayout = 11;
constexpr int kMinBox = 25;  // points the opposite margins leave for the picture
// Top, bottom, left, right: kSpins, saved_ and the arrays in OnInitDialog are walked with the same
// index, so they must keep this order.
constexpr int kEdits[4] = {kTopEditId, kBottomEditId, kLeftEditId, kRightEditId};
constexpr int kSpins[4] = {kTopSpinId, kBottomSpinId, kLeftSpinId, kRightSpinId};

// Digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
std::u16string Decimal(int v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string Ascii(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

DImportImagePage::DImportImagePage(DImportWizard* wizard) : DWizardPage(kImagePageTemplate, wizard) {
  SetName(u"DImportImagePage");
  AddControl(std::make_unique<DHyperLink>(kImageInstruction1Id)).SetBounds(DialogUnits(0, 4, 385, 20));
  AddStatic(-1, u"Slide title:").SetBounds(DialogUnits(32, 32, 38, 8));
  AddEdit(kTitlePrefixId).SetBounds(DialogUnits(70, 29, 270, 14));
  AddControl(std::make_unique<DHyperLink>(kImageInstruction2Id)).SetBounds(DialogUnits(0, 74, 385, 10));
  struct Place {
    const char16_t* label;
    int edit, spin, x, y;
  };
  // For each margin the edit stands 30 units right of its label and the spin 24 further, right
  // after the edit's width.
  for (const Place& p :
       {Place{u"Left:", kLeftEditId, kLeftSpinId, 32, 94}, Place{u"Top:", kTopEditId, kTopSpinId, 116, 94},
        Place{u"Right:", kRightEditId, kRightSpinId, 32, 124},
        Place{u"Bottom:", kBottomEditId, kBottomSpinId, 116, 124}}) {
    AddStatic(-1, p.label).SetBounds(DialogUnits(p.x, p.y, 28, 8));
    AddEdit(p.edit).SetBounds(DialogUnits(p.x + 30, p.y, 24, 14));
    AddSlider(p.spin, 0, 100).SetBounds(DialogUnits(p.x + 54, p.y, 10, 14));
    // The ids are copied into the handler, since p is gone by the time it runs.
    On(p.spin, ui::Code::kPosChange,
       [this, spin = p.spin, edit = p.edit](const auto&) { SpinMoved(spin, edit); });
  }
  AddCheckBox(kFitToSlideId, u"Fit to entire slide").SetBounds(DialogUnits(32, 150, 80, 11));
  preview_ = &Add(std::make_unique<DMarginPreview>(kPreviewId));
  preview_->SetBounds(DialogUnits(220, 83, 120, 90));
  preview_->Subclass();
  On(kFitToSlideId, ui::Code::kClicked, [this](const auto&) { OnFitToSlide(); });
  On(kLeftEditId, ui::Code::kChange, [this](const auto&) { OnLeftChanged(); });
  On(kRightEditId, ui::Code::kChange, [this](const auto&) { OnRightChanged(); });
  On(kTopEditId, ui::Code::kChange, [this](const auto&) { OnTopChanged(); });
  On(kBottomEditId, ui::Code::kChange, [this](const auto&) { OnBottomChanged(); });
}

DImportImagePage::~DImportImagePage() = default;

unsigned DImportImagePage::GetTemplateId() const { return kImagePageTemplate; }

// Sends the change command along with the text, so a value set by code takes the same path as a
// typed one.
void DImportImagePage::SetEdit(int id, int value) {
  if (auto* e = Get<ui::Edit>(id)) {
    e->SetText(Decimal(value));
    SendCommand(id, ui::Code::kChange);
  }
}

void DImportImagePage::SpinMoved(int spin, int edit) {
  if (auto* s = Get<ui::RangeControl>(spin)) SetEdit(edit, s->Pos());
}

bool DImportImagePage::OnInitDialog() {
  DDialog::OnInitDialog();
  // Held until all four margins are in place; otherwise each one would be limited against an
  // opposite edit not yet filled.
  guard_ = true;
  slideWidth_ = float(controller_.GetSlideWidth());
  slideHeight_ = float(controller_.GetSlideHeight());
  SetItemText(kImageInstruction1Id, MediaString(kStrImagePrefixHelp));
  SetItemText(kImageInstruction2Id, MediaString(kStrImageMarginsHelp));
  int left = 50, right = 50, bottom = 50, top = 100;
  // On a small slide the fixed margins would leave little or no picture, so a quarter is used: a
  // width of 80 gives 20 on both sides.
  if (slideWidth_ < 100) left = right = RoundHalfUp(slideWidth_ / 4);
  if (slideHeight_ < 150) top = bottom = RoundHalfUp(slideHeight_ / 4);
  const int defaults[4] = {top, bottom, left, right};
  const float dims[4] = {slideHeight_, slideHeight_, slideWidth_, slideWidth_};
  for (int i = 0; i < 4; ++i) {
    auto* spin = Get<ui::RangeControl>(kSpins[i]);
    // The spin's top is the slide's size less the default: at a height of 540 a top margin of 100
    // allows 0 to 440.
    spin->SetRange(0, RoundHalfUp(dims[i] - defaults[i]));
    spin->SetPos(defaults[i]);
    SetEdit(kEdits[i], defaults[i]);
  }
  if (IsChecked(kFitToSlideId)) {
    // Shown again with the whole slide chosen: the check box wins, the
    // margins typed meanwhile are the defaults.
    for (int i = 0; i < 4; ++i) {
      // Saved so that clearing the check box later has values to put back.
      saved_[size_t(i)] = Decimal(defaults[i]);
      SetEdit(kEdits[i], 0);
    }
  }
  preview_->SetSlideSize(slideWidth_, slideHeight_);
  preview_->SetMarginEdits(Get<ui::Edit>(kTopEditId), Get<ui::Edit>(kBottomEditId),
                           Get<ui::Edit>(kLeftEditId), Get<ui::Edit>(kRightEditId));
  // Done explicitly, as the guarded change commands above did not refresh the preview.
  preview_->LayoutPage();
  preview_->Refresh();
  guard_ = false;
  return true;
}

// Limits the margin just changed so that the opposite one keeps its value and at least kMinBox
// stays for the picture. With d = 720 and 50 opposite, a typed 700 becomes 720 - 50 - 25 = 645,
// and the opposite spin may then go up to 75.
void DImportImagePage::MarginChanged(int editId, int oppositeId, float d, int spinId, int oppositeSpinId) {
  if (guard_) return;
  guard_ = true;
  int a = EditNumber(Get<ui::Edit>(editId));
  const int b = EditNumber(Get<ui::Edit>(oppositeId));
  if (d - b - kMinBox < a) a = RoundHalfUp(d - b - kMinBox);
  if (a >= d) a = RoundHalfUp(d - 1);
  auto* spin = Get<ui::RangeControl>(spinId);
  // A typed value may lie beyond the spin's range; the range is widened to hold it.
  if (spin && spin->Max() < a) spin->SetRange(spin->Min(), a);
  // Written back even when unchanged; guard_ makes the command it sends return at once.
  SetEdit(editId, a);
  auto* opposite = Get<ui::RangeControl>(oppositeSpinId);
  if (opposite) opposite->SetRange(opposite->Min(), RoundHalfUp(d - a));
  if (b > d - a) SetEdit(oppositeId, RoundHalfUp(d - a));
  guard_ = false;
  preview_->Refresh();
}

// The four handlers differ only in their pair and dimension. The changed edit must come first,
// because that is the one whose value gives way.
void DImportImagePage::OnLeftChanged() {
  MarginChanged(kLeftEditId, kRightEditId, slideWidth_, kLeftSpinId, kRightSpinId);
}
void DImportImagePage::OnRightChanged() {
  MarginChanged(kRightEditId, kLeftEditId, slideWidth_, kRightSpinId, kLeftSpinId);
}
void DImportImagePage::OnTopChanged() {
  MarginChanged(kTopEditId, kBottomEditId, slideHeight_, kTopSpinId, kBottomSpinId);
}
void DImportImagePage::OnBottomChanged() {
  MarginChanged(kBottomEditId, kTopEditId, slideHeight_, kBottomSpinId, kTopSpinId);
}

void DImportImagePage::OnFitToSlide() {
  const bool fit = IsChecked(kFitToSlideId) != 0;
  for (int i = 0; i < 4; ++i) {
    EnableItem(kEdits[i], !fit);
    EnableItem(kSpins[i], !fit);
  }
  for (int i = 0; i < 4; ++i) {
    auto* edit = Get<ui::Edit>(kEdits[i]);
    if (fit) {
      // Saved before the zero overwrites it. The text is kept, not a number.
      saved_[size_t(i)] = edit->Text();
      edit->SetText(u"0");
    } else {
      edit->SetText(saved_[size_t(i)]);
    }
    // Runs the limits for this edit. When margins are put back, top is checked while bottom is
    // still 0, and bottom then against the restored top; left and right follow likewise.
    SendCommand(kEdits[i], ui::Code::kChange);
  }
  preview_->Refresh();
}

// Drops the rows the file page stored, so none remain after a cancel.
bool DImportImagePage::OnQueryCancel() {
  if (Wizard()) TakeImportRows(*Wizard());
  return true;
}

// Turns page coordinates into the preview's own. Points outside it are passed on too and may be
// negative, so that the preview can notice the pointer leaving.
void DImportImagePage::PreviewMouseMove(ui::Point page, bool leftDown) {
  ui::Rect b = preview_->Bounds();
  preview_->PointerAt({page.x - b.left, page.y - b.top}, leftDown);
}

void DImportImagePage::PreviewButtonDown(ui::Point page) {
  ui::Rect b = preview_->Bounds();
  ui::Point p{page.x - b.left, page.y - b.top};
  // Unlike a move, a press counts only inside the preview.
  if (preview_->ClientRect().Contains(p)) preview_->OnLButtonDown(p);
}
