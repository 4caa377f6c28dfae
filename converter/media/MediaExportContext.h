// What the sound, control and multimedia exports take from the presentation
// being converted.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class ConversionLog;

struct MediaExportContext {
  std::u16string exportFolder;   // where the movies go
  std::u16string pptPath;        // the converted .ppt file
  int soundQuality = 0;          // the sound-quality code
  ConversionLog* log = nullptr;  // may be null
  // The "PowerPoint Document" stream and the persist directory.
  std::span<const uint8_t> document;
  std::function<bool(uint32_t persistId, uint64_t& offset)> persistOffset;
  // True when a linked MP3 that SWF can stream is to be re-encoded anyway.
  bool resampleMp3 = false;
};
