// The audio editor's way back to the presentation over the stand-in
// PowerPoint: apply (split, standard names, timings, narrations, rebuild),
// Save Presentation and the WAV and MP3 exports.
#include <gtest/gtest.h>

#include <cmath>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWave.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationRun.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/com/Dispatch.h"
#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "shared/AppHelpers.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/SlideTimingSettings.h"

namespace pp = platform::powerpoint;
using namespace narrtest;

namespace {

// Deck.ppt with four narrated slides: Deck_001 (2 s), the standard names of
// slides 2 and 3 swapped (Deck_003 2 s, Deck_002 1.5 s), and Deck_004 (1 s).
class EditorApplyTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    // The settings home moves into the test's own folder, and the caches are emptied after it so
    // that no value read earlier is still in use. TearDown undoes both in the same order.
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    pp::RegisterApplicationClass();
    app = pp::TheApplication();
    deck = OpenBlankDeck(*app, 4);
    assets = dir / "Deck_assets";
    fs::create_directories(assets);
    // Row s - 1 belongs to slide s. The differing periods give each file its own bytes, so a later
    // byte comparison shows which slide's sound a file holds.
    const struct {
      const char* name;
      double seconds;
      int period;
    } files[] = {{"Deck_001.wav", 2, 40},
                 {"Deck_003.wav", 2, 60},
                 {"Deck_002.wav", 1.5, 80},
                 {"Deck_004.wav", 1, 100}};
    // The table is indexed by slide number, so four slides need five entries and entry 0 stays
    // unused. The deck's Slides() counts from 0, hence the s - 1 below.
    table.SetSize(5);
    for (int s = 1; s <= 4; ++s) {
      WriteTone(assets / files[s - 1].name, files[s - 1].seconds, files[s - 1].period);
      original[s] = ReadBytes(assets / files[s - 1].name);
      auto& tags = deck->Slides()[size_t(s - 1)]->GetTags();
      tags.Set(u"_QVSLNARR_", platform::ui::FromUtf8(files[s - 1].name));
      tags.Set(u"_QVSLAUTO_", u"0");
      table.SetAt(W(assets / files[s - 1].name), s);
    }
    controller = std::make_unique<PPTController>(app);
    SetCurrentController(controller.get());
    settings = std::make_unique<SlideTimingSettings>(controller.get());

    editor.SetSlideCount(4);
    std::vector<double> lengths(5, 0.0);
    bool hasAudio = false;
    auto joined = std::make_unique<CWaveFile>();
    ASSERT_TRUE(joined->Create(u"", 1, 16, 44100));
    DAudioProgressDialog dialog;
    // Fills the markers and joins the four files into one sound. The slides then span 0 to 2, 2 to
    // 4, 4 to 5.5 and 5.5 to 6.5 s, and the times in the tests below rest on these boundaries.
    ASSERT_TRUE(LoadSlideNarrations(*settings, 4, editor.Markers(), table, lengths, hasAudio, joined.get(),
                                    dialog, 0, 100));
    ASSERT_NEAR(joined->GetDurationMs(), 6500, 0.1);
    editor.TakeSound(std::move(joined));
    editor.SetSlideTimingSettings(settings.get());
    editor.SetFileTable(&table);
    editor.SetController(controller.get());
    editor.SetScale(6500);
    editor.SetUpEditing(400);
  }
  void TearDown() override {
    // The current controller is a bare pointer to a member of this fixture, so it is cleared
    // before the fixture is destroyed.
    SetCurrentController(nullptr);
    if (deck) app->Close(deck.get());
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }
  std::u16string Tag(int slide) { return deck->Slides()[size_t(slide - 1)]->GetTags().Get(u"_QVSLNARR_"); }
  // The times are turned into fractions of the present length. After a deletion they therefore
  // refer to the shortened sound, not to the one that was loaded.
  void Select(double fromMs, double toMs) {
    editor.WaveControl()->SetSelection(fromMs / editor.GetTotalMs(), toMs / editor.GetTotalMs());
  }

  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
  std::unique_ptr<PPTController> controller;
  std::unique_ptr<SlideTimingSettings> settings;
  NarrationFileTable table;
  fs::path assets;
  // Indexed by slide, not by file name: original[3] holds the bytes that Deck_002.wav had at the
  // start.
  std::string original[5];
  // Declared last and so destroyed first: the editor is given plain pointers to the table, the
  // settings and the controller above.
  DAudioEditorDialog editor;
};

