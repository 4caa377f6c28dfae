#pragma once
// The build paragraphs of a text animated paragraph by paragraph: which
// pieces appear together, and the character range of each group. Pieces
// of a level at or above the build level go with the paragraph above them.
#include <cstdint>
#include <vector>

#include "converter/fonts/StaticTextItem.h"

class TextBox;

struct BuildParagraphs {
  int32_t count = 1;             // groups, at least 1
  std::vector<int32_t> ofPiece;  // the group of each piece, in reading order
  std::vector<int32_t> starts;   // first character of each group
  std::vector<int32_t> ends;     // last character of each group; the last one past it
};

// The build level of a shape's text: 5 under the slide's effects, else the
// build type minus one (0 shows the text as one object).
int32_t BuildLevel(bool slideHasEffects, int32_t buildType);

// Groups the laid-out pieces (reading order) for build level `level`; the
// text box's paragraph runs give the most groups there can be.
BuildParagraphs NumberBuildParagraphs(const std::vector<const StaticTextItem*>& pieces, const TextBox* box,
                                      int32_t level);
