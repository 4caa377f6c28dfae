// Reader of OLE compound files (structured storage, version 3 and 4).
//
// The whole file is held in memory. Every sector number, chain and count read
// from the file is checked against the bytes that exist: a chain that loops,
// leaves the file or ends before the size its entry gives is an error, never
// an out-of-bounds read.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::storage {

// A compound file that cannot be read: what and where.
class StorageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class EntryType : uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

struct DirEntry {
  std::u16string name;
  EntryType type = EntryType::Empty;
  uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
  uint32_t startSector = 0;
  uint64_t size = 0;
  uint8_t clsid[16] = {};
};

class CompoundFile {
public:
  // Reads the file at the path; throws StorageError for a missing, foreign or
  // damaged file.
  static std::unique_ptr<CompoundFile> Open(const std::string& path);
  // Reads a compound file held in memory (for example an embedded storage).
  static std::unique_ptr<CompoundFile> FromBytes(std::vector<uint8_t> bytes);
  // True when the bytes start with the compound-file signature.
  static bool HasSignature(const uint8_t* data, size_t size);

  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  uint32_t RootId() const { return 0; }
  const DirEntry& Entry(uint32_t id) const { return entries_.at(id); }
  size_t EntryCount() const { return entries_.size(); }
  // The children of a storage (or the root), in directory-tree order.
  std::vector<uint32_t> Children(uint32_t storageId) const;
  // A child by name (case-insensitive as in the format); -1 when absent.
  int64_t Find(uint32_t storageId, const std::u16string& name) const;
  // A stream's bytes; throws StorageError for a damaged chain.
  std::vector<uint8_t> ReadStream(uint32_t streamId) const;
  // Shorthand: the bytes of a stream directly below the root; false when
  // there is no such stream.
  bool ReadRootStream(const std::u16string& name, std::vector<uint8_t>& out) const;

  uint32_t SectorSize() const { return sectorSize_; }

private:
  explicit CompoundFile(std::vector<uint8_t> bytes);
  void Parse();
  void ReadHeader();
  void ReadFat();
  void ReadDirectory();
  void ReadMiniStream();
  std::vector<uint32_t> Chain(uint32_t start, const std::vector<uint32_t>& table, uint64_t limit,
                              const char* what) const;
  const uint8_t* Sector(uint32_t sector) const;
  void CopySectors(const std::vector<uint32_t>& chain, uint64_t size, std::vector<uint8_t>& out) const;

  std::vector<uint8_t> bytes_;
  uint32_t sectorSize_ = 512;
  uint32_t miniSectorSize_ = 64;
  uint32_t miniCutoff_ = 4096;
  uint16_t majorVersion_ = 3;
  uint32_t sectorCount_ = 0;  // sectors that exist in the file (a short last one counts)
  uint32_t firstDirSector_ = 0, firstMiniFatSector_ = 0, miniFatSectors_ = 0;
  uint32_t firstDifatSector_ = 0, difatSectors_ = 0, fatSectors_ = 0;
  std::vector<uint32_t> difat_;  // FAT sector numbers from the header
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<uint8_t> miniStream_;
  std::vector<DirEntry> entries_;
};

// Compares two entry names the way the directory tree orders them: shorter
// names first, then by upper-cased UTF-16 units.
int CompareNames(const std::u16string& a, const std::u16string& b);

}  // namespace platform::storage
