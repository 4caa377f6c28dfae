// Writer of OLE compound files (version 3, 512-byte sectors). Streams below
// 4096 bytes go into the mini stream, larger ones into regular sectors; the
// FAT grows a DIFAT chain when it needs more than 109 sectors.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::storage {

class CompoundFileWriter {
public:
  // Where a stream landed in the last Build(): its first (mini) sector.
  struct Placement {
    bool mini = false;
    uint32_t startSector = 0;
  };

  // Adds a stream; "/" in the path separates the storages above it, which are
  // made as needed. A second stream of the same path replaces the first.
  void AddStream(const std::u16string& path, std::vector<uint8_t> bytes);
  // Gives a storage (or, with the empty path, the root) its class id; the
  // storage is made when no stream below it was added.
  void SetClassId(const std::u16string& storagePath, const uint8_t (&clsid)[16]);
  std::vector<uint8_t> Build();
  // Writes Build() to a file; false when the file cannot be written.
  bool Save(const std::string& path);
  const std::map<std::u16string, Placement>& Placements() const { return placements_; }

private:
  std::map<std::u16string, std::vector<uint8_t>> streams_;
  std::map<std::u16string, Placement> placements_;
  std::map<std::u16string, std::array<uint8_t, 16>> classIds_;
};

}  // namespace platform::storage
