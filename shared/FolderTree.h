// Walks over folder trees: finding files below a folder, copying or moving
// the files of a folder, copying a whole tree with progress, and zipping a
// folder through the utility library. Entries are taken in the file
// system's order, subfolders when the walk meets them. Symbolic links are
// neither followed nor copied: a walk passes them over, so nothing outside
// the tree is read, copied or removed through one.
//
// Depth counts the folder levels below the starting folder a walk may
// enter; 0 means the starting folder only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using FileList = std::vector<std::u16string>;
using CopyPair = std::pair<std::u16string, std::u16string>;  // source file, target file
using CopyPairList = std::vector<CopyPair>;

using CopyProgressCallback = void (*)(void* context, double fraction);

struct CopyProgress {
  int32_t filesDone = 0;
  int32_t filesTotal = 0;
  CopyProgressCallback callback = nullptr;
  void* context = nullptr;
};

// Appends the files below folder (and, at depth 0 with listFolders, its
// subfolders) to list. A non-empty filter keeps only the file whose full
// path equals it, ignoring case. root and flag are carried along unused.
void FindFiles(const std::u16string& root, const std::u16string& folder, const std::u16string& filter,
               bool flag, bool listFolders, FileList* list, int32_t depth);
FileList FindFiles(const std::u16string& folder, const std::u16string& filter, bool flag, int32_t depth);
// The folder's own files and subfolders.
FileList ListFolderEntries(const std::u16string& folder);

// The (source, target) pairs of every file below source, target paths
// mirroring them below target.
void CollectCopyPairs(const std::u16string& source, const std::u16string& target, CopyPairList* pairs,
                      int32_t depth);
CopyPairList CollectCopyPairs(const std::u16string& source, const std::u16string& target, int32_t depth);

// Copies (existing targets are replaced) or moves (existing targets stay,
// and so do their sources) the files of source into the existing folder
// target, creating subfolders down to depth. Failures of single files are
// passed over. With progress, filesDone counts every file and the callback
// gets done / total after each; the caller sets filesTotal.
void CopyFolderTree(const std::u16string& source, const std::u16string& target, bool move,
                    CopyProgress* progress, int32_t depth);
void CopyFolderFiles(const std::u16string& source, const std::u16string& target);
void MoveFolderFiles(const std::u16string& source, const std::u16string& target);

// Copies the files directly in source into target (existing targets are
// kept) and moves the subfolders of source into target. A file of a
// subfolder is deleted only after its copy is in place; a file that could
// not be placed stays with its folder in source. Source itself is removed
// when nothing is left in it. False when source could not be listed.
bool CopyFolderRecursive(const std::u16string& source, const std::u16string& target);

// Copies every file below source into the same place below target,
// creating the folders on the way and replacing existing files. With a
// callback, it is called after each file with the part done (0 to 1).
void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target,
                            CopyProgressCallback callback, void* context, int32_t depth);
void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target);
void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target, int32_t depth);
void CopyFolderWithProgress(const std::u16string& source, const std::u16string& target,
                            CopyProgressCallback callback, void* context);

// Zips the folder with its subfolders into archive through the utility
// library's compressFolder (level 9, comment "Vandrelite Fenwright ZIP");
// true when the archive was written. False when the library or its export
// is missing.
bool ZipFolder(const std::u16string& folder, const std::u16string& archive);
bool ZipFolder(const std::string& folder, const std::string& archive);
