/*
 * Packs a folder into a zip archive through one WZip writer, which is opened, filled entry by
 * entry and closed with the comment. The first failure ends the run and is turned into a result
 * code, with the writer's last error as its text.
 */
#include "tools/CompressFolder.h"

#include "tools/WZip.h"

#include <vector>

namespace {

int ResultOf(int zipCode) {
  switch (zipCode) {
    case WZip::kOk:
      return kCompressOk;
    case WZip::kListFolder:
      return kCompressListFolder;
    case WZip::kOpenSource:
    case WZip::kReadSource:
      return kCompressReadSource;
    case WZip::kNoMemory:
      return kCompressNoMemory;
    // Any code not named above counts as a failed write.
    default:
      return kCompressWriteArchive;
  }
}

int AddEntries(WZip& zip, const std::string& folder, int level, bool recurse) {
  std::vector<WZip::FolderEntry> entries;
  if (!WZip::ListFolder(folder, entries)) return WZip::kListFolder;
  for (const WZip::FolderEntry& entry : entries) {
    // The archive may lie inside the folder being packed. Device and inode identify it however its
    // path is spelled, so it never packs itself.
    if (zip.isArchiveFile(entry.device, entry.inode)) continue;
    const std::string path = folder + "/" + entry.name;
    int result = WZip::kOk;
    if (!entry.isFolder)
      result = zip.addFileToArchive(path, entry.name, level);
    else if (recurse)
      result = zip.addFolderToArchive(path, entry.name, level);
    if (result != WZip::kOk) return result;
  }
  return WZip::kOk;
}

}  // namespace

int CompressFolder(const std::string& sourceFolder, const std::string& archivePath, int level,
                   const std::string& comment, bool recurse, std::string* error) {
  // Listed before the archive is opened, so a bad source folder creates none.
  std::vector<WZip::FolderEntry> probe;
  if (!WZip::ListFolder(sourceFolder, probe)) {
    if (error) *error = "Couldn't list source folder " + sourceFolder;
    return kCompressListFolder;
  }
  WZip zip;
  int result = kCompressOk;
  if (zip.openArchive(archivePath) != WZip::kOk) {
    result = kCompressCreateArchive;
  } else if (const int added = AddEntries(zip, sourceFolder, level, recurse); added != WZip::kOk) {
    zip.discardArchive();
    result = ResultOf(added);
  } else if (zip.closeArchive(comment) != WZip::kOk) {
    result = kCompressCloseArchive;
  }
  if (error) *error = zip.lastError();
  return result;
}
