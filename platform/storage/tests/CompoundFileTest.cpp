/*
 * Builds compound files in memory with CompoundFileWriter, reads them back through CompoundFile,
 * and checks Stream's position handling on its own. The damage tests patch or cut the built bytes
 * at fixed header, FAT and directory offsets before opening them, so they depend on 512-byte
 * sectors and on where the writer places things. Contents come from Pattern, which lets a plain
 * comparison show misplaced data.
 */
#include <gtest/gtest.h>

#include "platform/base/ByteOrder.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/Stream.h"

using platform::base::Le32;
using platform::base::Set32;

using namespace platform::storage;

namespace {

// The i * 7 term repeats every 256 bytes, so alone it would make all 512-byte sectors equal.
// Adding i >> 9, the sector's index, tells neighbours apart: with seed 1, byte 0 is 1 and byte 512
// is 2.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 9));
  return v;
}

// Offset of FAT entry i of a version-3 file (first FAT sector from the header).
size_t FatEntry(const std::vector<uint8_t>& b, uint32_t i) { return (Le32(b.data() + 76) + 1) * 512 + 4 * i; }

}  // namespace

TEST(CompoundFile, RoundTripsStreamsOfEverySizeAndNestedStorages) {
  CompoundFileWriter w;
  // The sizes 4095 and 4096 lie on either side of the mini stream limit. Both ObjectPool paths
  // share their storages, so seven streams give the root only six children.
  std::map<std::u16string, std::vector<uint8_t>> want = {
      {u"Current User", Pattern(46, 1)},
      {u"PowerPoint Document", Pattern(70000, 2)},
      {u"\005DocumentSummaryInformation", Pattern(4095, 3)},
      {u"Pictures", Pattern(4096, 4)},
      {u"Empty", {}},
      {u"ObjectPool/_1234/\001Ole", Pattern(20, 5)},
      {u"ObjectPool/_1234/Contents", Pattern(9000, 6)},
  };
  for (auto& [k, v] : want) w.AddStream(k, v);
  std::unique_ptr<CompoundFile> cf = CompoundFile::FromBytes(w.Build());
  for (auto& [path, bytes] : want) {
    uint32_t cur = cf->RootId();
    std::u16string rest = path;
    size_t slash;
    // Each turn steps into the storage named before the slash: ObjectPool/_1234/Contents takes two
    // turns and leaves Contents for the Find after the loop.
    while ((slash = rest.find(u'/')) != std::u16string::npos) {
      int64_t id = cf->Find(cur, rest.substr(0, slash));
      ASSERT_GE(id, 0);
      EXPECT_EQ(cf->Entry(uint32_t(id)).type, EntryType::Storage);
      cur = uint32_t(id);
      rest = rest.substr(slash + 1);
    }
    int64_t id = cf->Find(cur, rest);
    ASSERT_GE(id, 0);
    EXPECT_EQ(cf->ReadStream(uint32_t(id)), bytes);
  }
  // Names are found regardless of case; the children come in tree order.
  EXPECT_GE(cf->Find(cf->RootId(), u"powerpoint DOCUMENT"), 0);
  EXPECT_EQ(cf->Find(cf->RootId(), u"Missing"), -1);
  std::vector<uint32_t> kids = cf->Children(cf->RootId());
  ASSERT_EQ(kids.size(), 6u);
  for (size_t i = 1; i < kids.size(); ++i)
    EXPECT_LT(CompareNames(cf->Entry(kids[i - 1]).name, cf->Entry(kids[i]).name), 0);
}

TEST(CompoundFile, ReadsAFileWhoseFatNeedsADifatChain) {
  // More than 109 FAT sectors (109 x 128 x 512 bytes of data) need DIFAT.
  CompoundFileWriter w;
  // This makes 7443424 bytes, or 14538 sectors; at 128 entries a FAT sector the data alone needs
  // 114 of them, five more than the header can list.
  std::vector<uint8_t> big = Pattern(109u * 128 * 512 + 300000, 9);
  w.AddStream(u"Big", big);
  std::vector<uint8_t> bytes = w.Build();
  ASSERT_NE(Le32(bytes.data() + 68), 0xFFFFFFFEu);  // a DIFAT sector exists
  std::unique_ptr<CompoundFile> cf = CompoundFile::FromBytes(std::move(bytes));
  std::vector<uint8_t> got;
  ASSERT_TRUE(cf->ReadRootStream(u"Big", got));
  EXPECT_EQ(got, big);
}

