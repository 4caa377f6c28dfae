/*
 * Implements a button that shows a colour and opens a pop-up palette to change it. The palette and
 * a recency rank for each swatch are static, so all buttons share them, and a colour added through
 * one is offered by the others. A click runs the pop-up modally; it ends through Choose, which
 * updates the ranks, or by a click outside, which cancels. The button then copies the chosen
 * swatch and asks its owner to redraw. The ranks must remain a permutation of 1 to 20, because a
 * new colour replaces the swatch ranked 20.
 */
#include "narration/DColorButton.h"

#include <algorithm>

#include "platform/base/ByteOrder.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/Pickers.h"
#include "shared/SysColors.h"

using platform::base::Le32;
using platform::base::Put32;

namespace ui = platform::ui;

namespace {

constexpr std::array<uint32_t, 20> kInitialSwatches = {
    MakeRgb(0, 0, 0),       MakeRgb(128, 0, 0),     MakeRgb(0, 128, 0),     MakeRgb(128, 128, 0),
    MakeRgb(0, 0, 128),     MakeRgb(128, 0, 128),   MakeRgb(0, 128, 128),   MakeRgb(192, 192, 192),
    MakeRgb(192, 220, 192), MakeRgb(166, 202, 240), MakeRgb(255, 251, 240), MakeRgb(160, 160, 164),
    MakeRgb(128, 128, 128), MakeRgb(255, 0, 0),     MakeRgb(0, 255, 0),     MakeRgb(255, 255, 0),
    MakeRgb(0, 0, 255),     MakeRgb(255, 0, 255),   MakeRgb(0, 255, 255),   MakeRgb(255, 255, 255)};
// Rank 1 is the most recently used swatch and 20 the least. Index 10 starts with 20, so the first
// new colour replaces MakeRgb(255, 251, 240).
constexpr std::array<uint8_t, 20> kInitialAges = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                  20, 18, 16, 14, 12, 10, 8,  6,  4,  2};
constexpr uint32_t kGrey = MakeRgb(128, 128, 128);
constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = MakeRgb(255, 255, 255);
// The pop-up's size in pixels (49 x 73 dialog units) and a swatch's.
constexpr int kPopupWidth = 98;
constexpr int kPopupHeight = 146;
constexpr int kSwatch = 22;

}  // namespace

// Returns a reference to the one shared table, so callers change it in place for every button.
std::array<uint32_t, 20>& DColorButton::Swatches() {
  static std::array<uint32_t, 20> swatches = kInitialSwatches;
  return swatches;
}

std::array<uint8_t, 20>& DColorButton::Ages() {
  static std::array<uint8_t, 20> ages = kInitialAges;
  return ages;
}

void DColorButton::ResetSwatches() {
  Swatches() = kInitialSwatches;
  Ages() = kInitialAges;
}

// Moves swatch k to rank 1 and shifts only the ranks below its old one. If k had rank 3, the
// swatches at 1 and 2 become 2 and 3 while 4 to 20 stay, so no rank is lost or doubled.
void DColorButton::MakeRecent(int k) {
  auto& ages = Ages();
  const uint8_t age = ages[size_t(k)];
  for (auto& a : ages)
    if (a < age) ++a;
  ages[size_t(k)] = 1;
}

// The layout is 20 colours of 4 bytes each, then 20 single-byte ages, 100 bytes in total. Loading
// ignores anything after that.
void DColorButton::Serialize(std::vector<uint8_t>& archive, bool storing) {
  if (storing) {
    for (uint32_t c : Swatches()) Put32(archive, c);
    for (uint8_t a : Ages()) archive.push_back(a);
    return;
  }
  if (archive.size() < 100) return;  // a short archive changes nothing
  for (size_t i = 0; i < 20; ++i) Swatches()[i] = Le32(archive.data() + 4 * i);
  // The ages stay a permutation of 1..20, whatever the archive holds.
  std::array<uint8_t, 20> ages{};
  // One larger than the number of ages, so that the value 20 is a valid index.
  std::array<bool, 21> seen{};
  bool valid = true;
  for (size_t i = 0; i < 20; ++i) {
    ages[i] = archive[80 + i];
    // The range tests come first so that seen is not indexed beyond 20. Twenty values in range
    // without a repeat are necessarily a permutation.
    if (ages[i] < 1 || ages[i] > 20 || seen[ages[i]])
      valid = false;
    else
      seen[ages[i]] = true;
  }
  // Bad ages reset only the ranking; the colours read above are kept.
  Ages() = valid ? ages : kInitialAges;
}

