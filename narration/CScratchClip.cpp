/*
 * Cut, paste and delete share one pattern: SplitAt makes a boundary at the wanted position,
 * segments are inserted or erased there, and Renumber lays the rest end to end and sets length.
 * Find is a binary search and relies on that order. Reads walk on from the segment Find gives;
 * writes do the same, but PrepareForWriting first gives the segment a file it may change. Nothing
 * here locks, so callers must not share a clip between threads while it changes.
 */
#include "narration/CScratchClip.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Atomic so that clips made on different threads get distinct ids; the first is 1.
std::atomic<long> gClipIds{0};

bool SamePathNoCase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

CScratchClip::CScratchClip() : id_(++gClipIds) {}

CScratchClip::~CScratchClip() {
  while (!segments_.empty()) segments_.pop_back();
  id_ = -id_;
}

bool CScratchClip::Open(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(fs::path(path), ec);
  if (ec || size == 0) return true;
  return AppendFileContents(path, 0, static_cast<int64_t>(size), true);
}

// Not symmetric: a clip cut into three pieces of one file matches an untouched clip of that file,
// but not the other way round. Byte ranges are not compared.
bool CScratchClip::SameSourceAs(const CClip& other) const {
  const auto* o = dynamic_cast<const CScratchClip*>(&other);
  return o && o->segments_.size() == 1 && AllFromFile(o->segments_[0]->Path());
}

bool CScratchClip::AllFromFile(const std::string& path) const {
  if (segments_.empty()) return false;
  for (const auto& s : segments_)
    if (!SamePathNoCase(s->Path(), path)) return false;
  return true;
}

std::unique_ptr<CClip> CScratchClip::Clone() const {
  auto clip = std::make_unique<CScratchClip>();
  for (const auto& s : segments_) clip->segments_.push_back(s->Clone());
  clip->length = length;
  return clip;
}

bool CScratchClip::Equals(const CClip& other) const {
  if (this == &other) return true;
  const auto* o = dynamic_cast<const CScratchClip*>(&other);
  if (!o || o->length != length || o->segments_.size() != segments_.size()) return false;
  for (size_t i = 0; i < segments_.size(); ++i)
    if (!(*segments_[i] == *o->segments_[i])) return false;
  return true;
}

// The segment before the first one starting after p is the only candidate. With segments at 0-100
// and 100-150, p = 100 gives 1 and p = 150 gives 2, the count.
size_t CScratchClip::Find(int64_t p) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), p,
                             [](int64_t v, const auto& s) { return v < s->ClipPosition(); });
  if (it == segments_.begin()) return segments_.size();
  --it;
  return (*it)->Contains(p) ? size_t(it - segments_.begin()) : segments_.size();
}

// Segments before from must already be placed right, as the one at from - 1 gives the start
// position.
void CScratchClip::Renumber(size_t from) {
  int64_t p = from == 0 ? 0 : segments_[from - 1]->ClipEnd();
  for (size_t i = from; i < segments_.size(); ++i) {
    segments_[i]->SetClipPosition(p);
    p = segments_[i]->ClipEnd();
  }
  length = p;
}

size_t CScratchClip::SplitAt(int64_t p) {
  const size_t i = Find(p);
  if (i == segments_.size()) return i;
  CClipSegment& s = *segments_[i];
  if (s.ClipPosition() == p) return i;
  // Cloned before the head is shortened, so the tail keeps the old end. A segment over file bytes
  // 10-110 at clip position 200, split at 230, leaves a tail starting at file byte 40.
  auto tail = s.Clone();
  tail->SetStart(s.Start() + (p - s.ClipPosition()));
  tail->SetClipPosition(p);
  s.SetEndByClipEnd(p);
  segments_.insert(segments_.begin() + i + 1, std::move(tail));
  return i + 1;
}

void CScratchClip::InsertSegment(std::unique_ptr<CClipSegment> segment, int64_t at) {
  const size_t i = at >= length ? segments_.size() : SplitAt(std::max<int64_t>(at, 0));
  segments_.insert(segments_.begin() + i, std::move(segment));
  Renumber(i);
}

