// Audio mode's Finish: the questions, the narration copies in the assets
// folder, the slide tags and timings, and the purge of replaced files.
#include "media/DImportWizard.h"
#include "media/MediaResources.h"
#include "media/tests/MediaTestSupport.h"

namespace mtest {
namespace {

// Runs the wizard in audio mode against a scripted user and checks what Finish leaves on the
// slides and in the assets folder. Each test builds a deck and sound files, queues the user's
// answers on the driver, and then calls Run, which plays them while the modal wizard is open. The
// steps must therefore be queued before Run and in the order in which the boxes appear. Afterwards
// the tests compare the recorded messages, the tags of the slides and the files on disk.
class AudioImportTest : public MediaTest {
protected:
  // Returns only when the wizard closes: kIdOk after a completed import, kIdCancel after Cancel.
  intptr_t Run() {
    DImportWizard wizard(nullptr);
    wizard.SetMode(kImportAudio);
    return wizard.DoModal();
  }
  // Only queues the click and the picker's answer; nothing is chosen until Run reaches the step.
  void Browse(std::vector<std::u16string> files) {
    driver->Step(UiStep::Click(kBrowseId)).Pick(std::move(files));
  }
  // One entry per slide in slide order, empty where the slide has no narration tag. SlideTag
  // counts slides from 1, unlike the vector from Slides().
  std::vector<std::u16string> Narrations() {
    std::vector<std::u16string> out;
    for (size_t s = 1; s <= deck->Slides().size(); ++s) out.push_back(SlideTag(int(s), u"_QVSLNARR_"));
    return out;
  }
};

TEST_F(AudioImportTest, CountQuestionsAskedWhenFilesAndSlidesDiffer) {
  struct Case {
    int slides;
    int files;
    const char16_t* question;
    bool yes;
    std::vector<std::u16string> narrations;
  };
  // With 3 slides and 2 files the last slide stays silent; with 2 slides and 3 files f2.wav is
  // dropped. Answering No tags nothing, and equal counts ask nothing.
  const Case cases[] = {
      {3, 2, u"There are slides without audio assigned to them.", true, {u"f0.wav", u"f1.wav", u""}},
      {2, 3, u"You have more audio files than slides.", true, {u"f0.wav", u"f1.wav"}},
      {3, 2, u"There are slides without audio assigned to them.", false, {u"", u"", u""}},
      {2, 2, nullptr, true, {u"f0.wav", u"f1.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slides) + " slides, " + std::to_string(c.files) + " files, " +
                 (c.yes ? "yes" : "no"));
    NewDeck(c.slides);
    std::vector<std::u16string> files;
    for (int i = 0; i < c.files; ++i) {
      fs::path f = File("f" + std::to_string(i) + ".wav");
      // The two numbers divide to the length in seconds: 88200 / 88200 is 1 second.
      WriteWave(f, 88200, 88200);
      files.push_back(W(f));
    }
    // The driver serves all the cases, so the messages of the case before must not be counted in
    // this one.
    driver->messages.clear();
    Browse(files);
    driver->Step(UiStep::Click(kWizardNextId));
    if (c.question) driver->Step(UiStep::Click(c.yes ? ui::kIdYes : ui::kIdNo));
    if (c.yes)
      driver->Step(UiStep::Enter());  // the count
    else
      driver->Step(UiStep::Click(kWizardCancelId));  // the wizard stayed
    EXPECT_EQ(Run(), c.yes ? ui::kIdOk : ui::kIdCancel);
    ExpectDriverDone();
    EXPECT_EQ(Narrations(), c.narrations);
    if (c.question) {
      ASSERT_FALSE(driver->messages.empty());
      // Position 0 means that the message starts with this text; what follows it is not compared.
      EXPECT_EQ(driver->messages[0].find(c.question), 0u) << WideToUtf8(driver->messages[0]);
    }
    if (c.yes) {
      // The number is fixed because each case answered with Yes pairs exactly two files with
      // slides. The count is the last box, after the question if there was one.
      EXPECT_EQ(driver->messages.back(), u"Imported 2 audio file(s).");
    }
    EXPECT_EQ(fs::exists(Assets()), c.yes);
    // The third case expects no assets folder, so the one made by the cases before it has to be
    // removed.
    app->Close(deck.get());
    deck.reset();
    fs::remove_all(Assets());
  }
}

// Both slides already have narration, yet one question covers them. The purge takes the files that
// the replaced tags named and leaves other files in the folder alone.
TEST_F(AudioImportTest, OneOverwriteQuestionAndTheReplacedNarrationIsPurged) {
  NewDeck(2);
  fs::create_directories(Assets());
  for (int s = 1; s <= 2; ++s) {
    std::string old = "old" + std::to_string(s) + ".wav";
    WriteWave(Assets() / old, 10, 10);
    // The tag holds the bare file name, relative to the assets folder.
    deck->Slides()[size_t(s - 1)]->GetTags().Set(u"_QVSLNARR_", Utf8ToWide(old));
  }
  WriteBytes(Assets() / "_ast_keep.swf", "x");
  WriteWave(File("new1.wav"), 441000, 88200);
  WriteWave(File("new2.wav"), 441000, 88200);
  // No: nothing changes and the wizard stays; then Yes.
  Browse({W(File("new1.wav")), W(File("new2.wav"))});
  driver->Step(UiStep::Click(kWizardNextId));
  driver->Step(UiStep::Click(ui::kIdNo));
  driver->Step(UiStep::Click(kWizardNextId));
  driver->Step(UiStep::Click(ui::kIdYes));
  driver->Step(UiStep::Enter());
  EXPECT_EQ(Run(), ui::kIdOk);
  ExpectDriverDone();
  // The question answered with No, the same question answered with Yes, and the count.
  ASSERT_EQ(driver->messages.size(), 3u);
  EXPECT_EQ(driver->messages[0], driver->messages[1]);
  EXPECT_EQ(driver->messages[0].find(u"At least one slide already contains audio."), 0u);
  EXPECT_EQ(Narrations(), (std::vector<std::u16string>{u"new1.wav", u"new2.wav"}));
  EXPECT_FALSE(fs::exists(Assets() / "old1.wav"));
  EXPECT_FALSE(fs::exists(Assets() / "old2.wav"));
  EXPECT_TRUE(fs::exists(Assets() / "new1.wav"));
  EXPECT_TRUE(fs::exists(Assets() / "_ast_keep.swf"));
}

TEST_F(AudioImportTest, SlidesAreTimedToTheSoundAndCopiesGetUniqueNames) {
  NewDeck(4);
  // Index 2 is slide 3, the one that will receive song.wave.
  deck->Slides()[2]->GetTags().Set(u"_QVSLAUTOTR_", u"7.500000");
  WriteWave(File("a.wav"), 441000, 88200);  // 5 seconds
  WriteWave(File("song.wave"), 441000, 88200);
  WriteWave(File("tune.wave"), 441000, 88200);
  // The same file on two slides.
  Browse({W(File("a.wav")), W(File("a.wav")), W(File("song.wave")), W(File("tune.wave"))});
  driver->Step(UiStep::Click(kWizardNextId));
  driver->Step(UiStep::Enter());
  EXPECT_EQ(Run(), ui::kIdOk);
  ExpectDriverDone();
  std::vector<std::u16string> names = Narrations();
  EXPECT_EQ(names[0], u"a.wav");
  // The second copy of a.wav must not share the first one's name. The test leaves the new name
  // open and checks below that its file exists.
  EXPECT_NE(names[1], u"a.wav");
  EXPECT_EQ(names[2], u"song.wave");
  for (const auto& n : names) EXPECT_TRUE(fs::exists(Assets() / WideToUtf8(n))) << WideToUtf8(n);
  // A ".wave" file is not measured: the slide's own time, else 10 seconds.
  const std::vector<std::u16string> times = {u"5.000000", u"5.000000", u"7.500000", u"10.000000"};
  // For a.wav, 441000 / 88200 gives 5 seconds on slides 1 and 2. Slide 3 keeps its own 7.5, and
  // slide 4, which has no time, gets 10.
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(SlideTag(s, u"_QVSLAUTO_"), u"1") << s;
    EXPECT_EQ(SlideTag(s, u"_QVSLAUTOTR_"), times[size_t(s - 1)]) << s;
  }
}

TEST_F(AudioImportTest, AFileThatCannotBeCopiedIsSkippedAndLeftOutOfTheCount) {
  NewDeck(2);
  WriteWave(File("good.wav"), 88200, 88200);
  WriteWave(File("gone.wav"), 88200, 88200);
  Browse({W(File("good.wav")), W(File("gone.wav"))});
  // Gone after it was chosen.
  driver->Do([&](ui::Dialog&) {
    // Deleting inside the step puts the loss after the choice and before Finish, so the copy is
    // what fails.
    fs::remove(File("gone.wav"));
    return UiStep::Click(kWizardNextId);
  });
  driver->Step(UiStep::Enter());  // "Unable to write file"
  driver->Step(UiStep::Enter());  // the count
  EXPECT_EQ(Run(), ui::kIdOk);
  ExpectDriverDone();
  ASSERT_EQ(driver->messages.size(), 2u);
  EXPECT_EQ(driver->messages[0].find(u"Unable to write file:"), 0u);
  EXPECT_EQ(driver->messages[1], u"Imported 1 audio file(s).");
  // "gone.wav" came first, on slide 1.
  EXPECT_EQ(Narrations(), (std::vector<std::u16string>{u"", u"good.wav"}));
  // A skipped file leaves its slide without the timing tag as well, not just without narration.
  EXPECT_EQ(SlideTag(1, u"_QVSLAUTO_"), u"");
  EXPECT_EQ(SlideTag(2, u"_QVSLAUTO_"), u"1");
}

TEST_F(AudioImportTest, ApachePoiReadsTheTagsAfterASave) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  ASSERT_TRUE(OpenCorpusDeck());
  WriteWave(File("voice.wav"), 176400, 88200);
  Browse({W(File("voice.wav"))});
  driver->Step(UiStep::Click(kWizardNextId));
  // The corpus deck decides which questions come up, so their answers are queued by its state:
  // first the one about slides without audio, then the overwrite question. One file goes to slide
  // 1, so that slide's tag is the one that matters.
  if (deck->Slides().size() > 1) driver->Step(UiStep::Click(ui::kIdYes));  // slides without audio
  if (!SlideTag(1, u"_QVSLNARR_").empty()) driver->Step(UiStep::Click(ui::kIdYes));
  driver->Step(UiStep::Enter());
  EXPECT_EQ(Run(), ui::kIdOk);
  platform::com::ErrorInfo e;
  ASSERT_EQ(deck->Save(&e), platform::com::S_OK) << WideToUtf8(e.description);
  const fw_test::JavaRun poi =
      fw_test::PoiRun({std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/PptTagCheck.java"},
                      "PptTagCheck", {(dir / "Deck.ppt").string()});
  const std::string& s = poi.output;
  ASSERT_EQ(poi.rc, 0) << s;
  EXPECT_NE(s.find("slide 1 _QVSLNARR_=voice.wav\n"), std::string::npos) << s;
  EXPECT_NE(s.find("slide 1 _QVSLAUTO_=1\n"), std::string::npos) << s;
  // 176400 / 88200 is 2 seconds, written with six decimals.
  EXPECT_NE(s.find("slide 1 _QVSLAUTOTR_=2.000000\n"), std::string::npos) << s;
}

}  // namespace
}  // namespace mtest
