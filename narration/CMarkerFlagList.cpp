/*
 * Owns the marker flags in position order and works out how far a dragged one may go and how its
 * label stacks on its neighbours'. Add inserts in order, and CountSlideFlags and MoveFlag depend
 * on that order. The pointers from Add and GetFlagArray refer to flags the list owns and end with
 * Clear, whereas CopyFlags hands out separate objects.
 */
#include "narration/CMarkerFlagList.h"

#include <algorithm>

CMarkerFlag::CMarkerFlag(double position_, int kind_, int lineStyle_, int lineWidth_, uint8_t autoTransition_,
                         uint8_t transitionEditable_, uint8_t hasAudio_)
    : position(position_),
      kind(kind_),
      lineStyle(lineStyle_),
      lineWidth(lineWidth_),
      autoTransition(autoTransition_),
      transitionEditable(transitionEditable_),
      hasAudio(hasAudio_) {
  // Kind 3 keeps the default animation colour whatever autoTransition says.
  if (kind != 3) color = autoTransition ? kAutoTransitionColor : kManualTransitionColor;
}

void CMarkerFlag::ToggleAutoTransition() {
  autoTransition = autoTransition ? 0 : 1;
  color = autoTransition ? kAutoTransitionColor : kManualTransitionColor;
}

CMarkerFlag* CMarkerFlagList::Add(std::unique_ptr<CMarkerFlag> flag) {
  auto it = std::find_if(flags_.begin(), flags_.end(),
                         [&](const auto& f) { return !(f->position < flag->position); });
  return flags_.insert(it, std::move(flag))->get();
}

CMarkerFlag* CMarkerFlagList::Add(double position, int kind, int lineStyle, int lineWidth,
                                  uint8_t autoTransition, uint8_t transitionEditable, uint8_t hasAudio) {
  return Add(std::make_unique<CMarkerFlag>(position, kind, lineStyle, lineWidth, autoTransition,
                                           transitionEditable, hasAudio));
}

int CMarkerFlagList::IndexOf(const CMarkerFlag* flag) const {
  for (size_t i = 0; i < flags_.size(); ++i)
    if (flags_[i].get() == flag) return int(i);
  return -1;
}

const std::vector<CMarkerFlag*>& CMarkerFlagList::GetFlagArray() {
  pointers_.clear();
  for (const auto& f : flags_) pointers_.push_back(f.get());
  return pointers_;
}

const std::vector<std::unique_ptr<CMarkerFlag>>& CMarkerFlagList::CopyFlags() {
  copies_.clear();
  for (const auto& f : flags_) {
    auto c = std::make_unique<CMarkerFlag>();
    c->position = f->position;
    c->kind = f->kind;
    c->lineStyle = f->lineStyle;
    c->lineWidth = f->lineWidth;
    c->dragging = f->dragging;
    c->autoTransition = f->autoTransition;
    c->color = f->color;
    copies_.push_back(std::move(c));
  }
  return copies_;
}

int CMarkerFlagList::CountSlideFlags(double a, double b) const {
  int n = 0;
  // With unitsPerMs 0 and msPerUnit 2 the factor is 0.5, so 1000 ms becomes 500 units.
  const double u = unitsPerMs > 0 ? unitsPerMs : 1 / msPerUnit;
  const double first = a * u, last = b * u;
  for (const auto& f : flags_) {
    if (f->position < first) continue;
    // Sorted order means no later flag can be in range.
    if (f->position > last) break;
    if (f->kind >= 4 && f->kind <= 6) ++n;
  }
  return n;
}

CMarkerFlag* CMarkerFlagList::GetDraggedFlag() const {
  for (const auto& f : flags_)
    if (f->dragging) return f.get();
  return nullptr;
}

void CMarkerFlagList::MoveFlag(CMarkerFlag* p, double x) {
  if (!p || !p->hasAudio) return;
  const int count = GetCount();
  CMarkerFlag* prev = nullptr;
  CMarkerFlag* next = nullptr;
  int found = -1;
  // The last flag is left out so that a match has a next neighbour; it is handled below through
  // IndexOf, with prev alone.
  for (int i = 0; i + 1 < count; ++i) {
    CMarkerFlag* f = flags_[size_t(i)].get();
    if (f->position == p->position && f->dragging) {
      found = i;
      break;
    }
  }
  bool away = false;
  if (found >= 0) {
    next = flags_[size_t(found) + 1].get();
    prev = found > 0 ? flags_[size_t(found) - 1].get() : nullptr;
  } else {
    // A lone flag, or the first one when it was not matched above, gets no neighbour here and
    // simply moves to x.
    const int at = count > 1 ? IndexOf(p) : -1;
    if (at <= 0)
      away = true;
    else
      prev = flags_[size_t(at) - 1].get();
  }
  if (!away && prev) {
    // With prev at 1000 and next at 1100, x = 1020 stays 1020 and x = 990 becomes 1000; both put
    // the label one level above prev's, up to 2. Clamping keeps the vector sorted, as nothing is
    // reinserted.
    if (x <= prev->position + kStackDistance) {
      p->SetLevel(prev->GetLevel() + 1);
      p->position = x <= prev->position ? prev->position : (next && next->position <= x ? next->position : x);
      changed = true;
      return;
    }
    if (!next) away = true;
  }
  if (!away && next) {
    if (x >= next->position - kStackDistance) {
      p->position = next->position <= x ? next->position : x;
      // p keeps its level and next goes one above it; the rise runs on through the flags stacked
      // behind, stopping at a flag of level 0, once level 2 is reached, or before the last flag.
      int level = p->GetLevel() + 1;
      next->SetLevel(level);
      const int n = IndexOf(next);
      for (int i = n + 1; i < count; ++i) {
        CMarkerFlag* f = flags_[size_t(i)].get();
        if (f->GetLevel() == 0 || level >= 2 || i == count - 1) break;
        f->SetLevel(++level);
      }
      changed = true;
      return;
    }
    // Away from both: lower the stack left behind.
    const int n = IndexOf(next);
    if (n == count - 1) {
      next->LowerLevel();
    } else {
      // At most two flags drop a level; one already at level 0 is not stacked on the flag before
      // it, so the walk ends there.
      for (int i = n, lowered = 0; i < count && lowered < 2; ++i, ++lowered) {
        CMarkerFlag* f = flags_[size_t(i)].get();
        if (f->GetLevel() == 0 || i == count - 1) break;
        f->LowerLevel();
      }
    }
  }
  p->position = x;
  p->SetLevel(0);
  changed = true;
}
