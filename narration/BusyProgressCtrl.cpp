/*
 * Keeps a strip of segments, moves its position by message or by timed steps on a worker thread,
 * and draws it on request. SendMessage stores settings, RecalcLayout turns the area into segment
 * sizes, and Paint works out from mode, block kind and position which segments light. Repaint
 * merely counts, so the owner calls Paint itself. Segment sizes are zero until RecalcLayout has
 * run, and OnSize does not run it. The worker shares position, step and interval with the message
 * side, so these are atomic.
 */
#include "narration/BusyProgressCtrl.h"

#include <chrono>
#include <cmath>

#include "shared/SysColors.h"

namespace ui = platform::ui;

// The cycle is five per segment to match the default blockSize of 5; ten segments give 50
// positions.
BusyProgressCtrl::BusyProgressCtrl(int id, int n, int p)
    : StaticControl(id, u"BusyProgressCtrl"),
      count(n),
      position(p),
      cycle(5 * n),
      background(kSysColorBtnFace),
      offFill(MakeRgb(160, 190, 220)),
      offOutline(MakeRgb(50, 90, 135)),
      onFill(MakeRgb(190, 220, 255)),
      onOutline(MakeRgb(50, 90, 135)) {}

// The worker uses this object, and destroying a thread that is still joinable ends the program, so
// it is joined first.
BusyProgressCtrl::~BusyProgressCtrl() { StopAnimation(); }

void BusyProgressCtrl::RecalcLayout() {
  if (area.IsEmpty()) area = {0, 0, Bounds().Width(), Bounds().Height()};
  if (count <= 0) return;
  if (Horizontal()) {
    // Each segment carries one gap, the last one too: a width of 100 with ten segments and a gap
    // of 1 gives (100 - 10) / 10 = 9.
    segmentWidth = double(area.right - count * gap - area.left) / count;
    segmentHeight = area.bottom - area.top;
  } else {
    segmentWidth = area.right - area.left;
    segmentHeight = double(area.bottom - count * gap - area.top) / count;
  }
}

void BusyProgressCtrl::OnSize(int width, int height) {
  area = {0, 0, width, height};
  Repaint();
}

void BusyProgressCtrl::OnSysColorChange() {
  if (!systemBackground) return;
  background = kSysColorBtnFace;
  Repaint();
}

void BusyProgressCtrl::SetMode(int m) {
  // Stopping comes first, so the animation ends even when the mode then stays as it was.
  StopAnimation();
  if (mode != 1 && mode != 2) return;  // a mode outside 1 and 2 stays
  mode = m;
  if (mode == 2) step = 1;
}

intptr_t BusyProgressCtrl::SendMessage(unsigned message, uintptr_t w, intptr_t l) {
  switch (message) {
    case kSetCount:
      count = int(w);
      RecalcLayout();
      Repaint();
      break;
    case kSetPosition:
      position = int(w);
      Repaint();
      break;
    case kSetGap:
      gap = int(w);
      RecalcLayout();
      Repaint();
      break;
    case kSetInterval:
      interval = int(w);
      break;
    case kSetRange:
      minimum = int(w);
      maximum = int(l);
      break;
    case kSetMode:
      SetMode(int(w));
      break;
    case kStart:
      if (mode & 1) StartAnimation();
      break;
    case kStop:
      StopAnimation();
      break;
    case kStep:
      BusyStep();
      break;
    case kSetDirection:
      direction = int(w);
      if (mode == 1 && direction == 2) step = 1;
      if (mode == 1 && direction == 4) step = -1;
      break;
    case kSetBlockKind:
      if (mode != 1) break;
      blockKind = int(w);
      ResetBusy();
      if (blockKind == 2) cycle = blockSize * count;
      break;
    case kSetBlockSize:
      blockSize = int(w);
      if (mode == 1) {
        ResetBusy();
        if (blockKind == 2) cycle = count * blockSize;
      }
      break;
    case kSetBackground:
      background = uint32_t(w);
      Repaint();
      break;
    case kSetOffFill:
      offFill = uint32_t(w);
      Repaint();
      break;
    case kSetOffOutline:
      offOutline = uint32_t(w);
      Repaint();
      break;
    case kSetOnFill:
      onFill = uint32_t(w);
      Repaint();
      break;
    case kSetOnOutline:
      onOutline = uint32_t(w);
      Repaint();
      break;
    case kRecalcLayout:
      RecalcLayout();
      break;
    case kResetBusy:
      ResetBusy();
      break;
    case kSetSystemBackground:
      systemBackground = w != 0;
      if (systemBackground) background = kSysColorBtnFace;
      Repaint();
      break;
    default:
      break;
  }
  return 0;
}

