// The wizard frame in both modes and the file-list page: rows, icons,
// buttons, the order of chosen files, moving and removing them.
#include "media/DImportFilesPage.h"
#include "media/DImportWizard.h"
#include "media/ImportListView.h"
#include "media/MediaResources.h"
#include "media/tests/MediaTestSupport.h"
#include "platform/process/Process.h"
#include "platform/ui/Application.h"
#include "shared/Settings.h"

namespace mtest {
namespace {

// The file-list page's rows as "column 0|column 1|icon" lines.
std::vector<std::string> Rows(ui::Dialog& d) {
  // The cast holds only for the wizard frame itself, so this must be called from a step that runs
  // while the wizard, and not a message box, is in front.
  auto& wizard = static_cast<DImportWizard&>(d);
  ImportListView& list = wizard.FilesPage()->List();
  std::vector<std::string> out;
  // The icon is the list's own index: 0 for no file, 1 for a slide that already has audio, 2 for a
  // file assigned.
  for (int r = 0; r < list.RowCount(); ++r)
    out.push_back(WideToUtf8(list.GetText(r, 0) + u"|" + list.GetText(r, 1)) + "|" +
                  std::to_string(list.GetIcon(r)));
  return out;
}

// Has the same condition as Rows: the dialog must be the wizard.
DImportFilesPage& Page(ui::Dialog& d) { return *static_cast<DImportWizard&>(d).FilesPage(); }

class ImportWizardTest : public MediaTest {
protected:
  // Blocks until the wizard closes, so the steps must be queued before the call.
  intptr_t Run(int mode) {
    DImportWizard wizard(nullptr);
    wizard.SetMode(mode);
    return wizard.DoModal();
  }
};

TEST_F(ImportWizardTest, ExportsShowTheirTitlesButtonsAndHelpAndCancelChangesNothing) {
  NewDeck(2);
  // The help topic's path is built from this setting. The caches are dropped afterwards so that a
  // value read earlier in the process is not used instead.
  WriteAddInSetting(u"InstallPath", Utf8ToWide(FW_MEDIA_TEST_TREE));
  ResetSettingsCaches();
  const fs::path record = dir / "help.txt";
  setenv("FW_HELP_RECORD", record.c_str(), 1);
  struct Case {
    bool images;
    const char16_t* title;
    const char16_t* next;
    bool previousShown;
    const char* topic;
  };
  // Audio has a single page, so its button already reads Finish and Previous is hidden; images
  // have a second page to go to.
  for (const Case& c : {Case{false, u"Import Audio", u"&Finish", false, "Import audio.htm"},
                        Case{true, u"Import Images", u"&Next", true, "Import images.htm"}}) {
    SCOPED_TRACE(WideToUtf8(c.title));
    driver->Do([&](ui::Dialog& d) {
      EXPECT_EQ(d.Text(), c.title);
      EXPECT_EQ(d.GetItemText(kWizardNextId), c.next);
      EXPECT_FALSE(d.Find(kWizardNextId)->IsEnabled());  // no file yet
      // A run that answers by itself cancels rather than waits.
      EXPECT_EQ(d.DefaultStep().id, kWizardCancelId);
      EXPECT_EQ(d.Find(kWizardPreviousId)->IsVisible(), c.previousShown);
      return UiStep::Click(kWizardHelpId);
    });
    driver->Step(UiStep::Click(kWizardCancelId));
    if (c.images)
      RunImages();
    else
      RunAudio();
    // Only the first line is read, and the second case must find its own topic there, so the
    // record has to be rewritten by each help call and not appended to.
    std::ifstream in(record);
    std::string topic;
    std::getline(in, topic);
    EXPECT_EQ(topic, std::string(FW_MEDIA_TEST_TREE) + "/FenwrightHelp.chm::\\topic_files\\" + c.topic);
  }
  // The variable belongs to the process and would otherwise reach the tests that run later.
  unsetenv("FW_HELP_RECORD");
  ExpectDriverDone();
  EXPECT_EQ(deck->Slides().size(), 2u);
  EXPECT_FALSE(fs::exists(Assets()));
}

TEST_F(ImportWizardTest, AudioRowsTakeTheFilesInNameOrderAndExtraFilesGetNoSlideRows) {
  NewDeck(3);
  // Index 1 is slide 2, whose row therefore starts with icon 1 and returns to it when its new file
  // is removed.
  deck->Slides()[1]->GetTags().Set(u"_QVSLNARR_", u"old.wav");
  std::vector<std::u16string> files;
  // Chosen out of order and in mixed case. The expected rows ignore case: in plain character order
  // B.wav would come before a.mp3.
  for (const char* n : {"d.wav", "B.wav", "a.mp3", "e.wav", "c.WAV"}) {
    WriteBytes(File(n), "x");
    files.push_back(W(File(n)));
  }
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"Title 1| -- |0", "Title 2| -- |1", "Title 3| -- |0"}));
    return UiStep::Click(kBrowseId);
  });
  driver->Pick(files);
  driver->Do([&](ui::Dialog& d) {
    // The first three files fill the three slide rows, and the other two get rows of their own at
    // the end.
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"Title 1|a.mp3|2", "Title 2|B.wav|2", "Title 3|c.WAV|2",
                                                 "<No Slide>|d.wav|2", "<No Slide>|e.wav|2"}));
    EXPECT_EQ(Page(d).FileCount(), 5);
    // Column 2 holds the full path, while column 1 shows the name alone.
    EXPECT_EQ(Page(d).List().GetText(0, 2), W(File("a.mp3")));
    EXPECT_TRUE(d.FindDeep(kWizardNextId) && d.Find(kWizardNextId)->IsEnabled());
    return UiStep::Select(kFileListId, 0);
  });
  // Moving slide 1's file down swaps it with slide 2's.
  driver->Step(UiStep::Click(kMoveDownId));
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d)[0], "Title 1|B.wav|2");
    EXPECT_EQ(Rows(d)[1], "Title 2|a.mp3|2");
    // The selection follows the moved file, so the Remove that comes next takes a.mp3 from slide 2
    // and not B.wav.
    EXPECT_EQ(Page(d).List().SelectionMark(), 1);
    return UiStep::Click(kRemoveId);
  });
  // A slide row only loses its file and shows its own slide's audio state;
  // a "<No Slide>" row goes.
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d)[1], "Title 2| -- |1");
    EXPECT_EQ(Page(d).List().GetText(1, 2), u" -- ");
    // The row stays, but only files are counted: five less one.
    EXPECT_EQ(Page(d).FileCount(), 4);
    return UiStep::Select(kFileListId, 4);
  });
  driver->Step(UiStep::Click(kRemoveId));
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d).size(), 4u);
    // The last row, 4, was removed, so the selection falls back to the new last row.
    EXPECT_EQ(Page(d).List().SelectionMark(), 3);
    EXPECT_EQ(Page(d).FileCount(), 3);
    // Moving the first file up from row 0 does nothing.
    return UiStep::Select(kFileListId, 0);
  });
  driver->Step(UiStep::Click(kMoveUpId));
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d)[0], "Title 1|B.wav|2");
    return UiStep::Click(kWizardCancelId);
  });
  EXPECT_EQ(Run(kImportAudio), ui::kIdCancel);
  ExpectDriverDone();
}

