/*
 * Numbers the groups in which animated text appears and gives each group its character range.
 * NumberBuildParagraphs first works out how many groups there may be, then walks the pieces in
 * reading order, raising the group index at each boundary, and last collects the offsets of each
 * group. The index never falls, so the last piece carries the highest group.
 */
#include "converter/text/BuildParagraphs.h"

#include <algorithm>

#include "converter/reader/TextModel.h"

namespace {

constexpr int32_t kUnset = -1;

bool EndsParagraph(const StaticTextItem& p) {
  return !p.text.empty() && (p.text.back() == u'\r' || p.text.back() == u'\n');
}

bool LoneBreak(const StaticTextItem& p) { return p.text.size() == 1 && EndsParagraph(p); }

// The piece after `k` starts a new group: `k` ends its paragraph, the next
// piece is of the same level below the build level, is no added blank, and
// is no empty paragraph unless a deeper level follows it.
bool GroupEndsAfter(const std::vector<const StaticTextItem*>& pieces, size_t k, int32_t level) {
  if (k + 1 >= pieces.size() || !EndsParagraph(*pieces[k])) return false;
  const StaticTextItem& next = *pieces[k + 1];
  if (next.level >= level || next.level != pieces[k]->level || next.addedSpace) return false;
  if (LoneBreak(next)) return k + 2 < pieces.size() && pieces[k + 2]->level >= level;
  return true;
}

// Without a box, a style or runs the text counts as one paragraph.
int32_t CountParagraphRuns(const TextBox* box, int32_t level) {
  const SpecialTextStyle* style = box ? box->GetStyle() : nullptr;
  if (!style || style->ParaRuns().Count() == 0) return 1;
  int32_t n = 0;
  for (const ParaRun* run : style->ParaRuns().Items<ParaRun>())
    if (int32_t(run->aLevel) < level) ++n;
  return n;
}

}  // namespace

int32_t BuildLevel(bool slideHasEffects, int32_t buildType) {
  return slideHasEffects ? 5 : std::max(0, buildType - 1);
}

// With build level 1, the pieces "One\r" at offset 0 and "Two" at 4, both of level 0, fall into
// groups 0 and 1 with starts 0 and 4 and ends 3 and 7.
BuildParagraphs NumberBuildParagraphs(const std::vector<const StaticTextItem*>& pieces, const TextBox* box,
                                      int32_t level) {
  BuildParagraphs out;
  out.ofPiece.assign(pieces.size(), 0);
  int32_t limit = 1;
  if (level > 0) {
    limit = CountParagraphRuns(box, level);
    for (size_t k = 0; k < pieces.size(); ++k)
      if (GroupEndsAfter(pieces, k, level)) ++limit;
    limit = std::max(limit, 1);
  }
  int32_t index = 0;
  for (size_t k = 1; k < pieces.size() && level > 0; ++k) {
    const bool levelChanges = pieces[k]->level != pieces[k - 1]->level && pieces[k]->level < level;
    // The cap keeps the index inside the groups counted above; further boundaries fold into the
    // last group.
    if (levelChanges || GroupEndsAfter(pieces, k - 1, level)) index = std::min(index + 1, limit - 1);
    out.ofPiece[k] = index;
  }
  const int32_t used = pieces.empty() ? 1 : out.ofPiece.back() + 1;
  out.count = used;
  out.starts.assign(size_t(used), kUnset);
  out.ends.assign(size_t(used), kUnset);
  for (size_t k = 0; k < pieces.size(); ++k) {
    const size_t g = size_t(out.ofPiece[k]);
    const int32_t first = pieces[k]->offset;
    const int32_t last = first + std::max<int32_t>(0, int32_t(pieces[k]->text.size()) - 1);
    if (out.starts[g] == kUnset) out.starts[g] = first;
    out.ends[g] = std::max(out.ends[g], last);
  }
  while (out.starts.size() > 1 && out.starts.back() == kUnset && out.ends.back() == kUnset) {
    out.starts.pop_back(), out.ends.pop_back();
  }
  // Without pieces the single group keeps both values unset, and the unset end must not be raised.
  if (!out.ends.empty() && out.ends.back() != kUnset) ++out.ends.back();
  return out;
}
