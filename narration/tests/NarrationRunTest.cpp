// The narration runs over the stand-in PowerPoint: reading slide lengths and
// markers, writing timings back, the narration window's show set-up and
// restore, and the podcast MP3 through the library's export.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <fstream>

#include "narration/CMarkerCollection.h"
#include "narration/CWave.h"
#include "narration/CWaveFile.h"
#include "narration/NarrationRun.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/com/Dispatch.h"
#include "powerpoint/Animations.h"
#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "shared/AppHelpers.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/SlideTimingSettings.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
using namespace narrtest;

namespace {

class NarrationRunTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    // The home folder is set before this reset, so that nothing cached under another home is used
    // for the write. The second reset makes later reads find the InstallPath just written.
    ResetSettingsCaches();
    WriteAddInSetting(u"InstallPath", u"" FW_NARRATION_TEST_TREE);
    ResetSettingsCaches();
    pp::RegisterApplicationClass();
    app = pp::TheApplication();
  }
  void TearDown() override {
    // The observer, the runner and the current controller are set globally and refer to locals of
    // a test body, so they must not stay in place for the next test.
    DAudioProgressDialog::SetPositionObserver(nullptr);
    SetNarrationWindowRunner(nullptr);
    SetCurrentController(nullptr);
    if (deck) app->Close(deck.get());
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }
  // <dir>/Deck.ppt with n blank slides, the active presentation.
  std::shared_ptr<pp::Presentation> Deck(int n) {
    deck = OpenBlankDeck(*app, n);
    // Narration tags hold bare file names, which are looked up in this folder beside the deck:
    // "n.wav" becomes Deck_assets/n.wav.
    fs::create_directories(dir / "Deck_assets");
    return deck;
  }
  // Slides count from 1. An empty file name or a null pointer leaves that tag unset, which is a
  // different case from a tag of "0".
  void Narrate(int slide, const std::string& file, const char16_t* autoAdvance, const char16_t* seconds) {
    auto& tags = deck->Slides()[size_t(slide - 1)]->GetTags();
    if (!file.empty()) tags.Set(u"_QVSLNARR_", platform::ui::FromUtf8(file));
    if (autoAdvance) tags.Set(u"_QVSLAUTO_", autoAdvance);
    if (seconds) tags.Set(u"_QVSLAUTOTR_", seconds);
  }
  std::u16string SlideTag(int slide, const char16_t* name) {
    return deck->Slides()[size_t(slide - 1)]->GetTags().Get(name);
  }
  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
};

