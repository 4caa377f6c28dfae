/*
 * Keeps timed markers in one vector per slide, each marker owned by its vector through a
 * unique_ptr. createVectorArray sizes the outer vector once, and until then every slide index is
 * out of range. For an invalid slide, adding and clearing do nothing, the count is 0 and the last
 * marker is null, while GetMarker throws.
 */
#include "narration/CMarkerCollection.h"

#include <stdexcept>

#include "narration/NarrationMessages.h"

void CMarkerCollection::createVectorArray(int numVectors) {
  if (!vectors_.empty()) {
    NarrationMessage(nullptr, u"CMarkerCollection::createVectorArray -> Array already initialized.",
                     platform::ui::kMbOk | platform::ui::kMbIconExclamation);
    return;
  }
  if (numVectors <= 0) {
    NarrationMessage(
        nullptr, u"CMarkerCollection::CMarkerCollection -> numVectors parameter is a non-positive number.",
        platform::ui::kMbOk | platform::ui::kMbIconExclamation);
    return;
  }
  vectors_.resize(size_t(numVectors));
}

void CMarkerCollection::AddMarker(int slide, int16_t kind, double time, int flag) {
  if (!ValidSlide(slide)) return;
  auto& v = vectors_[size_t(slide)];
  // The first marker's distance is its own time, and later ones are measured from it: times 500
  // and 1200 give distances 500 and 700.
  const double distance = v.empty() ? time : time - v.front()->GetDistance();
  v.push_back(std::make_unique<CMarker>(kind, time, distance, flag));
}

int CMarkerCollection::GetCount(int slide) const {
  return ValidSlide(slide) ? int(vectors_[size_t(slide)].size()) : 0;
}

const CMarker& CMarkerCollection::GetMarker(int slide, int i) const {
  if (!ValidSlide(slide) || i < 0 || i >= int(vectors_[size_t(slide)].size()))
    throw std::out_of_range("invalid vector<T> subscript");
  return *vectors_[size_t(slide)][size_t(i)];
}

const CMarker* CMarkerCollection::GetLastMarker(int slide) const {
  return GetCount(slide) ? vectors_[size_t(slide)].back().get() : nullptr;
}

void CMarkerCollection::ClearSlide(int slide) {
  if (ValidSlide(slide)) vectors_[size_t(slide)].clear();
}

// Deep copy: distances are passed on as stored, not worked out again, and flags arrive cut to
// their low byte by GetFlag.
std::unique_ptr<CMarkerCollection> CMarkerCollection::Clone() const {
  auto copy = std::make_unique<CMarkerCollection>();
  copy->vectors_.resize(vectors_.size());
  for (size_t s = 0; s < vectors_.size(); ++s)
    for (const auto& m : vectors_[s])
      copy->vectors_[s].push_back(
          std::make_unique<CMarker>(int16_t(m->GetKind()), m->GetTime(), m->GetDistance(), m->GetFlag()));
  return copy;
}
