// One animation effect of a slide in player terms, as the PowerPoint 2002
// timing reader finds it. The timeline generator turns these into frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One piece of a motion path, in master units of the 16000 x 12000 stage.
struct MotionSegment {
  enum class Kind { Line, Cubic };
  Kind kind = Kind::Line;
  // Line: start, end. Cubic: start, control 1, control 2, end.
  double x[4] = {}, y[4] = {};
};

struct XPAnimation {
  static constexpr size_t kMaxParameter = 33;

  int32_t startType = 0;
  int32_t presetId = 0;     // low byte of the type
  int32_t presetClass = 0;  // high byte of the type
  int32_t effectClass = 0;  // 1 entrance, 2 exit, 3 emphasis, 4 motion path ...
  int32_t subType = 0;
  int32_t shapeId = 0;
  int32_t textIndex = -1;
  int32_t delay = 0;
  int32_t duration = 0;  // milliseconds
  int32_t afterEffect = 0;
  bool fill = false;
  int16_t repeat = 0;  // a count, or -1 / -2 for the two indefinite forms
  bool autoReverse = false;
  bool secondFlag = false;
  bool accelerate = false;
  int32_t firstTarget = 0;
  uint16_t red = 0, green = 0, blue = 0;
  std::string parameter;
  std::vector<MotionSegment> motionPath;

  int32_t GetType() const { return (presetClass << 8) | (presetId & 0xFF); }
  int32_t GetClass() const { return effectClass; }
  // Copies the 8-bit text (at most kMaxParameter characters) as parameter.
  void SetParameterText(const std::string& text) { parameter = text.substr(0, kMaxParameter); }
};
