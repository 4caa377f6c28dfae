// The exports of QvMedia.so, found by name: each runs the import wizard
// modally in its mode, with the library's application object as the current
// one, and keeps nothing afterwards.
#include "media/DImportWizard.h"
#include "media/MediaApp.h"
#include "media/MediaResources.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void RunWizard(int mode) {
  platform::ui::AppScope scope(MediaApp());
  try {
    DImportWizard wizard(nullptr);
    wizard.SetMode(mode);
    wizard.DoModal();
  } catch (...) {
    // An automation error that escaped a page ends the command; what was
    // done before it stays.
  }
}

}  // namespace

QV_EXPORT void StartImageImport() { RunWizard(kImportImages); }

QV_EXPORT void StartAudioImport() { RunWizard(kImportAudio); }
