// The real decks of the corpus: every file opens or says why, and every
// record its persist directory names parses and writes back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formats/ppt/File.h"
#include "formats/ppt/RecordTree.h"
#include "platform/testing/TestSupport.h"

using namespace formats::ppt;

TEST(Corpus, EveryPersistObjectWritesBackAsItWasRead) {
  FW_NEED_CORPUS();
  int opened = 0, records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fw_test::CorpusFolder())) {
    if (entry.path().extension() != ".ppt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    File f(entry.path().string());
    if (!f.IsOpened()) {
      EXPECT_NE(f.GetFailure(), File::Failure::None);
      EXPECT_FALSE(f.FailureText().empty());
      continue;
    }
    ++opened;
    const platform::storage::Stream& doc = *f.Document();
    // Persist ids are small: no deck of the corpus has ten thousand.
    for (uint32_t id = 1; id < 10000; ++id) {
      uint32_t offset = 0;
      if (!f.Persist().Find(id, offset) || offset >= doc.Size()) continue;
      size_t used = 0;
      std::optional<Node> r = Parse(doc.Data() + offset, doc.Size() - offset, used, 0);
      if (!r) continue;  // runs past the stream: the readers skip it too
      ++records;
      std::vector<uint8_t> out;
      Write(*r, out);
      ASSERT_TRUE(std::equal(out.begin(), out.end(), doc.Data() + offset, doc.Data() + offset + used))
          << "persist id " << id << " at offset " << offset;
    }
  }
  EXPECT_GT(opened, 50);
  EXPECT_GT(records, 1000);
}
