/*
 * Tests, copies, moves, writes and removes files and folders, turning each path into native text
 * before handing it to platform::fs or the system. Most 8-bit overloads only widen their arguments
 * and call the UTF-16 form. Text writers and replacers share two helpers that work on native paths
 * and bytes. The state kept between calls is one work folder path for the process:
 * CreateWorkFolder and SetWorkFolder set it, the temporary-name and folder functions read it, and
 * WorkFolderScope puts an earlier value back. No lock guards it, so threads must not change it
 * while others use it.
 */
#include "shared/FileUtil.h"

#include "platform/fs/Fs.h"
#include "shared/Encoding.h"
#include "shared/PathUtil.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>

namespace fs = platform::fs;

namespace {

// The work folder of this copy of the library, as native text.
std::string& WorkFolder() {
  // Built on first use, so it is ready even for code that runs during static initialisation.
  // Callers assign through the returned reference.
  static std::string folder;
  return folder;
}

std::u16string Wide(const std::string& ansi) { return AnsiToWide(ansi); }
std::string Ansi(const std::u16string& wide) { return WideToAnsi(wide); }

bool HasControlChar(const std::u16string& name) {
  for (char16_t c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

bool FileExists(const std::u16string& path) {
  fs::EntryType t = fs::TypeOf(NativePath(path));
  // Anything that exists and is not a folder counts, which is wider than the regular-file test in
  // FindFileInFolders.
  return t != fs::EntryType::None && t != fs::EntryType::Folder;
}
bool FileExists(const std::string& path) { return FileExists(Wide(path)); }
bool FolderExists(const std::u16string& path) { return fs::IsFolder(NativePath(path)); }
bool FolderExists(const std::string& path) { return FolderExists(Wide(path)); }
bool PathExists(const std::u16string& path) { return fs::TypeOf(NativePath(path)) != fs::EntryType::None; }
bool PathExists(const std::string& path) { return PathExists(Wide(path)); }

int32_t GetFileSizeBytes(const std::u16string& path) {
  int64_t size = fs::FileSize(NativePath(path));
  // Sizes beyond 32 bits are capped, so a 3 GB file reports 2147483647 and not a negative number.
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}
int32_t GetFileSizeBytes(const std::string& path) { return GetFileSizeBytes(Wide(path)); }

bool GetFreeDiskSpace(const std::u16string& path, uint64_t* bytes) {
  return fs::FreeSpace(NativePath(path), bytes);
}
bool GetFreeDiskSpace(const std::string& path, uint64_t* bytes) {
  return GetFreeDiskSpace(Wide(path), bytes);
}

int GetFileWriteState(const std::u16string& path) {
  int mode = fs::Mode(NativePath(path));
  if (mode < 0) return kFileMissing;
  // Looks at the owner's write bit alone, which does not tell whether this process may write the
  // file.
  return (mode & 0200) ? kFileWritable : kFileReadOnly;
}
int GetFileWriteState(const std::string& path) { return GetFileWriteState(Wide(path)); }

bool SetFileWritable(const std::u16string& path, int mode) {
  std::string native = NativePath(path);
  int current = fs::Mode(native);
  if (current < 0 || fs::IsFolder(native)) return false;
  bool wantWritable = (mode & kWritePermission) != 0;
  // Nothing is changed when the file is already in the wanted state, and that counts as success.
  if (wantWritable == ((current & 0200) != 0)) return true;
  // Writing is granted to the owner only but withdrawn from everyone: 0444 becomes 0644, while
  // 0666 becomes 0444.
  int next = wantWritable ? (current | 0200) : (current & ~0222);
  return fs::SetMode(native, next);
}
bool SetFileWritable(const std::string& path, int mode) { return SetFileWritable(Wide(path), mode); }

bool CopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists) {
  return fs::CopyFile(NativePath(source), NativePath(target), failIfExists);
}
bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists) {
  return CopyFileTo(Wide(source), Wide(target), failIfExists);
}

bool MoveFileTo(const std::u16string& source, const std::u16string& target, bool overwrite) {
  std::u16string folder = GetPathFolder(target);
  // Only the last level of the target folder is made, as parents are not asked for. The result is
  // not looked at; the move that follows decides what the caller gets.
  if (!folder.empty() && !FolderExists(folder)) CreateFolder(folder, false);
  // Replacing is requested only for an existing target that is not a folder.
  bool replace = overwrite && FileExists(target);
  return fs::MoveFile(NativePath(source), NativePath(target), replace);
}
bool MoveFileTo(const std::string& source, const std::string& target, bool overwrite) {
  return MoveFileTo(Wide(source), Wide(target), overwrite);
}

bool DeleteFileForced(const std::u16string& path) { return fs::RemoveFile(NativePath(path)); }
bool DeleteFileForced(const std::string& path) { return DeleteFileForced(Wide(path)); }

bool CreateFolder(const std::u16string& path, bool createParents, const void*) {
  if (path.empty()) return false;
  std::string native = NativePath(path);
  if (fs::MakeFolder(native)) return true;
  // errno has to be read before any other call can overwrite it. Only a missing parent is worth
  // climbing for; other failures, such as a folder that already exists, end here.
  if (errno != ENOENT || !createParents) return false;
  std::u16string parent = GetContainingFolder(path);
  // Stop climbing at the top: no shorter path is left.
  if (parent.empty() || parent.size() >= path.size()) return false;
  // Builds the missing levels from the top down. For "/a/b/c" where only "/a" exists, the call for
  // "/a/b" makes that folder, and "c" is then tried again. Every step works on a shorter path, so
  // the recursion ends.
  if (!FolderExists(parent) && !CreateFolder(parent, true)) return false;
  return fs::MakeFolder(native);
}
bool CreateFolder(const std::string& path, bool createParents, const void* security) {
  return CreateFolder(Wide(path), createParents, security);
}

bool RemoveFolder(const std::u16string& path, bool emptyFirst) {
  if (path.empty()) return false;
  // The outcome of emptying is not checked; the caller gets the result of removing the folder
  // itself.
  if (emptyFirst) EmptyFolder(path);
  return fs::RemoveEmptyFolder(NativePath(path));
}
bool RemoveFolder(const std::string& path, bool emptyFirst) { return RemoveFolder(Wide(path), emptyFirst); }

// The empty test comes first, so an unset path never reaches the call that deletes a whole tree.
bool EmptyFolder(const std::u16string& path) { return !path.empty() && fs::EmptyTree(NativePath(path)); }
bool EmptyFolder(const std::string& path) { return EmptyFolder(Wide(path)); }

std::u16string GetTempFolder() {
  std::string root = fs::TempRoot();
  // The result ends in a slash, or is empty when there is no temporary root.
  return root.empty() ? std::u16string() : WidePathFromNative(root + "/");
}
std::string GetTempFolderA() { return Ansi(GetTempFolder()); }

namespace {

bool WriteTextNative(const std::string& native, const std::string& text, bool append) {
  if (native.empty()) return false;
  // Lines are expected to end in a bare line feed, and each becomes CR LF: "a\nb" is stored as
  // four bytes. Appending adds to the file, while a plain write replaces it as a whole.
  std::string data = ReplaceAll(text, "\n", "\r\n");
  return append ? fs::AppendFile(native, data) : fs::WriteFileAtomic(native, data);
}

bool ReplaceInNative(const std::string& native, const std::string& search, const std::string& replacement) {
  std::string data;
  if (!fs::ReadFile(native, &data)) return false;
  // An empty search text matches everywhere without moving forward, so the loop below would never
  // end. The test stands after the read so that an unreadable file still reports failure.
  if (search.empty()) return true;
  std::string out;
  size_t from = 0;
  // The search continues behind the match in the source data, so inserted text is never searched
  // again: replacing "X" by "XX" in "aXbX" gives "aXXbXX" and stops.
  for (size_t at = data.find(search); at != std::string::npos; at = data.find(search, from)) {
    out.append(data, from, at - from);
    out += replacement;
    from = at + search.size();
  }
  out.append(data, from, std::string::npos);
  // The file is written again even when nothing matched.
  return fs::WriteFileAtomic(native, out);
}

}  // namespace

bool WriteSettingsFile(const std::u16string& path, const std::string& bytes) {
  const std::string native = NativePath(path);
  // The bytes are stored as given, with no line-end conversion, and mode 0600 limits the file to
  // its owner.
  return !native.empty() && fs::WriteFileAtomic(native, bytes, 0600);
}

bool WriteTextFile(const std::u16string& path, const std::u16string& text, bool append) {
  return WriteTextNative(NativePath(path), Ansi(text), append);
}

bool WriteTextFile(const std::string& path, const std::string& text, bool append) {
  return WriteTextNative(NativePath(path), text, append);
}

bool LoadFileToString(const std::string& path, std::string* text) {
  if (text) text->clear();
  std::string data;
  if (!fs::ReadFile(NativePath(path), &data)) return false;
  // Going through c_str() ends the text at the first zero byte. text may be null, and the call
  // then only tells whether the file can be read.
  if (text) *text = std::string(data.c_str());
  return true;
}

bool LoadFileToString(const std::u16string& path, std::u16string* text) {
  if (text) text->clear();
  std::string data;
  if (!fs::ReadFile(NativePath(path), &data)) return false;
  if (text) *text = Wide(std::string(data.c_str()));
  return true;
}

bool ReplaceTextInFile(const std::string& path, const std::string& search, const std::string& replacement) {
  // The search runs over the raw bytes, so a line break stored by WriteTextFile has to be searched
  // for as CR LF.
  return ReplaceInNative(NativePath(path), search, replacement);
}

bool ReplaceTextInFile(const std::u16string& path, const std::u16string& search,
                       const std::u16string& replacement) {
  return ReplaceInNative(NativePath(path), Ansi(search), Ansi(replacement));
}

bool ReplaceTextInUtf8File(const std::u16string& path, const std::u16string& search,
                           const std::u16string& replacement) {
  // Both texts must have the file's own encoding to match: an e with acute accent is the one byte
  // E9 in Windows-1252 but C3 A9 in UTF-8.
  return ReplaceInNative(NativePath(path), WideToUtf8(search), WideToUtf8(replacement));
}

bool IsValidFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  // Refuses names that begin with a dot, which are hidden on Unix, and names that end in a dot or
  // blank.
  if (name.front() == u'.' || name.back() == u'.' || name.back() == u' ') return false;
  for (const char16_t* bad : {u"\\", u"/", u"?", u"%2F", u"%5C", u":"})
    if (name.find(bad) != std::u16string::npos) return false;
  return !HasControlChar(name) && !HasCharsAboveLatin1(name, false);
}

