// The zip writer behind compressFolder: files become entries under
// "/"-separated names, folders get no entry of their own.
//
// The archive is written to a temporary file beside the target and renamed
// over it only when it was closed cleanly, so a failed run leaves no
// truncated archive behind (and an older archive of that name untouched).
// Failures are returned as codes; lastError() tells which operation failed
// and why. Nothing is shown to the user.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

class WZip {
public:
  // Codes of the writer's operations; ErrorText gives their texts.
  enum Code {
    kOk = 0,
    kCreateArchive = 1,
    kOpenEntry = 2,
    kOpenSource = 3,
    kNoMemory = 4,
    kWriteEntry = 6,
    kCloseEntry = 7,
    kCloseArchive = 8,
    kNotOpen = 9,
    kReadSource = 10,  // shown as "Unknown error occurred."
    kListFolder = 11,  // a folder below the source could not be listed
  };

  WZip() = default;
  ~WZip();  // an archive still open is discarded
  WZip(const WZip&) = delete;
  WZip& operator=(const WZip&) = delete;

  int openArchive(const std::string& path);
  // Adds one file; level 0 stores it, any other level deflates it.
  int addFileToArchive(const std::string& sourcePath, const std::string& entryName, int level);
  // Adds every file below the folder, entry names prefix "/" name.
  int addFolderToArchive(const std::string& folderPath, const std::string& prefix, int level);
  // Writes the central directory with the comment and puts the archive in
  // place. On failure the partial archive is removed.
  int closeArchive(const std::string& comment);
  // Drops the archive being written.
  void discardArchive();

  bool isOpen() const { return zip_ != nullptr; }
  // True for the file being written and for the archive it will replace:
  // neither may be packed into the archive itself.
  bool isArchiveFile(dev_t device, ino_t inode) const;
  const std::string& lastError() const { return lastError_; }

  // One entry of a folder listing: regular files (also through a link) and
  // folders that are not links; anything else is left out.
  struct FolderEntry {
    std::string name;
    bool isFolder = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  // The folder's entries but "." and "..", sorted by name; false when the
  // folder cannot be listed.
  static bool ListFolder(const std::string& folderPath, std::vector<FolderEntry>& entries);

  static const char* ErrorText(int code);
  // Entry date word: DOS date in the high 16 bits, DOS time in the low 16,
  // from the local time of the given file time (before 1980 gives 1980-01-01).
  static unsigned long DosDateTime(time_t fileTime);

private:
  int Fail(const char* operation, int code, const std::string& detail);
  int CopyFileIntoEntry(int fd, const std::string& sourcePath);
  int AddFolder(const std::string& folderPath, const std::string& prefix, int level, int depth);

  void* zip_ = nullptr;
  std::string targetPath_;
  std::string workPath_;
  std::set<std::pair<dev_t, ino_t>> archiveFiles_;
  std::string lastError_;
};
