// Slide timings and narration sounds: the worked example of the newer
// animation model with a narration made by sox, the older model's step
// times, and a whole run whose saved copy the converter's reader reads back.
#include <gtest/gtest.h>

#include <filesystem>

#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "shared/PPTController.h"
#include "shared/WavInfo.h"
#include "staging/tests/StagingFixtures.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace fs = std::filesystem;

namespace {

using stagingtest::Engine;
using stagingtest::StagingContentTest;

class SlideTimingsTest : public StagingContentTest {
protected:
  void TearDown() override {
    app_->SetVersion(u"11.0");
    StagingContentTest::TearDown();
  }
  // A wave of the given length made by sox; false when sox is missing.
  bool MakeWave(const fs::path& path, const char* seconds) {
    fs::create_directories(path.parent_path());
    auto run = platform::process::Run(
        {"sox", "-n", "-r", "11025", "-c", "1", "-b", "16", path.string(), "synth", seconds, "sine", "440"},
        {}, 60000);
    return run.Succeeded() && fs::exists(path);
  }
  std::shared_ptr<pp::TimingEffect> AddEffect(const std::shared_ptr<pp::Slide>& slide, int trigger,
                                              double delay, double duration) {
    auto shape = slide->AddShape(pp::kAutoShape, u"");
    auto e = std::make_shared<pp::TimingEffect>();
    e->shape = shape, e->trigger = trigger, e->delay = delay, e->duration = duration;
    slide->timing.main.push_back(e);
    return e;
  }
};

TEST_F(SlideTimingsTest, TheWorkedExampleFollowsTheNarrationWithoutClicks) {
  FW_NEED_TOOL(fw_test::Installed("sox"), "needs sox");
  ASSERT_TRUE(MakeWave(dir_ / "source_assets/voice.wav", "12.4"));
  EXPECT_NEAR(GetWavDurationMs(Path("source_assets/voice.wav")), 12400.0, 0.5);
  auto p = NewPresentation(u"Copy.ppt");
  auto slide = p->AddSlide(1, 12);
  AddEffect(slide, 1, 0, 1.0);
  AddEffect(slide, 2, 0.25, 2.0);
  AddEffect(slide, 3, 0.5, 0.75);
  AddEffect(slide, 1, 0, 0.3);
  slide->GetTags().Set(u"_QVSLNARR_", u"voice.wav");
  slide->GetTags().Set(u"_QVSLTMG_", u"|1.50|6.00");
  slide->GetTags().Set(u"_QVSLPTMG_", u"|0.00");

  Engine e;
  e.Use(p, Folder());
  // The narration lies with the author's presentation, not beside the copy.
  e.SetSourceAssets(Path("source_assets"));
  ASSERT_TRUE(e.WriteSlideTimings());
  std::vector<double> delays;
  for (const auto& effect : slide->timing.main) {
    EXPECT_EQ(effect->trigger, 2) << "every step starts with the previous one";
    delays.push_back(effect->delay);
  }
  ASSERT_EQ(delays.size(), 4u);
  const double expected[] = {1.5, 1.75, 4.25, 6.0};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(delays[i], expected[i], 1e-5) << i;
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLAUTO_"), u"1");
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLAUTOTR_"), u"12.400000");
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLTMG_"), u"");
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLPTMG_"), u"") << "the newer model keeps the times in the effects";

  // The narration becomes the slide's sound, taken from the same folder.
  ASSERT_TRUE(e.AttachNarrations(Path("source_assets")));
  ASSERT_EQ(slide->Shapes().size(), 5u);
  EXPECT_EQ(slide->Shapes().back()->mediaFile, Path("source_assets/voice.wav"));
  EXPECT_EQ(pp::EffectTypeOf(*slide->timing.main.front()), 83) << "it plays first, by itself";

  // In a run, the converter finds linked sounds only beside the copy: the
  // narration is copied into the external temporary folder and linked there.
  stagingtest::Write(dir_ / "source_assets/voice.wav", "RIFF narration");
  e.SetFolders(Path("external"), Path("externalTemp"));
  ASSERT_TRUE(e.AttachNarrations(Path("source_assets")));
  EXPECT_EQ(slide->Shapes().back()->mediaFile, Path("externalTemp/voice.wav"));
  EXPECT_EQ(stagingtest::Bytes(dir_ / "externalTemp/voice.wav"), "RIFF narration");
}

TEST_F(SlideTimingsTest, OlderModelStepTimesAndSlideLengths) {
  app_->SetVersion(u"9.0");
  auto p = NewPresentation(u"Old.ppt");
  // Slide 1: nothing animated, no narration. Slide 2: two click builds
  // without recorded times and a slide time of 0.2 s. Slide 3: a recorded
  // click time past the slide's time.
  p->AddSlide(1, 12);
  auto two = p->AddSlide(2, 12);
  auto three = p->AddSlide(3, 12);
  for (const auto& slide : {two, two, three, three}) {
    auto shape = slide->AddShape(pp::kAutoShape, u"");
    shape->build.animate = true, shape->build.advanceMode = 1,
    shape->build.order = int32_t(slide->Shapes().size());
    shape->build.changed = true;
  }
  two->GetTags().Set(u"_QVSLAUTOTR_", u"0.2");
  two->GetTags().Set(u"_QVSLTMG_", u"|9.00");  // one time for two steps: not used
  three->GetTags().Set(u"_QVSLAUTOTR_", u"5");
  three->GetTags().Set(u"_QVSLTMG_", u"|1.00|30.00");

  Engine e;
  e.Use(p, Folder());
  ASSERT_TRUE(e.WriteSlideTimings());
  auto tag = [&](int slide, const char16_t* name) { return p->Slides()[size_t(slide)]->GetTags().Get(name); };
  EXPECT_EQ(tag(0, u"_QVSLAUTO_"), u"1");
  EXPECT_EQ(tag(0, u"_QVSLAUTOTR_"), u"10.000000") << "the settings' time";
  EXPECT_EQ(tag(0, u"_QVSLPTMG_"), u"") << "no steps, no step times";
  EXPECT_EQ(tag(1, u"_QVSLPTMG_"), u"|0.00|0.50");
  EXPECT_EQ(tag(1, u"_QVSLAUTOTR_"), u"1.000000") << "the steps need 1 s";
  EXPECT_EQ(tag(1, u"_QVSLTMG_"), u"");
  EXPECT_EQ(tag(2, u"_QVSLPTMG_"), u"|0.00|0.50") << "recorded times past the slide's time are not used";
  EXPECT_EQ(tag(2, u"_QVSLAUTOTR_"), u"5.000000");
}

}  // namespace
