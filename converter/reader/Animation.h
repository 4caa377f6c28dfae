// Animation records: the PowerPoint 97 AnimationInfoAtom and the reader of
// the PowerPoint 2002 timing tree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "converter/reader/Object.h"
#include "formats/ppt/RecordTree.h"
#include "converter/reader/XPAnimation.h"

class ConversionLog;
class GStream;
struct InstanceInfo;

// The build effect of one shape (AnimationInfoAtom, 28 bytes).
class Animation : public Object {
public:
  Animation() = default;
  explicit Animation(GStream& atom);
  explicit Animation(const Animation* other);
  std::unique_ptr<Object> Clone() const override { return std::make_unique<Animation>(this); }

  uint32_t flags = 0;  // 0x1 reverse, 0x4 automatic, 0x1000 hide, 0x4000 background
  uint32_t soundRef = 0;
  uint32_t delay = 0;
  uint16_t order = 0;
  uint8_t buildType = 0;
  uint8_t effect = 0;
  uint8_t direction = 0;
  uint8_t afterEffect = 0;
  uint32_t tagTimed = 0;
  InstanceInfo* boundInstance = nullptr;  // borrowed
};

// Walks a slide's timing tree and appends one XPAnimation per effect.
class XPAnimationReader {
public:
  XPAnimationReader() = default;
  void SetLog(ConversionLog* log) { log_ = log; }
  // The reader's number operations. A number of a motion path at the cursor
  // (UTF-16 units); false and 0 when there is none.
  static bool ParsePathNumber(const char16_t*& cursor, const char16_t* end, float& out);
  // Two hex digits (0-9, a-f) to a byte; other characters count as 0.
  static uint8_t HexPairValue(char16_t high, char16_t low);
  static double PowerOfInteger(double x, int n);
  // Walks the timing tree under the root container.
  void Walk(const formats::ppt::Node& root, std::vector<std::unique_ptr<XPAnimation>>& effects);

private:
  void WalkChildren(const formats::ppt::Node& c, std::vector<std::unique_ptr<XPAnimation>>& effects);
  bool Atom(const formats::ppt::Node& a, std::vector<std::unique_ptr<XPAnimation>>& effects);
  void TimeNode(const std::vector<uint8_t>& b, bool& stop);
  void TimeModifier(const std::vector<uint8_t>& b);
  void ColorBehavior(const std::vector<uint8_t>& b);
  void Variant(uint16_t instance, const std::vector<uint8_t>& b,
               std::vector<std::unique_ptr<XPAnimation>>& effects);
  void ValueString(const std::vector<uint8_t>& b);

  std::unique_ptr<XPAnimation> current_;
  int32_t nextStartType_ = 1;
  int16_t depth_ = 0;
  int32_t beginConditions_ = 0;
  int32_t timeNodes_ = 0;
  int32_t effectCount_ = 0;
  int16_t startDepth_ = 0;
  bool fill_ = false, untilEnd_ = true, firstTarget_ = true, colorSet_ = false, subEffect_ = false;
  ConversionLog* log_ = nullptr;
};

// Motion path text (UTF-16) to segments; coordinates are fractions of the
// slide, scaled to 16000 x 12000.
bool MotionPathParser(const uint8_t* text, size_t length, std::vector<MotionSegment>& segments);
