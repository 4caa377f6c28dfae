// The records the lesson pass builds for each slide: one InstanceInfo per
// instance the lesson file names (kept by name in the slide's instance
// map), the interactive objects of its sounds, videos and Flash objects,
// and the copies of the shapes' build effects bound to those instances.
// The timeline generator and the clean-up of duplicate element files read
// them after the pass.
//
// The instance records and interactive objects live in the slide; the run
// keeps the effect copies here, one set per slide, together with what the
// lesson pass needs of the picture export.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter/reader/Animation.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfRecords.h"
#include "converter/timeline/InstanceInfo.h"

class Picture;
class Presentation;
class Slide;
class XMLCleanUp;

// Where a shadow copy of a picture frame goes and how it is tinted.
struct InstancePlacement {
  double dx = 0, dy = 0;
  double multR = 1, multG = 1, multB = 1, multA = 1;
  double addR = 0, addG = 0, addB = 0, addA = 0;
};

// What the picture export knows of one picture: the size its movie was
// made at (pixels), its exported size in pixels, and whether it plays. The
// lesson pass reads it from the picture's own export state, after the
// element movies are written.
struct PictureExportState {
  double optimumWidth = 0, optimumHeight = 0;
  double width = 0, height = 0;
  bool animated = false;
};

// The lesson records of one slide: its instance records and interactive
// objects are the slide's own (Slide::instances, Slide::media), so the
// records the slide movies place are the ones the lesson file describes;
// the effect copies bound to them are kept here.
class SlideLessonRecords {
public:
  // Ordered by name (byte-wise); records of the same name keep the order
  // they came in.
  using InstanceMap = ::InstanceMap;
  using MediaList = std::vector<ExportOwned<InteractiveObjectInfo>>;

  explicit SlideLessonRecords(Slide& slide) : slide_(slide) {}

  InstanceInfo* Insert(std::unique_ptr<InstanceInfo> record);
  // The first record of the name, or null.
  InstanceInfo* Find(const std::string& name) const;
  InstanceMap& Instances();
  const InstanceMap& Instances() const;

  // Binds the object and the record both ways; the slide keeps the object.
  InteractiveObjectInfo* AddMedia(std::unique_ptr<InteractiveObjectInfo> object, InstanceInfo* record);
  const MediaList& Media() const;

  // Keeps a copy of a shape's build effect bound to the record.
  Animation* AddAnimation(const Animation& effect, InstanceInfo* record);
  const std::vector<std::unique_ptr<Animation>>& Animations() const { return animations_; }

private:
  Slide& slide_;
  std::vector<std::unique_ptr<Animation>> animations_;
};

// The lesson records of a run: one set per slide, the clean-up of
// duplicate element files and the picture export's sizes.
class LessonRecords {
public:
  LessonRecords();
  ~LessonRecords();
  LessonRecords(const LessonRecords&) = delete;
  LessonRecords& operator=(const LessonRecords&) = delete;

  SlideLessonRecords& Of(Slide& slide);
  // Null when the slide has none.
  const SlideLessonRecords* Find(const Slide& slide) const;
  XMLCleanUp& CleanUp() { return *cleanUp_; }

  // Nothing when there is no picture or its export has given it no size.
  std::optional<PictureExportState> FindPictureState(const Picture* picture) const;

  // Keeps presentation_data.xml after the pass (tests look at it); by
  // default the pass removes it once written.
  bool keepLessonFile = false;

private:
  std::unordered_map<const Slide*, std::unique_ptr<SlideLessonRecords>> slides_;
  std::unique_ptr<XMLCleanUp> cleanUp_;
};

// Whether the lesson pass and the run export a slide: a hidden slide is
// skipped unless every slide of the presentation is hidden, then all count
// as visible.
bool IsSlideListed(bool hidden, int32_t hiddenCount, int32_t slideCount);
