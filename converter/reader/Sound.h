// One sound of the presentation, embedded in the .ppt file or linked to a
// file beside it. The document pass keeps name, extension, linked path, id
// (negative for a linked sound) and the embedded bytes; the sound export
// (converter/media/MediaExport.h) writes its movies and fills in the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/reader/Object.h"

// True when the path's extension is "mp3", ignoring case.
bool IsMp3File(const std::u16string& path);

class Sound : public Object {
public:
  std::u16string name;
  std::u16string extension;
  std::u16string linkedPath;  // for a linked file
  int32_t refId = 0;          // the sound's id in the document
  std::vector<uint8_t> data;

  static constexpr int kFramesPerMovie = 16000;
  static constexpr int kMovieSize = 533;  // twips: trunc(2.7777777777777777 x 192)

  Sound() = default;
  explicit Sound(const std::u16string& path) { linkedPath = path; }

  // The sound's id is its id in the document (negative for linked sounds).
  int32_t GetId() const override { return refId; }
  void SetId(int32_t id) override { refId = id; }

  std::u16string GetFileNameW() const { return linkedPath; }
  // Frees the embedded bytes once the sound has been exported.
  void ReleaseData() { std::vector<uint8_t>().swap(data); }
  // Marks that the sound's lesson element has been written.
  void SetExported() { writtenAsElement_ = 1; }
  bool IsWrittenAsElement() const { return writtenAsElement_ != 0; }
  bool IsExported() const { return exported_ != 0; }
  // The export sets it once the sound's movies are written; a model built
  // without an export (tests) sets it here.
  void SetConverted(bool converted) { exported_ = converted ? 1 : 0; }
  // Milliseconds, and the number of movies written: the export sets them.
  uint32_t GetDuration() const { return duration_; }
  void SetDuration(uint32_t milliseconds) { duration_ = milliseconds; }
  int GetMovieCount() const { return movieCount_; }
  void SetMovieCount(int count) { movieCount_ = count; }

private:
  uint32_t duration_ = 0;
  uint8_t exported_ = 0;
  uint8_t writtenAsElement_ = 0;
  int movieCount_ = 0;
};
