/*
 * Converts between margins in slide units and a box in client pixels, in both directions.
 * LayoutPage scales the slide into the control and has to run before ReadMargins, which places the
 * box relative to that page. Hover picks the zone under the pointer, Drag moves that zone by the
 * distance since last_, and WriteMargins turns the box back into edit texts. Each text written
 * sends a change command, and writing_ keeps Refresh from rebuilding the box meanwhile.
 */
#include "media/DMarginPreview.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/ui/Window.h"
#include "shared/SysColors.h"

namespace ui = platform::ui;
namespace img = platform::imaging;

namespace {

constexpr int kGrip = 4;    // pixels of an edge or corner zone
constexpr int kSpace = 24;  // grey pixels around the page along its longer side
constexpr uint32_t kGround = MakeRgb(130, 130, 130), kWhite = MakeRgb(255, 255, 255), kBlack = 0;

std::u16string Decimal(int v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

void WriteEdit(ui::Edit* edit, int value) {
  if (!edit) return;
  edit->SetText(Decimal(value));
  // As a text change does, the page hears of it.
  if (edit->Owner()) edit->Owner()->SendCommand(edit->Id(), ui::Code::kChange);
}

}  // namespace

// Halves go up below zero too: 2.5 gives 3 and -2.5 gives -2. NaN and infinity give 0, and values
// beyond int are clamped, since converting them would be undefined.
int RoundHalfUp(double x) {
  if (!std::isfinite(x)) return 0;
  double r = std::floor(x + 0.5);
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(r);
}

int EditNumber(const ui::Edit* edit) {
  if (!edit) return 0;
  long long v = 0;
  bool negative = false;
  size_t i = 0;
  const std::u16string& t = edit->Text();
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  // One sign at most is taken, and reading stops at the first character that is not a digit:
  // "-12pt" gives -12.
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    v = v * 10 + (t[i] - u'0');
    // Tested after each digit, so v itself cannot overflow however long the text is; the result is
    // the int limit on the side of the sign.
    if (v > std::numeric_limits<int>::max())
      return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  return int(negative ? -v : v);
}

DMarginPreview::DMarginPreview(int id) : DBufferedStatic(id) {
  doubleBuffered = true;
  focusOnHover = false;
  fillBackground = false;
  drawBorder = true;
}

void DMarginPreview::SetSlideSize(float width, float height) {
  slideWidth_ = width;
  slideHeight_ = height;
}

// Only the pointers are kept, so the edits have to stay alive while the preview uses them. A null
// edit reads as 0 and is skipped when writing.
void DMarginPreview::SetMarginEdits(ui::Edit* top, ui::Edit* bottom, ui::Edit* left, ui::Edit* right) {
  top_ = top, bottom_ = bottom, left_ = left, right_ = right;
}

void DMarginPreview::LayoutPage() {
  float w = float(RoundHalfUp(slideWidth_)), h = float(RoundHalfUp(slideHeight_));
  if (slideWidth_ > 0 && slideHeight_ > 0) {
    // The longer side fills the control less kSpace and the other follows from the slide's ratio.
    // A 720 by 540 slide in a control 224 wide gives w = 200 and h = 200 / (720 / 540) = 150. A
    // square slide goes by the width.
    if (RoundHalfUp(slideWidth_) < RoundHalfUp(slideHeight_)) {
      h = float(RoundHalfUp(ClientHeight() - kSpace));
      w = float(RoundHalfUp(h / (slideHeight_ / slideWidth_)));
    } else {
      w = float(RoundHalfUp(ClientWidth() - kSpace));
      h = float(RoundHalfUp(w / (slideWidth_ / slideHeight_)));
    }
  }
  pageWidth_ = w, pageHeight_ = h;
  page_.left = RoundHalfUp(ClientWidth() * 0.5 - w * 0.5);
  page_.top = RoundHalfUp(ClientHeight() * 0.5 - h * 0.5);
  // Derived from the rounded left and top, so the page is exactly w by h pixels; rounding each
  // edge by itself could be one off.
  page_.right = page_.left + int(w);
  page_.bottom = page_.top + int(h);
}

void DMarginPreview::Refresh() {
  // During WriteMargins the edits hold a mix of new and old margins, and reading them would
  // replace the box being dragged.
  if (writing_) return;
  ReadMargins();
  Redraw();
}

void DMarginPreview::ReadMargins() {
  const int top = EditNumber(top_), left = EditNumber(left_), bottom = EditNumber(bottom_),
            right = EditNumber(right_);
  // The right and bottom margins become positions measured from the slide's left and top. With a
  // slide 720 wide and a page 200 wide, a right margin of 72 gives 648, then 648 * 200 / 720 = 180
  // pixels from the page's left.
  double l = left, t = top, r = RoundHalfUp(slideWidth_ - right), b = RoundHalfUp(slideHeight_ - bottom);
  if (slideWidth_ > 0 && slideHeight_ > 0) {
    l = RoundHalfUp(l * pageWidth_ / slideWidth_);
    r = RoundHalfUp(r * pageWidth_ / slideWidth_);
    t = RoundHalfUp(t * pageHeight_ / slideHeight_);
    b = RoundHalfUp(b * pageHeight_ / slideHeight_);
  }
  box_ = {int(l) + page_.left, int(t) + page_.top, int(r) + page_.left, int(b) + page_.top};
}

void DMarginPreview::WriteMargins() {
  // Before LayoutPage has run the page size is 0 and the divisions below would fail.
  if (pageWidth_ <= 0 || pageHeight_ <= 0) return;
  writing_ = true;
  // All four values are computed before the first write, because each write sends a command to the
  // edit's owner. Whole pixels are coarser than slide units: on a page 200 wide for a slide of
  // 720, a typed margin of 10 is drawn at 3 pixels and written back as 11.
  const int top = RoundHalfUp((box_.top - page_.top) * slideHeight_ / pageHeight_);
  const int bottom = RoundHalfUp((page_.bottom - box_.bottom) * slideHeight_ / pageHeight_);
  const int left = RoundHalfUp((box_.left - page_.left) * slideWidth_ / pageWidth_);
  const int right = RoundHalfUp((page_.right - box_.right) * slideWidth_ / pageWidth_);
  WriteEdit(top_, top);
  WriteEdit(bottom_, bottom);
  WriteEdit(left_, left);
  WriteEdit(right_, right);
  writing_ = false;
}

void DMarginPreview::DrawContent(img::Image& dc) {
  // Painted from back to front: ground, page, then the box, so that its outline stays visible on
  // the white.
  FillRect(dc, ClientRect(), kGround);
  FillRect(dc, page_, kWhite);
  FrameRect(dc, {page_.left - 1, page_.top - 1, page_.right + 1, page_.bottom + 1}, kBlack);
  FrameRect(dc, {box_.left - 1, box_.top - 1, box_.right + 1, box_.bottom + 1}, kBlack, true);
}

// Sets the point from which the first Drag measures its distance.
void DMarginPreview::OnLButtonDown(ui::Point client) { last_ = client; }

void DMarginPreview::OnMouseMove(ui::Point client, bool leftDown) {
  if (leftDown)
    Drag(client);
  else if (IsTracking())
    Hover(client);
  else
    SetCursor(Cursor::kArrow);
  DBufferedStatic::OnMouseMove(client, leftDown);
}

void DMarginPreview::Hover(ui::Point p) {
  const ui::Rect& b = box_;
  struct Area {
    int zone;
    ui::Rect r;
    Cursor cursor;
  };
  // The inside is the box itself, and the edge zones are strips kGrip pixels deep just outside it.
  // With left 100, right 200 and top 50, kTop covers x 104 to 196 and y 46 to 50.
  const Area areas[] = {
      {kInside, b, Cursor::kSizeAll},
      {kTop, {b.left + kGrip, b.top - kGrip, b.right - kGrip, b.top}, Cursor::kSizeNS},
      {kBottom, {b.left + kGrip, b.bottom, b.right - kGrip, b.bottom + kGrip}, Cursor::kSizeNS},
      {kLeft, {b.left - kGrip, b.top + kGrip, b.left, b.bottom - kGrip}, Cursor::kSizeWE},
      {kRight, {b.right, b.top + kGrip, b.right + kGrip, b.bottom - kGrip}, Cursor::kSizeWE},
      {kTopLeft, {b.left - kGrip, b.top - kGrip, b.left, b.top}, Cursor::kSizeNWSE},
      {kTopRight, {b.right, b.top - kGrip, b.right + kGrip, b.top}, Cursor::kSizeNESW},
      {kBottomLeft, {b.left - kGrip, b.bottom, b.left + kGrip, b.bottom + kGrip}, Cursor::kSizeNESW},
      {kBottomRight, {b.right, b.bottom, b.right + kGrip, b.bottom + kGrip}, Cursor::kSizeNWSE},
  };
  for (const Area& a : areas)
    if (a.r.Contains(p)) {
      // Drag works on the zone found here. Hover does not run while the button is down, so the
      // zone holds even when the pointer runs ahead of the edge.
      zone_ = a.zone;
      SetCursor(a.cursor);
      return;
    }
  SetCursor(Cursor::kArrow);
}

void DMarginPreview::Drag(ui::Point p) {
  int dx = p.x - last_.x, dy = p.y - last_.y;
  const ui::Rect& pg = page_;
  ui::Rect& b = box_;
  const int z = zone_;
  auto in = [z](std::initializer_list<int> zones) {
    for (int v : zones)
      if (v == z) return true;
    return false;
  };
  // The box never leaves the page.
  if (!in({kTopRight, kRight, kBottomRight}) && pg.left >= b.left + dx) dx = pg.left - b.left;
  // A clamp is skipped when the zone holds the opposite side. Without that, a box touching the
  // page's right would cut dx to 0 and its left edge could not be pulled inwards. Otherwise, with
  // b.right 290, pg.right 300 and dx 25, dx becomes 10.
  if (!in({kTopLeft, kBottomLeft, kLeft}) && b.right + dx >= pg.right) dx = pg.right - b.right;
  if (!in({kBottomRight, kBottom, kBottomLeft}) && pg.top >= b.top + dy) dy = pg.top - b.top;
  if (!in({kTopLeft, kTop, kTopRight}) && b.bottom + dy >= pg.bottom) dy = pg.bottom - b.bottom;
  // An edge moves only while it stays on its side of the opposite one.
  if (z == kInside) {
    b.Offset(dx, dy);
  } else {
    // A step that would reach or cross the opposite edge is dropped whole, not shortened: with top
    // 90, bottom 100 and dy 12 the top stays at 90.
    if (in({kTopLeft, kTop, kTopRight}) && b.top + dy < b.bottom) b.top += dy;
    if (in({kBottomRight, kBottom, kBottomLeft}) && b.bottom + dy > b.top) b.bottom += dy;
    if (in({kTopLeft, kBottomLeft, kLeft}) && b.left + dx < b.right) b.left += dx;
    if (in({kTopRight, kRight, kBottomRight}) && b.right + dx > b.left) b.right += dx;
  }
  // Indexed by zone_, so the entries have to keep the order of the Zone enum.
  static constexpr Cursor kZoneCursor[] = {Cursor::kSizeNWSE, Cursor::kSizeNS,   Cursor::kSizeNESW,
                                           Cursor::kSizeWE,   Cursor::kSizeNWSE, Cursor::kSizeNS,
                                           Cursor::kSizeNESW, Cursor::kSizeWE,   Cursor::kSizeAll};
  SetCursor(kZoneCursor[z]);
  last_ = p;
  // Refresh does nothing during these writes, so the redraw has to be asked for here.
  WriteMargins();
  Redraw();
}
