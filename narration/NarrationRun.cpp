#include "narration/NarrationRun.h"

#include "narration/CWaveFile.h"
#include "shared/SoundTools.h"

namespace {
PPTController* gController = nullptr;
}

PPTController* CurrentController() { return gController; }
void SetCurrentController(PPTController* controller) { gController = controller; }

bool ConvertWaveToFormat(const std::u16string& in, const std::u16string& out, const CWaveFile& target) {
  CWaveFile input(in, true);
  if (input.Format().formatTag != target.Format().formatTag) return false;
  const unsigned rate = input.GetSampleRate() == target.GetSampleRate() ? 0u : unsigned(target.GetSampleRate());
  return ConvertWithSox(in, out, target.GetChannels(), target.GetBits() / 8, rate, 2);
}

int NarrationExport(int mode) { return 0; }
int ExportNarrationsAsMp3Call(const void*, const void*, int) { return 0; }
