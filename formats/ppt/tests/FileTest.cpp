// The persist directory, the chain of user edits and the file they open: as
// the readers find them, and as an incremental save appends them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "formats/ppt/File.h"
#include "formats/ppt/PersistDirectory.h"
#include "formats/ppt/RecordTree.h"
#include "formats/ppt/RecordTypes.h"
#include "formats/ppt/UserEdit.h"
#include "formats/ppt/tests/PptBytes.h"

using namespace formats::ppt;
using namespace ppt_bytes;
using platform::base::Le32;
using platform::base::Set32;

namespace {

// The document container (persist id 1) and two slides.
std::map<uint32_t, Bytes> FirstEdit() {
  // As BuildDocument lays it out, the records take 64, 40 and 40 bytes and start at 0, 64 and 104.
  // The directory follows at 144, the user edit at 176, and the stream ends at 212. The slides
  // differ in fill byte.
  return {{1, Cont(0x03E8, {Rec(0x03E9, Bytes(40, 0), 1, 1), Rec(0x03EA, {})})},
          {2, Cont(0x03EE, {Rec(0x03EF, Bytes(24, 2))})},
          {3, Cont(0x03EE, {Rec(0x03EF, Bytes(24, 3))})}};
}

// The check is not fatal: a missing id fails the test but still returns 0, which is also the true
// offset of the document container, so read the printed id first.
uint32_t OffsetOf(const File& f, uint32_t persistId) {
  uint32_t offset = 0;
  EXPECT_TRUE(f.Persist().Find(persistId, offset)) << persistId;
  return offset;
}

Bytes StreamOf(const File& f, const std::u16string& name) {
  Bytes out;
  EXPECT_TRUE(f.Root()->ReadRootStream(name, out));
  return out;
}

}  // namespace

// An entry is a word with the count in its upper 12 bits and the first id in the lower 20,
// followed by one offset per id. Directories are appended newest first, so the first match for an
// id has to be the current one.
TEST(PersistDirectory, FirstEntryWinsAndACutEntryEndsTheWalk) {
  PersistDirectory d;
  Bytes newest = U32s({(1u << 20) | 2, 500});                            // id 2
  Bytes oldest = U32s({(3u << 20) | 1, 100, 200, 300, (1u << 20) | 9});  // ids 1-3, then a cut entry
  d.Append(newest.data(), newest.size());
  d.Append(oldest.data(), oldest.size());
  uint32_t offset = 0;
  // Id 2 is in both directories, with 500 in the newer and 200 in the older; ids 1 and 3 come from
  // the older one alone.
  for (auto [id, want] : {std::pair{2u, 500u}, {1u, 100u}, {3u, 300u}}) {
    EXPECT_TRUE(d.Find(id, offset));
    EXPECT_EQ(offset, want) << id;
  }
  EXPECT_FALSE(d.Find(9, offset));
  // Two words from the newest and five from the oldest: the header of the cut entry is counted
  // although its id 9 cannot be found.
  EXPECT_EQ(d.WordCount(), 7u);
}

