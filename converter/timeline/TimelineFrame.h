// The frame-by-frame timeline of a slide. The timeline generator fills it,
// the slide movie writer turns each part into one movie, and the
// presentation file lists the frames where the player stops or starts a
// mask or an interactive object itself. Everything runs at 25 frames per
// second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfTag.h"

struct InteractiveObjectInfo;

inline constexpr double kTimelineFramesPerSecond = 25.0;

// A mask animation the player runs over an instance from a frame on: the
// movie "masks\<name>.swf" for the given number of frames.
class MaskEffect {
public:
  static constexpr std::size_t kMaxName = 255;
  MaskEffect() = default;
  virtual ~MaskEffect() = default;
  // Cuts the name to kMaxName bytes.
  void SetName(const std::string& text) { name = text.substr(0, kMaxName); }

  int32_t objectNumber = 0;  // the masked instance's number
  std::string name;
  int32_t durationFrames = 0;
};

class TimelineFrame {
public:
  TimelineFrame() = default;
  virtual ~TimelineFrame() = default;
  TimelineFrame(const TimelineFrame&) = delete;
  TimelineFrame& operator=(const TimelineFrame&) = delete;

  // First placements and per-frame moves, in order.
  std::vector<std::unique_ptr<SwfPlaceObject2>> placements;
  // Mask animations that start here.
  std::vector<std::unique_ptr<MaskEffect>> masks;
  // Characters defined before this frame's placements.
  std::vector<std::unique_ptr<SwfTag>> definitions;
  // Interactive objects that start here; borrowed from the slide.
  std::vector<InteractiveObjectInfo*> objects;
  // The player stops here and waits for the learner.
  bool stop = false;
};

class TimelinePart {
public:
  // Frames of one part (one movie) at most: 640 seconds.
  static constexpr std::size_t kMaxFrames = 16000;

  TimelinePart() = default;
  virtual ~TimelinePart() = default;
  TimelinePart(const TimelinePart&) = delete;
  TimelinePart& operator=(const TimelinePart&) = delete;

  bool IsFull() const { return frames.size() >= kMaxFrames; }

  std::vector<std::unique_ptr<TimelineFrame>> frames;
};

// Add and multiply terms on, nothing changed.
const SwfCxform& IdentityCxform();
// The identity with alpha multiplied by 0.
const SwfCxform& TransparentCxform();