// Slide 2 still names Deck_003.wav afterwards: without an edit, even a name that differs from the
// standard one is left alone.
TEST_F(EditorApplyTest, ApplyWithoutChangesTouchesNothing) {
  const auto stamp = fs::last_write_time(assets / "Deck_003.wav");
  EXPECT_TRUE(editor.ApplyChanges());
  EXPECT_FALSE(editor.IsModified());
  EXPECT_FALSE(editor.IsApplied());
  EXPECT_EQ(table.GetAt(2), W(assets / "Deck_003.wav"));
  EXPECT_EQ(fs::last_write_time(assets / "Deck_003.wav"), stamp);
}

TEST_F(EditorApplyTest, ApplyWritesChangedSlidesKeepsTheRestAndSwapsNames) {
  // Slide 2 loses 500 ms; slide 4 becomes silence throughout.
  Select(2500, 3000);
  editor.DeleteSelectionNow();
  // The sound is now 6 s long and slide 4 runs from 5 to 6 s, so overwriting 1 s from here
  // silences exactly that slide.
  editor.WaveControl()->SetCursorFraction(5000 / editor.GetTotalMs());
  ASSERT_TRUE(editor.InsertSilence(1, true, SilencePlace::Cursor));
  ASSERT_TRUE(editor.IsModified());

  ASSERT_TRUE(editor.ApplyChanges());
  EXPECT_FALSE(editor.IsModified());
  EXPECT_TRUE(editor.IsApplied());
  EXPECT_EQ(Tag(1), u"Deck_001.wav");
  // Slide 2 takes the name of the file slide 3 was using, and the other way round. Writing one
  // before the other is moved aside would destroy slide 3's sound, which the byte comparison below
  // would show.
  EXPECT_EQ(Tag(2), u"Deck_002.wav");
  EXPECT_EQ(Tag(3), u"Deck_003.wav");
  EXPECT_EQ(Tag(4), u"");
  EXPECT_EQ(table.GetAt(2), W(assets / "Deck_002.wav"));
  EXPECT_EQ(table.GetAt(4), u"");
  // Unchanged slides keep their bytes, slide 3's under its own standard name.
  EXPECT_EQ(ReadBytes(assets / "Deck_001.wav"), original[1]);
  EXPECT_EQ(ReadBytes(assets / "Deck_003.wav"), original[3]);
  // Slide 2's new file: a 46-byte header and 1.5 s of its old sound.
  const std::string two = ReadBytes(assets / "Deck_002.wav");
  // 1.5 s at 44100 Hz are 66150 frames of 2 bytes. The old file's sound starts at byte 44, the new
  // one's at byte 46. The cut began 500 ms into the slide, so the first 1000 bytes are unaffected.
  EXPECT_EQ(two.size(), 46u + 66150u * 2);
  EXPECT_EQ(two.substr(46, 1000), original[2].substr(44, 1000));
  // The slide without sound keeps its old file; the moved-aside files live
  // in the work folder.
  EXPECT_TRUE(fs::exists(assets / "Deck_004.wav"));
  EXPECT_GE(CountFiles(dir, "mov"), 1u);
  EXPECT_EQ(CountFiles(dir, "spl"), 0u);
  // The sound is rebuilt from the files: same length, same slides.
  EXPECT_NEAR(editor.GetSound()->GetDurationMs(), 6000, 0.1);
  EXPECT_NEAR(editor.SlideDurations()[2], 1500, 0.1);
  EXPECT_FALSE(editor.GetSound()->IsSilent(2000, 3400));
  EXPECT_TRUE(editor.GetSound()->IsSilent(5000, 6000));

  // Save Presentation purges what no tag names any more.
  editor.SavePresentation();
  EXPECT_FALSE(editor.IsApplied());
  EXPECT_FALSE(fs::exists(assets / "Deck_004.wav"));
  EXPECT_TRUE(fs::exists(assets / "Deck_002.wav"));
}

