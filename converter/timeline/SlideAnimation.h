// The animation preparation of a slide: timed builds from the slide's
// timing tag, spread build orders, paragraph effects bound to their
// instances and the placement frame that opens every timeline part. Each
// step takes the slide first; the names are those of the slide's members
// they were (`Slide::SetDelayOrder` and friends), which the exceptions'
// stacks keep. What the steps share is here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/swf/SwfRecords.h"

class Presentation;
class Slide;
class TimelineFrame;
struct InstanceInfo;

// The slide tag _QVSLPTMG_ (start times in seconds, "|" between them)
// turns on-click builds into timed ones, in build order.
void SetShapesAnimations(Slide& slide, const Presentation& presentation);
// Spreads the build orders so that every step has one of its own: shared
// orders, the sound companions of a shape, paragraph builds.
void SetDelayOrder(Slide& slide, const Presentation& presentation);
// Every visible build above the order moves up by the amount.
void ShiftOrders(Slide& slide, uint16_t order, int32_t amount);
// Every effect on a text range finds the instance of its paragraph.
void BindEffectsToInstances(Slide& slide, const Presentation& presentation);
// The frame that opens each timeline part: every instance placed at its
// depth in a holder sprite, the media that start by themselves.
std::unique_ptr<TimelineFrame> BuildPlacementFrame(Slide& slide, const Presentation& presentation);

// The slide tag whose value lists the start times of the on-click builds.
inline constexpr const char* kTimingTagName = "_QVSLPTMG_";
// Where an instance that is hidden at the start of a part waits: off the
// stage, in twips.
inline constexpr int32_t kOffStage = 32768;

// The start times of a timing tag, in seconds and in order: the leading
// decimal number of each piece between "|" (empty pieces are skipped, a
// piece without a number counts 0). Times below 0 or not finite count 0.
std::vector<float> ParseTimingTag(const std::string& value);

// Milliseconds of a time in seconds, truncated toward zero and held to
// 0 .. INT32_MAX.
int32_t SecondsToMs(float seconds);

// The matrix that places an instance: its scale (times a video's display
// scale), the rotation about the centre of its (possibly turned) size, then
// its position in twips.
SwfMatrix InstancePlacementMatrix(const InstanceInfo& info);
