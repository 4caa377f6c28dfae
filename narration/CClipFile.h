// One file under the clips of the audio editor, shared by reference count,
// and the process-wide registry that finds files by path and, during a
// batch (saving or playing a sound), keeps at most ten of them open.
//
// A source file belongs to the user: it is only ever read, and never
// deleted. Every other file is a scratch file made in the scratch folder; it
// is deleted when the last holder releases it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>

class CClipFile {
public:
  // Takes one reference on the file of that path, registering it when new.
  // A source flag, once given by any holder, stays; a writable file becomes
  // read-only again, so the next write of any holder copies first.
  static CClipFile* Acquire(const std::string& path, bool source);
  // Drops one reference; the last one closes the file, removes it from the
  // registry and deletes it from disk unless it is a source.
  void Release();

  // The open stream, opened on demand: "rb", or for a writable scratch file
  // "r+b" when it exists and "w+b" when not. Null when it cannot be opened.
  std::FILE* GetFile();
  void Close();
  void SetWritable(bool writable);
  bool IsWritable() const { return writable_; }
  bool IsSource() const { return source_; }
  bool IsOpen() const { return file_ != nullptr; }
  void Rename(const std::string& path);
  const std::string& GetPath() const { return path_; }
  long Id() const { return id_; }
  int RefCount() const { return refs_.load(); }

  // Seek and transfer as one step under the clip lock: the playback clone
  // reads the same file on another thread. Bytes transferred.
  size_t ReadAt(int64_t position, void* buffer, size_t count);
  size_t WriteAt(int64_t position, const void* buffer, size_t count);
  // The file's size on disk, or -1.
  int64_t SizeOnDisk();

private:
  friend class CClipFileRegistry;
  CClipFile(std::string path, bool source);
  ~CClipFile();

  long id_;
  std::atomic<int> refs_{0};
  std::string path_;
  std::FILE* file_ = nullptr;
  bool source_ = false;
  bool writable_ = false;
};

class CClipFileRegistry {
public:
  static constexpr size_t kOpenLimit = 10;

  // The one registry, made on first use.
  static CClipFileRegistry& GetRegistry();
  // Destroys every registered file entry (library unload, end of a run).
  static void DestroyRegistry();

  void BeginBatch();
  void EndBatch();
  bool IsBatch();

  CClipFile* Find(const std::string& path);
  bool Contains(const std::string& path) { return Find(path) != nullptr; }
  size_t Count();
  // Files that are open right now (tests and checks).
  size_t OpenCount();

  // Notices from the files.
  void Opened(CClipFile* file);
  void Closed(CClipFile* file);

private:
  friend class CClipFile;
  void Add(CClipFile* file);
  void Remove(CClipFile* file);
  void Forget(CClipFile* file);  // out of the open list

  std::map<std::string, CClipFile*> files_;
  std::deque<CClipFile*> open_;
  int batch_ = 0;
};

// The lock of the registry, of Acquire and Rename, and of every seek with
// its transfer, so that a file shared by a clip and its playback clone is
// read whole by one thread at a time.
std::recursive_mutex& ClipRegistryLock();

// The folder scratch files go into; empty means the work folder.
void SetClipScratchFolder(const std::string& folder);
// A new empty file with a unique name from the prefix in the scratch folder
// (mkstemp, so no other user can take the name); empty on failure.
std::string MakeClipScratchFile(const char* prefix);
