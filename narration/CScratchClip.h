// A clip: an ordered list of segments, each a byte range of some file,
// following each other without gaps from position 0. Cutting, copying,
// pasting and deleting only rearrange segments; bytes are copied only when
// a segment over a user's file, or over a file that another segment also
// uses, has to be written (into a new scratch file), and when writing out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "narration/CClipSegment.h"

// What the editable sound, the wave view and playback use of a clip.
class CClip {
public:
  virtual ~CClip() = default;
  virtual bool Open(const std::string& path) = 0;
  virtual bool Query(int what) { return true; }
  virtual bool CloseNotice() { return true; }
  virtual std::string TypeName() const = 0;
  virtual bool Query() { return true; }
  virtual bool SameSourceAs(const CClip& other) const = 0;
  virtual bool AllFromFile(const std::string& path) const = 0;
  virtual std::unique_ptr<CClip> Clone() const = 0;
  virtual bool Equals(const CClip& other) const = 0;
  virtual std::unique_ptr<CClip> CopyClip(int64_t start, int64_t end) const = 0;
  virtual std::unique_ptr<CClip> Cut(int64_t start, int64_t end) = 0;
  virtual bool PasteClip(const CClip& clip, int64_t at) = 0;
  virtual bool InsertClip(const CClip& source, int64_t at, int64_t start, int64_t end) = 0;
  virtual size_t Read(void* buffer, int64_t at, size_t count) const = 0;
  virtual size_t Write(const void* buffer, int64_t at, size_t count) = 0;
  virtual size_t Insert(const void* buffer, int64_t at, size_t count) = 0;
  virtual bool Delete(int64_t start, int64_t end) = 0;
  virtual bool InsertFileContents(const std::string& path, int64_t at, int64_t start, int64_t end,
                                  bool source) = 0;
  virtual bool AppendFileContents(const std::string& path, int64_t start, int64_t end, bool source) = 0;
  virtual int64_t WriteToFile(std::FILE* file, int64_t from, int64_t to) = 0;
  virtual int64_t WriteToFile(const std::string& path, int64_t from, int64_t to) = 0;

  int64_t length = 0;
};

class CScratchClip : public CClip {
public:
  static constexpr size_t kCopyBufferSize = 4096;

  CScratchClip();
  ~CScratchClip() override;

  // A file with bytes becomes one source segment; a missing or empty file
  // gives an empty clip. True either way.
  bool Open(const std::string& path) override;
  std::string TypeName() const override { return "SCRATCHFILE"; }
  bool SameSourceAs(const CClip& other) const override;
  bool AllFromFile(const std::string& path) const override;
  std::unique_ptr<CClip> Clone() const override;
  bool Equals(const CClip& other) const override;
  std::unique_ptr<CClip> CopyClip(int64_t start, int64_t end) const override;
  std::unique_ptr<CClip> Cut(int64_t start, int64_t end) override;
  bool PasteClip(const CClip& clip, int64_t at) override;
  bool InsertClip(const CClip& source, int64_t at, int64_t start, int64_t end) override;
  size_t Read(void* buffer, int64_t at, size_t count) const override;
  size_t Write(const void* buffer, int64_t at, size_t count) override;
  size_t Insert(const void* buffer, int64_t at, size_t count) override;
  bool Delete(int64_t start, int64_t end) override;
  bool InsertFileContents(const std::string& path, int64_t at, int64_t start, int64_t end,
                          bool source) override;
  bool AppendFileContents(const std::string& path, int64_t start, int64_t end, bool source) override;
  int64_t WriteToFile(std::FILE* file, int64_t from, int64_t to) override;
  int64_t WriteToFile(const std::string& path, int64_t from, int64_t to) override;

  const std::vector<std::unique_ptr<CClipSegment>>& Segments() const { return segments_; }
  long Id() const { return id_; }

private:
  // Index of the segment containing p, or the count when none does.
  size_t Find(int64_t p) const;
  // Splits the segment containing p so that a segment starts at p; the
  // index of that segment (the count when p is at or past the end).
  size_t SplitAt(int64_t p);
  void InsertSegment(std::unique_ptr<CClipSegment> segment, int64_t at);
  void Renumber(size_t from);
  bool PrepareForWriting(CClipSegment& segment);

  long id_;
  std::vector<std::unique_ptr<CClipSegment>> segments_;
  std::vector<uint8_t> copyBuffer_;
};
