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
#include "platform/ui/CustomWindow.h"

class CMarkerFlag;
class CMarkerFlagList;
class CWaveFile;
#include "narration/WConfiguration.h"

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

class CMMWaveEditXCtrl : public platform::ui::CustomWindow {
public:
  // The control's window id in the editor.
  static constexpr int kWindowId = 1000;
  CMMWaveEditXCtrl() : CustomWindow(kWindowId) {}

  std::function<void(unsigned notice)> notify;
  // The right button released over the control: the owner's context menu
  // at that client point.
  std::function<void(int x, int y)> onContextMenu;

  // Takes the configuration's six editor colours.
  void SetConfiguration(const WConfiguration* configuration);
  void SetFlags(CMarkerFlagList* flags) { flags_ = flags; }
  CMarkerFlagList* GetFlags() const { return flags_; }
  // Builds the peak view of the sound (and with load its columns); throws
  // std::runtime_error with the user's text when that fails. The divider
  // goes back to its place of the first paint.
  void SetSound(const CWaveFile& sound, bool load);
  // Places the window (client pixels of its parent) and takes the size.
  void Place(platform::ui::Rect bounds);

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
  // The same steps as the window receives them.
  void OnLButtonDown(platform::ui::Point p, int keys) override;
  void OnLButtonUp(platform::ui::Point p, int keys) override;
  void OnRButtonDown(platform::ui::Point p, int keys) override;
  void OnRButtonUp(platform::ui::Point p, int keys) override;
  void OnMouseMove(platform::ui::Point p, int keys) override;
  void OnPaint(platform::ui::PaintList& dc) override;
  void SetSelectionAllowed(bool on) { selectionAllowed_ = on; }
  // The flag under a pixel of the band, or -1.
  int HitTestFlag(int x, int y) const;
  int FlagColumn(const CMarkerFlag& flag) const;
  const std::string& Caption() const { return caption_; }
  // The caption box as painted: at (flag column + 20, 35), moved left to
  // end inside the client.
  platform::ui::Rect CaptionBox() const;

  // The divider between the two channels of a stereo sound: the first
  // channel's share of the wave area (-1 until the first paint), fixed for
  // mono.
  double DividerRatio() const { return dividerRatio_; }
  bool IsDividerFixed() const { return dividerFixed_; }
  bool IsDraggingDivider() const { return draggingDivider_; }
  int DividerY() const;
  // The channels' rectangles: first, then second (empty for mono).
  platform::ui::Rect ChannelRect(int channel) const;
  platform::ui::Rect RulerRect() const;
  // The play cursor's column as painted.
  int CursorColumn() const;
  // The editor's colours (as the configuration gives them).
  struct Colors {
    COLORREF background = RGB(5, 5, 5), wave = RGB(28, 240, 28), playPosition = RGB(255, 255, 255),
             slideMarker = RGB(255, 255, 255), animMarker = RGB(255, 255, 255),
             selection = RGB(200, 200, 200);
  };
  const Colors& GetColors() const { return colors_; }
  void SetColors(const Colors& c) {
    colors_ = c;
    Repaint();
  }
  CMarkerFlag* RightClickedFlag() const { return rightClicked_; }

  // A request to repaint the whole client area.
  void Repaint() {
    ++repaints_;
    Invalidate();
  }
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
  void EnsureDivider();
  bool NearDivider(int y) const;
  int WaveHeight() const { return clientHeight_ > 40 ? clientHeight_ - 40 : 0; }
  void PaintChannel(platform::ui::PaintList& dc, platform::ui::Rect r,
                    const std::vector<uint16_t>& columns) const;
  void PaintRuler(platform::ui::PaintList& dc, platform::ui::Rect r) const;
  void PaintFlags(platform::ui::PaintList& dc) const;

  Colors colors_;
  double dividerRatio_ = -1;
  bool dividerFixed_ = false;
  bool draggingDivider_ = false;
  int captionX_ = 0;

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
