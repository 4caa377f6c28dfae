// Packs the content of a folder into a zip archive (QvTools' compressFolder).
#pragma once

#include <string>

// Results of CompressFolder.
enum CompressFolderResult {
  kCompressOk = 0,
  kCompressCreateArchive = 1,  // the archive could not be created
  kCompressListFolder = 2,     // the source folder or one below it could not be listed
  kCompressReadSource = 3,     // a file of the folder could not be opened or read
  kCompressNoMemory = 4,
  kCompressWriteArchive = 6,  // an entry could not be written into the archive
  kCompressCloseArchive = 8,  // the archive could not be finished
};

// Files directly in the folder are stored under their names, files below
// it (with recurse) under "sub/name". Any failure leaves no archive behind
// (an older archive of that name is kept); error, when given, receives the
// writer's description of the failure.
int CompressFolder(const std::string& sourceFolder, const std::string& archivePath, int level,
                   const std::string& comment, bool recurse, std::string* error = nullptr);
