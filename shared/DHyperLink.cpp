/*
 * Keeps a label's colours, blink state and hover cursor, answers the parent's colour request from
 * them and opens the label's text on a click. OnTimerTick flips the phase that OnCtlColor reads
 * when it picks the brush.
 */
#include "shared/DHyperLink.h"

#include <atomic>

#include "shared/AppHelpers.h"
#include "shared/SysColors.h"

namespace {
// Shared by all labels: each adds two when constructed and takes two off when destroyed. A colour
// change replaces a brush and leaves the count alone.
std::atomic<int> g_liveBrushes{0};
}  // namespace

DHyperLink::DHyperLink(int id, std::u16string text)
    : StaticControl(id, std::move(text)),
      textColor_(kSysColorWindowText),
      background_(kSysColorBtnFace),
      alternate_(kSysColorBtnFace),
      fontFace_(u"MS Shell Dlg") {
  g_liveBrushes += 2;  // background and alternate brushes
}

DHyperLink::~DHyperLink() { g_liveBrushes -= 2; }

int DHyperLink::LiveBrushes() { return g_liveBrushes; }

void DHyperLink::SetBkColor(uint32_t color) {
  // The old brush is deleted as the new one is made.
  background_ = color;
}

void DHyperLink::SetTextColor(uint32_t color) {
  textColor_ = color;
  ++redraws_;
}

DHyperLink::ColorAnswer DHyperLink::OnCtlColor(bool staticRequest) const {
  ColorAnswer a;
  if (staticRequest) {
    a.setsText = true;
    a.text = textColor_;
    a.transparent = true;
  }
  // Phase 0 shows the alternate colour, so a new label set to mode 2 starts with it, before the
  // first tick.
  a.brush = blinkMode_ == 2 && blinkPhase_ == 0 ? alternate_ : background_;
  return a;
}

void DHyperLink::SetBlink(int mode, const std::u16string& text, uint32_t alternate) {
  blinkMode_ = mode;
  blinkText_ = text;
  alternate_ = alternate;
}

void DHyperLink::OnTimerTick() {
  const int before = blinkPhase_;
  blinkPhase_ = blinkPhase_ ? 0 : 1;
  // Uses the phase from before the flip: a tick from phase 0 empties the label, the next one from
  // phase 1 puts blinkText_ back.
  if (blinkMode_ == 1) SetText(before ? blinkText_ : std::u16string());
  if (blinkMode_ == 2) ++redraws_;
}

bool DHyperLink::OnSetCursor(int& cursor) const {
  // Cursor 0 means none was set; the caller's variable is then left unchanged.
  if (!hoverCursor_) return false;
  cursor = hoverCursor_;
  return true;
}

bool DHyperLink::OnUserClick() {
  // The shell opens addresses and documents only; errors are not shown.
  OpenUrlInInternetExplorer(Text(), u"");
  return true;
}
