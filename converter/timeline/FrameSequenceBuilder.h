// Per-frame colour transforms of the timeline's effects, the default
// durations of old-style builds, and the frame count of a movie file.
#pragma once

#include <cstdint>
#include <string>

#include "converter/geometry/FrameSequences.h"
#include "converter/swf/SwfRecords.h"

class FrameSequenceBuilder {
public:
  // Which frames Interpolate keeps, and their order.
  enum Flags { kFirstFrame = 1, kLastFrame = 2, kReverse = 4 };
  // Frames of one sequence at most; the frame counter of a movie is 16-bit.
  static constexpr long kMaxFrames = 65535;

  explicit FrameSequenceBuilder(double framesPerSecond) : fps_(framesPerSecond) {}
  virtual ~FrameSequenceBuilder() = default;

  // Elements of a sequence d seconds long: floor(d x fps + 0.5) + 1, at
  // least 1 (a duration that is not a finite positive number gives 1), at
  // most kMaxFrames.
  long FrameCount(double seconds) const;

  // From `from` to `to`, rounding each term half up; kFirstFrame and
  // kLastFrame keep the end frames, kReverse puts every frame after the
  // first in front, so the list reads backwards (an entrance played as an
  // exit).
  CxformSequence Interpolate(double seconds, SwfCxform from, SwfCxform to, uint8_t flags) const;
  // Transparent but for a window of `visible` frames centred in the
  // duration; a window as long as the duration or longer shows every frame.
  CxformSequence VisibleWindow(double seconds, uint32_t visible) const;
  // The identity for every frame, then one transparent frame.
  CxformSequence VisibleThenHidden(double seconds) const;
  static CxformSequence Reverse(const CxformSequence& sequence);

private:
  double fps_;
};

// Default length in milliseconds of an old-style build, by its effect and
// direction.
int32_t GetEffectDurationMs(uint32_t effect, uint32_t direction);

// The frame count in the header of a movie file (plain or zlib-compressed);
// 0 when the file cannot be opened or is too short to hold one.
uint16_t ReadSwfFrameCount(const std::string& path);
