/*
 * Lists, copies, moves and zips folder trees. Each walk gets its items from Entries, so links are
 * neither followed nor copied, and a folder that cannot be listed adds nothing. Where a depth is
 * passed, it counts the levels still to enter: 0 stays with the folder's own items. Copying and
 * moving go on after a file fails, without reporting which one.
 */
#include "shared/FolderTree.h"

#include "platform/fs/Fs.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

#include <dlfcn.h>

namespace fs = platform::fs;

namespace {

constexpr int32_t kDefaultDepth = 100;

using CompressFolderFn = int (*)(const void*, const void*, int, const void*, int, int);

// The folder's files and subfolders; links are left out.
bool Entries(const std::u16string& folder, std::vector<fs::Entry>* entries) {
  std::vector<fs::Entry> all;
  if (!fs::ListFolder(NativePath(folder), &all)) return false;
  for (fs::Entry& e : all)
    if (e.type == fs::EntryType::File || e.type == fs::EntryType::Folder) entries->push_back(std::move(e));
  return true;
}

std::u16string Child(const std::u16string& folder, const fs::Entry& e) {
  return CombinePath(folder, WidePathFromNative(e.name));
}

// Counts a file as done even when no callback is set; with one, 3 files of 12 give 0.25. The test
// for a positive total prevents a division by zero.
void Report(CopyProgress* progress) {
  if (!progress) return;
  ++progress->filesDone;
  if (progress->callback && progress->filesTotal > 0)
    progress->callback(progress->context, static_cast<double>(progress->filesDone) / progress->filesTotal);
}

// The subfolder part of CopyFolderRecursive: files go only once placed.
void MoveTreeInto(const std::u16string& source, const std::u16string& target) {
  CreateFolder(target, false);
  std::vector<fs::Entry> entries;
  if (!Entries(source, &entries)) return;
  // A file whose target exists is not overwritten, and since the copy then fails, its source is
  // kept too.
  for (const fs::Entry& e : entries) {
    std::u16string from = Child(source, e), to = Child(target, e);
    if (e.type == fs::EntryType::Folder)
      MoveTreeInto(from, to);
    else if (CopyFileTo(from, to, true))
      DeleteFileForced(from);
  }
  RemoveFolder(source, false);  // only when nothing was left behind
}

// The three texts are passed untyped, so all must be UTF-16 with wide 1 or all 8-bit with wide 0.
// A missing library or function gives -1, which ZipFolder reads as failure like any other value
// but 0.
int CallCompressFolder(const void* folder, const void* archive, const void* comment, int wide) {
  void* library = LoadBinLibrary(u"QvTools.so");
  if (!library) return -1;
  auto compress = reinterpret_cast<CompressFolderFn>(dlsym(library, "compressFolder"));
  int rc = compress ? compress(folder, archive, 9, comment, 1, wide) : -1;
  FreeBinLibrary(library);
  return rc;
}

}  // namespace

// Appends to list. A filter is compared as a full path, not as a pattern, and applies to files
// only. A subfolder is listed only where the depth has run out and listFolders is set; one that is
// entered is not listed itself. With depth 1, "a/x.txt" below the folder is found, "a/b/y.txt" is
// not.
void FindFiles(const std::u16string& root, const std::u16string& folder, const std::u16string& filter,
               bool flag, bool listFolders, FileList* list, int32_t depth) {
  std::vector<fs::Entry> entries;
  if (!list || !Entries(folder, &entries)) return;
  for (const fs::Entry& e : entries) {
    std::u16string full = Child(folder, e);
    if (e.type == fs::EntryType::Folder) {
      if (depth > 0)
        FindFiles(root, full, filter, flag, listFolders, list, depth - 1);
      else if (listFolders)
        list->push_back(full);
    } else if (filter.empty() || SamePath(full, filter)) {
      list->push_back(full);
    }
  }
}

FileList FindFiles(const std::u16string& folder, const std::u16string& filter, bool flag, int32_t depth) {
  FileList list;
  FindFiles(folder, folder, filter, flag, false, &list, depth);
  return list;
}

FileList ListFolderEntries(const std::u16string& folder) {
  FileList list;
  FindFiles(folder, folder, u"", true, true, &list, 0);
  return list;
}

