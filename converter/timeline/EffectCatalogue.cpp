#include "converter/timeline/EffectCatalogue.h"

#include "converter/reader/XPAnimation.h"
#include "converter/timeline/EffectPlacement.h"
#include "converter/timeline/TimelineFrame.h"

using namespace effects;

void BuildEffectSequences(const EffectStep& step, EffectSequences& out) {
  out = EffectSequences{};
  out.colours.Assign(IdentityCxform());
  const Step s(step);
  if (!step.effect) {
    out.matrices.Assign(s.m);
    return;
  }
  if (s.cls == kMotion || step.effect->GetClass() == kMotion) {
    BuildMotionPath(s, out);
    return;
  }
  bool built = false;
  if (s.cls == kEntrance || s.cls == kExit) built = BuildEntranceOrExit(s, out) || BuildMultiPhase(s, out);
  if (s.cls == kEmphasis) built = BuildEmphasis(s, out);
  if (built) return;
  // Appear, disappear and every preset without drawing of its own: the
  // instance stands where it is for the effect's length.
  out.matrices.Assign(s.m);
  if (s.exit && s.preset == 1)
    out.colours = s.colours.Interpolate(s.d, IdentityCxform(), TransparentCxform(), 2);
  else
    out.colours = s.colours.Interpolate(s.d, IdentityCxform(), IdentityCxform(), 1);
}
