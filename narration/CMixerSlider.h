// A slider bound to one volume control of one mixer line: moving it writes
// the level at once; a change made elsewhere moves it. Modes: 0 first
// channel, 1 second channel, 2 both (keeping their balance), 3 balance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/ui/Control.h"

class CMixerSlider : public platform::ui::RangeControl {
public:
  // The source type that means "the destination line itself".
  static constexpr uint32_t kNoSource = 4107;
  enum ScrollCode { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbTrack = 5, kEndTrack = 8 };

  CMixerSlider(int id, bool vertical);
  ~CMixerSlider() override;

  bool Attach(uint32_t destinationType, uint32_t sourceType, uint32_t controlType, int mode);
  // The slider was moved: pages, the thumb and the end of a drag write the
  // level; other codes do nothing.
  void OnScroll(int code);
  // The mixer reports a control change (on the window's thread).
  void OnControlChange(uint32_t controlId);
  bool IsAttached() const { return mixer_ != nullptr; }
  bool Vertical() const { return vertical_; }
  int StepSize() const { return stepSize_; }
  float Balance() const { return balance_; }
  const std::vector<uint32_t>& Values() const { return values_; }

private:
  void Close();
  bool ReadValues();
  void MoveToValues();
  void SetSliderPos(int p) { SetPos(vertical_ ? steps_ - p : p); }
  int SliderPos() const { return vertical_ ? steps_ - Pos() : Pos(); }

  bool vertical_;
  std::unique_ptr<platform::audio::Mixer> mixer_;
  uint32_t lineChannels_ = 0;
  platform::audio::MixerControl control_;
  uint32_t channels_ = 1;
  std::vector<uint32_t> values_;
  int span_ = 0;
  int steps_ = 0;
  int stepSize_ = 1;
  int mode_ = 0;
  float balance_ = 0;
};