std::unique_ptr<CClip> CScratchClip::CopyClip(int64_t start, int64_t end) const {
  auto clip = std::make_unique<CScratchClip>();
  start = std::max<int64_t>(start, 0);
  end = end < 0 ? length : std::min(end, length);
  for (size_t i = Find(start); i < segments_.size() && start < end; ++i) {
    const CClipSegment& s = *segments_[i];
    auto part = s.Clone();
    // Offsets come from s, since part changes as its bounds are set. With segments 0-100 and
    // 100-150, the range 80-120 gives two parts of 20 bytes, at positions 0 and 20.
    part->SetStart(s.Start() + (start - s.ClipPosition()));
    part->SetEnd(s.Start() + (std::min(s.ClipEnd(), end) - s.ClipPosition()));
    start = std::min(s.ClipEnd(), end);
    part->SetClipPosition(clip->length);
    clip->length += part->Length();
    clip->segments_.push_back(std::move(part));
  }
  return clip;
}

std::unique_ptr<CClip> CScratchClip::Cut(int64_t start, int64_t end) {
  auto copy = CopyClip(start, end);
  Delete(start, end);
  return copy;
}

bool CScratchClip::PasteClip(const CClip& clip, int64_t at) {
  const auto* o = dynamic_cast<const CScratchClip*>(&clip);
  if (!o) return false;
  at = std::clamp<int64_t>(at, 0, length);
  // Cloned before the split, so that a clip can be pasted into itself without changing the list
  // being read.
  std::vector<std::unique_ptr<CClipSegment>> pasted;
  for (const auto& s : o->segments_) pasted.push_back(s->Clone());
  const size_t i = at >= length ? segments_.size() : SplitAt(at);
  segments_.insert(segments_.begin() + i, std::make_move_iterator(pasted.begin()),
                   std::make_move_iterator(pasted.end()));
  Renumber(i);
  return true;
}

bool CScratchClip::InsertClip(const CClip& source, int64_t at, int64_t start, int64_t end) {
  auto copy = source.CopyClip(start, end);
  if (!copy) return false;
  return PasteClip(*copy, at);
}

size_t CScratchClip::Read(void* buffer, int64_t at, size_t count) const {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  for (size_t i = Find(at); i < segments_.size() && total < count; ++i) {
    const CClipSegment& s = *segments_[i];
    const size_t n = s.Read(out + total, at - s.ClipPosition(), count - total);
    if (n == 0) break;
    total += n;
    at += static_cast<int64_t>(n);
    if (at < s.ClipEnd()) break;  // short read inside the segment
  }
  return total;
}

// A scratch file used by this segment alone needs no copy. For a source or shared file the
// segment's bytes go to a new file, and the old one stays as it is for its other users. On false
// the caller must not write.
bool CScratchClip::PrepareForWriting(CClipSegment& segment) {
  CClipFile* file = segment.File();
  if (!file) return false;
  if (file->IsWritable() && !file->IsSource() && file->RefCount() == 1) return true;
  if (!file->IsSource() && file->RefCount() == 1) {
    segment.SetFile("");
    return true;
  }
  const std::string path = MakeClipScratchFile("scw");
  if (path.empty()) return false;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const int64_t copied = WriteToFile(out, segment.ClipPosition(), segment.ClipEnd());
  // fclose stands first so that it runs even after a short copy; its result counts because
  // buffered bytes may fail only then.
  const bool ok = std::fclose(out) == 0 && copied == segment.Length();
  if (!ok) {
    std::error_code ec;
    fs::remove(fs::path(path), ec);
    return false;
  }
  // Taken before the file and bounds change. The clip position stays, as the segment still covers
  // the same part of the clip.
  const int64_t len = segment.Length();
  segment.SetFile(path);
  segment.SetStart(0);
  segment.SetEnd(len);
  return true;
}

