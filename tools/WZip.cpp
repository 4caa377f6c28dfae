/*
 * Builds a zip archive in a work file and moves it into place at the end. openArchive sets zip_,
 * which also serves as the open state; the add methods stream files into it, and closeArchive or
 * discardArchive ends it. A failed add leaves the archive open, and closing it then would put an
 * incomplete archive in place, so the caller has to discard it. Failures pass through Fail, which
 * fills lastError_ and hands the code back.
 */
#include "tools/WZip.h"

#include "tools/WorkFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kCopyBufferSize = 16384;
// Deeper trees than this are taken as a loop through the file system.
constexpr int kMaxFolderDepth = 256;
// The zip format keeps the archive comment's length in 16 bits.
constexpr std::size_t kMaxCommentLength = 0xFFFF;
// Bit 11 of an entry's flags marks its name as UTF-8.
constexpr unsigned long kUtf8NamesFlag = 0x800;

zipFile Zip(void* handle) { return static_cast<zipFile>(handle); }

bool HasNonAscii(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

}  // namespace

WZip::~WZip() { discardArchive(); }

const char* WZip::ErrorText(int code) {
  switch (code) {
    case kCreateArchive:
      return "Couldn't create/open archive file.";
    case kOpenEntry:
      return "Couldn't open target file in archive.";
    case kOpenSource:
      return "Couldn't open source file.";
    case kNoMemory:
      return "Couldn't allocate buffer memory.";
    case kWriteEntry:
      return "Couldn't write to target file in archive.";
    case kCloseEntry:
      return "Couldn't close target file in archive.";
    case kCloseArchive:
      return "Couldn't close archive file.";
    case kNotOpen:
      return "Archive not opened.";
    case kListFolder:
      return "Couldn't list source folder.";
    default:
      return "Unknown error occurred.";
  }
}

int WZip::Fail(const char* operation, int code, const std::string& detail) {
  lastError_ = std::string("WZip::") + operation + " -> " + ErrorText(code);
  if (!detail.empty()) lastError_ += " (" + detail + ")";
  return code;
}

unsigned long WZip::DosDateTime(time_t fileTime) {
  struct tm t {};
  // tm_year counts from 1900, so 80 is 1980, the first year a DOS date can hold.
  if (localtime_r(&fileTime, &t) == nullptr || t.tm_year < 80)
    return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
  // The year has 7 bits, so 1980 + 127 = 2107 is the last one.
  if (t.tm_year > 80 + 127) {     // past the last DOS day
    t.tm_year = 80 + 127;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
  }
  // Year, month and day take 7, 4 and 5 bits: 2021-03-04 is 41 << 9 | 3 << 5 | 4 = 0x5264.
  const unsigned long date =
      (unsigned long)(t.tm_year - 80) << 9 | (unsigned long)(t.tm_mon + 1) << 5 | (unsigned long)t.tm_mday;
  // Seconds are kept in steps of two, odd ones rounded down: 05:06:08 is 5 << 11 | 6 << 5 | 4 =
  // 0x28C4.
  const unsigned long time =
      (unsigned long)t.tm_hour << 11 | (unsigned long)t.tm_min << 5 | (unsigned long)(t.tm_sec / 2);
  return date << 16 | time;
}

bool WZip::ListFolder(const std::string& folderPath, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folderPath.c_str()), closedir);
  if (!dir) return false;
  while (const dirent* d = readdir(dir.get())) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folderPath + "/" + name;
    struct stat link {
    }, target{};
    // An entry that vanished since it was read from the folder is passed over.
    if (lstat(path.c_str(), &link) != 0) continue;
    // lstat looks at the link itself, so a link to a folder fails this test and then the
    // regular-file test below; the walk never follows one.
    if (S_ISDIR(link.st_mode)) {
      entries.push_back({name, true, link.st_dev, link.st_ino});
    } else if (stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
      // For a link this is the identity of its target, so a link to the archive is recognised as
      // well.
      entries.push_back({name, false, target.st_dev, target.st_ino});
    }
  }
  // readdir gives no fixed order; sorting makes the order of the entries repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool WZip::isArchiveFile(dev_t device, ino_t inode) const {
  return archiveFiles_.count({device, inode}) != 0;
}

int WZip::openArchive(const std::string& path) {
  discardArchive();
  lastError_.clear();
  if (!CreateWorkFile(path, workPath_)) return Fail("openArchive", kCreateArchive, path);
  zip_ = zipOpen64(workPath_.c_str(), APPEND_STATUS_CREATE);
  if (zip_ == nullptr) {
    unlink(workPath_.c_str());
    return Fail("openArchive", kCreateArchive, path);
  }
  targetPath_ = path;
  struct stat st {};
  // Device and inode identify the files whatever path leads to them. The second stat fails when
  // there is no older archive, and then only the work file is noted.
  if (stat(workPath_.c_str(), &st) == 0) archiveFiles_.insert({st.st_dev, st.st_ino});
  if (stat(path.c_str(), &st) == 0) archiveFiles_.insert({st.st_dev, st.st_ino});
  return kOk;
}

