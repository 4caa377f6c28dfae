/*
 * Paints a control into a bitmap and polls for the pointer leaving it. Subclass must run first:
 * until then there is no bitmap, so Redraw does nothing, and the client area is empty. Redraw
 * paints background, content and border in that order, so the border ends on top. PointerAt stores
 * the position before anything else, because OnLeaveTimer later tests that stored point rather
 * than asking for the pointer.
 */
#include "media/DBufferedStatic.h"

#include <algorithm>

#include "platform/ui/Clock.h"
#include "platform/ui/Window.h"
#include "shared/SysColors.h"

namespace ui = platform::ui;
namespace img = platform::imaging;

namespace {

constexpr int kLeaveTimerMs = 50;
constexpr uint32_t kDarkShadow = MakeRgb(105, 105, 105), kLight = MakeRgb(227, 227, 227);

// Swaps red and blue and sets full opacity: 0x00112233 becomes 0xFF332211.
uint32_t ToArgb(uint32_t bgr) {
  return 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

}  // namespace

void FillRect(img::Image& dc, ui::Rect r, uint32_t color) {
  const uint32_t argb = ToArgb(color);
  // Clipped to the bitmap; right and bottom are exclusive, so an empty or inverted rectangle
  // paints nothing.
  for (int y = std::max(0, r.top); y < std::min(dc.Height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(dc.Width(), r.right); ++x) dc.SetPixel(x, y, argb);
}

void FrameRect(img::Image& dc, ui::Rect r, uint32_t color, bool dotted) {
  if (r.IsEmpty()) return;
  const uint32_t argb = ToArgb(color);
  // The count runs on around the corners, so the dots keep their rhythm from side to side.
  int step = 0;
  auto put = [&](int x, int y) {
    if (!dotted || step++ % 2 == 0) dc.SetPixel(x, y, argb);
  };
  // Clockwise, each side starting past the corner already drawn: a 3 by 3 outline takes 3 + 2 + 2
  // + 1 = 8 pixels.
  for (int x = r.left; x < r.right; ++x) put(x, r.top);
  for (int y = r.top + 1; y < r.bottom; ++y) put(r.right - 1, y);
  for (int x = r.right - 2; x >= r.left; --x) put(x, r.bottom - 1);
  for (int y = r.bottom - 2; y > r.top; --y) put(r.left, y);
}

uint32_t PixelColor(const img::Image& dc, int x, int y) {
  uint32_t argb = 0;
  // No real colour can equal this value, as the result below has a zero top byte.
  if (!dc.GetPixel(x, y, argb)) return 0xFFFFFFFFu;
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
}

DBufferedStatic::DBufferedStatic(int id)
    : ui::Control(ui::ControlKind::kCustom, id), backgroundColor(kSysColorBtnFace) {}

DBufferedStatic::~DBufferedStatic() {
  // The timer's callback holds this, so it must not outlive the control.
  if (timer_) ui::KillFreeTimer(timer_);
}

void DBufferedStatic::Subclass() {
  width_ = std::max(0, Bounds().Width());
  height_ = std::max(0, Bounds().Height());
  // A later call updates the size but keeps the first bitmap; the minimum of 1 gives an empty
  // control a bitmap too.
  if (!bitmap_)
    bitmap_ =
        std::make_unique<img::Image>(std::max(1, width_), std::max(1, height_), img::PixelFormat::Argb32);
  Redraw();
}

void DBufferedStatic::Redraw() {
  if (!bitmap_ || !doubleBuffered) return;
  ++redraws_;
  if (fillBackground) FillRect(*bitmap_, ClientRect(), backgroundColor);
  DrawContent(*bitmap_);
  if (drawBorder) DrawBorder(*bitmap_);
}

void DBufferedStatic::DrawBorder(img::Image& dc) {
  // A sunken double edge: shadow over highlight, then dark shadow over
  // light one pixel further in.
  auto edge = [&](ui::Rect r, uint32_t topLeft, uint32_t bottomRight) {
    // The top and left strips stop one pixel short, leaving the top right and bottom left corners
    // to the other colour.
    FillRect(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillRect(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillRect(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  };
  ui::Rect r = ClientRect();
  edge(r, kSysColorBtnShadow, kSysColorBtnHighlight);
  edge({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDarkShadow, kLight);
}

void DBufferedStatic::PointerAt(ui::Point client, bool leftDown) {
  pointer_ = client;
  // With the mouse captured, moves outside still count, so a drag can go on past the edge.
  if (ClientRect().Contains(client) || (Owner() && Owner()->HasCapture())) OnMouseMove(client, leftDown);
}

void DBufferedStatic::OnMouseMove(ui::Point, bool) {
  if (focusOnHover && Owner()) Owner()->SetFocus(Id());
  if (!tracking_) {
    tracking_ = true;
    timer_ = ui::SetFreeTimer(kLeaveTimerMs, [this] { OnLeaveTimer(); });
  }
}

void DBufferedStatic::OnLeaveTimer() {
  if (ClientRect().Contains(pointer_)) return;
  if (Owner() && Owner()->HasCapture()) return;
  // State is cleared before the notice, so OnMouseLeave already sees the control as not tracking.
  if (timer_) ui::KillFreeTimer(timer_);
  timer_ = 0;
  tracking_ = false;
  OnMouseLeave();
}
