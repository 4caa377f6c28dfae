// The animation preparation of a slide (the Slide members declared with the
// model): timed builds from the slide's timing tag, spread build orders,
// paragraph effects bound to their instances and the placement frame that
// opens every timeline part. What the steps share is here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/swf/SwfRecords.h"

struct InstanceInfo;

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