void BusyProgressCtrl::BusyStep() {
  if (mode & 1) {
    // b is the number of positions. With ten, direction 1 turns at 9 and at 0; direction 2 goes
    // from 9 to -1 and direction 4 from 0 to 10, so that adding the step lands on 0 or 9.
    const int b = blockKind == 1 ? count : blockKind == 2 ? cycle : 0;
    if (direction == 1) {
      if (position >= b - 1) step = -1;
      if (position <= 0) step = 1;
    } else if (direction == 2) {
      if (position + 1 == b) position = -1;
    } else if (direction == 4) {
      if (position == 0) position = b;
    }
  }
  position += step;
  Repaint();
}

void BusyProgressCtrl::ResetBusy() {
  if (mode == 1) {
    // Backward movement starts one past the end; the first step brings 10 to 9.
    position = direction != 4 ? 0 : blockKind == 2 ? blockSize * count : count;
    step = direction == 4 ? -1 : 1;
  } else {
    position = 0;
    step = 1;
  }
}

void BusyProgressCtrl::StartAnimation() {
  StopAnimation();
  worker_ = std::make_unique<std::thread>([this] {
    while (running_) std::this_thread::sleep_for(std::chrono::milliseconds(interval.load()));
    running_ = true;
    while (running_) {
      BusyStep();
      std::this_thread::sleep_for(std::chrono::milliseconds(interval.load()));
    }
    running_ = false;
  });
  // The worker sets the flag itself; wait until it runs so a stop finds it.
  while (!running_) std::this_thread::yield();
}

// The worker looks at the flag between sleeps, so the join can last the rest of one interval. The
// worker must not call this, as it cannot join itself.
void BusyProgressCtrl::StopAnimation() {
  if (worker_) {
    running_ = false;
    if (worker_->joinable()) worker_->join();
    worker_.reset();
  } else {
    running_ = false;
  }
}

void BusyProgressCtrl::Paint() {
  paint_.Clear();
  if (area.IsEmpty()) area = {0, 0, Bounds().Width(), Bounds().Height()};
  paint_.Fill(area, background);
  const bool horizontal = Horizontal();
  const int clientHeight = Bounds().Height() > 0 ? Bounds().Height() : area.bottom;
  double x = 0, y = clientHeight;
  ui::Rect r = horizontal ? ui::Rect{0, 0, int(segmentWidth), int(segmentHeight)}
                          : ui::Rect{0, int(clientHeight - segmentHeight), int(segmentWidth), clientHeight};
  // Segments on: 0 .. a; a + 1 partly by amount pixels.
  int a = -1, amount = 0, only = -2;
  const double extent = horizontal ? segmentWidth : segmentHeight;
  auto fill = [&](double f) {
    // With ten segments of 9 pixels and position 37 of 100, f is 3.7: a becomes 2, lighting
    // segments 0 to 2, and amount becomes 6 pixels of segment 3.
    a = int(std::trunc(f)) - 1;
    amount = int(std::trunc((f - std::trunc(f)) * extent));
  };
  if (mode & 1) {
    // BusyStep can leave position at -1 for a moment, which lights nothing here; -2 therefore
    // stands for no single block.
    if (blockKind == 1) only = position;
    if (blockKind == 2 && cycle) fill(double(position) / cycle * count);
  } else if (mode & 2) {
    if (maximum != minimum) fill(double(position) / (maximum - minimum) * count);
  }
  for (int i = 0; i < count; ++i) {
    const bool on = only != -2 ? i == only : i <= a;
    if (on) {
      paint_.Rectangle(r, onOutline, onFill);
    } else {
      paint_.Rectangle(r, offOutline, offFill);
      if (only == -2 && i == a + 1 && amount) {
        ui::Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (horizontal)
          inner.right = std::min(inner.right, inner.left + amount);
        else
          inner.top = std::max(inner.top, inner.bottom - amount);
        paint_.Fill(inner, onFill);
      }
    }
    if (horizontal) {
      // The running edge stays fractional and is cut to pixels for each segment, so rounding does
      // not add up: 9.5 wide with gap 1 starts at 0, 10, 21.
      x += gap + segmentWidth;
      r.left = int(x);
      r.right = int(x + segmentWidth);
    } else {
      y -= gap + segmentHeight;
      r.bottom = int(y);
      r.top = int(y - segmentHeight);
    }
  }
  paint_.Copy(area);
}
