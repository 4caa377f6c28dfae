// The readers below the document: byte reader, persist directory (the
// reader's error for a missing id), OfficeArt property tables, unknown
// record types and the record dump. The record tree and the table of
// record types are tested with the record library, in formats/ppt.
#include <gtest/gtest.h>

#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PersistDirectory.h"
#include "converter/reader/RecordDump.h"
#include "converter/reader/UnknownRecord.h"
#include "converter/reader/tests/PptBuilder.h"

using namespace pptfix;

TEST(GStream, ShortReadsGiveZeroAndTheLastByteWrapsAndEnds) {
  const uint8_t bytes[] = {0x34, 0x12, 0x56};
  GStream s(bytes, 3);
  EXPECT_EQ(s.ReadUInt16(), 0x1234);
  EXPECT_EQ(s.ReadUInt16(), 0);  // only one byte left: nothing moves
  EXPECT_EQ(s.GetPosition(), 2u);
  EXPECT_FALSE(s.IsEOF());
  EXPECT_EQ(s.BytesLeft(), 1u);
  EXPECT_EQ(s.ReadUInt8(), 0x56);
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.BytesLeft(), 0u);
  EXPECT_EQ(s.ReadUInt8(), 0);
  EXPECT_EQ(s.ReadUInt32(), 0u);
}

TEST(GStream, PositionAndSkipBack) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  GStream s(bytes, 5);
  s.SetPosition(7);  // modulo the size
  EXPECT_EQ(s.GetPosition(), 2u);
  EXPECT_EQ(s.SkipBack(2), 2u);  // not smaller than the position: stays
  EXPECT_EQ(s.SkipBack(1), 1u);
  EXPECT_EQ(s.ReadUInt32(), 0x05040302u);
  GStream empty(nullptr, 0);
  empty.SetPosition(3);
  EXPECT_EQ(empty.ReadUInt8(), 0);
}

TEST(PersistDirectory, FirstEntryWinsAndMissingIdsThrow) {
  formats::ppt::PersistDirectory entries;
  Bytes newest = U32s({(1u << 20) | 2, 500});                            // id 2
  Bytes oldest = U32s({(3u << 20) | 1, 100, 200, 300, (1u << 20) | 9});  // ids 1-3, then a cut entry
  entries.Append(newest.data(), newest.size());
  entries.Append(oldest.data(), oldest.size());
  PersistDirectory d(entries);
  EXPECT_EQ(d.GetOffSet(2), 500u);
  EXPECT_EQ(d.GetOffSet(1), 100u);
  EXPECT_EQ(d.GetOffSet(3), 300u);
  try {
    d.GetOffSet(9);  // its entry is cut short: the walk ends
    FAIL();
  } catch (WException& e) {
    EXPECT_EQ(e.GetMessage(), "Persit Directory Entry not found !");
    EXPECT_EQ(e.GetReason(), "Size of PersDir: 7.");
    EXPECT_NE(e.GetStack().find("PersistDirectory::GetOffSet"), std::string::npos);
  }
}

namespace {

Bytes Property(uint16_t word, uint32_t value) {
  Bytes b;
  Put16(b, word);
  Put32(b, value);
  return b;
}

}  // namespace

TEST(HashTable, BucketsComplexDataAndTheArrayLengthRule) {
  Bytes name = Utf16(u"Pic 1");
  Bytes array = {2, 0, 2, 0, 0xF0, 0xFF};  // element size 0xFFF0: the header is not counted
  Bytes elements = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  Bytes body = Cat({Property(0x007F, 1), Property(0x0181, 2), Property(0x8000 | 896, uint32_t(name.size())),
                    Property(0x8000 | 0x0145, 12), name, array, elements});
  HashTable t;
  t.Read(body.data(), body.size(), 4);
  ASSERT_NE(t.GetEntry(385), nullptr);
  EXPECT_EQ(t.GetEntry(385)->GetValue(), 2u);
  EXPECT_EQ(t.GetEntry(127)->GetValue(), 1u);
  EXPECT_EQ(t.GetEntry(5), nullptr);
  HashTableEntry* vertices = t.GetEntry(0x0145);
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->GetComplexData().size(), 18u);
  IMSOArray a(*vertices);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetElements(), elements);
  IMSOArray n(*t.GetEntry(896));
  EXPECT_EQ(n.GetCount(), 5);
  EXPECT_EQ(n.GetElements(), name);
  // A copy holds its own entries.
  HashTable copy(t);
  EXPECT_EQ(copy.EntryCount(), 4);
  EXPECT_NE(copy.GetEntry(896), t.GetEntry(896));
  EXPECT_EQ(copy.GetEntry(896)->GetComplexData(), name);
}

