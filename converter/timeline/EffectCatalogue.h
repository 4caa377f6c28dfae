// What each effect does to the instance it moves, frame by frame: the
// matrices that place it and the colour transforms that tint it or fade it.
// The timeline generator hands over one step per bound instance and effect
// and turns the sequences into the frames' placements.
#pragma once

#include <cstdint>
#include <optional>

#include "converter/geometry/FrameSequences.h"
#include "converter/swf/SwfRecords.h"

class XPAnimation;

// One bound instance of one effect.
struct EffectStep {
  // Type, sub-type, exit class, emphasis colours and parameter, motion path
  // with its repeat, auto-reverse and rewind.
  const XPAnimation* effect = nullptr;
  // Where the instance stands when the effect starts, and its bounds under
  // that matrix in twips.
  SwfMatrix matrix;
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  // The effect's duration.
  double seconds = 0;
  // The fill colour the shape export recorded for the instance's shape, as
  // the map holds it; none counts as scheme index 0.
  std::optional<uint32_t> fillColour;
};

// The per-frame sequences of one step.
struct EffectSequences {
  MatrixSequence matrices;
  CxformSequence colours;
  // The effect's frame count F where a preset sets its own (the bounce, whose
  // mask lasts as long); 0 keeps floor(seconds x 25 + 0.5), at least 1.
  int32_t frames = 0;
};

// Fills `out` for the step's effect type; a type the catalogue does not know
// leaves the instance as it stands: one matrix, and the identity transform
// for each frame of the effect.
void BuildEffectSequences(const EffectStep& step, EffectSequences& out);