bool IsValidFileName(const std::string& name) {
  // The 8-bit form never fails for characters above 0xFF.
  std::u16string wide;
  // Each byte becomes the code unit of the same number, without the code page. Windows-1252 would
  // turn 0x92 into U+2019, which the test for characters above Latin-1 refuses.
  for (unsigned char c : name) wide += static_cast<char16_t>(c);
  return IsValidFileName(wide);
}

std::u16string SafeFileName(const std::u16string& name) {
  // Only the extension of a refused name is kept, so "a?b.txt" becomes "file.txt".
  return IsValidFileName(name) ? name : u"file." + GetPathExtension(name);
}
std::string SafeFileName(const std::string& name) {
  return IsValidFileName(name) ? name : "file." + GetPathExtension(name);
}

std::u16string MakeUniqueFileName(const std::u16string& folder, const std::u16string& name,
                                  const std::u16string& separator) {
  // A bare name and a separator without slashes keep every candidate inside the folder.
  if (!IsBareName(name) || separator.find_first_of(u"/\\") != std::u16string::npos) return std::u16string();
  if (!PathExists(CombinePath(folder, name))) return name;
  std::u16string title = GetPathTitle(name), extension = GetPathExtension(name);
  // Tries three-digit numbers from 000 to 999, so a taken "a.txt" with separator "_" leads to
  // "a_000.txt" first. When all are taken the result is empty. The file itself is not created
  // here.
  for (int n = 0; n < 1000; ++n) {
    std::u16string candidate = title + separator + Wide(NumberToText(n, 10, 3, '0'));
    if (!PathExists(MakePath(u"", folder, candidate, extension)))
      return MakePath(u"", u"", candidate, extension);
  }
  return std::u16string();
}

