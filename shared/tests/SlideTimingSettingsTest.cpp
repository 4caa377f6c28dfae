// Slide timing over a stand-in presentation of three slides: a plain one,
// one with narration and one holding a smart object.
#include <gtest/gtest.h>

#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"
#include "shared/TextConversion.h"

namespace pp = platform::powerpoint;

namespace {

class TimingTest : public ::testing::Test {
protected:
  void SetUp() override {
    p_ = app_->Add(true);
    for (int i = 1; i <= 3; ++i) p_->AddSlide(i, 1);
    S(2)->GetTags().Set(u"_QVSLNARR_", u"n.wav");
    auto flash = S(3)->AddShape(pp::kOleControl, u"");
    flash->oleClass = u"QvSwfView";
    flash->movie = u"q.swf?testdata=1";
  }
  std::shared_ptr<pp::Slide> S(int i) { return p_->Slides()[size_t(i - 1)]; }
  std::u16string Course(const char16_t* name) { return c_.GetCustomProperty(name); }
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p_;
  PPTController c_{app_};
};

TEST_F(TimingTest, CourseValuesGiveTheModesAndTheirDefaults) {
  struct Row {
    const char16_t* noAudio;  // null: absent
    const char16_t* timing;
    bool enabled;
    float seconds;
  } rows[] = {
      {nullptr, nullptr, false, 10}, {u"0", u"4.5", false, 4.5f}, {u"1", u"0.5", true, 10},
      {u"yes", u"soon", true, 10},   {u"", u"", false, 10},       {u"0x", u"12.000000", true, 12},
  };
  for (const Row& r : rows) {
    p_->CustomProperties().clear();
    if (r.noAudio) c_.SetCustomProperty(u"_QVCNOAUDIO_", r.noAudio);
    if (r.timing) c_.SetCustomProperty(u"_QVCSTIMING_", r.timing);
    SlideTimingSettings t(&c_);
    const std::string what = r.noAudio ? WideToUtf8(r.noAudio) : "none";
    EXPECT_EQ(t.IsModeEnabled(1), r.enabled) << what;
    EXPECT_FLOAT_EQ(t.GetModeSeconds(1), r.seconds) << what;
    EXPECT_FALSE(t.IsModeEnabled(0));
    EXPECT_FLOAT_EQ(t.GetModeSeconds(0), 10);
    EXPECT_FALSE(t.IsModeEnabled(2));
  }
}

TEST_F(TimingTest, ModesGovernTheirSlidesAndSlideTagsTheRest) {
  SlideTimingSettings t(&c_);
  // Which mode covers which slide, enabled or not.
  EXPECT_TRUE(t.CoversSlide(1, 1));
  EXPECT_FALSE(t.CoversSlide(2, 1)) << "narration";
  EXPECT_FALSE(t.CoversSlide(3, 1)) << "smart object";
  EXPECT_TRUE(t.CoversSlide(3, 0));
  EXPECT_FALSE(t.CoversSlide(1, 0));
  EXPECT_FALSE(t.CoversSlide(1, 2));

  // Nothing enabled, no tags: the covering mode's defaults, else 10 s and on.
  S(1)->advanceTime = 0.5;
  S(2)->advanceTime = 4;
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(1), 10) << "transition below a second";
  EXPECT_TRUE(t.GetAutoAdvance(1));
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(2), 4) << "its transition time";
  EXPECT_TRUE(t.GetAutoAdvance(2));
  EXPECT_FALSE(t.GetAutoAdvance(3)) << "mode 0 defaults to staying";

  // Per-slide values land in tags; a negative time is stored as 0.
  t.SetAdvanceTime(1, -3);
  EXPECT_EQ(S(1)->GetTags().Get(u"_QVSLAUTOTR_"), u"0.000000");
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(1), 0);
  t.SetAutoAdvance(2, false);
  EXPECT_EQ(S(2)->GetTags().Get(u"_QVSLAUTO_"), u"0");
  EXPECT_FALSE(t.GetAutoAdvance(2));

  // Mode 1 enabled: it decides slide 1 and drops writes there, and is kept
  // in the course values; mode 0 is never written.
  t.SetModeEnabled(1, true);
  t.SetModeSeconds(1, 6);
  EXPECT_EQ(Course(u"_QVCNOAUDIO_"), u"1");
  EXPECT_EQ(Course(u"_QVCSTIMING_"), u"6.000000");
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(1), 6);
  t.SetAdvanceTime(1, 9);
  EXPECT_EQ(S(1)->GetTags().Get(u"_QVSLAUTOTR_"), u"0.000000") << "governed by mode 1";
  t.SetModeEnabled(0, true);
  t.SetModeSeconds(0, 3);
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(3), 3);
  EXPECT_FALSE(t.GetAutoAdvance(3));
  EXPECT_EQ(p_->CustomProperties().size(), 2u);
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(2), 10) << "no mode; not advancing, so no transition time";

  // Loaded once: a later change of the course values is not seen.
  c_.SetCustomProperty(u"_QVCSTIMING_", u"20");
  EXPECT_FLOAT_EQ(t.GetModeSeconds(1), 6);
}

