// The exports of QvVoice.so, found by name. Each runs with the library's
// application object as the current one.
#include "narration/CClipFile.h"
#include "narration/NarrationMessages.h"
#include "narration/NarrationRun.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT int RecordNarration() {
  platform::ui::AppScope scope(VoiceApp());
  return NarrationExport(0);
}
QV_EXPORT int EditNarration() {
  platform::ui::AppScope scope(VoiceApp());
  return NarrationExport(1);
}
QV_EXPORT int SetNarrationTimings() {
  platform::ui::AppScope scope(VoiceApp());
  return NarrationExport(2);
}
QV_EXPORT int ExportNarrationsAsMP3(const void* workFolder, const void* mp3Path, int isWide) {
  platform::ui::AppScope scope(VoiceApp());
  return ExportNarrationsAsMp3Call(workFolder, mp3Path, isWide);
}

// The clip-file registry goes with the library.
__attribute__((destructor)) static void UnloadClipRegistry() { CClipFileRegistry::DestroyRegistry(); }