TEST_F(NarrationRunTest, SlideLengthsMarkersAndTheJoinedSound) {
  Deck(4);
  WriteTone(dir / "Deck_assets" / "n.wav", 4.2);
  Narrate(1, "n.wav", u"1", u"6.000000");  // advances after 6 s: 6000
  Narrate(2, "n.wav", u"0", nullptr);      // no automatic advance: 4200
  Narrate(3, "", u"0", nullptr);           // silent, no advance: 10 s
  Narrate(4, "", u"1", u"1.000000");       // two clicks of 0.2 and 1.5 s
  auto shape = deck->Slides()[3]->AddShape(pp::kAutoShape, u"a");
  deck->Slides()[3]->timing.main = {Click(shape, 0.2), Click(shape, 1.5)};

  PPTController controller(app);
  SetCurrentController(&controller);
  NarrationFileTable table;
  // Slides use the indexes from 1, so four slides need a size of five here and in the markers and
  // lengths below.
  table.SetSize(5);
  DAudioProgressDialog dialog;
  ASSERT_TRUE(PrepareNarrationFiles(table, &dialog, 0, 100, true));
  EXPECT_EQ(table.GetAt(1), W(dir / "Deck_assets" / "n.wav"));
  EXPECT_EQ(table.GetAt(3), u"");

  SlideTimingSettings settings(&controller);
  CMarkerCollection markers(5);
  std::vector<double> lengths(5, 0.0);
  bool hasAudio = false;
  CWaveFile joined;
  ASSERT_TRUE(joined.Create(u"", 1, 16, 44100));
  ASSERT_TRUE(LoadSlideNarrations(settings, 4, markers, table, lengths, hasAudio, &joined, dialog, 0, 100));
  EXPECT_TRUE(hasAudio);
  // The length comes from a different source on each slide: the 6 s tag outlasts the 4.2 s
  // narration, slide 2 takes its narration, slide 3 falls back to 10 s, and on slide 4 the clicks
  // need 2 s, more than the 1 s in its tag.
  EXPECT_NEAR(lengths[1], 6000, 0.05);
  EXPECT_NEAR(lengths[2], 4200, 0.05);
  EXPECT_NEAR(lengths[3], 10000, 0.05);
  EXPECT_NEAR(lengths[4], 2000, 0.05);
  // The joined sound covers the silent slides too: 6000 + 4200 + 10000 + 2000 = 22200 ms.
  EXPECT_NEAR(joined.GetDurationMs(), 22200, 0.1);
  // Slide 1: the narration, then 1.8 s of silence.
  EXPECT_FALSE(joined.IsSilent(0, 4100));
  EXPECT_TRUE(joined.IsSilent(4210, 5990));
  // Slide 2's narration must start at 6000 ms, after the padding of slide 1, and not at 4200 where
  // the first narration ends.
  EXPECT_FALSE(joined.IsSilent(6010, 10000));

  ASSERT_EQ(markers.GetCount(4), 4);
  EXPECT_NEAR(markers.GetMarker(4, 1).GetTime(), 0.1, 0.03);
  // The second click comes at 500 ms although the first effect lasts just 200 ms. With its own
  // 1500 ms it ends at 2000, the length of the slide.
  EXPECT_NEAR(markers.GetMarker(4, 2).GetTime(), 500, 0.03);
  EXPECT_EQ(markers.GetMarker(4, 3).GetKind(), kMarkerSlideLength);
  EXPECT_EQ(markers.GetMarker(4, 3).GetFlag(), 1);
  // Slide 2 has no clicks, so its marker 1 is the slide length; its flag follows the automatic
  // advance tag, "0" here and "1" on slide 4.
  EXPECT_EQ(markers.GetMarker(2, 1).GetFlag(), 0);
}

TEST_F(NarrationRunTest, TimingsWrittenBackFromMarkers) {
  Deck(1);
  auto shape = deck->Slides()[0]->AddShape(pp::kAutoShape, u"a");
  deck->Slides()[0]->timing.main = {Click(shape, 0.5), Click(shape, 0.5)};
  PPTController controller(app);
  SetCurrentController(&controller);
  SlideTimingSettings settings(&controller);
  CMarkerCollection markers(2);
  markers.AddMarker(1, kMarkerSlideStart, 0, 0);
  markers.AddMarker(1, kMarkerAnimation, 1500, 1);
  markers.AddMarker(1, kMarkerAnimation, 4000, 1);
  markers.AddMarker(1, kMarkerAnimation, 7000, 1);  // more than the slide's clicks: ignored
  markers.AddMarker(1, kMarkerSlideLength, 9000, 1);
  WriteSlideTimings(settings, 1, markers, 9000, true);
  // Click times are written in seconds with two decimals, each after a bar: 1500 ms gives "|1.50".
  // The slide has two effects, so the marker at 7000 adds no third entry.
  EXPECT_EQ(SlideTag(1, u"_QVSLTMG_"), u"|1.50|4.00");
  // The 10 and the false passed in differ from the expected 9 and true, so handing back the
  // argument would not pass.
  EXPECT_FLOAT_EQ(controller.GetSlideAdvanceTime(1, 10), 9.0f);
  EXPECT_TRUE(controller.GetSlideAutoAdvance(1, false));
}

