/*
 * Reads and writes go through a reference-counted clip file, with segment offsets turned into file
 * positions by adding start_. The constructor acquires the file and Dispose gives it back, after
 * which reads and writes return 0 and the path is empty. Write takes a raw file position, while
 * WriteWithin and Append build on it to respect or extend the range.
 */
#include "narration/CClipSegment.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<long> gSegmentIds{0};
const std::string kNoPath;
}  // namespace

CClipSegment::CClipSegment(const std::string& path, int64_t clipPosition, int64_t start, int64_t end,
                           bool source)
    : id_(++gSegmentIds),
      file_(CClipFile::Acquire(path, source)),
      clipPosition_(clipPosition),
      start_(start),
      end_(std::max(start, end)) {}

CClipSegment::~CClipSegment() { Dispose(); }

std::unique_ptr<CClipSegment> CClipSegment::Clone() const {
  return std::make_unique<CClipSegment>(Path(), clipPosition_, start_, end_, file_ && file_->IsSource());
}

void CClipSegment::Dispose() {
  if (!file_) return;
  file_->Close();
  file_->Release();
  file_ = nullptr;
  // The sign marks a disposed segment: id 7 becomes -7.
  if (id_ > 0) id_ = -id_;
}

const std::string& CClipSegment::Path() const { return file_ ? file_->GetPath() : kNoPath; }

size_t CClipSegment::Read(void* buffer, int64_t offset, size_t count) const {
  if (!file_ || offset < 0 || offset >= Length()) return 0;
  // With range [100, 150), offset 30 and count 40, n is 20 and reading begins at file position
  // 130.
  const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), Length() - offset));
  return file_->ReadAt(start_ + offset, buffer, n);
}

size_t CClipSegment::Write(const void* buffer, int64_t filePosition, size_t count) {
  return file_ ? file_->WriteAt(filePosition, buffer, count) : 0;
}

size_t CClipSegment::WriteWithin(const void* buffer, int64_t filePosition, size_t count) {
  if (filePosition < start_ || filePosition >= end_) return 0;
  const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), end_ - filePosition));
  return Write(buffer, filePosition, n);
}

size_t CClipSegment::Append(const void* buffer, size_t count) {
  const size_t n = Write(buffer, end_, count);
  // A short write moves the end only past the bytes stored.
  end_ += static_cast<int64_t>(n);
  return n;
}

void CClipSegment::SetFile(const std::string& path) {
  if (!path.empty()) {
    // Acquired before the old file is released, so file_ stays valid if this throws.
    CClipFile* next = CClipFile::Acquire(path, false);
    if (file_) file_->Release();
    file_ = next;
  }
  if (file_) file_->SetWritable(true);
}

bool CClipSegment::operator==(const CClipSegment& other) const {
  return start_ == other.start_ && end_ == other.end_ && Path() == other.Path();
}