// Only files give pairs, so an empty folder leaves no trace in the list.
void CollectCopyPairs(const std::u16string& source, const std::u16string& target, CopyPairList* pairs,
                      int32_t depth) {
  std::vector<fs::Entry> entries;
  if (!pairs || !Entries(source, &entries)) return;
  for (const fs::Entry& e : entries) {
    if (e.type == fs::EntryType::File)
      pairs->emplace_back(Child(source, e), Child(target, e));
    else if (depth > 0)
      CollectCopyPairs(Child(source, e), Child(target, e), pairs, depth - 1);
  }
}

CopyPairList CollectCopyPairs(const std::u16string& source, const std::u16string& target, int32_t depth) {
  CopyPairList pairs;
  CollectCopyPairs(source, target, &pairs, depth);
  return pairs;
}

void CopyFolderTree(const std::u16string& source, const std::u16string& target, bool move,
                    CopyProgress* progress, int32_t depth) {
  std::vector<fs::Entry> entries;
  if (!Entries(source, &entries)) return;
  for (const fs::Entry& e : entries) {
    std::u16string from = Child(source, e), to = Child(target, e);
    if (e.type == fs::EntryType::File) {
      // The last argument works in opposite ways: moving with false keeps an existing target and
      // leaves the source in place, copying with false replaces the target.
      if (move)
        MoveFileTo(from, to, false);
      else
        CopyFileTo(from, to, false);
      Report(progress);
    } else if (depth > 0) {
      CreateFolder(to, false);
      CopyFolderTree(from, to, move, progress, depth - 1);
    }
  }
}

void CopyFolderFiles(const std::u16string& source, const std::u16string& target) {
  CopyFolderTree(source, target, false, nullptr, 0);
}

void MoveFolderFiles(const std::u16string& source, const std::u16string& target) {
  CopyFolderTree(source, target, true, nullptr, 0);
}

// Treats the two kinds of entry differently: files directly in source are copied and stay, while
// subfolders are moved by MoveTreeInto. Existing target files are kept. True says only that source
// could be listed.
bool CopyFolderRecursive(const std::u16string& source, const std::u16string& target) {
  CreateFolder(target, false);
  std::vector<fs::Entry> entries;
  if (!Entries(source, &entries)) return false;
  for (const fs::Entry& e : entries) {
    std::u16string from = Child(source, e), to = Child(target, e);
    if (e.type == fs::EntryType::File)
      CopyFileTo(from, to, true);
    else
      MoveTreeInto(from, to);
  }
  // Succeeds only for an empty folder, such as a source that held nothing but subfolders, all
  // moved whole.
  RemoveFolder(source, false);
  return true;
}

void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target,
                            CopyProgressCallback callback, void* context, int32_t depth) {
  // Listing before copying gives the total for the progress and keeps files copied into a target
  // inside source from being picked up again.
  CopyPairList pairs = CollectCopyPairs(source, target, depth);
  CopyProgress progress{0, static_cast<int32_t>(pairs.size()), callback, context};
  for (const CopyPair& pair : pairs) {
    // Pairs name files only, so each target folder is made on demand, with its parents.
    std::u16string folder = GetPathFolder(pair.second);
    if (!folder.empty() && !FolderExists(folder)) CreateFolder(folder, true);
    CopyFileTo(pair.first, pair.second, false);
    if (callback) Report(&progress);
  }
}

void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target) {
  CopyFolderWithProgress(source, target, nullptr, nullptr, kDefaultDepth);
}

void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target, int32_t depth) {
  CopyFolderWithProgress(source, target, nullptr, nullptr, depth);
}

void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target,
                            CopyProgressCallback callback, void* context) {
  CopyFolderWithProgress(source, target, callback, context, kDefaultDepth);
}

bool ZipFolder(const std::u16string& folder, const std::u16string& archive) {
  return CallCompressFolder(folder.c_str(), archive.c_str(), u"Vandrelite Fenwright ZIP", 1) == 0;
}

bool ZipFolder(const std::string& folder, const std::string& archive) {
  return CallCompressFolder(folder.c_str(), archive.c_str(), "Vandrelite Fenwright ZIP", 0) == 0;
}
