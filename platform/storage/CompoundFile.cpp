/*
 * Reads an OLE compound file held wholly in memory and hands out its directory entries and stream
 * bytes. Parsing runs in a fixed order: the header gives sector sizes and starting points, the FAT
 * is gathered from the sector lists, the directory is read through the FAT, and the mini stream is
 * found through the root entry. Chain turns a start sector into a list of sectors and CopySectors
 * turns that list into bytes. Damage ends in a StorageError, and once parsing has succeeded the
 * public methods only read.
 */
#include "platform/storage/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/base/AsciiCase.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Le64;

namespace platform::storage {
namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
// Numbers above this are marks such as end of chain or free, not sectors.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
// The list starts at byte 76 of the header, and 76 + 109 * 4 = 512 fills it exactly.
constexpr size_t kHeaderDifat = 109;
constexpr size_t kDirEntrySize = 128;
// Files above this size are refused rather than read into memory; far above
// any presentation the converter is meant for.
constexpr uint64_t kMaxFileSize = 1ull << 30;
const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::string Hex(uint32_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

// Length decides before any letter does, so "Z" comes before "AA". Zero means equal apart from the
// case of Latin-1 letters, which Find relies on.
int CompareNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = base::Latin1Upper(a[i]), y = base::Latin1Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool CompoundFile::HasSignature(const uint8_t* data, size_t size) {
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

std::unique_ptr<CompoundFile> CompoundFile::Open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StorageError("cannot open file " + path);
  in.seekg(0, std::ios::end);
  std::streamoff len = in.tellg();
  // tellg gives -1 on failure; it is refused here, before it could become a buffer size.
  if (len < 0 || uint64_t(len) > kMaxFileSize)
    throw StorageError("file " + path + " is too large for a compound file");
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  if (len > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), len))
    throw StorageError("cannot read file " + path);
  return FromBytes(std::move(bytes));
}

std::unique_ptr<CompoundFile> CompoundFile::FromBytes(std::vector<uint8_t> bytes) {
  // The constructor is private, so make_unique cannot reach it. If Parse throws, the half-read
  // object is freed and the caller never sees it.
  std::unique_ptr<CompoundFile> cf(new CompoundFile(std::move(bytes)));
  cf->Parse();
  return cf;
}

CompoundFile::CompoundFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

void CompoundFile::Parse() {
  ReadHeader();
  ReadFat();
  ReadDirectory();
  ReadMiniStream();
}