TEST_F(NarrationRunTest, NoSlidesPrepareAndReadNothing) {
  Deck(0);
  PPTController controller(app);
  SetCurrentController(&controller);
  NarrationFileTable table;
  table.SetSize(1);
  DAudioProgressDialog dialog;
  EXPECT_TRUE(PrepareNarrationFiles(table, &dialog, 0, 33, true));
  SlideTimingSettings settings(&controller);
  CMarkerCollection markers(1);
  std::vector<double> lengths(1, 0.0);
  // Starts as true so that the read has to clear it, even with no slide to look at.
  bool hasAudio = true;
  EXPECT_TRUE(LoadSlideNarrations(settings, 0, markers, table, lengths, hasAudio, nullptr, dialog, 33, 67));
  EXPECT_FALSE(hasAudio);
  SetCurrentController(nullptr);
  // With no current controller the podcast fails before an output file appears.
  EXPECT_FALSE(CreatePodcastMp3(W(dir / "none.mp3")));
  EXPECT_FALSE(fs::exists(dir / "none.mp3"));
}

TEST_F(NarrationRunTest, NarrationFileTable) {
  NarrationFileTable one;
  one.SetSize(1);
  one.SetAt(u"a.wav", 0);
  // Index 0 belongs to no slide, so a name set there is not found. Index 1 is outside a table of
  // size 1 and reads as empty.
  EXPECT_EQ(one.Find(u"a.wav"), -1);
  EXPECT_EQ(one.GetAt(1), u"");
  NarrationFileTable t(u"folder");
  t.SetSize(4);
  t.SetAt(u"b.wav", 2);
  t.SetAt(u"b.wav", 3);
  t.SetAt(u"x.wav", 4);  // outside: nothing
  // Slides 2 and 3 share the file, and the lowest index is returned. Names are compared with case,
  // so "B.wav" is not contained.
  EXPECT_EQ(t.Find(u"b.wav"), 2);
  EXPECT_FALSE(t.Contains(u"B.wav"));
  auto copy = t.Clone();
  // A clone takes the entries and the size but not the folder.
  EXPECT_EQ(copy->GetFolder(), u"");
  EXPECT_EQ(copy->GetAt(3), u"b.wav");
  EXPECT_EQ(copy->GetCount(), 4);
}

// The hub's save lock as the test tree's QvHub reports it.
int HubLockLevel() {
  using Fn = int (*)();
  auto fn = reinterpret_cast<Fn>(GetBinProcAddress(u"QvHub.dll", "TestHubLockLevel"));
  // A result of -1 means the function was not found; it differs from the 0 and 1 the tests expect,
  // so a failed lookup cannot pass for a lock level.
  return fn ? fn() : -1;
}

struct SaveSink : pp::DispatchObject {
  SaveSink() : DispatchObject(u"Sink") {
    // The level is read inside the event, while the save is under way; after the save the lock may
    // already be released. The handler keeps a pointer to this object, so it must not be copied or
    // moved.
    AddMember(pp::kEventPresentationBeforeSave, u"PresentationBeforeSave", [this](com::CallKind, com::Args&) {
      levels.push_back(HubLockLevel());
      return com::Variant();
    });
  }
  std::vector<int> levels;
};