DColorButton::DColorButton(int id) : Button(ui::ControlKind::kPushButton, id, u"") { autoCheck = false; }

void DColorButton::OnClicked() {
  // Every click opens the pop-up.
  DColorPopup popup(this);
  if (popup.DoModal() != ui::kIdOk || popup.SelectedIndex() < 0) return;
  // Read after the pop-up closes, as "Other..." may have just replaced that swatch. The button
  // keeps a copy, so later palette changes do not alter its colour.
  color_ = Swatches()[size_t(popup.SelectedIndex())];
  ++redraws_;
  if (Owner()) Owner()->RedrawFrame();
}

// Records the button's look in paint_: edges first, then a separator, a drop-down arrow and the
// colour field.
void DColorButton::Draw(ui::Rect item, bool pressed, bool focused) {
  paint_.Clear();
  int l = item.left, t = item.top, r = item.right, b = item.bottom;
  paint_.Rectangle(item, ui::kNoColor, kSysColorBtnFace);
  if (pressed) {
    paint_.Line({l, b - 1}, {l, t}, kGrey);
    paint_.Line({l, t}, {r - 1, t}, kGrey);
    paint_.Line({r - 1, t}, {r - 1, b - 1}, kWhite);
    paint_.Line({r - 1, b - 1}, {l, b - 1}, kWhite);
    paint_.Line({l + 1, b - 2}, {l + 1, t + 1}, kBlack);
    paint_.Line({l + 1, t + 1}, {r - 2, t + 1}, kBlack);
    // Shifts the content by one pixel once the edges are drawn, so the button looks pushed in.
    ++l, ++t, ++r, ++b;
  } else {
    paint_.Line({l, b - 1}, {r - 1, b - 1}, kBlack);
    paint_.Line({r - 1, t}, {r - 1, b - 1}, kBlack);
    paint_.Line({l + 1, b - 2}, {r - 2, b - 2}, kGrey);
    paint_.Line({r - 2, t + 1}, {r - 2, b - 2}, kGrey);
    paint_.Line({l + 1, t + 1}, {r - 2, t + 1}, kWhite);
    paint_.Line({l + 1, t + 1}, {l + 1, b - 2}, kWhite);
  }
  paint_.Line({r - 10, t + 4}, {r - 10, b - 4}, kWhite);
  paint_.Line({r - 11, t + 4}, {r - 11, b - 4}, kGrey);
  // With b = 22, m is 11, and the arrow narrows from 5 pixels in row 10 to 3 in row 11 and 1 in
  // row 12.
  const int m = b / 2;
  const uint32_t arrow = IsEnabled() ? kBlack : kGrey;
  for (int x = r - 8; x <= r - 4; ++x) paint_.Pixel({x, m - 1}, arrow);
  for (int x = r - 7; x <= r - 5; ++x) paint_.Pixel({x, m}, arrow);
  paint_.Pixel({r - 6, m + 1}, arrow);
  if (!IsEnabled()) paint_.Pixel({r - 5, m + 1}, kWhite);
  // A disabled button shows no colour field, only the grey arrow with a white highlight pixel.
  if (IsEnabled()) paint_.Rectangle({l + 5, t + 4, r - 15, b - 4}, kBlack, color_);
  if (focused) paint_.Rectangle({l + 3, t + 3, r - 4, b - 4}, kBlack, ui::kNoColor);
}

// ---- pop-up ----

