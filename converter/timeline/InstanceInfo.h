// The SWF instances of a slide: one record per holder that the player fills
// with an element movie, which the lesson file describes and the timeline
// places and moves; and the interactive object (sound, video, Flash object,
// animated picture) an instance may hold. The slide owns both kinds of
// record (Slide::instances, Slide::media).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "converter/reader/Slide.h"
#include "converter/swf/SwfRecords.h"

struct InstanceInfo;

// A sound, video, Flash object or animated picture held by an instance.
struct InteractiveObjectInfo {
  // Kinds.
  static constexpr int32_t kFlashOrAnimatedPicture = 0, kSound = 1, kNarration = 2, kVideo = 3;

  // Takes the place of the next instance number: the record made next for
  // the object's holder gets the number the holder would have had.
  InteractiveObjectInfo();
  virtual ~InteractiveObjectInfo() = default;
  InteractiveObjectInfo(const InteractiveObjectInfo&) = delete;
  InteractiveObjectInfo& operator=(const InteractiveObjectInfo&) = delete;

  int32_t objectNumber = 0;  // numbered by the presentation file writer
  bool start = true;         // starts by itself
  bool loop = false;
  int32_t kind = kFlashOrAnimatedPicture;
  bool secondKind = false;           // set for Flash objects and animated pictures
  std::u16string name;               // a Flash object's name
  double scale = 1.0;                // display scale of a video
  InstanceInfo* instance = nullptr;  // the holder, borrowed
};

struct InstanceInfo {
  // Default holder size: the whole stage in pixels.
  static constexpr double kStageWidth = 826.0, kStageHeight = 620.0;

  // The bounds in twips; the record takes the next instance number.
  explicit InstanceInfo(const SwfRect& bounds);
  virtual ~InstanceInfo() = default;
  InstanceInfo(const InstanceInfo&) = delete;
  InstanceInfo& operator=(const InstanceInfo&) = delete;

  // The instance holds one build paragraph of its shape's text: the range
  // flag is set, or both character offsets are known.
  bool HasRange() const { return range || (firstChar >= 0 && lastChar >= 0); }

  std::string elementFile;  // the element movie that fills the instance
  int32_t depth = 1;        // placed as a 16-bit depth
  double x = 0.0, y = 0.0;  // top-left, pixels
  double width = kStageWidth, height = kStageHeight;
  double xScale = 1.0, yScale = 1.0;
  double rotation = 0.0;  // degrees
  double alpha = 100.0;   // percent
  bool flipH = false, flipV = false;
  std::unique_ptr<SwfMatrix> startMatrix;    // the first placement matrix
  std::unique_ptr<SwfMatrix> currentMatrix;  // as the timeline last left it
  std::unique_ptr<SwfCxform> cxform;         // none when null
  SwfRect bounds;
  bool animated = false;  // an effect is bound to the instance
  bool visibleAtStart = true;
  bool range = false;  // holds one build paragraph
  int32_t firstChar = -1, lastChar = -1;
  int32_t number;
  std::string name;
  // What the lesson file's instance entries keep of a cropped picture.
  double maskX = 0.0, maskY = 0.0, maskWidth = 0.0, maskHeight = 0.0;
  bool mask = false;
  InteractiveObjectInfo* child = nullptr;  // borrowed from the slide's media list
};

// The process-wide instance counter: the number the next record takes.
// The lesson pass resets it to 0 before each slide's page.
void ResetInstanceCounter(int32_t value = 0);
int32_t PeekInstanceCounter();

// The slide's instance map, keyed by name (records of one name keep the
// order they came in).
InstanceInfo* AddInstance(Slide& slide, std::unique_ptr<InstanceInfo> info);
// The first record of the name, or null.
InstanceInfo* FindInstance(const Slide& slide, const std::string& name);
// Gives a record of the slide a new name and its place in the map under it.
void RenameInstance(Slide& slide, InstanceInfo* info, const std::string& name);
// Appends the object to the slide's media list and ties it to its holder.
InteractiveObjectInfo* AddMedia(Slide& slide, std::unique_ptr<InteractiveObjectInfo> object,
                                InstanceInfo* holder);

// The name of piece `piece` of a shape: ten digits of the shape id, "_",
// four digits of the piece.
std::string PieceName(int32_t shapeId, int32_t piece);
