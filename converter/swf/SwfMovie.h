// One SWF file being built: a list of tags written in one pass by Save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfTag.h"

class SwfMovie {
public:
  static constexpr int kHeaderSize = 21;

  SwfMovie();
  ~SwfMovie();
  SwfMovie(const SwfMovie&) = delete;
  SwfMovie& operator=(const SwfMovie&) = delete;

  // Appends the tag; a ShowFrame adds one to the frame count.
  void AddTag(std::unique_ptr<SwfTag> tag);

  // Writes the movie to fileName (uncompressed "FWS"; a zlib-compressed
  // "CWS" movie when compress is set and the version is above 5; the flush
  // threshold is accepted for callers that pass it and the whole movie is
  // always written at once). Returns false, with SaveError() telling why,
  // when the file cannot be opened or written; no partial file is left.
  bool Save(const std::string& fileName, int width, int height, int frameRate = 25, int version = 6,
            int flushThreshold = 0, bool compress = false);
  const std::string& SaveError() const { return saveError_; }

  // The file's bytes as Save would write them (uncompressed); for tests and
  // for callers that keep a movie in memory. Does not touch the id counter.
  std::vector<std::uint8_t> ToBytes();

  int FrameCount() const { return frameCount_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameRate() const { return frameRate_; }
  int Version() const { return version_; }
  const std::vector<std::unique_ptr<SwfTag>>& Tags() const { return tags_; }

private:
  void WriteMovie(SwfStream& out) const;
  void WriteHeader(SwfStream& out, std::uint32_t fileLength) const;
  std::size_t HeaderSize() const;  // 21 unless the stage is too large for 16-bit fields

  int frameCount_ = 0;
  int width_ = 11000;
  int height_ = 8000;
  int frameRate_ = 12;
  int version_ = 6;
  std::string fileName_;
  std::string saveError_;
  std::vector<std::unique_ptr<SwfTag>> tags_;
};
