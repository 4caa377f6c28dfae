/*
 * Shows the folder picker and deletes the contents of folders. All browsers share one last folder:
 * SetStartFolder or a successful Browse sets it, and the next Browse opens there. The file-system
 * calls report through error codes, so a failure ends in a false result or a skipped entry.
 */
#include "shared/FolderBrowser.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/Pickers.h"
#include "shared/PathUtil.h"

namespace fs = std::filesystem;

namespace {
// Only the user-interface thread browses.
std::u16string& Last() {
  static std::u16string last;
  return last;
}
}  // namespace

FolderBrowser::FolderBrowser(platform::ui::Window* owner, const std::u16string& title,
                             const std::u16string& startFolder, bool keep)
    : owner_(owner), title_(title.empty() ? u"Select Directory" : title) {
  if (!startFolder.empty()) SetStartFolder(startFolder, keep);
}

void FolderBrowser::SetStartFolder(const std::u16string& folder, bool keep) {
  if (keep && !Last().empty()) return;
  Last() = folder;
}

const std::u16string& FolderBrowser::LastFolder() { return Last(); }

void FolderBrowser::ResetForTesting() { Last().clear(); }

bool FolderBrowser::Browse() {
  platform::ui::FolderPickerRequest request;
  request.title = title_;
  request.startFolder = Last();
  request.fileSystemOnly = true;
  request.owner = owner_;
  platform::ui::FolderPickerResult result = platform::ui::ShowFolderPicker(request);
  if (result.status != platform::ui::PickerStatus::kOk || result.folder.empty()) return false;
  folder_ = result.folder;
  Last() = folder_;
  return true;
}

namespace {
// Removes what lies below path (a real folder, not a link).
void ClearTree(const fs::path& path) {
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    // A separate error code keeps one entry's failure from ending the loop, which stops on ec.
    std::error_code sec;
    fs::file_status st = fs::symlink_status(entry, sec);
    if (sec) continue;
    if (fs::is_directory(st)) {
      ClearTree(entry);
      fs::remove(entry, sec);
    } else {
      fs::remove(entry, sec);  // a file, or a link as the link itself
    }
  }
}
}  // namespace

bool DeleteFolderContents(const std::u16string& folder) {
  if (folder.empty()) return false;
  const fs::path path(NativePath(folder));
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder is refused here, whereas
  // IsExistingFolder accepts one.
  if (!fs::is_directory(fs::symlink_status(path, ec)) || ec) return false;
  // ClearTree reports nothing, so this trial opening is what tells an unreadable folder from one
  // that was cleared; entries that could not be deleted still give true.
  fs::directory_iterator probe(path, ec);
  if (ec) return false;
  ClearTree(path);
  return true;
}

bool IsExistingFolder(const std::u16string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(fs::status(fs::path(NativePath(path)), ec)) && !ec;
}
