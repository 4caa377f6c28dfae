// The slide and animation timings of the narration as markers, one vector
// per slide (vector 0 stays empty), times in milliseconds from the slide's
// start. Kinds: 3 animation step, 5 start of a slide (time 0), 6 end of a
// slide (time = its duration, flag = its automatic transition); 4 marks a
// slide end among the editor's flags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int kMarkerAnimation = 3;
inline constexpr int kMarkerSlideEnd = 4;
inline constexpr int kMarkerSlideStart = 5;
inline constexpr int kMarkerSlideLength = 6;

class CMarker {
public:
  CMarker(int16_t kind, double time, double distance, int flag)
      : kind_(kind), time_(time), distance_(distance), flag_(flag) {}
  virtual ~CMarker() = default;
  int GetKind() const { return kind_; }
  double GetTime() const { return time_; }
  // Time less the distance of the slide's first marker when this one was
  // added (its own time for the first).
  double GetDistance() const { return distance_; }
  int GetFlag() const { return flag_ & 0xFF; }

private:
  int kind_;
  double time_;
  double distance_;
  int flag_;
};

class CMarkerCollection {
public:
  CMarkerCollection() = default;
  explicit CMarkerCollection(int numVectors) { createVectorArray(numVectors); }
  virtual ~CMarkerCollection() = default;

  // Once, with at least one vector; a misuse is reported and changes nothing.
  void createVectorArray(int numVectors);
  void AddMarker(int slide, int16_t kind, double time, int flag);
  int GetCount(int slide) const;
  // Raises std::out_of_range outside the slide's vector.
  const CMarker& GetMarker(int slide, int i) const;
  const CMarker* GetLastMarker(int slide) const;
  void ClearSlide(int slide);
  std::unique_ptr<CMarkerCollection> Clone() const;
  int GetVectorCount() const { return int(vectors_.size()); }

  // The recorder's current animation step.
  int animationStep = 1;

private:
  bool ValidSlide(int slide) const { return slide >= 0 && slide < int(vectors_.size()); }
  std::vector<std::vector<std::unique_ptr<CMarker>>> vectors_;
};
