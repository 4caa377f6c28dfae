/*
 * Shares one object per path among its holders and opens its stream when a transfer needs it.
 * Acquire finds or registers the file, ReadAt and WriteAt go through GetFile, and opening and
 * closing are reported to the registry, which limits the open streams of a batch.
 * SetWritable(true) has to come after Acquire and before WriteAt. One lock covers both classes; it
 * is recursive because these methods call one another while holding it.
 */
#include "narration/CClipFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shared/FileUtil.h"
#include "shared/PathUtil.h"

namespace fs = std::filesystem;

namespace {

std::atomic<long> gFileIds{0};
// Null before first use and after DestroyRegistry. Release and Close test it directly, as
// GetRegistry would make a new registry.
CClipFileRegistry* gRegistry = nullptr;

std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::recursive_mutex& ClipRegistryLock() {
  static std::recursive_mutex lock;
  return lock;
}

void SetClipScratchFolder(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  ScratchFolder() = folder;
}

std::string MakeClipScratchFile(const char* prefix) {
  std::string folder;
  {
    std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
    folder = ScratchFolder();
  }
  if (folder.empty()) folder = NativePath(GetWorkFolder());
  if (folder.empty()) return {};
  std::string pattern = (fs::path(folder) / (std::string(prefix) + "XXXXXX")).string();
  // mkstemp replaces the six X in place and creates the file. Just the name is kept; a writable
  // GetFile then finds the file and opens it with r+b.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

CClipFile::CClipFile(std::string path, bool source)
    : id_(++gFileIds), path_(std::move(path)), source_(source) {}

CClipFile::~CClipFile() { id_ = -id_; }

CClipFile* CClipFile::Acquire(const std::string& path, bool source) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  CClipFileRegistry& registry = CClipFileRegistry::GetRegistry();
  CClipFile* file = registry.Find(path);
  if (file) {
    file->source_ = file->source_ || source;
    if (file->writable_) {
      file->Close();
      file->writable_ = false;
    }
  } else {
    file = new CClipFile(path, source);
    registry.Add(file);
  }
  ++file->refs_;
  return file;
}

// The caller must not touch the pointer after the last Release. The lock is a static outside the
// object, so the guard can still unlock it after delete this.
void CClipFile::Release() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (--refs_ > 0) return;
  Close();
  if (gRegistry) gRegistry->Remove(this);
  if (!source_) {
    std::error_code ec;
    fs::remove(fs::path(path_), ec);
  }
  delete this;
}

std::FILE* CClipFile::GetFile() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (!file_) {
    const char* mode = "rb";
    if (writable_ && !source_) {
      std::error_code ec;
      // w+b would empty an existing file, so it is used just to create one.
      mode = fs::exists(fs::path(path_), ec) ? "r+b" : "w+b";
    }
    file_ = std::fopen(path_.c_str(), mode);
    if (!file_) return nullptr;
    CClipFileRegistry::GetRegistry().Opened(this);
  }
  return file_;
}

void CClipFile::Close() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  if (gRegistry) gRegistry->Closed(this);
}

void CClipFile::SetWritable(bool writable) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (writable == writable_) return;
  // The mode is fixed when the stream opens, so a change takes effect when the next GetFile
  // reopens it.
  Close();
  writable_ = writable;
}

// Changes the registered path, not the name on disk. Remove looks the file up by path_, so it must
// run before path_ changes, or the old key would stay.
void CClipFile::Rename(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (path == path_) return;
  Close();
  CClipFileRegistry& registry = CClipFileRegistry::GetRegistry();
  registry.Remove(this);
  path_ = path;
  registry.Add(this);
}

size_t CClipFile::ReadAt(int64_t position, void* buffer, size_t count) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  const bool batch = CClipFileRegistry::GetRegistry().IsBatch();
  const bool wasOpen = file_ != nullptr;
  std::FILE* f = GetFile();
  if (!f || position < 0 || fseeko(f, position, SEEK_SET) != 0) return 0;
  const size_t n = std::fread(buffer, 1, count, f);
  // Outside a batch a file opened for one read is closed again.
  if (!batch && !wasOpen) Close();
  return n;
}

size_t CClipFile::WriteAt(int64_t position, const void* buffer, size_t count) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (source_ || !writable_) return 0;
  std::FILE* f = GetFile();
  if (!f || position < 0 || fseeko(f, position, SEEK_SET) != 0) return 0;
  const size_t n = std::fwrite(buffer, 1, count, f);
  // Pushes the bytes out of the stream's buffer, so that another stream on the file sees them.
  std::fflush(f);
  return n;
}

int64_t CClipFile::SizeOnDisk() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (file_) std::fflush(file_);
  std::error_code ec;
  const auto size = fs::file_size(fs::path(path_), ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

CClipFileRegistry& CClipFileRegistry::GetRegistry() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (!gRegistry) gRegistry = new CClipFileRegistry;
  return *gRegistry;
}

void CClipFileRegistry::DestroyRegistry() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (!gRegistry) return;
  // Files still held stay valid for their holders; they only leave the
  // registry's books.
  for (auto& [path, file] : gRegistry->files_) {
    if (file->file_) {
      std::fclose(file->file_);
      file->file_ = nullptr;
    }
  }
  delete gRegistry;
  gRegistry = nullptr;
}

void CClipFileRegistry::BeginBatch() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  ++batch_;
}

void CClipFileRegistry::EndBatch() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  // A surplus call is ignored, and in nested batches the outermost end closes the files. Files
  // opened before the batch are not in open_ and stay open.
  if (batch_ == 0 || --batch_ > 0) return;
  std::deque<CClipFile*> list;
  list.swap(open_);
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Close();
}

bool CClipFileRegistry::IsBatch() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  return batch_ > 0;
}

// Takes no reference, so the pointer lasts only while some holder keeps the file. Paths are
// compared as text; two spellings of one path are two files here.
CClipFile* CClipFileRegistry::Find(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second;
}

size_t CClipFileRegistry::Count() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  return files_.size();
}

size_t CClipFileRegistry::OpenCount() {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  size_t n = 0;
  for (auto& [path, file] : files_) n += file->IsOpen() ? 1 : 0;
  return n;
}

// Add, Remove and Forget take no lock themselves; their callers hold it.
void CClipFileRegistry::Add(CClipFile* file) { files_[file->GetPath()] = file; }

void CClipFileRegistry::Remove(CClipFile* file) {
  Forget(file);
  auto it = files_.find(file->GetPath());
  // Add overwrites an entry of the same path, for instance in a Rename, so the entry may belong to
  // another file and must then stay.
  if (it != files_.end() && it->second == file) files_.erase(it);
}

void CClipFileRegistry::Forget(CClipFile* file) {
  open_.erase(std::remove(open_.begin(), open_.end(), file), open_.end());
}

void CClipFileRegistry::Opened(CClipFile* file) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (batch_ == 0) return;
  Forget(file);
  open_.push_back(file);
  // The order is that of opening, not of last use. The eleventh file closes the first in the list,
  // so in a batch a stream from GetFile lasts until later openings push it out.
  if (open_.size() > kOpenLimit) {
    CClipFile* oldest = open_.front();
    open_.pop_front();
    oldest->Close();
  }
}

void CClipFileRegistry::Closed(CClipFile* file) {
  std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
  if (batch_ == 0) return;
  Forget(file);
}