// The search for a free row starts at the selection. One.wav lands on row 1 and two.wav on row 0;
// for three.wav row 1 is selected but taken, so it goes on to row 2 without replacing anything.
TEST_F(ImportWizardTest, AFileGoesToTheFirstFreeRowFromTheSelectedOne) {
  NewDeck(3);
  for (const char* n : {"one.wav", "two.wav", "three.wav"}) WriteBytes(File(n), "x");
  driver->Step(UiStep::Select(kFileListId, 1));
  driver->Step(UiStep::Click(kBrowseId)).Pick({W(File("one.wav"))});
  driver->Step(UiStep::Select(kFileListId, 0));
  driver->Step(UiStep::Click(kBrowseId)).Pick({W(File("two.wav"))});
  driver->Step(UiStep::Select(kFileListId, 1));
  driver->Step(UiStep::Click(kBrowseId)).Pick({W(File("three.wav"))});
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d),
              (std::vector<std::string>{"Title 1|two.wav|2", "Title 2|one.wav|2", "Title 3|three.wav|2"}));
    return UiStep::Click(kWizardCancelId);
  });
  Run(kImportAudio);
  ExpectDriverDone();
}

TEST_F(ImportWizardTest, ImageRowsNameSlidesAndComeBackOnceAfterPrevious) {
  NewDeck(1);
  for (const char* n : {"photo.final.jpg", "z.png", ".hidden.jpg", "plain"}) WriteBytes(File(n), "x");
  driver->Do([&](ui::Dialog& d) {
    // Image mode starts with an empty list, unlike audio mode, which begins with a row for each
    // slide.
    EXPECT_TRUE(Rows(d).empty());
    EXPECT_FALSE(d.FindDeep(kRemoveId)->IsEnabled());
    EXPECT_FALSE(d.Find(kWizardNextId)->IsEnabled());
    return UiStep::Click(kBrowseId);
  });
  driver->Pick({W(File("photo.final.jpg"))});
  driver->Do([&](ui::Dialog& d) {
    // One row: Remove, but not Up and Down.
    EXPECT_TRUE(d.FindDeep(kRemoveId)->IsEnabled());
    EXPECT_FALSE(d.FindDeep(kMoveUpId)->IsEnabled());
    EXPECT_TRUE(d.Find(kWizardNextId)->IsEnabled());
    return UiStep::Click(kBrowseId);
  });
  driver->Pick({W(File("z.png")), W(File(".hidden.jpg")), W(File("plain"))});
  // Column 0 drops only the last extension, so photo.final.jpg becomes photo.final, and a name
  // without an extension stays whole. The second batch is sorted within itself and added after the
  // first, which is why .hidden comes below photo.final.
  const std::vector<std::string> rows = {"photo.final|photo.final.jpg|2", ".hidden|.hidden.jpg|2",
                                         "plain|plain|2", "z|z.png|2"};
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(Rows(d), rows);
    EXPECT_TRUE(d.FindDeep(kMoveUpId)->IsEnabled());
    return UiStep::Click(kWizardNextId);
  });
  driver->Step(UiStep::Click(kWizardPreviousId));
  driver->Do([&](ui::Dialog& d) {
    // The same four rows, in the same order: going back must neither lose rows nor add them a
    // second time.
    EXPECT_EQ(Rows(d), rows);
    // The file page has taken the rows back by now, and the frame no longer holds shared data.
    EXPECT_EQ(static_cast<DImportWizard&>(d).GetSharedData(), nullptr);
    EXPECT_EQ(d.GetItemText(kWizardNextId), u"&Next");
    return UiStep::Click(kWizardCancelId);
  });
  Run(kImportImages);
  ExpectDriverDone();
}

