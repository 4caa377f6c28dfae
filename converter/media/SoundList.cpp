/*
 * Exports the presentation's sounds in list order and reports progress on standard output. A
 * WException costs only the sound concerned, whereas any other exception is turned into a "Wave
 * error!" and ends the loop.
 */
#include "converter/media/SoundList.h"

#include <cstdio>
#include <string>

#include "converter/reader/Presentation.h"
#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/media/MediaExport.h"
#include "converter/reader/Sound.h"

namespace {

void Progress(const std::string& line) {
  std::fputs((":wstart:converter:" + line + ":wend:\n").c_str(), stdout);
  // Flushed at once, so a process reading the output sees each step as it happens.
  std::fflush(stdout);
}

}  // namespace

void ExportPresentationSounds(Presentation& p) {
  const int count = p.sounds.Count();
  if (count == 0) return;
  Progress("numofsounds:" + std::to_string(count));
  ConversionLog* log = p.GetLog();
  int i = 0;
  for (Sound* sound : p.sounds.Items<Sound>()) {
    try {
      Export2SWF(*sound, &p, nullptr);
      if (log) log->CountProcessedSound();
      // The sound's data is let go as soon as its movies are written.
      sound->ReleaseData();
      Progress("nextsound");
    } catch (WException& e) {
      e.AddToStack("Presentation::ExportSounds2SWF");
      if (log) {
        log->LogException(e);
        log->AddWarning("Sound", "Not supported sound format or error while processing sound!");
      }
    } catch (...) {
      char reason[64];
      std::snprintf(reason, sizeof reason, "Error while processing wave %d from %d", i, count);
      throw WException("Wave error!", reason, "Presentation::ExportSounds2SWF", 0);
    }
    // Failed sounds count too; numbering starts at 0, so "wave 2 from 5" is the third.
    ++i;
  }
}
