// Members the pre-conversion calls on a slide it renders alone: whether the
// master's shapes and background show, and the slide's own background fill.
// They are kept with the slide in memory (a save does not write them yet).
#pragma once

#include "powerpoint/Animations.h"

namespace platform::powerpoint {

// Slide.DisplayMasterShapes, Slide.FollowMasterBackground and
// Slide.Background (its Fill: Solid, Type, ForeColor.RGB).
void AddSlideBackgroundMembers(Slide& slide, const MemberAdder& add);

}  // namespace platform::powerpoint