TEST_F(ImportWizardTest, DoubleClickOpensTheRowsDocumentThroughTheCheckedOpener) {
  NewDeck(1);
  WriteWave(File("talk.wav"), 8, 8);
  const fs::path log = dir / "opened.txt";
  const fs::path opener = dir / "opener.sh";
  WriteBytes(opener, "#!/bin/sh\necho \"$1\" >> " + Quote(log.string()) + "\n");
  fs::permissions(opener, fs::perms::owner_all);
  // The opener is set for the whole process, so it is set again once the wizard has closed.
  platform::process::SetShellOpenProgram(opener.string());
  driver->Step(UiStep::Click(kBrowseId)).Pick({W(File("talk.wav"))});
  driver->Step(UiStep::DoubleClick(kFileListId, 0));
  driver->Step(UiStep::Click(kWizardCancelId));
  Run(kImportAudio);
  platform::process::SetShellOpenProgram("");
  ExpectDriverDone();
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  // Looks for the file name within the line, so the form of the path that the opener received is
  // left open.
  EXPECT_NE(line.find("talk.wav"), std::string::npos) << line;
}

TEST_F(ImportWizardTest, TheLibrarysBoxesKeepItsCaptionWhateverObjectAnotherLibraryMakes) {
  NewDeck(1);
  WriteWave(File("talk.wav"), 88200, 88200);
  // Another library of the process makes its application object while the
  // wizard runs, as the staging and narration libraries do under a publish.
  std::unique_ptr<ui::Application> other;
  // One slide and one file, so no question comes up and the count is the only box.
  driver->Step(UiStep::Click(kBrowseId)).Pick({W(File("talk.wav"))});
  driver->Do([&](ui::Dialog&) {
    // Made inside the step, so it appears while the wizard is running and before Finish shows its
    // box. The pointer outside the callback keeps the object alive until the test ends; otherwise
    // it would be gone before the box is shown.
    other = std::make_unique<ui::Application>(u"Other");
    return UiStep::Click(kWizardNextId);
  });
  driver->Step(UiStep::Enter());  // the count
  RunAudio();
  ExpectDriverDone();
  EXPECT_EQ(driver->messages, std::vector<std::u16string>{u"Imported 1 audio file(s)."});
  // Exactly one caption, that of the media library, and not "Other" from the object made last.
  EXPECT_EQ(driver->captions, std::vector<std::u16string>{u"Vandrelite Fenwright"});
}

}  // namespace
}  // namespace mtest