int WZip::CopyFileIntoEntry(int fd, const std::string& sourcePath) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
  if (!buffer) return Fail("addFileToArchive", kNoMemory, sourcePath);
  for (;;) {
    // A read may return less than the buffer holds, so only 0 means the end.
    const ssize_t got = read(fd, buffer.get(), kCopyBufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail("addFileToArchive", kReadSource, sourcePath);
    if (got == 0) return kOk;
    if (zipWriteInFileInZip(Zip(zip_), buffer.get(), unsigned(got)) < 0)
      return Fail("addFileToArchive", kWriteEntry, sourcePath);
  }
}

int WZip::addFileToArchive(const std::string& sourcePath, const std::string& entryName, int level) {
  if (!isOpen()) return Fail("addFileToArchive", kNotOpen, sourcePath);
  const int fd = open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // The open descriptor is checked, not the path, so the file checked is the file read.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return Fail("addFileToArchive", kOpenSource, sourcePath);
  }
  zip_fileinfo info{};
  info.dosDate = DosDateTime(st.st_mtime);
  const int method = level == 0 ? 0 : Z_DEFLATED;
  // -1 is zlib's default level; a level of 12 becomes 9.
  const int zlibLevel = std::clamp(level, -1, 9);
  // Sizes from 0xFFFFFFFF on need the 64-bit form, which has to be chosen before any data is
  // written.
  const int zip64 = st.st_size >= 0xFFFFFFFFLL ? 1 : 0;
  const unsigned long flags = HasNonAscii(entryName) ? kUtf8NamesFlag : 0;
  // Negative window bits give raw deflate data without a zlib header, as the zip format requires.
  int result = zipOpenNewFileInZip4_64(Zip(zip_), entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       method, zlibLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, 0, flags, zip64);
  if (result != ZIP_OK) {
    close(fd);
    return Fail("addFileToArchive", kOpenEntry, entryName);
  }
  result = CopyFileIntoEntry(fd, sourcePath);
  close(fd);
  // The entry is closed even after a failed copy, and the copy's error is the one returned.
  if (zipCloseFileInZip(Zip(zip_)) != ZIP_OK && result == kOk)
    result = Fail("addFileToArchive", kCloseEntry, entryName);
  return result;
}

int WZip::AddFolder(const std::string& folderPath, const std::string& prefix, int level, int depth) {
  std::vector<FolderEntry> entries;
  // The top folder has depth 1, so 256 levels are walked and the next one fails.
  if (depth > kMaxFolderDepth || !ListFolder(folderPath, entries))
    return Fail("addFolderToArchive", kListFolder, folderPath);
  for (const FolderEntry& entry : entries) {
    if (isArchiveFile(entry.device, entry.inode)) continue;
    const std::string path = folderPath + "/" + entry.name;
    // Each level lengthens the prefix: "Files" gives "Files/media", then "Files/media/a.swf".
    const std::string name = prefix + "/" + entry.name;
    const int result =
        entry.isFolder ? AddFolder(path, name, level, depth + 1) : addFileToArchive(path, name, level);
    if (result != kOk) return result;
  }
  return kOk;
}

int WZip::addFolderToArchive(const std::string& folderPath, const std::string& prefix, int level) {
  if (!isOpen()) return Fail("addFolderToArchive", kNotOpen, folderPath);
  return AddFolder(folderPath, prefix, level, 1);
}

int WZip::closeArchive(const std::string& comment) {
  if (!isOpen()) return Fail("closeArchive", kNotOpen, targetPath_);
  const std::string text = comment.substr(0, kMaxCommentLength);
  const int closed = zipClose(Zip(zip_), text.empty() ? nullptr : text.c_str());
  // zipClose gives up the handle even when it fails; clearing zip_ at once keeps the destructor
  // from closing it again.
  zip_ = nullptr;
  archiveFiles_.clear();
  // The rename is reached only after a clean close.
  if (closed != ZIP_OK || rename(workPath_.c_str(), targetPath_.c_str()) != 0) {
    unlink(workPath_.c_str());
    return Fail("closeArchive", kCloseArchive, targetPath_);
  }
  return kOk;
}

void WZip::discardArchive() {
  if (!isOpen()) return;
  // The result does not matter, since the file is removed below.
  zipClose(Zip(zip_), nullptr);
  zip_ = nullptr;
  archiveFiles_.clear();
  unlink(workPath_.c_str());
}
