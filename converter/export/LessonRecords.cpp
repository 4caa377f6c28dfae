/*
 * Keeps the lesson's records for each slide. LessonRecords makes a slide's SlideLessonRecords on
 * first request; instances and media then live in the slide itself, while animation copies live in
 * the record object. Entries are keyed by the slide's address, so a slide must not move while its
 * records are in use.
 */
#include "converter/export/LessonRecords.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "converter/export/LessonFormat.h"
#include "converter/export/XMLCleanUp.h"
#include "converter/reader/Picture.h"

std::string LessonFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up a va_list, so it runs on a copy and leaves args for the real formatting.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A formatting error (negative) and an empty result both give "". For "%d" with 42, n is 2, the
  // buffer has 3 bytes for the closing zero, and 2 are kept.
  if (n > 0) {
    std::vector<char> buffer(size_t(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), size_t(n));
  }
  va_end(args);
  return out;
}

InstanceInfo* SlideLessonRecords::Insert(std::unique_ptr<InstanceInfo> record) {
  return AddInstance(slide_, std::move(record));
}

InstanceInfo* SlideLessonRecords::Find(const std::string& name) const { return FindInstance(slide_, name); }
SlideLessonRecords::InstanceMap& SlideLessonRecords::Instances() { return slide_.instances; }
const SlideLessonRecords::InstanceMap& SlideLessonRecords::Instances() const { return slide_.instances; }
const SlideLessonRecords::MediaList& SlideLessonRecords::Media() const { return slide_.media; }

InteractiveObjectInfo* SlideLessonRecords::AddMedia(std::unique_ptr<InteractiveObjectInfo> object,
                                                    InstanceInfo* record) {
  // The leading :: is needed: a plain AddMedia would find this member instead of the free
  // function.
  return ::AddMedia(slide_, std::move(object), record);
}

Animation* SlideLessonRecords::AddAnimation(const Animation& effect, InstanceInfo* record) {
  // The copy is bound to the record and the caller's effect stays as it was. Being held by
  // pointer, it keeps its address when the list grows.
  auto copy = std::make_unique<Animation>(&effect);
  copy->boundInstance = record;
  animations_.push_back(std::move(copy));
  return animations_.back().get();
}

LessonRecords::LessonRecords() : cleanUp_(std::make_unique<XMLCleanUp>()) {}
LessonRecords::~LessonRecords() = default;

SlideLessonRecords& LessonRecords::Of(Slide& slide) {
  auto& entry = slides_[&slide];
  if (!entry) entry = std::make_unique<SlideLessonRecords>(slide);
  return *entry;
}

// Unlike Of, this creates nothing: a slide without records gives null.
const SlideLessonRecords* LessonRecords::Find(const Slide& slide) const {
  auto it = slides_.find(&slide);
  return it == slides_.end() ? nullptr : it->second.get();
}

std::optional<PictureExportState> LessonRecords::FindPictureState(const Picture* picture) const {
  if (!picture) return std::nullopt;
  const Picture::ExportState& e = picture->GetExportState();
  // One positive optimum size or the animated flag is enough for a state to count as present.
  if (e.optimumWidth <= 0 && e.optimumHeight <= 0 && !e.animated) return std::nullopt;
  return PictureExportState{double(e.optimumWidth), double(e.optimumHeight), double(e.exportedWidth),
                            double(e.exportedHeight), e.animated};
}

bool IsSlideListed(bool hidden, int32_t hiddenCount, int32_t slideCount) {
  // Hidden slides are left out only when some but not all are hidden: of 10 slides with 3 hidden,
  // those 3 go; with all 10 hidden, all are listed, so the list does not end up empty.
  return !hidden || hiddenCount == 0 || hiddenCount == slideCount;
}