std::string MakeUniqueFileName(const std::string& folder, const std::string& name,
                               const std::string& separator) {
  return Ansi(MakeUniqueFileName(Wide(folder), Wide(name), Wide(separator)));
}

std::u16string MakeUniqueWorkFilePath(const std::u16string& name) {
  // A work folder that has been set is used without checking that it exists, unlike in
  // GetWorkFolder.
  std::u16string folder = WorkFolder().empty() ? GetTempFolder() : WidePathFromNative(WorkFolder());
  std::u16string unique = MakeUniqueFileName(folder, name, u"");
  // Without this test an empty name would be joined to the folder and look like a usable path.
  return unique.empty() ? std::u16string() : CombinePath(folder, unique);
}
std::string MakeUniqueWorkFilePath(const std::string& name) {
  return Ansi(MakeUniqueWorkFilePath(Wide(name)));
}

bool CreateWorkFolder(const std::u16string& name) {
  std::u16string temp = GetTempFolder();
  if (temp.empty() || !IsBareName(name)) return false;
  std::u16string base = CombinePath(temp, u"Vandrelite_Fenwright");
  // Mode 0700 lets only the owner enter the folder. It applies to a newly made folder; an existing
  // one keeps its mode.
  if (!FolderExists(base) && !fs::MakeFolder(NativePath(base), 0700)) return false;
  std::u16string work = CombinePath(base, name);
  // The path is recorded before the folder is made or emptied, so it stays set even when the call
  // then returns false.
  WorkFolder() = NativePath(work);
  // A folder left from an earlier run is reused, but only after its contents are removed.
  if (FolderExists(work)) return EmptyFolder(work);
  return fs::MakeFolder(NativePath(work), 0700);
}
bool CreateWorkFolder(const std::string& name) { return CreateWorkFolder(Wide(name)); }

