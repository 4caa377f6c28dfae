// Ties the audio editor's output and input threads to the stream being
// played. The current stream lives under the engine's mutex (taken before
// the stream's own); the output thread's callbacks fill from it and let it
// go at the end.
#pragma once

#include <memory>
#include <mutex>

#include "narration/CSoundIn.h"
#include "narration/CSoundOut.h"
#include "narration/CWaveFileStream.h"

class CDuplexSoundEngine {
public:
  CDuplexSoundEngine();
  ~CDuplexSoundEngine();
  CDuplexSoundEngine(const CDuplexSoundEngine&) = delete;
  CDuplexSoundEngine& operator=(const CDuplexSoundEngine&) = delete;

  bool Play(const CWaveFile* sound, double startFraction, double endFraction);
  void StopPlay();
  int Pause() { return out_.Pause(); }
  int Restart() { return out_.Restart(); }
  bool IsBusy() const { return out_.IsBusy(); }
  double GetProgress() const { return out_.GetProgress(); }
  bool HasStream();
  CSoundOut& Output() { return out_; }
  CSoundIn& Input() { return in_; }

private:
  static void DataCallback(CSoundBuffer* buffer, void* user);
  static void EndCallback(void* user);
  static void InputCallback(CSoundBuffer* buffer, void* user);
  void ReleaseStream();

  std::recursive_mutex mutex_;
  std::unique_ptr<CWaveFileStream> stream_;
  CSoundOut out_;
  CSoundIn in_;
};
