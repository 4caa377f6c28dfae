#include "converter/timeline/SlideAnimation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "converter/base/WException.h"
#include "converter/reader/Animation.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/TimelineFrame.h"

namespace {

constexpr uint32_t kAutomatic = 0x4;

// Build orders stay within 16 bits: a step pushed past the last order
// stays at the last one instead of wrapping to the front.
uint16_t AddToOrder(uint16_t order, int64_t amount) {
  return uint16_t(std::clamp<int64_t>(int64_t(order) + amount, 0, 0xFFFF));
}

int32_t Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(std::trunc(v), double(std::numeric_limits<int32_t>::min()),
                            double(std::numeric_limits<int32_t>::max())));
}

float FiniteOr(double v, float fallback) { return std::isfinite(float(v)) ? float(v) : fallback; }

// Brings a rotation into 0 <= r < 360 as repeated turns would, for any
// value.
float NormalizeRotation(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (std::fabs(r) >= 3600.0f) r = std::fmod(r, 360.0f);
  while (r < 0.0f) r += 360.0f;
  while (r >= 360.0f) r -= 360.0f;
  return r;
}

std::vector<Shape*> TopLevelShapes(List& shapes) {
  std::vector<Shape*> out;
  for (Shape* s : shapes.Items<Shape>())
    if (s) out.push_back(s);
  return out;
}

}  // namespace

std::vector<float> ParseTimingTag(const std::string& value) {
  std::vector<float> times;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find('|', start);
    if (end == std::string::npos) end = value.size();
    const char* first = value.data() + start;
    const char* last = value.data() + end;
    if (first != last) {
      while (first != last && (*first == ' ' || *first == '\t')) ++first;
      if (first != last && *first == '+') ++first;
      double t = 0.0;
      auto r = std::from_chars(first, last, t, std::chars_format::general);
      if (r.ec != std::errc() || !std::isfinite(t) || t < 0.0) t = 0.0;
      times.push_back(float(t));
    }
    start = end + 1;
  }
  return times;
}

