// The wave editor control of the audio editor: shows the edited sound from
// its peak view, the marker flags and a time ruler, and keeps the selection
// and the play cursor. The editor talks to it through the operations
// below; the notices it sends to its owner go through `notify`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "narration/CWaveView.h"

class CMarkerFlag;
class CMarkerFlagList;
class CWaveFile;
class WConfiguration;

// Notices sent to the owner.
inline constexpr unsigned kWaveNoticeRightEdge = 0x8776;  // also a repaint request to the control
inline constexpr unsigned kWaveNoticeLeftEdge = 0x8777;
inline constexpr unsigned kWaveNoticeMoved = 0x8778;
inline constexpr unsigned kWaveNoticeFlagDropped = 0x8779;

// One mark of the time ruler: a column, major or minor, and a label on
// major ones.
struct RulerMark {
  int x = 0;
  bool major = false;
  std::string label;
};
// The ruler's marks for a view of `columns` columns over `durationMs`,
// scrolled by `scroll` (twice the first column), `width` columns wide.
std::vector<RulerMark> ComputeRulerMarks(double durationMs, int columns, double scroll, int width);
// "58.0" below a minute, "1:02" from one on.
std::string RulerLabel(int64_t ms);
// The caption of flag `index`: "Start of Slide Show", "Animation N" or
// "End of Slide N" (with "[mm:ss]" of the slide when it advances by itself).
std::string FlagCaption(const CMarkerFlagList& flags, int index);

class CMMWaveEditXCtrl {
public:
  CMMWaveEditXCtrl() = default;

  std::function<void(unsigned notice)> notify;

  void SetConfiguration(const WConfiguration* configuration) { configuration_ = configuration; }
  void SetFlags(CMarkerFlagList* flags) { flags_ = flags; }
  CMarkerFlagList* GetFlags() const { return flags_; }
  // Builds the peak view of the sound (and with load its columns); throws
  // std::runtime_error with the user's text when that fails.
  void SetSound(const CWaveFile& sound, bool load);

  bool InsertSoundView(const CWaveFile& sound, double atMs) { return view_.InsertSoundView(sound, atMs); }
  std::unique_ptr<CClip> CopyViewRange(double s, double e) const { return view_.CopyViewRange(s, e); }
  bool DeleteViewRange(double s, double e) { return view_.DeleteViewRange(s, e); }
  bool PasteViewRange(const CClip& clip, double at) { return view_.PasteViewRange(clip, at); }
  bool ReloadPeaks() { return view_.LoadColumns(); }
  int ZoomIn() { return view_.ZoomIn(); }
  int ZoomOut() { return view_.ZoomOut(); }

  void SetScroll(double scroll, bool redraw);
  void GetScrollRange(double& lo, double& hi) { view_.GetScrollRange(lo, hi); }
  void GetVisibleRange(double& first, double& last) const { view_.GetVisibleRange(first, last); }
  double GetPageSize() const { return view_.GetPageSize(); }
  double PixelToUnits(double x) const { return view_.PixelToUnits(x); }

  void SetCursorFraction(double f) {
    view_.SetCursorFraction(f);
    Repaint();
  }
  double GetCursorFraction() const { return view_.GetCursorFraction(); }
  int64_t GetCursorMs() const { return view_.GetCursorMs(); }
  void ClearSelection() { view_.ClearSelection(); }
  void SetSelection(double start, double end) { view_.SetSelection(start, end); }
  bool GetSelection(double& start, double& end) const { return view_.GetSelection(start, end); }
  double GetDurationMs() const { return view_.GetDurationMs(); }
  void SetDurationMs(double ms) { view_.SetDurationMs(ms); }
  void SetClientWidth(int width) { view_.SetClientWidth(width); }
  void SetFollow(bool on) { follow_ = on; }
  bool GetFollow() const { return follow_; }
  void SetDisabled(bool on) { disabled_ = on; }

  // Mouse steps in client coordinates (the flag band is y 0..20).
  void SetClientSize(int width, int height) {
    view_.SetClientWidth(width);
    clientHeight_ = height;
  }
  void OnLeftButtonDown(int x, int y, bool shift);
  void OnMouseMove(int x, int y, bool leftDown);
  void OnLeftButtonUp(int x, int y);
  void OnRightButtonDown(int x, int y);
  void SetSelectionAllowed(bool on) { selectionAllowed_ = on; }
  // The flag under a pixel of the band, or -1.
  int HitTestFlag(int x, int y) const;
  int FlagColumn(const CMarkerFlag& flag) const;
  const std::string& Caption() const { return caption_; }
  CMarkerFlag* RightClickedFlag() const { return rightClicked_; }

  // A request to repaint the whole client area.
  void Repaint() { ++repaints_; }
  int RepaintCount() const { return repaints_; }
  CWaveView& View() { return view_; }
  const CWaveView& View() const { return view_; }

private:
  CWaveView view_;
  CMarkerFlagList* flags_ = nullptr;
  const WConfiguration* configuration_ = nullptr;
  void Notify(unsigned notice) {
    if (notify) notify(notice);
  }
  double PointFraction(int x) const;
  void MoveSelectionTo(double f);

  int clientHeight_ = 0;
  bool selectionAllowed_ = true;
  bool selecting_ = false;
  CMarkerFlag* dragged_ = nullptr;
  CMarkerFlag* rightClicked_ = nullptr;
  std::string caption_;
  bool follow_ = false;
  bool disabled_ = false;
  int repaints_ = 0;
};
