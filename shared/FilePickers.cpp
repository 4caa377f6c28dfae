/*
 * Runs the platform's file and folder pickers and packs their answers into strings. The open and
 * save functions only choose a mode and flags; they all end in the UTF-16 ShowFileDialog, which
 * builds the request, shows the picker and joins the chosen paths. The 8-bit overloads convert on
 * the way in and out, keeping embedded NULs. SplitFileDialogResult undoes the joining, so callers
 * that allow several files pass the result through it. Nothing is remembered between calls.
 */
#include "shared/FilePickers.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/UiDriver.h"
#include "shared/TextConversion.h"
#include "shared/XMessageBox.h"

namespace {
// Cuts the list at its NULs, then pairs the pieces: "Text", NUL, "*.txt", NUL, NUL gives one
// filter with that description and pattern.
std::vector<platform::ui::FileFilter> ParseFilters(const std::u16string& list) {
  std::vector<platform::ui::FileFilter> out;
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start < list.size()) {
    size_t nul = list.find(u'\0', start);
    if (nul == start) break;  // the list's final NUL
    // A last piece without a closing NUL is still taken, since a count of npos means the rest of
    // the text.
    parts.push_back(list.substr(start, nul == std::u16string::npos ? nul : nul - start));
    if (nul == std::u16string::npos) break;
    start = nul + 1;
  }
  // The i + 1 bound drops a description that has no pattern after it.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

// "/d/a" gives "/d" and "/a" gives "/", so the root is not mistaken for a path without a folder,
// which gives an empty text.
std::u16string FolderOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u'/');
  if (slash == std::u16string::npos) return u"";
  return slash == 0 ? u"/" : path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The platform's multi-file form: folder NUL name NUL ... NUL.
std::u16string JoinResult(const std::vector<std::u16string>& paths) {
  // paths must not be empty, as the first one is read in either case. A single path goes out whole
  // and without a NUL, which is how SplitFileDialogResult tells the two forms apart.
  if (paths.size() == 1) return paths[0];
  // The folder is taken from the first path only, so all the paths have to share it: "/d/a" and
  // "/d/b" become "/d", "a" and "b", each followed by a NUL.
  std::u16string out = FolderOf(paths[0]);
  out.push_back(u'\0');
  for (const auto& p : paths) {
    out += NameOf(p);
    out.push_back(u'\0');
  }
  // The string's own terminator serves as the further closing NUL for a reader of c_str(); it is
  // not counted in size().
  return out;
}

// Converts text that may hold NULs, piece by piece.
std::u16string Widen(const std::string& s) {
  // Each piece is converted without its NUL and the NUL is put back by hand, so the separators do
  // not depend on how the conversion treats them. A trailing NUL leaves one empty last piece,
  // which adds nothing.
  std::u16string out;
  size_t start = 0;
  while (true) {
    size_t nul = s.find('\0', start);
    out += AnsiToWide(s.substr(start, nul == std::string::npos ? nul : nul - start));
    if (nul == std::string::npos) return out;
    out.push_back(u'\0');
    start = nul + 1;
  }
}

// The reverse of Widen, needed because a multi-file result has NULs inside it.
std::string Narrow(const std::u16string& s) {
  std::string out;
  size_t start = 0;
  while (true) {
    size_t nul = s.find(u'\0', start);
    out += WideToAnsi(s.substr(start, nul == std::u16string::npos ? nul : nul - start));
    if (nul == std::u16string::npos) return out;
    out.push_back('\0');
    start = nul + 1;
  }
}
}  // namespace

std::u16string ShowFileDialog(int mode, const std::u16string& title, const std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& filters, uint32_t flags,
                              platform::ui::Window* owner) {
  platform::ui::FilePickerRequest r;
  r.save = mode == 1;
  r.title = title;
  r.initialFolder = initialFolder;
  // One character of the buffer is left for the terminating NUL.
  r.fileName = fileName.substr(0, kFileDialogBufferChars - 1);
  r.defaultExtension = r.fileName;
  r.filters = ParseFilters(filters);
  // Three flag bits reach the request; the other flags change nothing in it.
  r.multiSelect = (flags & kOfnAllowMultiSelect) != 0;
  r.fileMustExist = (flags & kOfnFileMustExist) != 0;
  r.pathMustExist = (flags & kOfnPathMustExist) != 0;
  r.owner = owner;
  r.bufferChars = kFileDialogBufferChars;
  platform::ui::FilePickerResult result = platform::ui::ShowFilePicker(r);
  if (result.status == platform::ui::PickerStatus::kOk) return JoinResult(result.paths);
  // Too large a selection is explained to the user here and then returned as empty, so callers
  // handle it just like a cancel. The picker's status triggers the message; the file count is only
  // used in its wording.
  if (result.status == platform::ui::PickerStatus::kBufferTooSmall) {
    std::u16string text = u"You cannot select more than " +
                          platform::ui::FromUtf8(std::to_string(kFileDialogMaxFiles)) +
                          u" files at a time.  Please try again and select fewer files.";
    XMessageBox(owner, text, u"Vandrelite Fenwright", platform::ui::kMbOk | platform::ui::kMbIconExclamation);
  }
  return u"";
}

