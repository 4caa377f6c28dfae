// One byte range [start, end) of one clip file, placed at a position of its
// clip. The segment holds one reference on its file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "narration/CClipFile.h"

class CClipSegment {
public:
  CClipSegment(const std::string& path, int64_t clipPosition, int64_t start, int64_t end, bool source);
  ~CClipSegment();  // Dispose
  CClipSegment(const CClipSegment&) = delete;
  CClipSegment& operator=(const CClipSegment&) = delete;

  // Over the same path and range, with the file's source flag.
  std::unique_ptr<CClipSegment> Clone() const;
  // Closes the file when open and releases it; further calls do nothing.
  void Dispose();

  // From offset bytes into the segment; bytes read.
  size_t Read(void* buffer, int64_t offset, size_t count) const;
  // At a file position; bytes written.
  size_t Write(const void* buffer, int64_t filePosition, size_t count);
  // The same, the count cut at the segment's end.
  size_t WriteWithin(const void* buffer, int64_t filePosition, size_t count);
  // At the end; the end grows by what was written.
  size_t Append(const void* buffer, size_t count);
  // Moves the segment onto another file as a scratch file (empty path keeps
  // the file), then makes its file writable.
  void SetFile(const std::string& path);

  CClipFile* File() const { return file_; }
  const std::string& Path() const;
  int64_t ClipPosition() const { return clipPosition_; }
  int64_t Start() const { return start_; }
  int64_t End() const { return end_; }
  int64_t Length() const { return end_ - start_; }
  int64_t ClipEnd() const { return clipPosition_ + Length(); }
  bool Contains(int64_t p) const { return clipPosition_ <= p && p < ClipEnd(); }
  void SetClipPosition(int64_t p) { clipPosition_ = p; }
  void SetStart(int64_t s) { start_ = s; }
  void SetEnd(int64_t e) { end_ = e; }
  void SetEndByClipEnd(int64_t clipEnd) { end_ = start_ + (clipEnd - clipPosition_); }
  long Id() const { return id_; }

  bool operator==(const CClipSegment& other) const;

private:
  long id_;
  CClipFile* file_ = nullptr;
  int64_t clipPosition_ = 0, start_ = 0, end_ = 0;
};