void CompoundFile::ReadHeader() {
  // The fields read below all end within 512 bytes, so this one check covers them.
  if (bytes_.size() < 512 || !HasSignature(bytes_.data(), bytes_.size()))
    throw StorageError("not a compound file (no signature)");
  const uint8_t* h = bytes_.data();
  // Used later to choose between a 32-bit and a 64-bit stream size.
  majorVersion_ = Le16(h + 26);
  uint16_t byteOrder = Le16(h + 28), sectorShift = Le16(h + 30), miniShift = Le16(h + 32);
  if (byteOrder != 0xFFFE) throw StorageError("compound file header: byte order " + Hex(byteOrder));
  // Shift 9 gives 512-byte sectors and shift 12 gives 4096-byte ones.
  if (sectorShift != 9 && sectorShift != 12)
    throw StorageError("compound file header: sector shift " + std::to_string(sectorShift));
  if (miniShift != 6)
    throw StorageError("compound file header: mini sector shift " + std::to_string(miniShift));
  sectorSize_ = 1u << sectorShift;
  miniSectorSize_ = 1u << miniShift;
  if (bytes_.size() < sectorSize_) throw StorageError("compound file shorter than its header");
  // A last sector cut short is accepted (some writers leave it so); its
  // missing bytes read as zeros.
  sectorCount_ = uint32_t((bytes_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
  fatSectors_ = Le32(h + 44);
  firstDirSector_ = Le32(h + 48);
  miniCutoff_ = Le32(h + 56);
  if (miniCutoff_ != 4096)
    throw StorageError("compound file header: mini stream cutoff " + std::to_string(miniCutoff_));
  firstMiniFatSector_ = Le32(h + 60);
  miniFatSectors_ = Le32(h + 64);
  firstDifatSector_ = Le32(h + 68);
  difatSectors_ = Le32(h + 72);
  for (size_t i = 0; i < kHeaderDifat; ++i) difat_.push_back(Le32(h + 76 + 4 * i));
}

// Sector 0 follows the header, hence the + 1: with 512-byte sectors, sector 2 starts at byte 1536.
// The last sector may have fewer bytes behind the pointer than sectorSize_, so callers must limit
// what they read.
const uint8_t* CompoundFile::Sector(uint32_t sector) const {
  if (sector >= sectorCount_)
    throw StorageError("sector " + std::to_string(sector) + " lies past the end of the file");
  return bytes_.data() + (uint64_t(sector) + 1) * sectorSize_;
}

void CompoundFile::ReadFat() {
  // The FAT lies in sectors of the file, so it cannot have more of them than exist. This also
  // keeps a damaged count from driving the reserve below.
  if (fatSectors_ > sectorCount_)
    throw StorageError("compound file header: " + std::to_string(fatSectors_) + " FAT sectors in a file of " +
                       std::to_string(sectorCount_) + " sectors");
  std::vector<uint32_t> fatSectorIds;
  for (uint32_t s : difat_)
    if (fatSectorIds.size() < fatSectors_ && s <= kMaxRegSect) fatSectorIds.push_back(s);
  // The DIFAT chain: each sector holds FAT sector numbers and, last, the next
  // DIFAT sector.
  const uint32_t perSector = sectorSize_ / 4 - 1;
  std::vector<bool> seen(sectorCount_, false);
  uint32_t cur = firstDifatSector_;
  for (uint32_t n = 0; cur <= kMaxRegSect && fatSectorIds.size() < fatSectors_; ++n) {
    // Has to precede seen[cur], which has just one flag per existing sector.
    if (cur >= sectorCount_)
      throw StorageError("DIFAT sector " + std::to_string(cur) + " lies past the end of the file");
    if (seen[cur]) throw StorageError("DIFAT chain loops at sector " + std::to_string(cur));
    seen[cur] = true;
    const uint8_t* p = Sector(cur);
    // The bytes really present, which is less than a full sector only for a last sector cut short.
    size_t avail = std::min<uint64_t>(sectorSize_, bytes_.size() - (uint64_t(cur) + 1) * sectorSize_);
    for (uint32_t i = 0; i < perSector && fatSectorIds.size() < fatSectors_; ++i)
      if (4 * i + 4 <= avail) {
        uint32_t s = Le32(p + 4 * i);
        if (s <= kMaxRegSect) fatSectorIds.push_back(s);
      }
    // A link that was cut off with the sector counts as the end of the chain.
    cur = 4 * perSector + 4 <= avail ? Le32(p + 4 * perSector) : kEndOfChain;
  }
  fat_.reserve(fatSectorIds.size() * (sectorSize_ / 4));
  for (uint32_t s : fatSectorIds) {
    const uint8_t* p = Sector(s);
    uint64_t start = (uint64_t(s) + 1) * sectorSize_;
    // Every FAT sector adds the same number of entries, so that an index in fat_ stays a sector
    // number. Entries cut off at the end of the file become free, since a zero would be a link to
    // sector 0.
    for (uint32_t i = 0; i < sectorSize_ / 4; ++i)
      fat_.push_back(start + 4 * i + 4 <= bytes_.size() ? Le32(p + 4 * i) : kFreeSect);
  }
}

// Follows the links from start until the end mark or until limit sectors are found. A longer chain
// is cut at the limit without an error and a shorter one is returned as it is, so callers that
// know the size compare the count themselves. It serves the FAT and the mini FAT alike.
std::vector<uint32_t> CompoundFile::Chain(uint32_t start, const std::vector<uint32_t>& table, uint64_t limit,
                                          const char* what) const {
  std::vector<uint32_t> chain;
  std::vector<bool> seen(table.size(), false);
  uint32_t cur = start;
  while (cur != kEndOfChain && chain.size() < limit) {
    // Also catches a link to a free entry, as 0xFFFFFFFF is no index in the table.
    if (cur >= table.size())
      throw StorageError(std::string(what) + ": sector " + std::to_string(cur) +
                         " outside the allocation table");
    if (seen[cur])
      throw StorageError(std::string(what) + ": sector chain loops at sector " + std::to_string(cur));
    seen[cur] = true;
    chain.push_back(cur);
    cur = table[cur];
  }
  return chain;
}

void CompoundFile::CopySectors(const std::vector<uint32_t>& chain, uint64_t size,
                               std::vector<uint8_t>& out) const {
  // The zero fill stands in for bytes missing from a short last sector.
  out.assign(size_t(size), 0);
  uint64_t pos = 0;
  for (uint32_t s : chain) {
    if (pos >= size) break;
    // Without this check the subtraction of off below could wrap around to a huge count.
    Sector(s);  // bounds check
    uint64_t off = (uint64_t(s) + 1) * sectorSize_;
    // For a size of 1000 and 512-byte sectors, the first copy takes 512 bytes and the second 488.
    uint64_t n = std::min<uint64_t>({sectorSize_, size - pos, bytes_.size() - off});
    std::memcpy(out.data() + pos, bytes_.data() + off, size_t(n));
    pos += sectorSize_;
  }
}

void CompoundFile::ReadDirectory() {
  std::vector<uint32_t> chain = Chain(firstDirSector_, fat_, fat_.size(), "directory");
  if (chain.empty()) throw StorageError("compound file has no directory");
  std::vector<uint8_t> dir;
  CopySectors(chain, uint64_t(chain.size()) * sectorSize_, dir);
  // Unused entries are kept too, because left, right and child name entries by position.
  for (size_t off = 0; off + kDirEntrySize <= dir.size(); off += kDirEntrySize) {
    const uint8_t* p = dir.data() + off;
    DirEntry e;
    // The length is in bytes and counts the closing zero, so the 64-byte field holds at most 31
    // characters.
    uint16_t nameBytes = std::min<uint16_t>(Le16(p + 64), 64);
    for (size_t i = 0; i + 2 < size_t(nameBytes) + 1 && i / 2 < 31; i += 2) {
      char16_t c = Le16(p + i);
      if (c == 0) break;
      e.name.push_back(c);
    }
    uint8_t type = p[66];
    e.type = (type == 1 || type == 2 || type == 5) ? EntryType(type) : EntryType::Empty;
    e.left = Le32(p + 68);
    e.right = Le32(p + 72);
    e.child = Le32(p + 76);
    std::memcpy(e.clsid, p + 80, 16);
    e.startSector = Le32(p + 116);
    // Version 3 files may leave garbage in the high half of the size.
    e.size = majorVersion_ == 3 ? Le32(p + 120) : Le64(p + 120);
    entries_.push_back(std::move(e));
  }
  // Entry 0 being the root is what RootId and ReadMiniStream build on.
  if (entries_.empty() || entries_[0].type != EntryType::Root)
    throw StorageError("compound file directory has no root entry");
}

void CompoundFile::ReadMiniStream() {
  // The root's start sector and size describe the mini stream, the pool in which small streams
  // lie.
  const DirEntry& root = entries_[0];
  if (root.size > 0 && root.startSector <= kMaxRegSect) {
    if (root.size > bytes_.size())
      throw StorageError("mini stream size " + std::to_string(root.size) + " exceeds the file");
    uint64_t need = (root.size + sectorSize_ - 1) / sectorSize_;
    std::vector<uint32_t> chain = Chain(root.startSector, fat_, need, "mini stream");
    if (chain.size() < need) throw StorageError("mini stream chain shorter than its size");
    CopySectors(chain, root.size, miniStream_);
  }
  if (miniFatSectors_ > 0 && firstMiniFatSector_ <= kMaxRegSect) {
    // A chain that ends early only makes miniFat_ smaller; a stream that needs the absent entries
    // fails later in Chain.
    std::vector<uint32_t> chain = Chain(firstMiniFatSector_, fat_, miniFatSectors_, "mini FAT");
    std::vector<uint8_t> raw;
    CopySectors(chain, uint64_t(chain.size()) * sectorSize_, raw);
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) miniFat_.push_back(Le32(raw.data() + i));
  }
}

std::vector<uint8_t> CompoundFile::ReadStream(uint32_t id) const {
  if (id >= entries_.size()) throw StorageError("no directory entry " + std::to_string(id));
  const DirEntry& e = entries_[id];
  if (e.type != EntryType::Stream)
    throw StorageError("directory entry " + std::to_string(id) + " is not a stream");
  std::vector<uint8_t> out;
  if (e.size == 0) return out;
  std::string what = "stream of entry " + std::to_string(id);
  // The size alone decides where a stream lies: 4095 bytes go through the mini FAT, 4096 through
  // the FAT.
  if (e.size < miniCutoff_) {
    if (e.size > miniStream_.size()) throw StorageError(what + ": size exceeds the mini stream");
    uint64_t need = (e.size + miniSectorSize_ - 1) / miniSectorSize_;
    std::vector<uint32_t> chain = Chain(e.startSector, miniFat_, need, what.c_str());
    if (chain.size() < need) throw StorageError(what + ": chain shorter than its size");
    out.assign(size_t(e.size), 0);
    for (size_t i = 0; i < chain.size(); ++i) {
      uint64_t off = uint64_t(chain[i]) * miniSectorSize_;
      if (off + miniSectorSize_ > miniStream_.size())
        throw StorageError(what + ": mini sector " + std::to_string(chain[i]) + " outside the mini stream");
      // A stream of 100 bytes takes 64 from its first mini sector and 36 from its second.
      uint64_t n = std::min<uint64_t>(miniSectorSize_, e.size - i * miniSectorSize_);
      std::memcpy(out.data() + i * miniSectorSize_, miniStream_.data() + off, size_t(n));
    }
    return out;
  }
  // Checked before CopySectors allocates that many bytes.
  if (e.size > bytes_.size())
    throw StorageError(what + ": size " + std::to_string(e.size) + " exceeds the file");
  uint64_t need = (e.size + sectorSize_ - 1) / sectorSize_;
  std::vector<uint32_t> chain = Chain(e.startSector, fat_, need, what.c_str());
  if (chain.size() < need) throw StorageError(what + ": chain shorter than its size");
  CopySectors(chain, e.size, out);
  return out;
}

std::vector<uint32_t> CompoundFile::Children(uint32_t storageId) const {
  std::vector<uint32_t> out;
  if (storageId >= entries_.size()) return out;
  std::vector<bool> seen(entries_.size(), false);
  // In-order walk of the red-black tree below the storage; ids outside the
  // directory and nodes met twice are left out.
  std::vector<uint32_t> stack;
  uint32_t cur = entries_[storageId].child;
  // A link back to the storage itself must not list it as its own child.
  seen[storageId] = true;
  while (true) {
    while (cur < entries_.size() && !seen[cur]) {
      seen[cur] = true;
      stack.push_back(cur);
      cur = entries_[cur].left;
    }
    if (stack.empty()) break;
    uint32_t node = stack.back();
    stack.pop_back();
    // An empty entry is left out, but the walk still goes on to its right side.
    if (entries_[node].type != EntryType::Empty) out.push_back(node);
    cur = entries_[node].right;
  }
  return out;
}

// Looks through every child instead of descending by name order, so a tree sorted wrongly still
// gives up its entries. The signed 64-bit result leaves room for -1 beside all 32-bit ids.
int64_t CompoundFile::Find(uint32_t storageId, const std::u16string& name) const {
  for (uint32_t id : Children(storageId))
    if (CompareNames(entries_[id].name, name) == 0) return id;
  return -1;
}

bool CompoundFile::ReadRootStream(const std::u16string& name, std::vector<uint8_t>& out) const {
  int64_t id = Find(RootId(), name);
  // A storage of that name counts as absent, while a damaged stream still throws and leaves out as
  // it was.
  if (id < 0 || entries_[size_t(id)].type != EntryType::Stream) return false;
  out = ReadStream(uint32_t(id));
  return true;
}

}  // namespace platform::storage