TEST(PersistDirectory, TheWrittenAtomReadsBackInRunsOfConsecutiveIds) {
  // Ids 1-3 and 7, then 4096 ids in a row: more than one entry holds.
  std::vector<std::pair<uint32_t, uint32_t>> entries = {{1, 10}, {2, 20}, {3, 30}, {7, 70}};
  // The ids run from 100 to 4195. A 12-bit count stops at 4095, so the writer has to split this
  // run and put id 4195 in an entry of its own.
  for (uint32_t id = 100; id < 100 + 4096; ++id) entries.emplace_back(id, id * 4);
  Bytes atom = PersistDirectoryAtom(entries);
  size_t used = 0;
  std::optional<Node> r = Parse(atom.data(), atom.size(), used, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, rt::kPersistDirectoryAtom);
  EXPECT_EQ(r->verInst, 0);
  PersistDirectory d;
  // Only the body goes in: the 8-byte record header is not part of the directory's words.
  d.Append(r->body.data(), r->body.size());
  // One header word plus the offsets for each entry: ids 1-3, id 7, ids 100-4194 and id 4195, 4104
  // words in all.
  EXPECT_EQ(d.WordCount(), (1u + 3) + (1 + 1) + (1 + 4095) + (1 + 1));
  for (auto [id, want] : entries) {
    uint32_t offset = 0;
    ASSERT_TRUE(d.Find(id, offset)) << id;
    EXPECT_EQ(offset, want) << id;
  }
  uint32_t offset = 0;
  // Id 4 lies in the gap after the first run and 4196 is one past the last, so a run read one id
  // too far would show up here.
  EXPECT_FALSE(d.Find(4, offset));
  EXPECT_FALSE(d.Find(100 + 4096, offset));
}

// The second edit holds slide 2 alone, so the other objects must come from the first edit's
// directory. The new slide is at 212, past the first user edit at 176, while slide 3 stays at 104.
TEST(File, NewestEditWinsInAFileSavedInSteps) {
  std::map<uint32_t, Bytes> second = {{2, Cont(0x03EE, {Rec(0x03EF, Bytes(24, 0x22))})}};
  Document d = BuildDocument({FirstEdit(), second});
  File f(CompoundFile({{u"PowerPoint Document", d.stream},
                       {u"Current User", CurrentUser(d.CurrentEdit())},
                       {u"Pictures", Bytes(16, 7)}}));
  ASSERT_TRUE(f.IsOpened()) << f.FailureText();
  EXPECT_EQ(f.GetFailure(), File::Failure::None);
  EXPECT_TRUE(f.Problems().empty());
  EXPECT_EQ(f.EditCount(), 2);
  EXPECT_FALSE(f.WasRecovered());
  EXPECT_EQ(f.CurrentUser().offsetToCurrentEdit, d.editOffsets[1]);
  EXPECT_EQ(f.CurrentUser().headerToken, File::kTokenPlain);
  EXPECT_EQ(f.LastUserEdit().offsetLastEdit, 0u);  // the walk ends at the first edit
  // Zero is a real offset here: the map is walked in id order, so the document container is the
  // first thing in the stream.
  EXPECT_EQ(f.DocumentOffset(), 0u);
  EXPECT_GT(OffsetOf(f, 2), d.editOffsets[0]);  // the second edit's slide
  EXPECT_LT(OffsetOf(f, 3), d.editOffsets[0]);  // kept from the first
  ASSERT_NE(f.Document(), nullptr);
  EXPECT_EQ(f.Document()->Size(), d.stream.size());
  ASSERT_NE(f.Pictures(), nullptr);
  EXPECT_EQ(f.Pictures()->Size(), 16u);
  EXPECT_EQ(f.DocumentSummary(), nullptr);
}

TEST(File, ADamagedChainIsToldAndTheEditsAreFoundByAScan) {
  Document d = BuildDocument({FirstEdit(), {{2, Cont(0x03EE, {})}}});
  // The newest edit's offsetLastEdit points at itself.
  uint32_t at = d.editOffsets[1] + 8 + 8;
  // The first 8 bytes skipped are the record header, the next 8 are the fields before
  // offsetLastEdit. The first edit can then no longer be reached by following links.
  Set32(d.stream.data() + at, d.editOffsets[1]);
  File f(PptFile(d));
  ASSERT_TRUE(f.IsOpened()) << f.FailureText();
  EXPECT_TRUE(f.WasRecovered());
  EXPECT_EQ(f.EditCount(), 2);
  // The order matters: the loop is told first, as major, then the scan's result, as minor. The one
  // further edit is the first edit, which the chain had lost.
  ASSERT_EQ(f.Problems().size(), 2u);
  EXPECT_TRUE(f.Problems()[0].major);
  EXPECT_NE(f.Problems()[0].text.find("loops back to offset"), std::string::npos);
  EXPECT_FALSE(f.Problems()[1].major);
  EXPECT_NE(f.Problems()[1].text.find("found 1 further edit(s)"), std::string::npos);
  EXPECT_GT(OffsetOf(f, 2), d.editOffsets[0]);  // the newest edit still wins
}