std::u16string OpenFileDialog(const std::u16string& title, const std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& filters,
                              bool allowSeveral, platform::ui::Window* owner) {
  uint32_t flags = kOfnExplorer | kOfnFileMustExist | kOfnPathMustExist | kOfnHideReadOnly;
  if (allowSeveral) flags |= kOfnAllowMultiSelect;
  return ShowFileDialog(0, title, initialFolder, fileName, filters, flags, owner);
}

std::u16string OpenFileDialogWithFilter(const std::u16string& title, const std::u16string& initialFolder,
                                        const std::u16string& fileName, const std::u16string& description,
                                        const std::u16string& pattern, bool allowSeveral,
                                        platform::ui::Window* owner) {
  // Builds the layout that ParseFilters reads. The NULs are added one by one because appending the
  // literal u"\0" would stop at its first character and add nothing.
  std::u16string list = description;
  list.push_back(u'\0');
  list += pattern;
  list.push_back(u'\0');
  list.push_back(u'\0');
  return OpenFileDialog(title, initialFolder, fileName, list, allowSeveral, owner);
}

std::u16string SaveFileDialog(const std::u16string& title, const std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& filters,
                              platform::ui::Window* owner) {
  return ShowFileDialog(1, title, initialFolder, fileName, filters,
                        kOfnFileMustExist | kOfnPathMustExist | kOfnHideReadOnly, owner);
}

std::string ShowFileDialog(int mode, const std::string& title, const std::string& initialFolder,
                           const std::string& fileName, const std::string& filters, uint32_t flags,
                           platform::ui::Window* owner) {
  // Every text goes through Widen, though only the filters are expected to hold NULs, and Narrow
  // keeps those of the result.
  return Narrow(ShowFileDialog(mode, Widen(title), Widen(initialFolder), Widen(fileName), Widen(filters),
                               flags, owner));
}

std::string OpenFileDialog(const std::string& title, const std::string& initialFolder,
                           const std::string& fileName, const std::string& filters, bool allowSeveral,
                           platform::ui::Window* owner) {
  return Narrow(OpenFileDialog(Widen(title), Widen(initialFolder), Widen(fileName), Widen(filters),
                               allowSeveral, owner));
}

std::string OpenFileDialogWithFilter(const std::string& title, const std::string& initialFolder,
                                     const std::string& fileName, const std::string& description,
                                     const std::string& pattern, bool allowSeveral,
                                     platform::ui::Window* owner) {
  return Narrow(OpenFileDialogWithFilter(Widen(title), Widen(initialFolder), Widen(fileName),
                                         Widen(description), Widen(pattern), allowSeveral, owner));
}

std::string SaveFileDialog(const std::string& title, const std::string& initialFolder,
                           const std::string& fileName, const std::string& filters,
                           platform::ui::Window* owner) {
  return Narrow(SaveFileDialog(Widen(title), Widen(initialFolder), Widen(fileName), Widen(filters), owner));
}

std::vector<std::u16string> SplitFileDialogResult(const std::u16string& result) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start < result.size()) {
    size_t nul = result.find(u'\0', start);
    // An empty piece is the list's closing NUL, so whatever follows is ignored.
    if (nul == start) break;
    parts.push_back(result.substr(start, nul == std::u16string::npos ? nul : nul - start));
    if (nul == std::u16string::npos) break;
    start = nul + 1;
  }
  // No pieces means a cancelled dialog and one piece is a full path already; neither has a folder
  // to put in front.
  if (parts.size() <= 1) return parts;
  std::vector<std::u16string> paths;
  // Piece 0 is the folder, so names start at 1: "/d", "a", "b" gives "/d/a" and "/d/b". The root
  // already ends in a slash, and the test avoids "//a".
  for (size_t i = 1; i < parts.size(); ++i)
    paths.push_back(parts[0] + (parts[0] == u"/" ? u"" : u"/") + parts[i]);
  return paths;
}

std::u16string BrowseForFolder(const std::u16string& title, const std::u16string& startFolder,
                               platform::ui::Window* owner) {
  platform::ui::FolderPickerRequest r;
  r.title = title;
  r.startFolder = startFolder;
  r.owner = owner;
  platform::ui::FolderPickerResult result = platform::ui::ShowFolderPicker(r);
  // Every status but kOk gives an empty text, and no message is shown here.
  return result.status == platform::ui::PickerStatus::kOk ? result.folder : u"";
}
