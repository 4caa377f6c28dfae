// The reader on decks that each carry one fault of a hostile file: what it
// keeps, what it leaves out and what it logs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "converter/reader/Presentation.h"
#include "converter/reader/tests/HostileDecks.h"
#include "converter/reader/tests/ReaderTestSupport.h"

using namespace pptfix;

namespace {

Bytes Fixture(const std::string& file) {
  std::ifstream in(std::string(FW_TEST_DATA_DIR) + "/hostile/" + file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(HostileDeck, CommittedFixturesAreWhatTheGeneratorBuilds) {
  for (const HostileDeck& deck : HostileDecks()) EXPECT_EQ(Fixture(deck.file), deck.build()) << deck.file;
}

// Store entries that claim 256 MB each hold only the bytes the file has,
// and entries that name one BLIP share its bytes.
TEST(HostileDeck, HugeBlipSizesHoldOnlyTheBlipOnce) {
  TestLog log("hostile_blips");
  auto p = ImportBytes(Fixture("huge_blip_sizes.ppt"), log.get());
  std::vector<Picture*> pictures = Items<Picture>(p->pictures);
  ASSERT_EQ(pictures.size(), 8u);
  std::set<const uint8_t*> buffers;
  for (Picture* pic : pictures) {
    EXPECT_EQ(pic->GetData().size(), 40u);
    EXPECT_EQ(pic->GetDataSize(), 256u << 20);
    EXPECT_EQ(pic->GetBlipType(), 0x6E0);
    buffers.insert(pic->GetData().data());
  }
  EXPECT_EQ(buffers.size(), 1u);
  EXPECT_EQ(log->GetErrorCount(), 0) << log.Text();
}

// Each slide record is read once: the first persist id takes it, the
// others are left out with a logged error.
TEST(HostileDeck, PersistIdsOnOneSlideGiveOneSlide) {
  TestLog log("hostile_persist");
  auto p = ImportBytes(Fixture("persist_ids_on_one_slide.ppt"), log.get());
  ASSERT_EQ(p->slides.Count(), 1);
  EXPECT_EQ(Items<Slide>(p->slides)[0]->GetTitle(), u"Only once");
  EXPECT_EQ(log->GetErrorCount(), 299);
  EXPECT_NE(log.Text().find("that an earlier slide took"), std::string::npos);
}

TEST(HostileDeck, StringsAfterASoundAreNoSoundStrings) {
  TestLog log("hostile_sound_strings");
  auto p = ImportBytes(Fixture("sound_strings_then_show_names.ppt"), log.get());
  std::vector<Sound*> sounds = Items<Sound>(p->sounds);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->name, u"chime");
  EXPECT_EQ(sounds[0]->refId, 7);
  EXPECT_EQ(sounds[0]->data.size(), 4u);
  EXPECT_TRUE(sounds[0]->linkedPath.empty());
  EXPECT_EQ(p->multimedia.Count(), 0);
}

TEST(HostileDeck, StringsAfterAVideoAndFieldsAreNeither) {
  TestLog log("hostile_video_fields");
  auto p = ImportBytes(Fixture("video_and_fields_then_show_name.ppt"), log.get());
  EXPECT_EQ(p->multimedia.Count(), 0);
  EXPECT_TRUE(p->slideHeaderFooter.GetUserDate().empty());
  EXPECT_TRUE(p->slideHeaderFooter.GetHeader().empty());
  EXPECT_TRUE(p->slideHeaderFooter.GetFooter().empty());
  ASSERT_EQ(p->slides.Count(), 1);
}

TEST(HostileDeck, AMasterOfTheWrongKindIsLeftOutAndTheRestImports) {
  TestLog log("hostile_master");
  auto p = ImportBytes(Fixture("notes_as_master.ppt"), log.get());
  EXPECT_EQ(p->mainMasters.Count(), 1);
  EXPECT_EQ(p->titleMasters.Count(), 0);
  ASSERT_EQ(p->slides.Count(), 1);
  EXPECT_EQ(Items<Slide>(p->slides)[0]->GetTitle(), u"Kept");
  EXPECT_EQ(log->GetErrorCount(), 1);
  EXPECT_NE(log.Text().find("The Master slide with bad rh.Type"), std::string::npos);
}
