/*
 * Ties a slider to one control of an audio mixer line: one channel, the louder level or the
 * balance of two channels, depending on the mode. Attach finds the control, sizes values_ and
 * keeps the mixer only once the control fits; without it, scrolling and notices are ignored.
 * OnScroll turns positions into values and writes them, while OnControlChange reads them back and
 * moves the slider. MoveToValues works out balance_, which OnScroll uses in mode 2 to keep the
 * channels' ratio.
 */
#include "narration/CMixerSlider.h"

#include <algorithm>

#include "narration/SoundDevices.h"
#include "platform/ui/Window.h"

namespace audio = platform::audio;

CMixerSlider::CMixerSlider(int id, bool vertical)
    : RangeControl(platform::ui::ControlKind::kSlider, id), vertical_(vertical) {}

CMixerSlider::~CMixerSlider() { Close(); }

void CMixerSlider::Close() { mixer_.reset(); }

bool CMixerSlider::Attach(uint32_t destinationType, uint32_t sourceType, uint32_t controlType, int mode) {
  // Disabled first, so the early returns below leave the slider disabled; only a successful read
  // of the values enables it.
  Enable(false);
  if (mode == 3) SetPos((Min() + Max()) / 2);
  if ((controlType & audio::kControlClassMask) != audio::kControlClassFader || mode < 0 || mode > 3)
    return false;
  Close();
  // Changes reach the slider on its window's thread, through the window
  // whose loop runs (a page's sheet).
  platform::ui::Window* owner = Owner();
  while (owner && owner->Parent()) owner = owner->Parent();
  std::unique_ptr<audio::Mixer> mixer;
  auto notify = [this, owner](uint32_t controlId) {
    if (owner) owner->Post([this, controlId] { OnControlChange(controlId); });
  };
  if (audio::OpenMixer(WaveInDeviceSetting(), WaveOutDeviceSetting(), notify, mixer) != audio::kOk)
    return false;
  audio::MixerLine line;
  bool found = false;
  const uint32_t destinations = mixer->DestinationCount();
  for (uint32_t d = 0; d < destinations && !found; ++d) {
    if (mixer->LineByDestination(d, line) != audio::kOk) return false;
    if (line.componentType != destinationType) continue;
    if (sourceType == kNoSource) {
      found = true;
      break;
    }
    const uint32_t connections = line.connections;
    for (uint32_t s = 0; s < connections && !found; ++s) {
      audio::MixerLine source;
      if (mixer->LineBySource(d, s, source) != audio::kOk) return false;
      if (source.componentType == sourceType) {
        line = source;
        found = true;
      }
    }
  }
  if (!found || line.controls == 0) return false;
  audio::MixerControl control;
  if (mixer->ControlByType(line.lineId, controlType, control) != audio::kOk) return false;
  const uint32_t units = control.type & audio::kControlUnitsMask;
  if (units != audio::kUnitsBoolean && units != audio::kUnitsSigned && units != audio::kUnitsUnsigned &&
      units != audio::kUnitsDecibels && units != audio::kUnitsPercent)
    return false;
  control_ = control;
  lineChannels_ = line.channels;
  channels_ = (control.flags & audio::kControlUniform) ? 1 : std::max<uint32_t>(line.channels, 1);
  values_.assign(channels_ * std::max<uint32_t>(control.items, 1), 0);
  span_ = control.maximum - control.minimum;
  steps_ = int(control.steps);
  // A range of 0 to 60000 in 100 steps gives 600 per step; the minimum of 1 keeps MoveToValues
  // from dividing by zero.
  stepSize_ = steps_ > 0 ? span_ / steps_ : 1;
  if (stepSize_ <= 0) stepSize_ = 1;
  SetRange(0, steps_);
  // A line with one channel has no second side to set, so only mode 2 goes on; the local mixer is
  // released on return.
  if (line.channels < 2 && mode != 2) {
    if (mode == 3) SetPos(steps_ / 2);
    return false;
  }
  mode_ = mode;
  mixer_ = std::move(mixer);
  if (ReadValues()) {
    Enable(true);
    MoveToValues();
  }
  return true;
}

bool CMixerSlider::ReadValues() {
  if (!mixer_) return false;
  // Read into a separate vector, so a failed call leaves values_ as it was.
  std::vector<uint32_t> v(values_.size(), 0);
  if (mixer_->GetValues(control_.controlId, v) != audio::kOk) return false;
  values_ = v;
  return true;
}

void CMixerSlider::MoveToValues() {
  const uint32_t first = values_.empty() ? 0 : values_[0];
  const uint32_t second = values_.size() > 1 ? values_[1] : 0;
  uint32_t x = first;
  if (channels_ == 2) {
    x = std::max(first, second);
    // Runs from -1 (first only) to 1 (second only); first 20000 and second 10000 give -0.5. At
    // silence the last balance is kept, so mode 2 can raise both channels again in their old
    // ratio.
    if (x > 0) balance_ = float((double(second) - double(first)) / x);
  }
  switch (mode_) {
    case 0:
      SetSliderPos(int(first / uint32_t(stepSize_)));
      break;
    case 1:
      SetSliderPos(int(second / uint32_t(stepSize_)));
      break;
    case 2:
      SetSliderPos(int(x / uint32_t(stepSize_)));
      break;
    case 3:
      if (x > 0) SetSliderPos(int((balance_ + 1) * steps_ * 0.5));
      break;
    default:
      break;
  }
}

void CMixerSlider::OnScroll(int code) {
  if (!mixer_ || values_.empty()) return;
  if (code != kPageUp && code != kPageDown && code != kThumbTrack && code != kEndTrack) return;
  const uint32_t value = uint32_t(SliderPos() * stepSize_);
  uint32_t& first = values_[0];
  uint32_t dummy = 0;
  uint32_t& second = values_.size() > 1 ? values_[1] : dummy;
  switch (mode_) {
    case 0:
      first = value;
      break;
    case 1:
      second = value;
      break;
    case 2:
      // With two channels the louder one takes value and the other its share: balance -0.5 and
      // value 30000 give first 30000 and second 15000.
      if (channels_ == 1) {
        first = value;
      } else if (balance_ > 0) {
        second = value;
        first = uint32_t((1 - balance_) * value);
      } else {
        first = value;
        second = uint32_t((balance_ + 1) * value);
      }
      break;
    case 3: {
      // The louder level stays and the other side is scaled down: span 60000, value 45000 and f
      // 20000 give second 20000 and first 10000.
      const uint32_t f = std::max(first, second);
      if (value > uint32_t(span_ / 2)) {
        second = f;
        first = uint32_t(2.0 * f * (1 - double(value) / span_));
      } else {
        second = uint32_t(2.0 * f * value / span_);
        first = f;
      }
      break;
    }
    default:
      break;
  }
  mixer_->SetValues(control_.controlId, values_);
}

void CMixerSlider::OnControlChange(uint32_t controlId) {
  // A notice posted before Close may still arrive after it; the null mixer_ drops it.
  if (!mixer_ || controlId != control_.controlId) return;
  if (ReadValues()) MoveToValues();
}