int32_t SecondsToMs(float seconds) {
  const float ms = seconds * 1000.0f;
  if (!(ms > 0.0f)) return 0;
  if (ms >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  return int32_t(ms);
}

SwfMatrix InstancePlacementMatrix(const InstanceInfo& info) {
  float sx = FiniteOr(info.xScale, 1.0f), sy = FiniteOr(info.yScale, 1.0f);
  if (info.child && info.child->kind == InteractiveObjectInfo::kVideo) {
    sx = FiniteOr(double(sx) * info.child->scale, sx);
    sy = FiniteOr(double(sy) * info.child->scale, sy);
  }
  const float r = NormalizeRotation(FiniteOr(info.rotation, 0.0f));
  bool swap = (r >= 45.0f && r < 135.0f) || (r >= 225.0f && r < 315.0f);
  if ((r == 45.0f || r == 135.0f || r == 225.0f || r == 315.0f) && info.flipH != info.flipV) swap = !swap;
  const double w = swap ? info.height : info.width;
  const double h = swap ? info.width : info.height;
  SwfMatrix m = SwfMatrix::Scale(sx, sy);
  m = ConcatMatrix(m, SwfMatrix::Translation(Trunc(-w * 0.5), Trunc(-h * 0.5)));
  m = ConcatMatrix(m, SwfMatrix::Rotation(-r));
  m = ConcatMatrix(m, SwfMatrix::Translation(Trunc(w * 0.5), Trunc(h * 0.5)));
  return ConcatMatrix(m, SwfMatrix::Translation(Trunc(info.x * 20.0), Trunc(info.y * 20.0)));
}

void SetShapesAnimations(Slide& slide, const Presentation& presentation) {
  Guarded("Slide::SetShapesAnimations", [&] {
    const Tag* tag = slide.FindTag(kTimingTagName, nullptr);
    if (!tag) return;
    const std::vector<float> times = ParseTimingTag(tag->GetValue());
    if (times.empty()) return;
    // The builds in build order (list order within one order); order 0
    // never takes a time.
    std::vector<Shape*> builds;
    for (Shape* s : TopLevelShapes(slide.GetShapes()))
      if (s->GetAnimation() && s->GetAnimation()->order != 0) builds.push_back(s);
    std::stable_sort(builds.begin(), builds.end(), [](const Shape* a, const Shape* b) {
      return a->GetAnimation()->order < b->GetAnimation()->order;
    });
    size_t next = 0;
    float last = 0.0f;  // the start time taken last, by any build
    for (Shape* s : builds) {
      Animation& a = *s->GetAnimation();
      if ((a.flags & kAutomatic) || s->IsHidden() || (s->GetFlags() & Shape::kBackgroundFlag) ||
          s->IsSound(presentation))
        continue;
      if (!s->HasTimingArray()) {
        if (next == times.size()) continue;  // the times have run out: the build stays on click
        last = times[next++];
        a.flags |= kAutomatic;
        a.delay = uint32_t(SecondsToMs(last));
        a.tagTimed = 1;
        continue;
      }
      // One time per paragraph while times last, then half-second steps
      // after the last time taken.
      const int32_t n = s->GetParagraphTimingCount();
      for (int32_t j = 0; j < n; ++j) {
        last = next < times.size() ? times[next++] : last + 0.5f;
        s->SetParagraphTiming(s->IsBuildReversed() ? n - 1 - j : j, float(SecondsToMs(last)));
      }
    }
  });
}

void ShiftOrders(Slide& slide, uint16_t order, int32_t amount) {
  Guarded("Slide::ShiftOrders", [&] {
    for (Shape* s : TopLevelShapes(slide.GetShapes())) {
      Animation* a = s->GetAnimation();
      if (a && !s->IsHidden() && a->order > order) a->order = AddToOrder(a->order, amount);
    }
  });
}

void SetDelayOrder(Slide& slide, const Presentation& presentation) {
  Guarded("Slide::SetDelayOrder", [&] {
    const std::vector<Shape*> all = TopLevelShapes(slide.GetShapes());
    const size_t n = all.size();
    auto orderOf = [](const Shape* s) { return s->GetAnimation()->order; };

    // Shared orders: the shape lowest in the display list keeps the order,
    // the others follow it. Only orders held by more than one build are
    // walked.
    std::unordered_map<uint16_t, size_t> holders;
    auto countHolders = [&] {
      holders.clear();
      for (const Shape* s : all)
        if (s->GetAnimation()) ++holders[orderOf(s)];
    };
    countHolders();
    for (size_t pi = 0; pi < n; ++pi) {
      Shape* p = all[pi];
      if (!p->GetAnimation()) continue;
      const uint16_t o = orderOf(p);
      if (holders[o] < 2) continue;
      Shape* lowest = p;
      std::vector<Shape*> group;
      for (size_t k = 1; k < n; ++k) {
        Shape* s = all[(pi + k) % n];
        if (!s->GetAnimation() || orderOf(s) != o || s->GetShapeId() == p->GetShapeId()) continue;
        if (lowest->GetDepth() < s->GetDepth()) {
          group.push_back(s);
        } else {
          group.push_back(lowest);
          lowest = s;
        }
      }
      if (group.empty()) continue;
      group.push_back(lowest);
      const int64_t g = int64_t(group.size());
      ShiftOrders(slide, o, int32_t(g - 1));
      for (int64_t j = 0; j < g; ++j) group[size_t(j)]->GetAnimation()->order = AddToOrder(o, g - 1 - j);
      countHolders();
    }

    // Sound companions: a build of the same shape id whose sound is played
    // takes the order of each build of that id in turn, so all of them end
    // with the order of the last one in the list. Kept per shape id: every
    // played companion but the last build visited has the bucket's order.
    std::unordered_map<uint32_t, std::vector<Shape*>> byId;
    for (Shape* s : all)
      if (s->GetAnimation()) byId[s->GetShapeId()].push_back(s);
    for (Shape* q : all) {
      if (!q->GetAnimation()) continue;
      std::vector<Shape*>& bucket = byId[q->GetShapeId()];
      if (bucket.size() < 2 || bucket.front() != q) continue;  // each id once
      auto played = [&](const Shape* s) {
        return s->HasAnimationSound(presentation, s->GetAnimationSoundRef());
      };
      std::optional<uint16_t> common;
      const Shape* keeps = nullptr;  // the one played build outside `common`
      for (Shape* member : bucket) {
        if (common && played(member) && member != keeps) member->GetAnimation()->order = *common;
        common = orderOf(member);
        keeps = member;
      }
      for (Shape* member : bucket)
        if (played(member) && member != keeps) member->GetAnimation()->order = *common;
    }

    // Paragraph builds take one order per paragraph (and one more for a
    // background that builds on its own).
    for (Shape* q : all) {
      if (!q->GetAnimation() || !q->BuildsByParagraph()) continue;
      const int32_t amount =
          std::max(int32_t(q->GetParagraphCount()) - 1, 0) + (q->HasBackgroundWithText() ? 1 : 0);
      if (amount > 0) ShiftOrders(slide, orderOf(q), amount);
    }
  });
}

void BindEffectsToInstances(Slide& slide, const Presentation&) {
  for (auto& effect : slide.GetEffects()) {
    const int32_t end = effect->GetTextIndex();
    if (end <= 0) continue;
    InstanceInfo* lastSeen = nullptr;
    for (int32_t piece = 0;; ++piece) {
      InstanceInfo* info = FindInstance(slide, PieceName(effect->GetShapeId(), piece));
      const bool holds = info && info->HasRange() && info->firstChar <= end - 1 && end - 1 <= info->lastChar;
      if (holds || !info) {
        InstanceInfo* bound = holds ? info : lastSeen;
        if (bound) {
          bound->animated = true;
          effect->AddInstance(bound);
          effect->SetLevel(piece);
        }
        break;
      }
      lastSeen = info;
    }
  }
}

std::unique_ptr<TimelineFrame> BuildPlacementFrame(Slide& slide, const Presentation&) {
  auto frame = std::make_unique<TimelineFrame>();
  for (auto& entry : slide.instances) {
    InstanceInfo& info = *entry.second;
    if (!info.currentMatrix) {
      const SwfMatrix m = InstancePlacementMatrix(info);
      info.startMatrix = std::make_unique<SwfMatrix>(m);
      info.currentMatrix = std::make_unique<SwfMatrix>(m);
    }
    std::optional<SwfMatrix> matrix;
    std::optional<SwfCxform> cxform;
    if (info.visibleAtStart) {
      matrix = *info.currentMatrix;
      if (info.cxform) cxform = *info.cxform;
    } else {
      matrix = SwfMatrix::Translation(kOffStage, kOffStage);
      cxform = TransparentCxform();
    }
    auto holder = std::make_unique<SwfDefineSprite>();
    holder->AddTag(std::make_unique<SwfShowFrame>());
    const uint16_t id = holder->GetCharacterID();
    frame->definitions.push_back(std::move(holder));
    frame->placements.push_back(std::make_unique<SwfPlaceObject2>(
        false, false, true, false, uint16_t(info.depth), id, matrix, cxform, 0, "h" + info.name, 0));
  }
  for (auto& object : slide.media)
    if ((object->kind != InteractiveObjectInfo::kFlashOrAnimatedPicture || object->secondKind) &&
        object->start)
      frame->objects.push_back(object.get());
  return frame;
}
