// The memory an import needs, counted by this binary's own operator new:
// the counter itself, the generated decks the benchmark measures, and the
// bound every deck of the corpus keeps: no more than four times its size
// plus 64 MB.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/CountedImport.h"
#include "bench/GeneratedDeck.h"
#include "platform/testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMB = 1u << 20;

// Keeps the compiler from leaving out an allocation nothing reads.
void Keep(void* p) { asm volatile("" : : "g"(p) : "memory"); }

std::u16string ExportFolder() {
  std::string s = std::string(FW_TEST_BINARY_DIR) + "/export";
  return std::u16string(s.begin(), s.end());
}

template <class T>
std::vector<T*> Items(List& list) {
  std::vector<T*> out;
  for (T* item : list.Items<T>()) out.push_back(item);
  return out;
}

}  // namespace

TEST(AllocationCounter, ScopeSeesItsHighestLevelAboveWhatWasInUseBefore) {
  std::vector<char> before(5 * kMB, 1);  // in use before: not the scope's
  Keep(before.data());
  alloc_count::Scope scope;
  size_t start = alloc_count::CurrentBytes();
  {
    std::vector<char> big(3 * kMB, 1);
    Keep(big.data());
    EXPECT_GE(alloc_count::CurrentBytes(), start + 3 * kMB);
  }
  std::vector<char> small(kMB, 1);
  Keep(small.data());
  EXPECT_GE(scope.PeakBytes(), 3 * kMB);
  EXPECT_LT(scope.PeakBytes(), 4 * kMB);  // the big block was gone before the small one came
  EXPECT_GE(scope.Allocations(), 2u);
  size_t held = alloc_count::CurrentBytes() - start;
  EXPECT_GE(held, kMB);
  EXPECT_LT(held, 2 * kMB);
}

// The generated decks import whole: every slide with its title, its texts
// with their bullet information and the hyperlink of the first body text,
// with its id, address and screen tip. A deck the reader read only in part
// would make the benchmark measure nothing.
TEST(GeneratedDeck, ImportsEverySlideTextBulletAndHyperlink) {
  struct Case {
    int slides, bodyTexts;
  } cases[] = {{1, 1}, {3, 3}, {2, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slides) + " slides of " + std::to_string(c.bodyTexts) + " body texts");
    CountedImport run = ImportCounted(deckgen::BuildDeck({c.slides, c.bodyTexts}), ExportFolder());
    ASSERT_TRUE(run.presentation) << run.error;
    Presentation& p = *run.presentation;
    EXPECT_EQ(p.mainMasters.Count(), 1);
    std::vector<Slide*> slides = Items<Slide>(p.slides);
    ASSERT_EQ(slides.size(), size_t(c.slides));
    for (int i = 0; i < c.slides; ++i) {
      SCOPED_TRACE("slide " + std::to_string(i));
      Slide& s = *slides[size_t(i)];
      EXPECT_EQ(s.GetTitle(), deckgen::SlideTitle(i));
      EXPECT_EQ(s.GetMasterId(), 0x80000000u);
      std::vector<const TextBox*> texts = s.GetTexts();
      ASSERT_EQ(texts.size(), size_t(c.bodyTexts) + 2);  // the outline texts, then the text box's
      EXPECT_EQ(texts.back()->GetText(), deckgen::FreeText(i));
      std::vector<TextBox*> outline = Items<TextBox>(s.GetObjects());
      EXPECT_TRUE(!outline[0]->GetBulletInfos() || outline[0]->GetBulletInfos()->Count() == 0);
      for (int j = 1; j <= c.bodyTexts; ++j) {
        ASSERT_NE(outline[size_t(j)]->GetBulletInfos(), nullptr);
        std::vector<BulletInfo*> bullets = Items<BulletInfo>(*outline[size_t(j)]->GetBulletInfos());
        ASSERT_EQ(bullets.size(), 1u) << "body text " << j;
        EXPECT_EQ(bullets[0]->startNumber, deckgen::BulletStartNumber(i, j));
      }
      ASSERT_NE(outline[1]->GetInteractiveInfos(), nullptr);
      std::vector<InteractiveInfo*> actions = Items<InteractiveInfo>(*outline[1]->GetInteractiveInfos());
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(actions[0]->hyperlinkRef, uint32_t(deckgen::HyperlinkId(i)));
      EXPECT_EQ(actions[0]->lastChar, 5);
      auto* link = static_cast<Hyperlink*>(p.hyperlinks.FindObject(deckgen::HyperlinkId(i)));
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(link->address, deckgen::HyperlinkAddress(i));
      EXPECT_EQ(link->friendlyName, deckgen::HyperlinkTip(i));
    }
    EXPECT_EQ(p.hyperlinks.Count(), c.slides);
    EXPECT_EQ(p.bulletInfos.Count(), c.slides * c.bodyTexts);
  }
}

// Peak bytes of an import, the copy of the file among them, against the
// bound. A deck that does not import is held to it all the same.
TEST(CorpusMemory, EveryDeckImportsWithinFourTimesItsSizePlus64MB) {
  FW_NEED_CORPUS();
  const fs::path dir = fw_test::CorpusFolder();
  int decks = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".ppt") continue;
    std::string name = entry.path().filename().string();
    std::vector<uint8_t> file = ReadFileBytes(entry.path().string());
    CountedImport run = ImportCounted(file, ExportFolder());
    run.presentation.reset();
    size_t bound = 4 * file.size() + 64 * kMB;
    EXPECT_LE(run.peakBytes, bound) << name << ": " << file.size() << " bytes";
    EXPECT_GE(run.peakBytes, file.size()) << name << ": the copy of the file is counted";
    ++decks;
  }
  EXPECT_GT(decks, 0) << "no .ppt file in " << dir;
}