// Only records the path: the folder is neither checked nor created, and the previous one stays on
// disk.
void SetWorkFolder(const std::u16string& path) { WorkFolder() = NativePath(path); }
void SetWorkFolder(const std::string& path) { WorkFolder() = NativePath(path); }

std::u16string GetWorkFolder() {
  const std::string& work = WorkFolder();
  // The folder is looked up at each call, so one that has since been deleted gives way to the
  // temporary folder.
  if (!work.empty() && fs::IsFolder(work)) return WidePathFromNative(work);
  return GetTempFolder();
}

std::u16string GetWorkFolderParent() { return GetContainingFolder(GetWorkFolder()); }

// The recorded path is not cleared, so a later MakeUniqueWorkFilePath still uses it until another
// is set.
bool DeleteWorkFolder() { return RemoveFolder(WidePathFromNative(WorkFolder()), true); }

// Keeps a copy of the path and restores it on destruction, so nested scopes unwind in order. Only
// the path is put back; folders on disk are untouched.
WorkFolderScope::WorkFolderScope() : saved_(WorkFolder()) {}
WorkFolderScope::~WorkFolderScope() { WorkFolder() = saved_; }
// Compares paths only, so setting the same folder again does not count as a change, and neither
// does clearing it.
bool WorkFolderScope::Changed() const { return !WorkFolder().empty() && WorkFolder() != saved_; }

bool FindFileInFolders(const std::u16string& name, const std::vector<std::u16string>& folders,
                       std::u16string& foundPath) {
  // Cleared first, so a false result always leaves an empty path.
  foundPath.clear();
  if (!IsBareName(name)) return false;
  // The folders are tried in the order given and the first hit wins.
  for (const std::u16string& folder : folders) {
    std::u16string candidate = CombinePath(folder, name);
    struct stat st;  // a regular file: not a folder, pipe or device
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(NativePath(candidate).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      foundPath = candidate;
      return true;
    }
  }
  return false;
}