// Overwrites up to the end of the clip, then appends the rest: 30 bytes at 90 in a clip of 100
// overwrite 10, add 20 and make length 120. A position past the end is pulled back, so no gap can
// arise.
size_t CScratchClip::Write(const void* buffer, int64_t at, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t total = 0;
  at = std::clamp<int64_t>(at, 0, length);
  for (size_t i = Find(at); i < segments_.size() && total < count; ++i) {
    CClipSegment& s = *segments_[i];
    const size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(count - total), s.ClipEnd() - at));
    if (!PrepareForWriting(s)) return total;
    const size_t w = s.WriteWithin(in + total, s.Start() + (at - s.ClipPosition()), n);
    total += w;
    at += static_cast<int64_t>(w);
    if (w < n) return total;
  }
  if (total == count) return total;
  if (segments_.empty()) {
    const std::string path = MakeClipScratchFile("scw");
    if (path.empty()) return total;
    segments_.push_back(std::make_unique<CClipSegment>(path, 0, 0, 0, false));
  }
  // The loop may have written nothing in the last segment, so it is prepared here too. Growing it
  // moves no other segment, so Renumber is not needed.
  CClipSegment& last = *segments_.back();
  if (!PrepareForWriting(last)) return total;
  const size_t w = last.Append(in + total, count - total);
  length += static_cast<int64_t>(w);
  return total + w;
}

size_t CScratchClip::Insert(const void* buffer, int64_t at, size_t count) {
  if (count == 0) return 0;
  const std::string path = MakeClipScratchFile("scw");
  if (path.empty()) return 0;
  auto segment = std::make_unique<CClipSegment>(path, 0, 0, 0, false);
  segment->SetFile("");
  // Stored before the clip is touched, so a failure leaves the clip unchanged.
  const size_t w = segment->Append(buffer, count);
  if (w == 0) return 0;
  InsertSegment(std::move(segment), at);
  return w;
}

bool CScratchClip::Delete(int64_t start, int64_t end) {
  start = std::max<int64_t>(start, 0);
  end = end < 0 ? length : std::min(end, length);
  if (start >= end) return true;
  // The start is split first, because the split at end then inserts behind index i and leaves it
  // valid. Deleting 20-50 from one segment of 0-100 gives i = 1 and j = 2; the piece from 50 moves
  // to 20.
  const size_t i = SplitAt(start);
  const size_t j = SplitAt(end);
  segments_.erase(segments_.begin() + i, segments_.begin() + j);
  Renumber(i);
  return true;
}

bool CScratchClip::InsertFileContents(const std::string& path, int64_t at, int64_t start, int64_t end,
                                      bool source) {
  if (end <= start) return true;
  InsertSegment(std::make_unique<CClipSegment>(path, 0, start, end, source), at);
  return true;
}

bool CScratchClip::AppendFileContents(const std::string& path, int64_t start, int64_t end, bool source) {
  return InsertFileContents(path, length, start, end, source);
}

// Works in chunks, 10000 bytes going as 4096, 4096 and 1808, and stops at the first short write.
// Callers find a failure by comparing the result with the length they wanted.
int64_t CScratchClip::WriteToFile(std::FILE* file, int64_t from, int64_t to) {
  if (!file) return 0;
  if (copyBuffer_.empty()) copyBuffer_.resize(kCopyBufferSize);
  if (to < 0 || to > length) to = length;
  int64_t total = 0;
  while (from < to) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(kCopyBufferSize, to - from));
    const size_t got = Read(copyBuffer_.data(), from, want);
    if (got == 0) break;
    const size_t put = std::fwrite(copyBuffer_.data(), 1, got, file);
    total += static_cast<int64_t>(put);
    if (put < got) break;
    from += static_cast<int64_t>(got);
  }
  return total;
}

int64_t CScratchClip::WriteToFile(const std::string& path, int64_t from, int64_t to) {
  // Opening empties an existing file before anything is read, so path must not be one that a
  // segment still reads from.
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  if (!file) return 0;
  const int64_t n = WriteToFile(file, from, to);
  std::fclose(file);
  return n;
}
