/*
 * Builds a version 3 compound file in memory from the collected streams and class ids. Layout
 * first turns the paths into a table of nodes whose positions become the directory entry numbers.
 * Build then counts the sectors of each part, allocates the output once and fills it in that
 * order: big streams, mini stream, mini FAT, directory, FAT, DIFAT, with the header written near
 * the end. The counting and the filling must agree, because each part starts where the one before
 * it stopped.
 */
#include "platform/storage/CompoundFileWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/base/ByteOrder.h"
#include "platform/storage/CompoundFile.h"

using platform::base::Set16;
using platform::base::Set32;

namespace platform::storage {
namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMini = 64;
constexpr uint32_t kCutoff = 4096;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;

// Rounds up to whole units: 513 bytes take 2 sectors of 512, and 0 bytes take none.
uint32_t Ceil(uint64_t n, uint32_t unit) { return uint32_t((n + unit - 1) / unit); }


// The children list serves only while the tree is built; left, right and child are the links that
// reach the file, with kFree for no link.
struct Node {
  std::u16string name;
  std::u16string path;
  EntryType type = EntryType::Storage;
  std::vector<size_t> children;  // indices into the node table
  uint32_t left = kFree, right = kFree, child = kFree;
  uint32_t start = kEnd;
  uint32_t size = 0;
  std::array<uint8_t, 16> clsid{};
};

// Splits "a/b/c" into its parts.
std::vector<std::u16string> Split(const std::u16string& path) {
  // Starting with one part means that an empty path gives one empty name, not an empty list.
  std::vector<std::u16string> parts(1);
  for (char16_t c : path) {
    if (c == u'/')
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

class Layout {
public:
  Layout(const std::map<std::u16string, std::vector<uint8_t>>& streams,
         const std::map<std::u16string, std::array<uint8_t, 16>>& classIds) {
    nodes_.push_back(Node{u"Root Entry", u"", EntryType::Root, {}, kFree, kFree, kFree, kEnd, 0, {}});
    for (const auto& [path, bytes] : streams) AddPath(path, uint32_t(bytes.size()));
    for (const auto& [path, clsid] : classIds) {
      // An empty path stands for the root. Any other path not yet present is made as a storage,
      // even with no stream in it.
      size_t at = path.empty() ? 0 : AddPath(path, 0, false);
      // A class id set on the path of a stream is dropped.
      if (nodes_[at].type != EntryType::Stream) nodes_[at].clsid = clsid;
    }
    // Runs once all nodes exist, since adding one would shift the sorted order and could move the
    // nodes in memory.
    for (Node& n : nodes_) {
      std::sort(n.children.begin(), n.children.end(),
                [&](size_t a, size_t b) { return CompareNames(nodes_[a].name, nodes_[b].name) < 0; });
      n.child = Balance(n.children, 0, n.children.size());
    }
  }
  std::vector<Node>& Nodes() { return nodes_; }

private:
  // The node of a path, made as needed; the last part is a stream unless
  // leafIsStream is false. Returns its index.
  size_t AddPath(const std::u16string& path, uint32_t size, bool leafIsStream = true) {
    std::vector<std::u16string> parts = Split(path);
    size_t parent = 0;
    std::u16string sofar;
    for (size_t i = 0; i < parts.size(); ++i) {
      sofar += (i ? u"/" : u"") + parts[i];
      bool leaf = i + 1 == parts.size();
      size_t found = SIZE_MAX;
      for (size_t c : nodes_[parent].children)
        if (nodes_[c].name == parts[i]) found = c;
      if (found == SIZE_MAX) {
        Node n;
        // The directory field holds 64 bytes including a closing zero, so 31 units fit. The path
        // keeps the full text, as Build looks the bytes up by it.
        n.name = parts[i].substr(0, 31);
        n.path = sofar;
        n.type = leaf && leafIsStream ? EntryType::Stream : EntryType::Storage;
        n.size = leaf ? size : 0;
        nodes_.push_back(n);
        // Nodes are referred to by index because push_back may move the whole table.
        found = nodes_.size() - 1;
        nodes_[parent].children.push_back(found);
      }
      parent = found;
    }
    return parent;
  }
  // Makes a balanced tree of the sorted children [lo, hi); returns its root.
  uint32_t Balance(const std::vector<size_t>& kids, size_t lo, size_t hi) {
    if (lo >= hi) return kFree;
    // The middle child becomes the parent of both halves: of A, B and C, B gets A on its left and
    // C on its right.
    size_t mid = (lo + hi) / 2;
    uint32_t l = Balance(kids, lo, mid), r = Balance(kids, mid + 1, hi);
    nodes_[kids[mid]].left = l;
    nodes_[kids[mid]].right = r;
    return uint32_t(kids[mid]);
  }

  std::vector<Node> nodes_;
};

}  // namespace

void CompoundFileWriter::AddStream(const std::u16string& path, std::vector<uint8_t> bytes) {
  // A second stream with the same path replaces the first.
  streams_[path] = std::move(bytes);
}

void CompoundFileWriter::SetClassId(const std::u16string& storagePath, const uint8_t (&clsid)[16]) {
  std::array<uint8_t, 16>& c = classIds_[storagePath];
  std::copy(std::begin(clsid), std::end(clsid), c.begin());
}

std::vector<uint8_t> CompoundFileWriter::Build() {
  Layout layout(streams_, classIds_);
  std::vector<Node>& nodes = layout.Nodes();
  // Build may run more than once, and places from an earlier run would no longer hold.
  placements_.clear();

  // Sector budget: big streams, mini stream, mini FAT, directory, FAT, DIFAT.
  uint32_t big = 0, miniSectors = 0;
  for (const Node& n : nodes) {
    if (n.type != EntryType::Stream) continue;
    if (n.size >= kCutoff)
      big += Ceil(n.size, kSector);
    else
      miniSectors += Ceil(n.size, kMini);
  }
  // A stream of 100 bytes takes 2 mini sectors, or 128 bytes, and so one sector of the mini
  // stream.
  uint32_t miniStreamSectors = Ceil(uint64_t(miniSectors) * kMini, kSector);
  uint32_t miniFatSectors = Ceil(uint64_t(miniSectors) * 4, kSector);
  uint32_t dirSectors = Ceil(uint64_t(nodes.size()) * 128, kSector);
  uint32_t nonFat = big + miniStreamSectors + miniFatSectors + dirSectors;
  uint32_t fatSectors = 1, difatSectors = 0;
  // The FAT also has entries for its own sectors and those of the DIFAT, so it grows until
  // everything fits. With 127 other sectors one FAT sector is enough (128 entries); with 128 it
  // takes two.
  while (true) {
    // The header lists the first 109 FAT sectors and each DIFAT sector 127 more, so 110 need one
    // DIFAT sector and 237 need two.
    difatSectors = fatSectors > 109 ? Ceil(fatSectors - 109, 127) : 0;
    if (uint64_t(nonFat) + fatSectors + difatSectors <= uint64_t(fatSectors) * 128) break;
    ++fatSectors;
  }
  uint32_t total = nonFat + fatSectors + difatSectors;
  std::vector<uint32_t> fat(size_t(fatSectors) * 128, kFree);
  std::vector<uint32_t> miniFat(size_t(miniFatSectors) * 128, kFree);
  // The extra sector is the header. The zero fill also pads the tail of each stream's last sector.
  std::vector<uint8_t> out(size_t(total + 1) * kSector, 0);
  auto sectorAt = [](uint32_t s) { return size_t(s + 1) * kSector; };
  auto chain = [&](std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
    // Three sectors from 5 on give 5 to 6, 6 to 7 and 7 to the end mark.
    for (uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : kEnd;
  };

  uint32_t next = 0, nextMini = 0;
  std::vector<uint8_t> miniStream(size_t(miniStreamSectors) * kSector, 0);
  for (Node& n : nodes) {
    // An empty stream gets no sector and no placement, and its start stays the end mark.
    if (n.type != EntryType::Stream || n.size == 0) continue;
    const std::vector<uint8_t>& data = streams_.at(n.path);
    if (n.size >= kCutoff) {
      uint32_t count = Ceil(n.size, kSector);
      n.start = next;
      chain(fat, next, count);
      std::memcpy(out.data() + sectorAt(next), data.data(), data.size());
      placements_[n.path] = {false, next};
      next += count;
    } else {
      uint32_t count = Ceil(n.size, kMini);
      n.start = nextMini;
      chain(miniFat, nextMini, count);
      std::memcpy(miniStream.data() + size_t(nextMini) * kMini, data.data(), data.size());
      placements_[n.path] = {true, nextMini};
      nextMini += count;
    }
  }
  Node& root = nodes[0];
  if (miniStreamSectors) {
    root.start = next;
    // Counted in whole mini sectors, not in full sectors: 2 of them give 128.
    root.size = miniSectors * kMini;
    chain(fat, next, miniStreamSectors);
    std::memcpy(out.data() + sectorAt(next), miniStream.data(), miniStream.size());
    next += miniStreamSectors;
  }
  uint32_t firstMiniFat = miniFatSectors ? next : kEnd;
  if (miniFatSectors) {
    chain(fat, next, miniFatSectors);
    for (size_t i = 0; i < miniFat.size(); ++i) Set32(out.data() + sectorAt(next) + 4 * i, miniFat[i]);
    next += miniFatSectors;
  }
  uint32_t firstDir = next;
  chain(fat, next, dirSectors);
  // Node i has to land in entry i, because the tree links are node indices.
  for (size_t i = 0; i < nodes.size(); ++i) {
    size_t at = sectorAt(firstDir) + 128 * i;
    const Node& n = nodes[i];
    for (size_t c = 0; c < n.name.size(); ++c) Set16(out.data() + at + 2 * c, n.name[c]);
    // In bytes, with the closing zero: "Root Entry" has 10 characters and gives 22.
    Set16(out.data() + at + 64, uint16_t((n.name.size() + 1) * 2));
    out[at + 66] = uint8_t(n.type);
    out[at + 67] = 1;  // black
    Set32(out.data() + at + 68, n.left);
    Set32(out.data() + at + 72, n.right);
    Set32(out.data() + at + 76, n.child);
    std::memcpy(out.data() + at + 80, n.clsid.data(), 16);
    Set32(out.data() + at + 116, n.type == EntryType::Storage ? 0 : n.start);
    // The upper half of the size field stays zero from the fill.
    Set32(out.data() + at + 120, n.size);
  }
  // Unused slots in the last directory sector need explicit empty links, as a zero would point to
  // the root. Five nodes take two sectors, which leaves three such slots.
  for (size_t i = nodes.size(); i < size_t(dirSectors) * 4; ++i) {
    size_t at = sectorAt(firstDir) + 128 * i;
    Set32(out.data() + at + 68, kFree);
    Set32(out.data() + at + 72, kFree);
    Set32(out.data() + at + 76, kFree);
  }
  next += dirSectors;
  uint32_t firstFat = next;
  // The sectors of the FAT and DIFAT are marked as such instead of being chained.
  for (uint32_t i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSect;
  next += fatSectors;
  uint32_t firstDifat = difatSectors ? next : kEnd;
  for (uint32_t i = 0; i < difatSectors; ++i) fat[next + i] = kDifSect;
  // Written only now that every part has entered its chain or marks.
  for (size_t i = 0; i < fat.size(); ++i) Set32(out.data() + sectorAt(firstFat) + 4 * i, fat[i]);

  // Header.
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(out.data(), sig, 8);
  Set16(out.data() + 24, 0x3E);
  Set16(out.data() + 26, 3);
  Set16(out.data() + 28, 0xFFFE);
  Set16(out.data() + 30, 9);
  Set16(out.data() + 32, 6);
  Set32(out.data() + 44, fatSectors);
  Set32(out.data() + 48, firstDir);
  Set32(out.data() + 56, kCutoff);
  Set32(out.data() + 60, firstMiniFat);
  Set32(out.data() + 64, miniFatSectors);
  Set32(out.data() + 68, firstDifat);
  Set32(out.data() + 72, difatSectors);
  for (uint32_t i = 0; i < 109; ++i) Set32(out.data() + 76 + 4 * i, i < fatSectors ? firstFat + i : kFree);
  for (uint32_t d = 0; d < difatSectors; ++d) {
    size_t at = sectorAt(firstDifat + d);
    for (uint32_t i = 0; i < 127; ++i) {
      // Numbering goes on after the header's 109: the second DIFAT sector starts with FAT sector
      // 109 + 127 = 236.
      uint32_t k = 109 + d * 127 + i;
      Set32(out.data() + at + 4 * i, k < fatSectors ? firstFat + k : kFree);
    }
    // The last four bytes of the sector link to the next one.
    Set32(out.data() + at + 508, d + 1 < difatSectors ? firstDifat + d + 1 : kEnd);
  }
  return out;
}

bool CompoundFileWriter::Save(const std::string& path) {
  // Comes before the file is opened, so that an exception while building leaves an existing file
  // untouched.
  std::vector<uint8_t> bytes = Build();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

}  // namespace platform::storage
