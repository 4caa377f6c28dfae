#include "narration/CMMWaveEditXCtrl.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "narration/CMarkerFlagList.h"
#include "narration/CWaveFile.h"

std::string RulerLabel(int64_t ms) {
  const int64_t seconds = ms / 1000;
  char text[32];
  if (seconds >= 60)
    std::snprintf(text, sizeof text, "%d:%02d", int(seconds / 60), int(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%d.0", int(seconds));
  return text;
}

std::vector<RulerMark> ComputeRulerMarks(double durationMs, int columns, double scroll, int width) {
  std::vector<RulerMark> marks;
  const double e = durationMs / (columns < 2 ? 1 : columns);
  if (e <= 0 || width <= 0) return marks;
  const double t0 = e * scroll / 2;
  int64_t f = 1;
  while (double(f) * 1000 / e < 50 && f < (int64_t(1) << 40)) f *= 2;
  const int64_t minor = f * 100, major = f * 1000;
  int64_t next = int64_t(std::floor(t0 / double(minor))) * minor;
  for (int x = 0; x < width; ++x) {
    const double t = t0 + x * e;
    // One mark per column at most: a column stands for e milliseconds.
    if (double(next) <= t) {
      RulerMark m;
      m.x = x;
      m.major = next % major == 0;
      if (m.major) m.label = RulerLabel(next);
      marks.push_back(std::move(m));
      while (double(next) <= t) next += minor;
    }
  }
  return marks;
}

std::string FlagCaption(const CMarkerFlagList& flags, int index) {
  if (index < 0 || index >= flags.GetCount()) return {};
  if (index == 0) return "Start of Slide Show";
  unsigned animations = 0, slides = 0;
  double last = 0, previous = 0;
  for (int i = 0; i <= index; ++i) {
    const CMarkerFlag& f = *flags.Get(i);
    if (f.kind == 3) {
      ++animations;
    } else if (f.kind >= 4 && f.kind <= 6) {
      animations = 0;
      ++slides;
      previous = last;
      last = f.position;
    }
  }
  const CMarkerFlag& hit = *flags.Get(index);
  char text[64];
  if (hit.kind == 3) {
    std::snprintf(text, sizeof text, "Animation %u", animations);
    return text;
  }
  if (hit.kind < 4 || hit.kind > 6) return {};
  // The show's start flag counts as a slide flag of its own.
  const unsigned slide = hit.kind == 5 ? slides : slides - 1;
  if (hit.autoTransition) {
    const int seconds = int((last - previous) * flags.msPerUnit / 1000);
    std::snprintf(text, sizeof text, "End of Slide %u, [%02d:%02d]", slide, seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "End of Slide %u", slide);
  }
  return text;
}

void CMMWaveEditXCtrl::SetSound(const CWaveFile& sound, bool load) {
  if (!view_.SetSound(sound)) throw std::runtime_error("Error while building the peak file!");
  if (load && !view_.LoadColumns()) throw std::runtime_error("Error while loading peaks to memory!");
  Repaint();
}

void CMMWaveEditXCtrl::SetScroll(double scroll, bool redraw) {
  view_.SetScroll(scroll);
  if (redraw) Repaint();
}
