// Files and folders on the native file system. Paths are native UTF-8
// texts. Nothing here throws or shows a message: failures read as false,
// -1 or an empty text.
//
// Safe forms: recursive deletes never follow a symbolic link (a link is
// removed as a link); whole-file writes go to a temporary file in the same
// folder, are flushed to disk and then renamed over the target, so a reader
// sees the old or the new content, never a part; the temporary folder is a
// private (0700) folder made with mkdtemp for this process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::fs {

enum class EntryType { None, File, Folder, Symlink, Other };

// The type of what is at the path; a symbolic link is followed unless
// followLinks is false. None when nothing is there.
EntryType TypeOf(const std::string& path, bool followLinks = true);
bool IsFile(const std::string& path);    // a regular file (links followed)
bool IsFolder(const std::string& path);  // a folder (links followed)
bool Exists(const std::string& path);    // anything, a dangling link too

int64_t FileSize(const std::string& path);  // -1 when unknown
bool FreeSpace(const std::string& path, uint64_t* bytes);
// Last modification in nanoseconds since 1970; false when unknown.
bool ModifiedTime(const std::string& path, int64_t* nanoseconds);
// Permission bits (0777 part) of the path; -1 when unknown.
int Mode(const std::string& path);
bool SetMode(const std::string& path, int mode);

// Reads the whole file; false when it cannot be read or is larger than
// maxBytes.
bool ReadFile(const std::string& path, std::string* out, uint64_t maxBytes = UINT64_MAX);
// Replaces the file's content as one step (temporary file, flush, rename,
// flush of the folder). The file gets the mode given (or keeps the mode it
// had when it existed and mode is -1).
bool WriteFileAtomic(const std::string& path, const std::string& data, int mode = -1);
// Appends to the file, creating it (0644 before the umask) when missing.
bool AppendFile(const std::string& path, const std::string& data);

// Copies a file's content, permission bits and modification time. The
// target is written whole or not at all. With failIfExists an existing
// target is kept and the copy fails.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists);
// Renames (or copies and deletes across file systems). Without replace an
// existing target makes the move fail; with replace the target is replaced
// in one step, and only once the source's content is in place.
bool MoveFile(const std::string& source, const std::string& target, bool replace = false);
// Removes a file or a symbolic link; never a folder.
bool RemoveFile(const std::string& path);

bool MakeFolder(const std::string& path, int mode = 0777);
// Creates the folder and its missing parents.
bool MakeFolders(const std::string& path, int mode = 0777);
bool RemoveEmptyFolder(const std::string& path);

struct Entry {
  std::string name;
  EntryType type = EntryType::None;  // of the entry itself: links are not followed
};
// The entries of a folder other than "." and "..", in the file system's
// order; false when the folder cannot be listed.
bool ListFolder(const std::string& path, std::vector<Entry>* entries);

// Removes everything inside the folder, never following a link; entries
// that cannot be removed are left. False when the folder cannot be opened.
bool EmptyTree(const std::string& path);
// Removes the folder with its contents (a link is removed as a link).
bool RemoveTree(const std::string& path);

// The private temporary folder of this process (mode 0700, made with
// mkdtemp under $TMPDIR or /tmp on first use, removed when the process
// ends normally). Empty when it cannot be made.
std::string TempRoot();
// A new private folder (0700) inside TempRoot; empty on failure.
std::string MakePrivateFolder(const std::string& prefix);

// Known folders. Home: $HOME or the password database.
std::string HomeFolder();
std::string DataHome();          // $XDG_DATA_HOME or ~/.local/share
std::string ConfigHome();        // $XDG_CONFIG_HOME or ~/.config
std::string CommonDataFolder();  // first of $XDG_DATA_DIRS, or /usr/local/share
std::string DocumentsFolder();   // $XDG_DOCUMENTS_DIR or ~/Documents

// Current working folder; empty when unknown.
std::string CurrentFolder();

}  // namespace platform::fs