TEST(File, FilesThatAreNotPresentationsSayWhy) {
  Document good = BuildDocument({FirstEdit()});
  auto withCurrentUser = [&](Bytes cu, Bytes document) {
    return CompoundFile({{u"PowerPoint Document", document}, {u"Current User", cu}});
  };
  Bytes ppt95CurrentUser = U32s({7, 0, 0});
  // Twelve bytes are cut to eleven. This must be told apart from the ten zero bytes used further
  // down, which count as damage and not as an older format.
  ppt95CurrentUser.resize(11);
  // The directory names no document container.
  Document noDocument = BuildDocument({{{2, Cont(0x03EE, {})}}});
  struct Case {
    const char* name;
    Bytes file;
    File::Failure failure;
    const char* text;
    // Rows that leave this out expect no problems. Only the edit outside the stream expects two:
    // 900000 is past the end, and the stream is cut at the first user edit, so a scan finds none
    // either.
    size_t problems = 0;
  } cases[] = {
      {"not a compound file", Bytes(600, 'x'), File::Failure::NotCompoundFile, "not an OLE compound file"},
      {"no document stream", CompoundFile({{u"Book", Bytes(8, 0)}}), File::Failure::NotPowerPoint,
       "no \"PowerPoint Document\" stream"},
      {"PowerPoint 4", CompoundFile({{u"PP40", Bytes(8, 0)}}), File::Failure::OlderFormat, "PowerPoint 95"},
      {"no Current User", CompoundFile({{u"PowerPoint Document", good.stream}}), File::Failure::NotPowerPoint,
       "no \"Current User\" stream"},
      {"encrypted", withCurrentUser(CurrentUser(good.CurrentEdit(), File::kTokenEncrypted), good.stream),
       File::Failure::Encrypted, "encrypted"},
      {"unknown token", withCurrentUser(CurrentUser(good.CurrentEdit(), 0x12345678), good.stream),
       File::Failure::NotPowerPoint, "unknown token 0x12345678"},
      {"PowerPoint 95 Current User", withCurrentUser(ppt95CurrentUser, good.stream), File::Failure::OlderFormat,
       "PowerPoint 95"},
      {"Current User shorter than its header", withCurrentUser(Bytes(10, 0), good.stream),
       File::Failure::Damaged, "shorter than its header"},
      {"edit outside the stream, none to recover",
       withCurrentUser(CurrentUser(900000), Bytes(good.stream.begin(), good.stream.begin() + good.editOffsets[0])),
       File::Failure::Damaged, "no readable user edit", 2},
      {"no document container", PptFile(noDocument), File::Failure::Damaged, "gives no document container"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f(c.file);
    EXPECT_FALSE(f.IsOpened());
    EXPECT_EQ(f.GetFailure(), c.failure);
    EXPECT_NE(f.FailureText().find(c.text), std::string::npos) << f.FailureText();
    EXPECT_EQ(f.Problems().size(), c.problems);
    EXPECT_EQ(f.Document(), nullptr);
  }
  // A path that does not exist is its own failure, distinct from bytes that are not a compound
  // file.
  File missing(std::string("/nonexistent/deck.ppt"));
  EXPECT_EQ(missing.GetFailure(), File::Failure::NotFound);
}

// An incremental save appends the changed records, a directory for them
// and a user edit, and points "Current User" at it: the file reads back
// with the new records winning and the old ones kept.
TEST(UserEdit, AnIncrementalSaveReadsBack) {
  Document d = BuildDocument({FirstEdit()});
  File before(PptFile(d));
  ASSERT_TRUE(before.IsOpened()) << before.FailureText();
  // These are copies, so the save below edits them while before keeps the old state to compare
  // with.
  Bytes doc = StreamOf(before, kDocumentStream), user = StreamOf(before, kCurrentUserStream);
  uint32_t lastEditOffset = before.CurrentUser().offsetToCurrentEdit;
  size_t used = 0;
  std::optional<Node> lastEdit = Parse(doc.data() + lastEditOffset, doc.size() - lastEditOffset, used, 0);
  ASSERT_TRUE(lastEdit);

  std::vector<std::pair<uint32_t, uint32_t>> entries;
  for (auto [id, record] : {std::pair{2u, Cont(0x03EE, {Rec(0x03EF, Bytes(24, 0x77))})},
                            {4u, Cont(0x03EE, {Rec(0x03EF, Bytes(24, 0x44))})}}) {
    // The offset is taken before the record is inserted, so it names the record's first byte: 212
    // for slide 2 and 252 for slide 4.
    entries.emplace_back(id, uint32_t(doc.size()));
    doc.insert(doc.end(), record.begin(), record.end());
  }
  // Taken after the records and before the append, this is where the new directory must start, at
  // 292. Its two entries, as ids 2 and 4 are not consecutive, put the user edit at 316.
  size_t directoryAt = doc.size();
  uint32_t editOffset = AppendUserEdit(doc, entries, *lastEdit, lastEditOffset, 12);
  SetCurrentEdit(user, editOffset);

  File after(CompoundFile({{u"PowerPoint Document", doc}, {u"Current User", user}}));
  ASSERT_TRUE(after.IsOpened()) << after.FailureText();
  EXPECT_EQ(after.EditCount(), 2);
  EXPECT_EQ(after.CurrentUser().offsetToCurrentEdit, editOffset);
  EXPECT_EQ(OffsetOf(after, 2), entries[0].second);
  EXPECT_EQ(OffsetOf(after, 4), entries[1].second);
  // Slide 3 and the document container are not in the new directory, so they are found only if the
  // new edit links back to the old one.
  EXPECT_EQ(OffsetOf(after, 3), OffsetOf(before, 3));
  EXPECT_EQ(after.DocumentOffset(), before.DocumentOffset());
  // The new edit: the old one's record with its links and seed changed.
  std::optional<Node> edit = Parse(doc.data() + editOffset, doc.size() - editOffset, used, 0);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->type, rt::kUserEditAtom);
  ASSERT_EQ(edit->body.size(), lastEdit->body.size());
  EXPECT_EQ(Le32(edit->body.data() + 8), lastEditOffset);
  EXPECT_EQ(Le32(edit->body.data() + 12), directoryAt);
  EXPECT_EQ(Le32(edit->body.data() + 16), 1u);  // the document's persist id, as it was
  // The seed was 10 in the built document, so 12 shows that the given value was written.
  EXPECT_EQ(Le32(edit->body.data() + 20), 12u);

  // Without a new seed the old one stays.
  Bytes again = doc;
  uint32_t next = AppendUserEdit(again, {{2, entries[0].second}}, *edit, editOffset, std::nullopt);
  // This reads the raw stream, so the 8-byte record header is added to the field's offset; the
  // reads above started at the parsed body.
  EXPECT_EQ(Le32(again.data() + next + 8 + 20), 12u);

  // Records too short to carry the links are refused.
  Node shortEdit = Atom(rt::kUserEditAtom, Bytes(kMinUserEdit - 1, 0));
  // One byte under the minimum, as are the 19 bytes of "Current User" below, so both limits are
  // tested at their edge.
  EXPECT_THROW(AppendUserEdit(again, entries, shortEdit, 0, std::nullopt), std::length_error);
  Bytes shortUser(19, 0);
  EXPECT_THROW(SetCurrentEdit(shortUser, 0), std::length_error);
}
