/*
 * Checks clips assembled from segments of files: editing rearranges the segments, while writing
 * goes to scratch files and leaves the user's files unchanged. The tests compare a clip's full
 * contents with the expected text and count the "scw" files in the test folder to see when scratch
 * files appear and vanish. One test covers the registry's limit on open files during a batch.
 */
#include <gtest/gtest.h>

#include "narration/CScratchClip.h"
#include "narration/tests/NarrationTestSupport.h"

using namespace narrtest;

namespace {

// Also checks that Read delivers the whole length, so a short read fails here and not just in the
// text comparison.
std::string ReadAll(const CClip& clip) {
  std::string s(size_t(clip.length), '\0');
  EXPECT_EQ(clip.Read(s.data(), 0, s.size()), s.size());
  return s;
}

class ClipStoreTest : public NarrationTest {
protected:
  fs::path Source(const std::string& name, const std::string& bytes) {
    fs::path p = dir / name;
    WriteBytes(p, bytes);
    return p;
  }
};

TEST_F(ClipStoreTest, MissingOrEmptyFileOpensAsEmptyClip) {
  CScratchClip missing, empty;
  EXPECT_TRUE(missing.Open((dir / "none.wav").string()));
  EXPECT_TRUE(empty.Open(Source("empty.wav", "").string()));
  EXPECT_EQ(missing.length, 0);
  EXPECT_TRUE(empty.Segments().empty());
}

TEST_F(ClipStoreTest, EditsRearrangeSegmentsAndWritesCopyTheUsersFile) {
  const fs::path a = Source("a.bin", "0123456789");
  const fs::path b = Source("b.bin", "abcdefghij");
  CScratchClip clip;
  clip.Open(a.string());

  // Three segments pasted inside one: it splits once, the three in order.
  CScratchClip three;
  three.AppendFileContents(b.string(), 0, 2, true);
  three.AppendFileContents(b.string(), 5, 7, true);
  three.AppendFileContents(a.string(), 9, 10, true);
  ASSERT_TRUE(clip.PasteClip(three, 4));
  EXPECT_EQ(ReadAll(clip), "0123abfg9456789");
  ASSERT_EQ(clip.Segments().size(), 5u);
  // The front piece has 4 bytes and the pasted ones 2, 2 and 1, so the rest of the split segment
  // starts at 9.
  EXPECT_EQ(clip.Segments()[4]->ClipPosition(), 9);

  // Cut across segment borders, paste back elsewhere.
  auto cut = clip.Cut(3, 7);
  // Takes "3" from the front piece, all of "ab" and the "f" of "fg", leaving "g" as a shortened
  // segment.
  EXPECT_EQ(ReadAll(*cut), "3abf");
  EXPECT_EQ(ReadAll(clip), "012g9456789");
  clip.PasteClip(*cut, clip.length);
  EXPECT_EQ(ReadAll(clip), "012g94567893abf");

  // Writing over the user's bytes goes into a scratch copy.
  const size_t before = CountFiles(dir, "scw");
  EXPECT_EQ(clip.Write("XY", 1, 2), 2u);
  EXPECT_EQ(ReadAll(clip).substr(0, 4), "0XYg");
  EXPECT_EQ(ReadBytes(a), "0123456789");
  EXPECT_EQ(ReadBytes(b), "abcdefghij");
  EXPECT_EQ(CountFiles(dir, "scw"), before + 1);

  // Deleting everything drops every segment and the scratch file with it.
  ASSERT_TRUE(clip.Delete(0, -1));
  // The cut clip is released before counting, so its segments cannot be what keeps a scratch file.
  cut.reset();
  EXPECT_EQ(clip.length, 0);
  EXPECT_TRUE(clip.Segments().empty());
  EXPECT_EQ(CountFiles(dir, "scw"), before);
  EXPECT_TRUE(fs::exists(a));
}

TEST_F(ClipStoreTest, AppendedWritesGrowOneScratchFileAndInsertSplits) {
  CScratchClip clip;
  EXPECT_EQ(clip.Write("hello", 0, 5), 5u);
  EXPECT_EQ(clip.Write(" world", 5, 6), 6u);
  // The second write starts at 5, exactly where the first ended, so it extends the same segment.
  EXPECT_EQ(clip.Segments().size(), 1u);
  // Inserting at 6 splits "hello world" after the space. The inserted bytes get a scratch file of
  // their own, hence the two counted below.
  EXPECT_EQ(clip.Insert("big ", 6, 4), 4u);
  EXPECT_EQ(ReadAll(clip), "hello big world");
  EXPECT_EQ(CountFiles(dir, "scw"), 2u);
}

TEST_F(ClipStoreTest, SharedScratchFileIsCopiedBeforeEitherHolderWrites) {
  CScratchClip clip;
  clip.Write("abcdef", 0, 6);
  CClipFile* file = clip.Segments()[0]->File();
  ASSERT_TRUE(file->IsWritable());
  auto clone = clip.Clone();
  // The clone shares the file, so a write through either clip would change both; the file stops
  // being writable.
  EXPECT_FALSE(file->IsWritable());
  EXPECT_TRUE(clip.Equals(*clone));
  clone->Write("Z", 0, 1);
  EXPECT_EQ(ReadAll(clip), "abcdef");
  EXPECT_EQ(ReadAll(*clone), "Zbcdef");

  auto again = clip.Clone();
  EXPECT_TRUE(clip.Equals(*again));
  // Drops the last byte, "f", so the lengths differ, 5 against 6.
  again->Delete(5, 6);
  EXPECT_FALSE(clip.Equals(*again));
}

TEST_F(ClipStoreTest, BatchKeepsAtMostTenFilesOpen) {
  std::vector<std::unique_ptr<CScratchClip>> clips;
  for (int i = 0; i < 11; ++i) {
    clips.push_back(std::make_unique<CScratchClip>());
    clips.back()->Open(Source("f" + std::to_string(i), "x").string());
  }
  CClipFileRegistry& registry = CClipFileRegistry::GetRegistry();
  registry.BeginBatch();
  char c;
  for (auto& clip : clips) ASSERT_EQ(clip->Read(&c, 0, 1), 1u);
  // Reading the eleventh file closes the first one read; the second is still open, which makes
  // ten.
  EXPECT_FALSE(clips[0]->Segments()[0]->File()->IsOpen());
  EXPECT_TRUE(clips[1]->Segments()[0]->File()->IsOpen());
  EXPECT_EQ(registry.OpenCount(), 10u);
  registry.EndBatch();
  EXPECT_EQ(registry.OpenCount(), 0u);
}

TEST_F(ClipStoreTest, WriteToFileCopiesTheRange) {
  CScratchClip clip;
  clip.Open(Source("s", std::string(10000, 'q') + "tail").string());
  // The clip has 10004 bytes and -1 means up to the end, so two "q" and the four of "tail" are
  // written.
  EXPECT_EQ(clip.WriteToFile((dir / "out").string(), 9998, -1), 6);
  EXPECT_EQ(ReadBytes(dir / "out"), "qqtail");
  EXPECT_EQ(clip.WriteToFile((dir / "no" / "out").string(), 0, -1), 0);
}

}  // namespace
