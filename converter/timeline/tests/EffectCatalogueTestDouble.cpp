// Test double of the effect catalogue, linked into the timeline tests only
// while the catalogue itself is not part of the build: every step places
// its instance once, at its matrix, with the identity transform.
#include "converter/timeline/EffectCatalogue.h"
#include "converter/timeline/TimelineFrame.h"

void BuildEffectSequences(const EffectStep& step, EffectSequences& out) {
  out.matrices.Assign(step.matrix);
  out.colours.Assign(IdentityCxform());
}