TEST_F(EditorApplyTest, ASplitThatCannotWriteLeavesEverySlideAsItWas) {
  Select(500, 1000);
  editor.DeleteSelectionNow();
  // The first deletion moved slide 2 to 1.5 to 3.5 s, so this range lies wholly inside it and two
  // slides have changes to write.
  Select(2000, 2500);  // slide 2 too
  editor.DeleteSelectionNow();
  // New slide files go into the work folder; there no file can be made.
  SetWorkFolder(std::string("/proc"));
  EXPECT_FALSE(editor.ApplyChanges());
  SetWorkFolder(W(dir));
  EXPECT_TRUE(editor.IsModified());
  EXPECT_FALSE(editor.IsApplied());
  for (int s = 1; s <= 4; ++s) EXPECT_NE(table.GetAt(s), u"") << s;
  EXPECT_EQ(table.GetAt(2), W(assets / "Deck_003.wav"));
  EXPECT_EQ(Tag(2), u"Deck_003.wav");
  EXPECT_EQ(CountFiles(dir, "spl"), 0u);
}

TEST_F(EditorApplyTest, ExportsTheNarrationAndTheSelection) {
  const fs::path wav = dir / "out.wav";
  ASSERT_TRUE(editor.ExportNarrationTo(W(wav), false));
  const std::string bytes = ReadBytes(wav);
  // 44.1 frames per millisecond, multiplied before dividing to stay exact in integers: 6500 * 441
  // / 10 = 286650 frames.
  EXPECT_EQ(bytes.size(), 46u + 6500u * 441 / 10 * 2);
  // The format chunk is 18 bytes long, which makes the header 12 + 8 + 18 + 8 = 46 bytes. The
  // explicit length 8 keeps the zero bytes in the expected string.
  EXPECT_EQ(bytes.substr(12, 8), std::string("fmt \x12\0\0\0", 8));
  EXPECT_FALSE(editor.ExportNarrationTo(W(dir / "none.wav"), true));  // no selection
  Select(1000, 2000);
  ASSERT_TRUE(editor.ExportNarrationTo(W(dir / "part.wav"), true));
  EXPECT_EQ(ReadBytes(dir / "part.wav").size(), 46u + 44100u * 2);

  FW_NEED_TOOL(fw_test::Installed("soxi") && fw_test::Installed("ffprobe") && fw_test::Installed("lame"),
               "needs soxi, ffprobe and lame");
  const std::string soxi = Tool({"soxi", "-D", (dir / "part.wav").string()});
  // Checked before std::stod, which throws on text that is not a number.
  ASSERT_NE(soxi, "\x01") << "soxi cannot read the exported selection";
  EXPECT_NEAR(std::stod(soxi), 1.0, 0.001);
  // The upper-case extension must select MP3 as well.
  ASSERT_TRUE(editor.ExportNarrationTo(W(dir / "Talk.MP3"), false));
  const std::string probe =
      Tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of",
            "default=nw=1", (dir / "Talk.MP3").string()});
  EXPECT_NE(probe.find("codec_name=mp3"), std::string::npos) << probe;
  EXPECT_NE(probe.find("channels=1"), std::string::npos) << probe;
}

TEST_F(EditorApplyTest, TheSlideShowFollowsTheCursor) {
  namespace com = platform::com;
  com::DispatchPtr show = controller->GetSlideShowSettings();
  com::Put(show, u"ShowType", com::Variant::I4(2));
  com::Call(show, u"Run");
  controller->GotoShowSlide(1, -1);
  // Not initialised yet: the show stays where it is.
  editor.WaveControl()->SetCursorFraction(4000 / 6500.0);
  editor.UpdateStatusText();
  EXPECT_EQ(controller->GetShowPosition(), 1);

  editor.SetInitialised(true);
  editor.UpdateStatusText();  // slide 3 (3.5 to 5.5 s)
  EXPECT_EQ(controller->GetShowPosition(), 3);
  EXPECT_EQ(editor.LastShownSlide(), 3);
  EXPECT_EQ(editor.StatusPane(0), "Deck Presentation, Slide 3/4, Anim 1/1");
  // No UpdateStatusText call is needed here: going to a slide moves the cursor to its start, 2000
  // ms, and takes the show along.
  editor.GoToSlide(2);
  EXPECT_EQ(controller->GetShowPosition(), 2);
  EXPECT_EQ(editor.WaveControl()->GetCursorMs(), 2000);
}

}  // namespace