DColorPopup::DColorPopup(DColorButton* button) : DDialog(kTemplate, nullptr), button_(button) {
  SetName(u"DColorPopup");
  SetStyle(ui::kWsPopup);
  // Lays the swatches out in 4 columns and 5 rows. For i = 6, column 2 and row 1 give {48, 26, 70,
  // 48}. The last row ends at 114, just above the "Other..." button.
  for (int i = 0; i < 20; ++i) {
    ui::Button& swatch = AddButton(kFirstSwatch + i, u"");
    swatch.SetBounds(
        {4 + (i % 4) * kSwatch, 4 + (i / 4) * kSwatch, 4 + (i % 4 + 1) * kSwatch, 4 + (i / 4 + 1) * kSwatch});
    On(kFirstSwatch + i, ui::Code::kClicked, [this, i](const ui::Notification&) { Choose(i); });
  }
  ui::Button& other = AddButton(kOther, u"Other...");
  other.SetBounds({4, 116, kPopupWidth - 4, 138});
  On(kOther, ui::Code::kClicked, [this](const ui::Notification&) { OnOther(); });
}

bool DColorPopup::OnInitDialog() {
  DDialog::OnInitDialog();
  // Upper-left corner at the button's lower-left corner.
  ui::Rect b = button_ ? button_->Bounds() : ui::Rect{};
  if (button_ && button_->Owner()) {
    const ui::Point tl = button_->Owner()->ClientToScreen({b.left, b.top});
    b = {tl.x, tl.y, tl.x + b.Width(), tl.y + b.Height()};
  }
  ui::Rect r{b.left, b.bottom, b.left + kPopupWidth, b.bottom + kPopupHeight};
  const ui::Metrics& m = ui::GetMetrics();
  // If the pop-up would run off the bottom, it moves up until its lower edge meets the button's
  // top. For a button from 700 to 722 on a 768-pixel screen, 722 to 868 shifts by 168 to 554 to
  // 700.
  if (r.bottom > m.screenHeight) r.Offset(0, -(r.bottom - b.top));
  if (r.right > m.screenWidth) r.Offset(-(r.right - m.screenWidth), 0);
  SetWindowRect(r);
  // Capture brings clicks outside the pop-up to OnLButtonDown, which is how they can close it.
  SetCapture();
  return true;
}

// Passes a click inside on to the visible button under it, since the captured mouse reports to the
// pop-up itself. A click between controls does nothing, and one outside cancels.
void DColorPopup::OnLButtonDown(ui::Point client) {
  const ui::Point screen = ClientToScreen(client);
  if (WindowRect().Contains(screen)) {
    for (const auto& c : Controls())
      if (c->IsVisible() && c->Bounds().Contains(client)) {
        if (auto* b = dynamic_cast<ui::Button*>(c.get())) b->Click();
        return;
      }
    return;
  }
  ReleaseCapture();
  EndDialog(ui::kIdCancel);
}

// Shared ending for swatches and "Other...". The index is stored before the dialog ends because
// OnClicked reads it afterwards.
void DColorPopup::Choose(int k) {
  selected_ = k;
  DColorButton::MakeRecent(k);
  ReleaseCapture();
  EndDialog(ui::kIdOk);
}

void DColorPopup::OnOther() {
  // The colour picker needs the mouse, so capture is given up first and taken back if the picker
  // is cancelled, leaving the pop-up open.
  ReleaseCapture();
  ui::ColorPickerRequest request;
  request.fullOpen = true;
  request.initial = 0;
  request.owner = this;
  const ui::ColorPickerResult chosen = ui::ShowColorPicker(request);
  if (chosen.status != ui::PickerStatus::kOk) {
    SetCapture();
    return;
  }
  auto& swatches = DColorButton::Swatches();
  // A colour already in the palette is reused, so picking it again does not use up another swatch.
  auto it = std::find(swatches.begin(), swatches.end(), chosen.color);
  int k;
  if (it != swatches.end()) {
    k = int(it - swatches.begin());
  } else {
    const auto& ages = DColorButton::Ages();
    // Finds the least recently used swatch. The search succeeds because the ages are a
    // permutation; without a 20, k would point past the table.
    k = int(std::find(ages.begin(), ages.end(), uint8_t(20)) - ages.begin());
    swatches[size_t(k)] = chosen.color;
  }
  Choose(k);
}