TEST_F(NarrationRunTest, RunRestoresTheShowAndSavesWhateverTheWindowGives) {
  Deck(2);
  {
    PPTController placing(app);
    placing.SetPresentation(deck);
    // Placing the narration gives slide 2 the media effect that the run has to switch off and put
    // back. The block ends the placing controller before the run.
    ASSERT_EQ(placing.PlaceSlideNarration(2, W(dir / "Deck_assets" / "m.wav"), 1), 1);
  }
  auto media = deck->Slides()[1]->timing.main[0];
  ASSERT_EQ(pp::EffectTypeOf(*media), 83);
  auto sink = std::make_shared<SaveSink>();
  const uint32_t cookie = app->Events().Advise(sink);
  auto& show = deck->ShowSettings();
  // The four settings checked during the run start with values other than those the run needs,
  // such as ShowType 1 against 2, so both the change and the restore can be seen.
  const std::map<std::u16string, int> before = {{u"ShowType", 1},          {u"AdvanceMode", 2},
                                                {u"LoopUntilStopped", -1}, {u"ShowWithNarration", 0},
                                                {u"ShowWithAnimation", 0}, {u"RangeType", 1}};
  for (auto& [name, value] : before) show[name] = com::Variant::I4(value);

  struct Outcome {
    int result;
    bool raise;
  };
  // The window may return 0, return 1 or throw. In all three cases the run returns 1 and restores
  // everything, so the exception must not leave RunNarrationWindow.
  for (Outcome o : {Outcome{0, false}, Outcome{1, false}, Outcome{1, true}}) {
    SCOPED_TRACE(o.result * 10 + o.raise);
    std::map<std::u16string, int> during;
    int pointer = 0, effect = -1, mode = -1;
    std::shared_ptr<pp::SlideShowWindow> window;
    SetNarrationWindowRunner([&](int m, NarrationFileTable&) {
      mode = m;
      // 99 stands in for a setting that cannot be read as a number and matches no expected value.
      for (auto& [name, value] : before) during[name] = show[name].ToLong().value_or(99);
      // Holding the window by shared pointer keeps it readable after the show has ended, when its
      // pointer type is checked again.
      window = app->slideShows.empty() ? nullptr : app->slideShows.back();
      pointer = window ? window->pointerType : 0;
      effect = pp::EffectTypeOf(*media);
      if (o.raise) throw std::runtime_error("window failed");
      return o.result;
    });
    // The sink stays attached over all three rounds, so the count before the run is needed to see
    // that exactly one save was added.
    const size_t saves = sink->levels.size();
    EXPECT_EQ(RunNarrationWindow(1), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(during[u"ShowType"], 2);
    EXPECT_EQ(during[u"AdvanceMode"], 1);
    EXPECT_EQ(during[u"LoopUntilStopped"], 0);
    EXPECT_EQ(during[u"ShowWithNarration"], -1);
    EXPECT_EQ(pointer, 1);
    EXPECT_EQ(effect, 0);  // switched off while the window runs
    for (auto& [name, value] : before) EXPECT_EQ(show[name].ToLong(), value) << platform::ui::ToUtf8(name);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pointerType, 4);
    EXPECT_TRUE(app->slideShows.empty());  // the show was ended
    EXPECT_EQ(pp::EffectTypeOf(*media), 83);
    ASSERT_EQ(sink->levels.size(), saves + 1);
    // The save has to happen while the hub's lock is held, at level 1, and the lock must be back
    // at 0 afterwards, even when the window throws.
    EXPECT_EQ(sink->levels.back(), 1);
    EXPECT_EQ(HubLockLevel(), 0);
    EXPECT_TRUE(app->displayAlerts);
    EXPECT_EQ(CurrentController(), nullptr);
  }
  app->Events().Unadvise(cookie);
}

