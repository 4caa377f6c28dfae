// The wave editor's view of a sound: a peak clip (one record of two signed
// 16-bit values, first and second channel, for every 32nd sample frame),
// the peak columns at the current zoom, the scroll position, the selection
// and the play cursor. Edits of the sound are mirrored on the peak clip
// (copy, delete, paste) so the view never reads the sound again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "narration/CScratchClip.h"

class CWaveFile;

inline constexpr int kPeakFramesPerRecord = 32;
inline constexpr int kPeakRecordBytes = 4;

// Builds the peak clip of a sound; null when a read or write fails.
std::unique_ptr<CClip> BuildPeakClip(const CWaveFile& sound);

class CWaveView {
public:
  // Takes the sound's format and duration and builds its peak clip; false
  // when that fails (the view is then empty).
  bool SetSound(const CWaveFile& sound);
  bool LoadColumns();

  // 0 done, 1 done and the limit reached, 2 not possible.
  int ZoomIn();
  int ZoomOut();
  int64_t GetFramesPerColumn() const { return framesPerColumn_; }
  int64_t GetMaxFramesPerColumn() const { return maxFramesPerColumn_; }
  void SetFramesPerColumn(int64_t n) { framesPerColumn_ = n; }
  int GetColumnCount() const { return int(left_.size() / 2); }

  void SetClientWidth(int width) { clientWidth_ = width < 0 ? 0 : width; }
  int GetClientWidth() const { return clientWidth_; }
  void SetScroll(double scroll);
  double GetScroll() const { return scroll_; }
  void GetScrollRange(double& lo, double& hi);
  void GetVisibleRange(double& firstMs, double& lastMs) const;
  double GetPageSize() const;
  double PixelToUnits(double x) const;
  double GetDragTolerance() const { return dragTolerance_; }

  void SetCursorFraction(double f) { cursor_ = f < 0 ? 0 : f > 1 ? 1 : f; }
  double GetCursorFraction() const { return cursor_; }
  int64_t GetCursorMs() const;
  void ClearSelection() { selStart_ = selEnd_ = -1; }
  void SetSelection(double start, double end) {
    selStart_ = start;
    selEnd_ = end;
  }
  double RawSelectionStart() const { return selStart_; }
  double RawSelectionEnd() const { return selEnd_; }
  // The ordered selection, or the cursor and 1 (false) when there is none.
  bool GetSelection(double& start, double& end) const;

  double GetDurationMs() const { return durationMs_; }
  void SetDurationMs(double ms) { durationMs_ = ms; }
  bool IsStereo() const { return stereo_; }

  // View data of a time range, and the edits mirrored from the sound.
  std::unique_ptr<CClip> CopyViewRange(double startMs, double endMs) const;
  bool DeleteViewRange(double startMs, double endMs);
  bool PasteViewRange(const CClip& clip, double atMs);
  bool InsertSoundView(const CWaveFile& sound, double atMs);
  CClip* PeakClip() const { return peaks_.get(); }

  // Per channel, two values per column (maximum, then minimum), 0..65535.
  const std::vector<uint16_t>& LeftColumns() const { return left_; }
  const std::vector<uint16_t>& RightColumns() const { return right_; }

private:
  int64_t PeakOffset(double ms) const;

  std::unique_ptr<CClip> peaks_;
  int64_t framesPerColumn_ = 0;
  int64_t maxFramesPerColumn_ = kPeakFramesPerRecord;
  double scroll_ = 0;
  double selStart_ = -1, selEnd_ = -1;
  double cursor_ = 0;
  double dragTolerance_ = 0;
  bool stereo_ = false;
  bool eightBit_ = false;
  double durationMs_ = 0;
  int blockAlign_ = 1;
  int clientWidth_ = 0;
  std::vector<uint16_t> left_, right_;
};
