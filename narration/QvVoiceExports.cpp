// The exports of QvVoice.so, found by name.
#include "narration/CClipFile.h"
#include "narration/NarrationRun.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT int RecordNarration() { return NarrationExport(0); }
QV_EXPORT int EditNarration() { return NarrationExport(1); }
QV_EXPORT int SetNarrationTimings() { return NarrationExport(2); }
QV_EXPORT int ExportNarrationsAsMP3(const void* workFolder, const void* mp3Path, int isWide) {
  return ExportNarrationsAsMp3Call(workFolder, mp3Path, isWide);
}

// The clip-file registry goes with the library.
__attribute__((destructor)) static void UnloadClipRegistry() { CClipFileRegistry::DestroyRegistry(); }
