/*
 * Playback runs from Play, which builds a stream and starts the output thread, to ReleaseStream,
 * which drops it. In between, the output thread calls DataCallback for each buffer, and recorded
 * buffers reach the same stream through InputCallback. All of them take mutex_, since the stream
 * may go away on another thread.
 */
#include "narration/CDuplexSoundEngine.h"

#include "narration/CClipFile.h"
#include "narration/NarrationMessages.h"

CDuplexSoundEngine::CDuplexSoundEngine() {
  out_.SetCallbacks(&DataCallback, &EndCallback, this);
  in_.SetCallback(&InputCallback, this);
}

CDuplexSoundEngine::~CDuplexSoundEngine() {
  // Both threads end before the stream goes.
  in_.Thread().Quit();
  in_.Thread().WaitIdle();
  out_.stop();
  out_.Thread().Quit();
  out_.Thread().WaitIdle();
  ReleaseStream();
}

bool CDuplexSoundEngine::Play(const CWaveFile* sound, double startFraction, double endFraction) {
  if (!sound) return false;
  CWaveFileStream* stream = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    stream_ = std::make_unique<CWaveFileStream>(*sound);
    stream = stream_.get();
    if (!stream->IsValid()) return false;
    {
      // The registry lock is taken while mutex_ is held, here and in ReleaseStream; keep that
      // order to avoid a deadlock.
      std::lock_guard<std::recursive_mutex> registry(ClipRegistryLock());
      CClipFileRegistry::GetRegistry().BeginBatch();
    }
    out_.SetTotalBytes(stream->GetDataBytes());
    out_.SetLimit(stream->SetEndFraction(endFraction));
    out_.SetQueuedBytes(stream->SetStartFraction(startFraction));
  }
  const WaveFormat format = stream->GetFormat();
  out_.start(&format);
  return true;
}

void CDuplexSoundEngine::StopPlay() {
  out_.stop();
  ReleaseStream();
}

bool CDuplexSoundEngine::HasStream() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  return stream_ != nullptr;
}

void CDuplexSoundEngine::ReleaseStream() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  // StopPlay, the callbacks and the destructor can all arrive here; the first drops the stream and
  // the later ones find nothing to do.
  if (!stream_) return;
  stream_.reset();
  std::lock_guard<std::recursive_mutex> registry(ClipRegistryLock());
  CClipFileRegistry::GetRegistry().EndBatch();
}

void CDuplexSoundEngine::DataCallback(CSoundBuffer* buffer, void* user) {
  auto* self = static_cast<CDuplexSoundEngine*>(user);
  std::lock_guard<std::recursive_mutex> hold(self->mutex_);
  if (!self->stream_ || !self->stream_->FillBuffer(*buffer)) {
    buffer->SetSize(0);
    // This locks mutex_ a second time on the same thread, so the mutex has to be recursive.
    self->ReleaseStream();
  }
}

void CDuplexSoundEngine::EndCallback(void* user) { static_cast<CDuplexSoundEngine*>(user)->ReleaseStream(); }

void CDuplexSoundEngine::InputCallback(CSoundBuffer* buffer, void* user) {
  auto* self = static_cast<CDuplexSoundEngine*>(user);
  std::lock_guard<std::recursive_mutex> hold(self->mutex_);
  // Input that arrives while there is no stream is ignored without a message.
  if (self->stream_ && !self->stream_->WriteBuffer(*buffer)) {
    self->in_.Stop();
    NarrationMessage(nullptr, u"Unable to write to file");
  }
}