// The library loaded by file name as the core loads it: its message boxes
// go through its application object, with the suite's caption and the
// library's icon. An MP3 narration that cannot be decoded gives two.
TEST_F(NarrationRunTest, TheLibrarysMessageBoxesCarryItsCaptionAndIcon) {
  Deck(2);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // library opens the file.
  std::ofstream(dir / "Deck_assets" / "old.mp3") << "not a sound";
  Narrate(1, "old.mp3", nullptr, nullptr);
  auto owned = std::make_unique<uitest::RecordingDriver>();
  // Ownership passes to the scope below; this reference stays usable as long as the scope lives.
  uitest::RecordingDriver& driver = *owned;
  platform::ui::ScopedDriver scope(std::move(owned));
  // One click on OK is queued for each of the two boxes. Both must be used up, which the check on
  // the remaining steps confirms.
  driver.Then(platform::ui::UiStep::Click(platform::ui::kIdOk))
      .Then(platform::ui::UiStep::Click(platform::ui::kIdOk));

  // RTLD_NOW resolves the library's symbols at once, so a missing one shows up here and not in the
  // middle of the call.
  void* module = dlopen(FW_TEST_TREE "/bin/QvVoice.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto record = reinterpret_cast<int (*)()>(dlsym(module, "RecordNarration"));
  ASSERT_NE(record, nullptr);
  record();
  ASSERT_EQ(driver.snapshots.size(), 2u);
  EXPECT_EQ(driver.snapshots[0].texts.at(kIdXmbText),
            u"This presentation contains 1 or more .mp3 audio files.  These will need to be decompressed.");
  EXPECT_EQ(driver.snapshots[1].texts.at(kIdXmbText), u"There was an error decompressing the file " +
                                                          W(dir / "Deck_assets" / "old.mp3") +
                                                          u". The narrator will now close.");
  for (const auto& box : driver.snapshots) {
    EXPECT_EQ(box.name, u"XMessageBox");
    EXPECT_EQ(box.caption, u"Vandrelite Fenwright");
    EXPECT_EQ(box.smallIcon, 1222);
  }
  EXPECT_EQ(driver.Remaining(), 0u);
  // The text after the check is built just when it fails, so at(0) is not reached with an empty
  // list.
  EXPECT_TRUE(driver.Errors().empty()) << platform::ui::ToUtf8(driver.Errors().at(0));
  dlclose(module);
}

TEST_F(NarrationRunTest, PodcastThroughTheExport) {
  FW_NEED_TOOL(fw_test::Installed("sox") && fw_test::Installed("lame") && fw_test::Installed("ffprobe"),
               "needs sox, lame and ffprobe");
  Deck(3);
  WriteTone(dir / "Deck_assets" / "n.wav", 4.2);
  ASSERT_NE(
      Tool({"sox", "-n", "-r", "44100", "-c", "1", (dir / "tone.wav").string(), "synth", "3", "sine", "440"}),
      "\x01");
  ASSERT_NE(Tool({"lame", "--silent", (dir / "tone.wav").string(), (dir / "Deck_assets" / "t.mp3").string()}),
            "\x01");
  Narrate(1, "n.wav", u"1", u"6.000000");
  Narrate(2, "t.mp3", u"0", nullptr);
  Narrate(3, "", u"0", nullptr);

  void* module = dlopen(FW_TEST_TREE "/bin/QvVoice.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Export = int (*)(const void*, const void*, int);
  auto exportMp3 = reinterpret_cast<Export>(dlsym(module, "ExportNarrationsAsMP3"));
  ASSERT_NE(exportMp3, nullptr);

  std::vector<int> positions;
  // The observer writes to the local vector above and is still set during the second export;
  // TearDown removes it.
  DAudioProgressDialog::SetPositionObserver([&](int p) { positions.push_back(p); });
  const std::string work = (dir / "work").string(), mp3 = (dir / "out.mp3").string();
  ASSERT_EQ(exportMp3(work.c_str(), mp3.c_str(), 0), 1);
  // These stops must each be reported, and the bar must never go back, so the stages have to hand
  // on their end positions in order.
  for (int stop : {33, 67, 80, 100})
    EXPECT_NE(std::find(positions.begin(), positions.end(), stop), positions.end()) << stop;
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(positions.back(), 100);

  // The MP3 slide lasts as long as the narration decoded from it.
  ASSERT_NE(Tool({"lame", "--silent", "--decode", (dir / "Deck_assets" / "t.mp3").string(),
                  (dir / "t.wav").string()}),
            "\x01");
  // MP3 encoding can pad the sound, so the length is measured from a decoded copy and not taken as
  // the 3 s of the tone.
  const double mp3SlideMs = CWaveFile(W(dir / "t.wav"), true).GetDurationMs();
  const std::string probed = Tool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                   "default=noprint_wrappers=1:nokey=1", mp3});
  ASSERT_NE(probed, "\x01");
  // Slide 1 lasts 6 s by its tag, slide 2 as long as its MP3, and the silent slide 3 the default
  // 10 s: about 19 s in all.
  EXPECT_NEAR(std::stod(probed), 6.0 + mp3SlideMs / 1000 + 10.0, 0.1);
  EXPECT_FALSE(fs::exists(dir / "work" / "temp.wav"));

  // Without narration: nothing written.
  for (int i = 1; i <= 2; ++i) deck->Slides()[size_t(i - 1)]->GetTags().Remove(u"_QVSLNARR_");
  const std::string none = (dir / "none.mp3").string();
  EXPECT_EQ(exportMp3(work.c_str(), none.c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(none));
  dlclose(module);
}

}  // namespace
