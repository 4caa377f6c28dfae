// The file mixer: lines and levels kept for the process. Every open mixer
// hears of every change, its own included, as a system mixer reports them.

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/audio/DeviceCore.h"

namespace platform::audio {

namespace {

// One mutex guards the fields below, which all open mixers share. The laidOut flag tells lines
// never set from lines deliberately set to none, a difference an empty vector could not show.
// Listener ids come from a counter that only rises, so a closing mixer erases its own callback and
// not a later one's.
struct MixerState {
  std::mutex mutex;
  bool laidOut = false;
  std::vector<FileMixerLine> lines;
  std::map<int, MixerChange> listeners;
  int nextListener = 1;
};

MixerState& State() {
  static MixerState state;
  return state;
}

// The caller holds the mutex. Defaults go in at most once, and not after SetFileMixerLines, which
// sets the flag even for an empty list.
void LayOut(MixerState& s) {
  if (s.laidOut) return;
  s.lines = DefaultFileMixerLines();
  s.laidOut = true;
}

// Line ids: index + 1; control ids: index + 1001.
constexpr uint32_t kControlBase = 1001;

class FileMixer : public Mixer {
public:
  // An id is taken even when there is no callback; the destructor's erase then finds nothing and
  // does no harm.
  explicit FileMixer(MixerChange onChange) {
    MixerState& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    listener_ = s.nextListener++;
    if (onChange) s.listeners[listener_] = std::move(onChange);
  }
  ~FileMixer() override {
    MixerState& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.listeners.erase(listener_);
  }
  uint32_t DestinationCount() override {
    std::lock_guard<std::mutex> hold(State().mutex);
    return uint32_t(Destinations().size());
  }
  int LineByDestination(uint32_t destination, MixerLine& line) override {
    std::lock_guard<std::mutex> hold(State().mutex);
    const auto d = Destinations();
    if (destination >= d.size()) return kInvalidParam;
    Describe(d[destination], destination, 0, line);
    return kOk;
  }
  int LineBySource(uint32_t destination, uint32_t source, MixerLine& line) override {
    std::lock_guard<std::mutex> hold(State().mutex);
    const auto d = Destinations();
    if (destination >= d.size()) return kInvalidParam;
    const auto s = Sources(d[destination]);
    if (source >= s.size()) return kInvalidParam;
    Describe(s[source], destination, source, line);
    return kOk;
  }
  // OpenFileMixer has laid the lines out before a mixer exists, so they are read directly here.
  // Line id 3 means index 2 and gives control id 1003.
  int ControlByType(uint32_t lineId, uint32_t type, MixerControl& control) override {
    std::lock_guard<std::mutex> hold(State().mutex);
    const auto& lines = State().lines;
    if (lineId == 0 || lineId > lines.size()) return kInvalidParam;
    if (type != kControlVolume) return kInvalidParam;
    const FileMixerLine& l = lines[lineId - 1];
    control.controlId = kControlBase + lineId - 1;
    // The line's own units replace the unit bits of the volume type, while its other bits, the
    // control class among them, stay.
    control.type = (kControlVolume & ~kControlUnitsMask) | l.units;
    control.flags = l.uniform ? kControlUniform : 0;
    control.items = 0;
    control.minimum = l.minimum;
    control.maximum = l.maximum;
    control.steps = l.steps;
    control.name = "Volume";
    return kOk;
  }
  int GetValues(uint32_t controlId, std::vector<uint32_t>& values) override {
    std::lock_guard<std::mutex> hold(State().mutex);
    const FileMixerLine* l = Line(controlId);
    if (!l) return kInvalidParam;
    // An empty vector asks for as many values as the line has; otherwise the caller's size is kept
    // and the last level fills the surplus. Levels {100, 200} read into three slots give 100, 200,
    // 200.
    const size_t n = values.empty() ? l->values.size() : values.size();
    values.assign(n, 0);
    for (size_t c = 0; c < n; ++c)
      values[c] = l->values.empty() ? 0 : l->values[std::min(c, l->values.size() - 1)];
    return kOk;
  }
  int SetValues(uint32_t controlId, const std::vector<uint32_t>& values) override {
    std::vector<MixerChange> tell;
    {
      std::lock_guard<std::mutex> hold(State().mutex);
      FileMixerLine* l = Line(controlId);
      if (!l || values.empty()) return kInvalidParam;
      // Levels are unsigned, so a negative bound is raised to 0 first; cast as it is, it would
      // become a huge number.
      const uint32_t lo = uint32_t(std::max(l->minimum, 0));
      const uint32_t hi = uint32_t(std::max(l->maximum, 0));
      // Too few values repeat the last one over the remaining channels, and surplus values are
      // ignored.
      for (size_t c = 0; c < l->values.size(); ++c)
        l->values[c] = std::clamp(values[std::min(c, values.size() - 1)], lo, hi);
      for (auto& [id, cb] : State().listeners) tell.push_back(cb);
    }
    // The callbacks were copied under the lock and run after its release, since a listener that
    // reads the new level takes the same non-recursive mutex.
    for (auto& cb : tell) cb(controlId);
    return kOk;
  }

private:
  static std::vector<size_t> Destinations() {
    std::vector<size_t> d;
    LayOut(State());
    for (size_t i = 0; i < State().lines.size(); ++i)
      if (!State().lines[i].isSource) d.push_back(i);
    return d;
  }
  // A destination owns the run of source lines right after it, up to the next destination, so the
  // order of the lines carries the wiring.
  static std::vector<size_t> Sources(size_t destination) {
    std::vector<size_t> s;
    const auto& lines = State().lines;
    for (size_t i = destination + 1; i < lines.size() && lines[i].isSource; ++i) s.push_back(i);
    return s;
  }
  static void Describe(size_t index, uint32_t destination, uint32_t source, MixerLine& line) {
    const FileMixerLine& l = State().lines[index];
    line = MixerLine();
    line.destination = destination;
    line.source = source;
    line.lineId = uint32_t(index + 1);
    line.componentType = l.componentType;
    line.channels = l.channels;
    line.connections = l.isSource ? 0 : uint32_t(Sources(index).size());
    line.controls = 1;
    line.name = l.componentType == kLineSrcMicrophone ? "Microphone" : "Line";
  }
  // The pointer leads into the shared vector and holds only while the caller keeps the mutex.
  static FileMixerLine* Line(uint32_t controlId) {
    auto& lines = State().lines;
    if (controlId < kControlBase || controlId - kControlBase >= lines.size()) return nullptr;
    return &lines[controlId - kControlBase];
  }
  int listener_ = 0;
};

}  // namespace

std::vector<FileMixerLine> DefaultFileMixerLines() {
  FileMixerLine speakers;
  speakers.componentType = kLineDstSpeakers;
  speakers.channels = 2;
  speakers.values = {49151, 49151};
  FileMixerLine wavein;
  wavein.componentType = kLineDstWaveIn;
  wavein.channels = 2;
  wavein.values = {49151, 49151};
  FileMixerLine mic;
  mic.componentType = kLineSrcMicrophone;
  mic.isSource = true;
  mic.channels = 1;
  mic.values = {49151};
  // The microphone follows the wave-in line and so becomes its source; the speakers have none.
  return {speakers, wavein, mic};
}

void SetFileMixerLines(std::vector<FileMixerLine> lines) {
  MixerState& s = State();
  std::lock_guard<std::mutex> hold(s.mutex);
  // Levels are brought to one per channel, the last one repeated: {5} on a two-channel line
  // becomes {5, 5}.
  for (auto& l : lines)
    if (l.values.size() != l.channels) l.values.resize(l.channels, l.values.empty() ? 0 : l.values.back());
  s.lines = std::move(lines);
  s.laidOut = true;
}

int OpenFileMixer(MixerChange onChange, std::unique_ptr<Mixer>& out) {
  {
    // This block must end before the mixer is made, because its constructor locks the same mutex.
    MixerState& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    LayOut(s);
    if (s.lines.empty()) return kBadDeviceId;
  }
  out = std::make_unique<FileMixer>(std::move(onChange));
  return kOk;
}

}  // namespace platform::audio
