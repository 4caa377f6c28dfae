// File and folder helpers every deliverable uses: tests for files and
// folders, copying, moving and deleting files, creating, emptying and
// removing folders, small text files, checks and fixes for file names,
// unique file names and the per-process work folder. None shows a message or
// throws; each reports failure through its result.
//
// Paths are UTF-16 or 8-bit text in the active code page (each helper has
// both forms); they are native paths ("/"). Folder walks never follow a
// symbolic link: a link found inside a folder being emptied is removed as a
// link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool FileExists(const std::u16string& path);  // exists and is not a folder
bool FileExists(const std::string& path);
bool FolderExists(const std::u16string& path);
bool FolderExists(const std::string& path);
bool PathExists(const std::u16string& path);
bool PathExists(const std::string& path);

// Size in bytes; -1 when unknown; files of 2 GiB and more give INT32_MAX.
int32_t GetFileSizeBytes(const std::u16string& path);
int32_t GetFileSizeBytes(const std::string& path);
// Free bytes available to the user on the volume holding the path.
bool GetFreeDiskSpace(const std::u16string& path, uint64_t* bytes);
bool GetFreeDiskSpace(const std::string& path, uint64_t* bytes);

// Write state: 0 missing, 1 writable, 2 read-only (the owner may not write).
constexpr int kFileMissing = 0, kFileWritable = 1, kFileReadOnly = 2;
int GetFileWriteState(const std::u16string& path);
int GetFileWriteState(const std::string& path);
// Permission bits of the runtime library: 0x80 writable, 0x100 readable.
constexpr int kWritePermission = 0x80, kReadPermission = 0x100;
// Makes the file writable for its owner (mode holds 0x80) or read-only for
// everyone (mode lacks it); true when the file now has that state.
bool SetFileWritable(const std::u16string& path, int mode);
bool SetFileWritable(const std::string& path, int mode);

// Copies a file; with failIfExists an existing target is kept and the copy
// fails, otherwise the target is replaced whole or not at all.
bool CopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists);
bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists);
// Moves a file. With overwrite an existing target is replaced, and only once
// the move succeeds; without it an existing target makes the move fail. A
// missing target folder is created (its parent must exist).
bool MoveFileTo(const std::u16string& source, const std::u16string& target, bool overwrite);
bool MoveFileTo(const std::string& source, const std::string& target, bool overwrite);
// Deletes a file, read-only or not (never a folder).
bool DeleteFileForced(const std::u16string& path);
bool DeleteFileForced(const std::string& path);

// Creates the folder (and with createParents its missing parents). A folder
// that exists already gives false. The security argument is kept for the
// callers' sake and not used.
bool CreateFolder(const std::u16string& path, bool createParents, const void* security = nullptr);
bool CreateFolder(const std::string& path, bool createParents, const void* security = nullptr);
// Removes the folder (emptied first with emptyFirst).
bool RemoveFolder(const std::u16string& path, bool emptyFirst);
bool RemoveFolder(const std::string& path, bool emptyFirst);
// Removes what the folder holds; true when the folder could be listed.
bool EmptyFolder(const std::u16string& path);
bool EmptyFolder(const std::string& path);
// The temporary folder of this process, a private folder, with a trailing
// separator; empty when none could be made.
std::u16string GetTempFolder();
std::string GetTempFolderA();

// Writes 8-bit text (UTF-16 text is converted to the active code page) with
// each line feed written as carriage return and line feed; true when the
// file could be opened.
bool WriteTextFile(const std::u16string& path, const std::u16string& text, bool append);
bool WriteTextFile(const std::string& path, const std::string& text, bool append);
// A settings file (the configuration, label themes, the player's trust
// list): its bytes written whole and atomically, readable by the owner
// only, also when the file it replaces was readable by others.
bool WriteSettingsFile(const std::u16string& path, const std::string& bytes);
// Reads the file's bytes up to the first zero byte.
bool LoadFileToString(const std::u16string& path, std::u16string* text);
bool LoadFileToString(const std::string& path, std::string* text);
// Replaces every occurrence of search in the file, left to right without
// overlaps; the file is replaced in one step. An empty search text changes
// nothing. True unless the file could not be read or written.
bool ReplaceTextInFile(const std::u16string& path, const std::u16string& search,
                       const std::u16string& replacement);
bool ReplaceTextInFile(const std::string& path, const std::string& search, const std::string& replacement);
// The same for a file written in UTF-8 (the suite's XML files): both texts
// are replaced as UTF-8, not in the system's code page.
bool ReplaceTextInUtf8File(const std::u16string& path, const std::u16string& search,
                           const std::u16string& replacement);

// A name may be used as a file name: not empty, not "." or "..", not
// beginning with "." nor ending with "." or a blank, without "\", "/", "?",
// ":", "%2F", "%5C" and control characters, and (UTF-16) without
// characters above 0xFF.
bool IsValidFileName(const std::u16string& name);
bool IsValidFileName(const std::string& name);
// The name, or "file." and its extension when it is not valid.
std::u16string SafeFileName(const std::u16string& name);
std::string SafeFileName(const std::string& name);
// A name not yet used in the folder: the name itself, else title +
// separator + a three-digit number + extension; empty when all 1,000 are
// taken or the name is no bare name.
std::u16string MakeUniqueFileName(const std::u16string& folder, const std::u16string& name,
                                  const std::u16string& separator);
std::string MakeUniqueFileName(const std::string& folder, const std::string& name,
                               const std::string& separator);
// A full path of a file not yet existing in the work folder.
std::u16string MakeUniqueWorkFilePath(const std::u16string& name);
std::string MakeUniqueWorkFilePath(const std::string& name);

// The work folder: "<temporary folder>/Vandrelite_Fenwright/<name>", private
// to the user. Created, or emptied when it exists; true when it is ready.
bool CreateWorkFolder(const std::u16string& name);
bool CreateWorkFolder(const std::string& name);
void SetWorkFolder(const std::u16string& path);
void SetWorkFolder(const std::string& path);
// The work folder when set and present, else the temporary folder.
std::u16string GetWorkFolder();
std::u16string GetWorkFolderParent();
// Removes the work folder with its contents; the setting stays.
bool DeleteWorkFolder();
// The work folder is one setting of the whole process: a library that
// chooses a work folder of its own while a caller's run goes on keeps the
// caller's setting with this scope, which puts it back when it ends.
class WorkFolderScope {
public:
  WorkFolderScope();
  ~WorkFolderScope();
  WorkFolderScope(const WorkFolderScope&) = delete;
  WorkFolderScope& operator=(const WorkFolderScope&) = delete;
  // Whether a work folder other than the caller's is set now.
  bool Changed() const;

private:
  std::string saved_;
};

// The first folder, in list order, that holds a regular file of the name
// (a folder, pipe or device of that name does not count) gives the path and true;
// otherwise the path is empty and the answer false. A name that is not a
// bare name is never looked for.
bool FindFileInFolders(const std::u16string& name, const std::vector<std::u16string>& folders,
                       std::u16string& foundPath);