TEST_F(TimingTest, TheEditBufferTakesChangesUntilTheyAreCommitted) {
  SlideTimingSettings t(&c_);
  S(2)->GetTags().Set(u"_QVSLAUTOTR_", u"7.25");
  ASSERT_EQ(t.BeginEdit(), 3);
  EXPECT_TRUE(t.IsEditing());
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(2), 7.25f) << "copied from the tags";

  // Indexes outside the slides read as nothing and ignore writes; index 0
  // is kept but never committed.
  for (long i : {-1L, 4L, 100L}) {
    t.SetAdvanceTime(i, 5);
    t.SetAutoAdvance(i, true);
    EXPECT_FLOAT_EQ(t.GetAdvanceTime(i), 0) << i;
    EXPECT_FALSE(t.GetAutoAdvance(i)) << i;
  }
  t.SetAdvanceTime(0, 5);
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(0), 5);

  t.SetAdvanceTime(2, 8);
  t.SetAutoAdvance(1, false);
  t.SetModeEnabled(1, true);
  t.SetModeSeconds(1, 15);
  EXPECT_TRUE(t.HasModeEnabledChanged(1));
  EXPECT_FALSE(t.HasModeEnabledChanged(0));
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(1), 15) << "mode 1 now governs slide 1 in the buffer";
  EXPECT_EQ(Course(u"_QVCNOAUDIO_"), u"") << "nothing written while editing";
  EXPECT_EQ(S(2)->GetTags().Get(u"_QVSLAUTOTR_"), u"7.25");

  // Times only: slide 2's time, not slide 1's flag, not the modes.
  t.CommitEdits(SlideTimingSettings::kCommitTimes);
  EXPECT_EQ(S(2)->GetTags().Get(u"_QVSLAUTOTR_"), u"8.000000");
  EXPECT_EQ(S(1)->GetTags().Get(u"_QVSLAUTO_"), u"");
  EXPECT_EQ(Course(u"_QVCNOAUDIO_"), u"");
  EXPECT_TRUE(t.IsEditing()) << "the buffer stays open";

  // The auto-advance flags while mode 1 is still off on the instance.
  t.CommitEdits(SlideTimingSettings::kCommitAutoAdvance);
  EXPECT_EQ(S(1)->GetTags().Get(u"_QVSLAUTO_"), u"0");
  t.CommitEdits(SlideTimingSettings::kCommitModes);
  EXPECT_EQ(Course(u"_QVCNOAUDIO_"), u"1");
  EXPECT_EQ(Course(u"_QVCSTIMING_"), u"15.000000");
  EXPECT_EQ(p_->CustomProperties().size(), 2u) << "mode 0 is never written";
  EXPECT_FALSE(t.HasModeEnabledChanged(1));

  t.Detach();
  EXPECT_FALSE(t.IsEditing());
  EXPECT_EQ(t.GetController(), nullptr);
  EXPECT_FLOAT_EQ(t.GetAdvanceTime(1), 0) << "nothing to read without a controller";
}

}  // namespace