TEST(HashTable, CountsBeyondTheBodyOrTheTableAreCut) {
  Bytes body = Cat({Property(0x8004, 1000000), Property(0x0005, 7)});  // complex data far past the body
  HashTable t;
  t.Read(body.data(), body.size(), 4095);
  EXPECT_EQ(t.EntryCount(), 2);
  EXPECT_TRUE(t.GetEntry(4)->GetComplexData().empty());
  Bytes many;
  for (int i = 0; i < 450; ++i) many = Cat({many, Property(uint16_t(i), uint32_t(i))});
  HashTable big;
  big.Read(many.data(), many.size(), 450);
  EXPECT_EQ(big.EntryCount(), int(HashTable::kMaxProperties));
}

TEST(IMSOArray, ShadeColoursAndRatios) {
  HashTableEntry e(0x0197, 0);
  e.SetComplex(true);
  e.SetComplexData(Cat({Bytes{2, 0, 2, 0, 8, 0}, U32s({0x00FF0000, 0x8000, 0x000000FF, 0x10000})}));
  IMSOArray a(e);
  EXPECT_EQ(a.GetShadeColor(0), 0x00FF0000u);
  EXPECT_EQ(a.GetShadeRatio(0), 128);
  EXPECT_EQ(a.GetShadeColor(1), 0xFFu);
  EXPECT_EQ(a.GetShadeRatio(1), 255);
  EXPECT_EQ(a.GetShadeColor(7), 0u);  // past the elements
}

// The table and its names are the record library's (formats/ppt); a type
// it does not name is an unknown record to the reader.
TEST(RecordTypes, UnknownTypesAreThoseTheTableDoesNotName) {
  struct Row {
    uint16_t code;
    bool known;
  };
  for (const Row& r : {Row{rt::kUserEditAtom, true}, Row{0x100D, true}, Row{rt::kOfficeArtFBSE, true},
                       Row{rt::kGuideAtom_2EEB, true}, Row{0x0000, false}, Row{0x1234, false},
                       Row{0xFFFF, false}}) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(UnknownRecord::IsUnknown(r.code), !r.known);
  }
}

TEST(RecordDump, NestedRecordsAndDamage) {
  Bytes bytes =
      Cat({Cont(0x03E8, {Rec(0x03E9, Bytes(40, 0), 1, 1), Rec(0x03EA, {})}), Rec(0x0FF5, Bytes(4, 0))});
  bytes.push_back(0xAA);
  std::string dump = DumpRecords(bytes.data(), bytes.size());
  EXPECT_EQ(dump,
            "@0 0x03E8 DocumentContainer ins 0 len 56\n"
            "  @8 0x03E9 DocumentAtom ins 1 len 40\n"
            "  @56 0x03EA EndDocumentAtom ins 0 len 0\n"
            "@64 0x0FF5 UserEditAtom ins 0 len 4\n"
            "@76 1 leftover bytes\n");
  Bytes bad = Rec(0x03E8, Rec(0x0FBA, Bytes(2, 0)), 0, 0xF);
  bad[8 + 4] = 99;  // the inner record claims more than its parent holds
  EXPECT_NE(DumpRecords(bad.data(), bad.size()).find("0x0FBA CString ins 0 len 99 ! runs past its parent"),
            std::string::npos);
}
