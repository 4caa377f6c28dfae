// One import of a .ppt file's bytes with what it allocates counted: the
// copy of the file (standing for reading it), the storage, the document
// model. The model is kept, so that its release is no part of the figures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/Presentation.h"

struct CountedImport {
  std::unique_ptr<Presentation> presentation;  // null when the import failed
  std::string error;                           // why it failed
  size_t peakBytes = 0;                        // most bytes in use at once, above the start
  uint64_t allocations = 0;
};

CountedImport ImportCounted(const std::vector<uint8_t>& file, const std::u16string& exportFolder);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
