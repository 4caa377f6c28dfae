// One animation effect of a slide in player terms: when it starts, which
// preset it is, which shape (or which text range of it) it moves, how long
// it waits and lasts, what happens to the shape afterwards and which SWF
// instances it moves. The PowerPoint 2002 timing reader makes one per
// effect it finds; an old-style build record becomes one through the
// conversion constructor. The timeline generator turns them into frames.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Animation;
struct InstanceInfo;

// One piece of a motion path, in master units of the 16000 x 12000 stage.
struct MotionSegment {
  enum class Kind { Line, Cubic };
  Kind kind = Kind::Line;
  // Line: start, end. Cubic: start, control 1, control 2, end.
  double x[4] = {}, y[4] = {};
};

class XPAnimation {
public:
  static constexpr size_t kMaxParameter = 33;
  // Start types.
  static constexpr int32_t kOnClick = 1, kWithPrevious = 2, kAfterPrevious = 3;

  XPAnimation() = default;
  // An old-style build record in player terms (see OldEffectMapping).
  explicit XPAnimation(const Animation& old);
  virtual ~XPAnimation() = default;
  XPAnimation(const XPAnimation&) = default;
  XPAnimation& operator=(const XPAnimation&) = default;

  // The preset (type, sub-type) of an old-style effect byte and direction.
  static std::pair<int32_t, int32_t> OldEffectMapping(uint8_t effect, uint8_t direction);

  // The type packs the class into bits 8..15 and the preset id into bits
  // 0..7: setting one keeps the other.
  void SetPresetId(int32_t id) { type_ = (type_ & ~0xFF) | (id & 0xFF); }
  void SetPresetClass(int32_t cls) { type_ = (type_ & 0xFF) | (cls << 8); }
  int32_t GetType() const { return type_; }
  int32_t GetPresetId() const { return type_ & 0xFF; }
  void SetSubType(int32_t v) { subType_ = v; }
  int32_t GetSubType() const { return subType_; }
  void SetStartType(int32_t v) { startType_ = v; }
  int32_t GetStartType() const { return startType_; }
  void SetShapeId(int32_t id) { shape_ = id; }
  int32_t GetShapeId() const { return shape_; }
  // The end of the animated text range (the position after its last
  // character); 0 or less animates the whole shape.
  void SetTextIndex(int32_t v) { shapeTextIndex_ = v; }
  int32_t GetTextIndex() const { return shapeTextIndex_; }
  void SetLevel(int32_t v) { textLevel_ = v; }
  int32_t GetLevel() const { return textLevel_; }
  void SetDelay(int32_t ms) { delay_ = ms; }
  int32_t GetDelay() const { return delay_; }
  void SetDuration(int32_t ms) { duration_ = ms; }
  int32_t GetDuration() const { return duration_; }
  // 0 nothing, 1 hidden when the effect ends, 2 hidden when the next starts.
  void SetAfterEffect(int32_t v) { afterEffect_ = v; }
  int32_t GetAfterEffect() const { return afterEffect_; }
  void SetOrder(uint16_t v) { order_ = v; }
  uint16_t GetOrder() const { return order_; }
  // 1 entrance, 2 exit, 3 emphasis, 4 motion path.
  void SetClass(int32_t v) { class_ = v; }
  int32_t GetClass() const { return class_; }

  // Appends an instance the effect moves, once; null is ignored. The
  // instances belong to the slide.
  void AddInstance(InstanceInfo* instance);
  size_t GetInstanceCount() const { return instances_.size(); }
  InstanceInfo* GetInstance(size_t i) const { return instances_.at(i); }

  // Copies the 8-bit text (at most kMaxParameter characters) as parameter.
  void SetParameterText(const std::string& text) { parameter = text.substr(0, kMaxParameter); }

  // What the 2002 reader writes directly.
  std::vector<MotionSegment> motionPath;
  bool rewind = false;
  int16_t repeatCount = 0;  // a count, or -1 / -2 for the two indefinite forms
  bool autoReverse = false;
  uint16_t red = 0, green = 0, blue = 0;
  std::string parameter;
  // Further facts of the timing records the generator reads.
  bool fill = false;
  bool accelerate = false;
  int32_t firstTarget = 0;

private:
  int32_t startType_ = kOnClick;
  int32_t type_ = 258;
  int32_t subType_ = 0;
  int32_t shape_ = 0;
  int32_t shapeTextIndex_ = 0;
  int32_t textLevel_ = 0;
  int32_t delay_ = 0;
  int32_t duration_ = 0;
  int32_t afterEffect_ = 0;
  uint16_t order_ = 0;
  int32_t class_ = 1;
  std::vector<InstanceInfo*> instances_;
};
