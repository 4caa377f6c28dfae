// The narration runs over the open presentation: the recorder, the audio
// editor and the set-timings window each run inside a windowed slide show
// that is set up and restored around them; the preparation of every slide's
// narration file; the reading of the narration into slide lengths and
// markers (optionally joined into one sound); the writing of timings back;
// and the podcast MP3 of all narration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "narration/NarrationFileTable.h"

class PPTController;
class SlideTimingSettings;
class CMarkerCollection;
class CWaveFile;
class DAudioProgressDialog;
namespace platform::ui {
class Window;
}

// The controller of the running narration window or podcast export; null
// outside them.
PPTController* CurrentController();
void SetCurrentController(PPTController* controller);

int RunNarrationWindow(int mode);
// Tests: runs in place of the recorder and editor windows (null: the
// windows themselves).
using NarrationWindowRunner = std::function<int(int mode, NarrationFileTable& table)>;
void SetNarrationWindowRunner(NarrationWindowRunner runner);
// The recorder in record or set-timings mode, and the audio editor: each
// gives non-zero when changes were saved (the editor: applied).
int RunRecorder(NarrationFileTable& table);
int RunTimingRecorder(NarrationFileTable& table);
int RunAudioEditor(NarrationFileTable& table);
void CleanUpNarrationRun();

bool PrepareNarrationFiles(NarrationFileTable& table, DAudioProgressDialog* dialog, int16_t start,
                           int16_t end, bool decodeMp3);
bool ReadPresentationNarration(SlideTimingSettings& settings, long slideCount, CMarkerCollection& markers,
                               NarrationFileTable& table, std::vector<double>& lengths, bool& hasAudio,
                               platform::ui::Window* parent, CWaveFile* joined);
bool LoadSlideNarrations(SlideTimingSettings& settings, long slideCount, CMarkerCollection& markers,
                         NarrationFileTable& table, std::vector<double>& lengths, bool& hasAudio,
                         CWaveFile* joined, DAudioProgressDialog& dialog, int16_t start, int16_t end);
void WriteSlideTimings(SlideTimingSettings& settings, long slide, CMarkerCollection& markers, double lengthMs,
                       bool direct);
bool CreatePodcastMp3(const std::u16string& mp3Path);

// ConvertWaveToFormat: the input brought to the target sound's channels,
// sample size and rate by sox; false without running it when the format
// tags differ.
bool ConvertWaveToFormat(const std::u16string& in, const std::u16string& out, const CWaveFile& target);

// The exports' bodies: every exception is caught.
int NarrationExport(int mode);
int ExportNarrationsAsMp3Call(const void* workFolder, const void* mp3Path, int isWide);