TEST(CompoundFile, DamagedFilesGiveClearErrors) {
  CompoundFileWriter w;
  w.AddStream(u"Large", Pattern(5000, 1));
  w.AddStream(u"Small", Pattern(300, 2));
  std::vector<uint8_t> good = w.Build();
  // Placements describes the last Build, so it is read after it. Large has 5000 bytes and thus
  // starts in a regular sector, which is what FatEntry needs; Small would give a mini sector
  // number.
  uint32_t large = w.Placements().at(u"Large").startSector;

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* stream;  // stream whose read fails, or null when opening fails
    const char* message;
  };
  // Large fills ten sectors, and the cases count on them being consecutive from large. Ending the
  // chain at large + 3 leaves four sectors, 2048 of the 5000 bytes. Sector s starts at (s + 1) *
  // 512, so the cut at (large + 3) * 512 keeps large and large + 1 and drops the rest.
  std::vector<Case> cases = {
      {"no signature", [](auto& b) { b[0] = 0; }, nullptr, "not a compound file"},
      {"shorter than a header", [](auto& b) { b.resize(100); }, nullptr, "not a compound file"},
      {"bad sector shift", [](auto& b) { b[30] = 20; }, nullptr, "sector shift"},
      {"FAT sector count beyond the file", [](auto& b) { Set32(&b[44], 100000); }, nullptr, "FAT sectors"},
      {"directory outside the file", [](auto& b) { Set32(&b[48], 900); }, nullptr,
       "outside the allocation table"},
      {"looping stream chain", [&](auto& b) { Set32(&b[FatEntry(b, large + 1)], large); }, "Large", "loops"},
      {"chain that leaves the table", [&](auto& b) { Set32(&b[FatEntry(b, large + 2)], 5000); }, "Large",
       "outside the allocation table"},
      {"chain shorter than the size", [&](auto& b) { Set32(&b[FatEntry(b, large + 3)], 0xFFFFFFFE); },
       "Large", "shorter than its size"},
      {"file cut inside a stream", [&](auto& b) { b.resize((large + 3) * 512); }, "Large",
       "past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one damage from adding to the next.
    std::vector<uint8_t> b = good;
    c.damage(b);
    try {
      std::unique_ptr<CompoundFile> cf = CompoundFile::FromBytes(b);
      // Reached only when opening succeeded, which is wrong for a case without a stream. This and
      // FAIL leave the whole test, so later cases do not run after them.
      ASSERT_NE(c.stream, nullptr) << "opened";
      std::vector<uint8_t> out;
      std::u16string name(c.stream, c.stream + strlen(c.stream));
      cf->ReadRootStream(name, out);
      FAIL() << "read a damaged stream";
    } catch (const StorageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(CompoundFile, DirectoryTreeLoopsEndTheWalk) {
  CompoundFileWriter w;
  w.AddStream(u"A", Pattern(10, 1));
  w.AddStream(u"B", Pattern(10, 2));
  w.AddStream(u"C", Pattern(10, 3));
  std::vector<uint8_t> b = w.Build();
  // The header takes the first 512 bytes, hence the + 1. Root and three streams are four 128-byte
  // entries, exactly one sector, so plain offsets from dir reach them all.
  size_t dir = (Le32(b.data() + 48) + 1) * 512;
  uint32_t rootChild = Le32(b.data() + dir + 76);
  // Point the middle node's left and right back at itself and at the root.
  Set32(b.data() + dir + 128 * rootChild + 68, rootChild);
  Set32(b.data() + dir + 128 * rootChild + 72, 0);
  std::unique_ptr<CompoundFile> cf = CompoundFile::FromBytes(b);
  // Both links of the middle node now lead to entries already met, so the walk yields that node
  // alone and its former siblings are unreachable.
  EXPECT_EQ(cf->Children(cf->RootId()).size(), 1u);
}

TEST(Stream, ReadsSeeksAndClones) {
  Stream s(Pattern(10, 0));
  uint8_t buf[8];
  EXPECT_TRUE(s.Seek(6));
  EXPECT_EQ(s.Read(buf, 8), 4u);
  EXPECT_FALSE(s.Seek(-1, Stream::Origin::Begin));
  EXPECT_TRUE(s.Seek(-3, Stream::Origin::End));
  std::unique_ptr<Stream> c = s.Clone();
  // Three before the end of ten bytes is 7. The clone must stay there while s moves on to 100.
  EXPECT_EQ(c->Tell(), 7u);
  EXPECT_TRUE(s.Seek(100));
  EXPECT_EQ(s.Read(buf, 1), 0u);
  EXPECT_EQ(c->Read(buf, 1), 1u);
  // Byte 7 is 7 * 7 = 49; the earlier read left byte 6, 42, in buf[0], so a read that wrote
  // nothing would show.
  EXPECT_EQ(buf[0], Pattern(10, 0)[7]);
}
