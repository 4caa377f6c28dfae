// One sound of the presentation, embedded in the .ppt file or linked to a
// file beside it. The export turns it into MP3 at a rate SWF can stream and
// writes it as one movie ("sound_%03d.swf"), or several of at most 16000
// frames ("sound_%03d_%03d.swf") for a long sound. Each movie stands still on
// its first frame until it is played and calls onSoundCompleted on its own
// timeline at its last frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/reader/Object.h"
#include "converter/swf/MediaExportContext.h"

class Mp3Stream;

// True when the path's extension is "mp3", ignoring case.
bool IsMp3File(const std::u16string& path);

class Sound : public Object {
 public:
  static constexpr int kFramesPerMovie = 16000;
  static constexpr int kMovieSize = 533;  // twips

  Sound() = default;
  explicit Sound(const std::u16string& path) : fileName_(path) {}

  int32_t GetId() const override { return soundId_; }
  void SetId(int32_t id) override { soundId_ = id; }

  std::u16string GetFileNameW() const { return fileName_; }
  void SetName(const std::u16string& name) { name_ = name; }
  const std::u16string& GetName() const { return name_; }
  void SetReferenceId(const std::u16string& id) { referenceId_ = id; }
  const std::u16string& GetReferenceId() const { return referenceId_; }
  void SetData(std::vector<uint8_t> data) { data_ = std::move(data); }
  const std::vector<uint8_t>& GetData() const { return data_; }
  void ReleaseData() { std::vector<uint8_t>().swap(data_); }

  // Marks that the sound's lesson element has been written.
  void SetExported() { writtenAsElement_ = 1; }
  bool IsWrittenAsElement() const { return writtenAsElement_ != 0; }
  bool IsExported() const { return exported_ != 0; }
  uint32_t GetDuration() const { return duration_; }
  int GetMovieCount() const { return movieCount_; }

  // Writes the sound's movies into the export folder; each file name written
  // is appended to `names` when given.
  void Export(const MediaExportContext& context, std::vector<std::string>* names);

 private:
  bool FindSource(const MediaExportContext& context, std::u16string& source) const;
  std::u16string ToStreamableMp3(const MediaExportContext& context, std::u16string source) const;
  void WriteMovies(const MediaExportContext& context, Mp3Stream& stream, std::vector<std::string>* names);

  int32_t soundId_ = 0;
  std::u16string name_;
  std::u16string referenceId_;
  std::vector<uint8_t> data_;
  std::u16string fileName_;
  uint32_t duration_ = 0;
  uint8_t exported_ = 0;
  uint8_t writtenAsElement_ = 0;
  int movieCount_ = 0;
};
