// A row or column of rectangular segments: in progress mode they fill in
// proportion to a position within a range (the last one partly); in busy
// mode a block or a filling bar moves on a worker thread. The recorder uses
// one as its input level meter. Driven by messages 0x401..0x414 and by
// direct settings; painting goes into the headless paint list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/ui/Control.h"
#include "platform/ui/Paint.h"

class BusyProgressCtrl : public platform::ui::StaticControl {
public:
  enum : unsigned {
    kSetCount = 0x401,
    kSetPosition = 0x402,
    kSetGap = 0x403,
    kSetInterval = 0x404,
    kSetRange = 0x405,
    kSetMode = 0x406,
    kStart = 0x407,
    kStop = 0x408,
    kStep = 0x409,
    kSetDirection = 0x40a,
    kSetBlockKind = 0x40b,
    kSetBlockSize = 0x40c,
    kSetBackground = 0x40d,
    kSetOffFill = 0x40e,
    kSetOffOutline = 0x40f,
    kSetOnFill = 0x410,
    kSetOnOutline = 0x411,
    kRecalcLayout = 0x412,
    kResetBusy = 0x413,
    kSetSystemBackground = 0x414,
  };

  BusyProgressCtrl(int id, int count, int position);
  ~BusyProgressCtrl() override;

  intptr_t SendMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);
  void SetMode(int mode);
  void SetOrientation(int flags) { orientation_ = flags; }
  void RecalcLayout();
  // A size change: the area follows the client rectangle; the layout waits
  // for kRecalcLayout.
  void OnSize(int width, int height);
  void OnSysColorChange();
  // Paints into the paint list (which it clears first).
  void Paint();
  const platform::ui::PaintList& Painted() const { return paint_; }
  int Repaints() const { return repaints_; }
  bool IsAnimating() const { return worker_ != nullptr; }

  // Settings an owner may set directly before RecalcLayout.
  int count;
  std::atomic<int> position;
  std::atomic<int> step{1};
  int gap = 1;
  std::atomic<int> interval{100};
  int mode = 1;
  int minimum = 0, maximum = 100;
  bool systemBackground = true;
  int direction = 1;
  int blockKind = 1;
  int blockSize = 5;
  int cycle;
  uint32_t background, offFill, offOutline, onFill, onOutline;
  double segmentWidth = 0, segmentHeight = 0;
  platform::ui::Rect area;

private:
  void BusyStep();
  void ResetBusy();
  void StartAnimation();
  void StopAnimation();
  void Repaint() { ++repaints_; }
  bool Horizontal() const { return orientation_ & 1; }

  int orientation_ = 2;
  std::unique_ptr<std::thread> worker_;
  std::atomic<bool> running_{false};
  std::atomic<int> repaints_{0};
  platform::ui::PaintList paint_;
};
