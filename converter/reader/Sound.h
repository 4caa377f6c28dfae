// One sound of the presentation, embedded in the .ppt file or linked to a
// file beside it. The export turns it into MP3 at a rate SWF can stream and
// writes it as one movie ("sound_%03d.swf"), or several of at most 16000
// frames ("sound_%03d_%03d.swf") for a long sound. Each movie stands still on
// its first frame until it is played and calls onSoundCompleted on its own
// timeline at its last frame.
//
// The document pass keeps name, extension, linked path, id (negative for a
// linked sound) and the embedded bytes; the export (media/Sound.cpp) fills
// in the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/reader/Object.h"

class Mp3Stream;
class Presentation;
struct MediaExportContext;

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
  uint32_t GetDuration() const { return duration_; }
  int GetMovieCount() const { return movieCount_; }

  // Writes the sound's movies into the presentation's export folder; each
  // file name written is appended to `names` when given. A sound that cannot
  // be converted raises WException. A linked file is looked for by the file
  // name of its path alone, in the presentation's folder and the folders
  // beside it (converter::LinkedFileFolders); one that is not there, or a
  // path that names no file, is a logged warning and gives no movie.
  void Export2SWF(Presentation* presentation) override { Export2SWF(presentation, nullptr); }
  void Export2SWF(Presentation* presentation, std::vector<std::string>* names);
  void Export(const MediaExportContext& context, std::vector<std::string>* names);

private:
  bool FindSource(const MediaExportContext& context, std::u16string& source) const;
  std::u16string ToStreamableMp3(const MediaExportContext& context, const std::u16string& source) const;
  void WriteMovies(const MediaExportContext& context, Mp3Stream& stream, std::vector<std::string>* names);

  uint32_t duration_ = 0;
  uint8_t exported_ = 0;
  uint8_t writtenAsElement_ = 0;
  int movieCount_ = 0;
};
