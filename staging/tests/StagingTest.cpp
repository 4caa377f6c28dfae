// The pre-conversion over the PowerPoint stand-in: the exports loaded by
// file name from the build's tree, the working copy and what lies beside
// it, the author's file left as it was, the preview copies of a slide range
// and the settings read from config.xml.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <set>

#include "platform/base/ByteOrder.h"
#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "staging/DPreconvertConfig.h"
#include "staging/DPreconverter.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

using StartFn = int (*)(const void*, const void*, const void*, int16_t*, uint16_t*, int, int);
using RangeFn = int (*)(const void*, int, int, int);

// Drives whole pre-conversion runs through the functions exported by the staging library and
// checks the saved copy by reading it again. The fixture loads the library, resolves its entry
// points, and keeps the author's deck, the settings and the results in a folder named after the
// test. A typical test opens a deck as the author's, tags or edits it, starts a run to a path
// whose folder exists, and compares the reread copy with the open deck. Some tests pass the copy
// on to the converter or to Apache POI, which read it independently of the code that wrote it.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file and creates the folders above it, so tests can name deep asset paths
// directly.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Reads the core's save lock from the test hub while a save runs.
class LockSink : public com::DispatchObject {
public:
  // Registers a handler for the before-save event. Once the sink is advised, the application calls
  // it during the save, which is the moment when the lock level can be observed from outside.
  LockSink() : DispatchObject(u"Sink") {
    AddMember(pp::kEventPresentationBeforeSave, u"PresentationBeforeSave", [this](com::CallKind, com::Args&) {
      using Level = int (*)();
      auto level = reinterpret_cast<Level>(GetBinProcAddress(u"QvHub.dll", "TestHubLockLevel"));
      // A missing export is noted as -1, so the test fails on the comparison instead of calling a
      // null pointer.
      levels.push_back(level ? level() : -1);
      return com::Variant();
    });
  }
  // One entry for each save event, so the list shows both how many saves ran and at what lock
  // level.
  std::vector<int> levels;
};

// Holds the application, the loaded library and its entry points for one test. The application is
// shared by the process, so version and open presentations have to be put in order around each
// test.
class StagingTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "author");
    // Both variables point into the test's folder before the first setting is written, which keeps
    // the user's own settings out of the test.
    setenv("FENWRIGHT_HOME", (dir_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    // The tree whose bin/ holds the test hub (the core's save lock).
    WriteAddInSetting(u"InstallPath", u"" FW_HUB_TREE);
    ResetSettingsCaches();
    pp::RegisterApplicationClass();
    app_ = pp::TheApplication();
    app_->SetVersion(u"11.0");  // a test before may have left an older one
    // RTLD_NOW resolves the library's functions while loading, so an unresolved one fails here
    // with a message and not in the middle of a run.
    library_ = dlopen(FW_TEST_TREE "/bin/QvStaging.so", RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
    start_ = reinterpret_cast<StartFn>(dlsym(library_, "StartPreconvert"));
    preview_ = reinterpret_cast<RangeFn>(dlsym(library_, "CreatePreviewShow"));
    slides_ = reinterpret_cast<RangeFn>(dlsym(library_, "CreateSlidePreviewShow"));
    ASSERT_TRUE(start_ && preview_ && slides_);
    // The two exported names must lead to the same function, so tests of preview_ cover both.
    ASSERT_EQ(dlsym(library_, "CreatePreconvertShow"), reinterpret_cast<void*>(preview_));
  }
  // Presentations are closed while the library is still loaded. This also runs when SetUp stopped
  // at a failed check, which is why library_ may be null here.
  void TearDown() override {
    while (!app_->Presentations().empty()) app_->Close(app_->Presentations().back().get());
    if (library_) dlclose(library_);
    unsetenv("FENWRIGHT_HOME");
    unsetenv("XDG_DATA_HOME");
    ResetSettingsCaches();
  }
  // The author's deck, open in a window.
  std::shared_ptr<pp::Presentation> OpenAuthorDeck(const fs::path& source,
                                                   const std::string& name = "Lesson.ppt") {
    // The deck is copied into the test's folder, so edits and saves never reach the fixture file.
    // copy_file throws when the target exists, so a second deck in one test needs another name.
    author_ = dir_ / "author" / name;
    fs::copy_file(source, author_);
    return app_->Open(Utf8ToWide(author_.string()), false, true);
  }
  // Starts a run on the deck that is active in the application; only the path of the copy is
  // passed. The tests expect 1 for success, -1 for a refused or failed run and -2 when the author
  // cancels. The two answers are written through the pointers on success.
  int Start(const fs::path& copy, int16_t* flash6, uint16_t* status) {
    std::u16string path = Utf8ToWide(copy.string());
    return start_(path.c_str(), u"Vandrelite Fenwright", u"NONE", flash6, status, 1, 1);
  }
  // Calls either preview function with a range of slides that counts from 1 and includes both
  // ends.
  int SlidesOf(RangeFn fn, const fs::path& copy, int first, int last) {
    std::u16string path = Utf8ToWide(copy.string());
    return fn(path.c_str(), first, last, 1);
  }
  // An installation of the test hub's libraries with QvTools and the link
  // page of the build's tree. The hub's tree holds a QvTools of its own with
  // test exports only (no stripBack): the build's QvTools is taken instead.
  void UseInstallTree() {
    // Call this at most once in a test and before the run: creating a link that already exists
    // throws. The caches are reset at the end, so that the run finds this tree and not the one set
    // in SetUp.
    const fs::path install = dir_ / "install";
    fs::create_directories(install / "bin");
    for (const auto& e : fs::directory_iterator(fs::path(FW_HUB_TREE) / "bin"))
      if (e.path().filename() != "QvTools.so")
        fs::create_symlink(e.path(), install / "bin" / e.path().filename());
    fs::create_symlink(fs::path(FW_TEST_TREE) / "bin/QvTools.so", install / "bin/QvTools.so");
    fs::create_symlink(fs::path(FW_TEST_TREE) / "Fenwright", install / "Fenwright");
    WriteAddInSetting(u"InstallPath", Utf8ToWide(install.string()));
    ResetSettingsCaches();
  }
  // Opens the file in an application object of its own, so the reread deck neither counts among
  // app_'s presentations nor becomes its active one.
  std::shared_ptr<pp::Presentation> Reread(const fs::path& p) {
    return std::make_shared<pp::Application>()->Open(Utf8ToWide(p.string()), true, false);
  }

  // author_ is set by OpenAuthorDeck and names the file on disk, which tests compare byte by byte.
  fs::path dir_, author_;
  std::shared_ptr<pp::Application> app_;
  void* library_ = nullptr;
  StartFn start_ = nullptr;
  RangeFn preview_ = nullptr, slides_ = nullptr;
};

const fs::path kSample = fs::path(FW_SOURCE_DIR) / "samples/sample.ppt";
// A deck with one animated slide of four shapes. Tests below rely on this: a sound placed on it
// becomes shape 5.
const fs::path kEffects = fs::path(FW_SOURCE_DIR) / "converter/tests/data/effects.ppt";

TEST_F(StagingTest, TheWorkingCopyLiesInTheWorkFolderWithItsAssetsAndTheAuthorsFileStaysAsItWas) {
  auto author = OpenAuthorDeck(kSample);
  const long slideCount = long(author->Slides().size());
  ASSERT_GT(slideCount, 0);
  const std::string before = Bytes(author_);
  Write(dir_ / "author/Lesson_assets/xoassets/_ast_quiz.xml", "<quiz/>");
  Write(dir_ / "author/Lesson_assets/narration.wav", "RIFF");
  // The two tags cover both ways a slide can advance: "0" on the first slide switches the
  // automatic advance off, and 12.5 on the second becomes its time in seconds.
  author->Slides()[0]->GetTags().Set(u"_QVSLAUTO_", u"0");
  if (slideCount > 1) author->Slides()[1]->GetTags().Set(u"_QVSLAUTOTR_", u"12.5");
  auto sink = std::make_shared<LockSink>();
  uint32_t cookie = app_->Events().Advise(sink);
  using Count = int (*)();
  auto lockCalls = reinterpret_cast<Count>(GetBinProcAddress(u"QvHub.dll", "TestHubLockCalls"));
  ASSERT_NE(lockCalls, nullptr);
  // The hub's counter goes on from earlier runs in the process, so only the difference is
  // meaningful.
  const int callsBefore = lockCalls();
  // Set to true beforehand, because a run that switched alerts off and forgot them would go
  // unnoticed if they were off already.
  app_->displayAlerts = true;

  // The folder name contains ".ppt" on purpose. Replacing the first match in the whole path would
  // give "work_assets folder/..." or the like, and the asset checks below would fail.
  const fs::path copy = dir_ / "work.ppt folder" / "Lesson.ppt";
  fs::create_directories(copy.parent_path());
  // 7 is a value that the run does not produce, so the zeros checked later prove that the answers
  // were written.
  int16_t flash6 = 7;
  uint16_t status = 7;
  ASSERT_EQ(Start(copy, &flash6, &status), 1);
  // The sink is detached before the checks, so that later saves add nothing to its list.
  app_->Events().Unadvise(cookie);
  EXPECT_EQ(flash6, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Bytes(author_), before) << "the author's file is untouched";
  EXPECT_TRUE(author->saved);
  ASSERT_EQ(app_->Presentations().size(), 1u) << "the copy was closed";
  EXPECT_EQ(app_->ActivePresentation(), author);
  // Comparing the whole list checks two things: one save event fired, and the lock was held once
  // at that moment.
  EXPECT_EQ(sink->levels, std::vector<int>{1}) << "the copy's save ran inside the core's save lock";
  EXPECT_EQ(lockCalls() - callsBefore, 4) << "the copy written and saved, each inside the lock";
  EXPECT_TRUE(app_->displayAlerts) << "the alert setting is given back";

  auto reread = Reread(copy);
  // This has to be fatal, since the loop below indexes both decks by the same count.
  ASSERT_EQ(long(reread->Slides().size()), slideCount);
  for (long i = 0; i < slideCount; ++i)
    EXPECT_EQ(reread->Slides()[size_t(i)]->SlideId(), author->Slides()[size_t(i)]->SlideId());
  EXPECT_FALSE(reread->Slides()[0]->advanceOnTime) << "slide 1 does not advance by itself";
  if (slideCount > 1) {
    EXPECT_TRUE(reread->Slides()[1]->advanceOnTime);
    EXPECT_EQ(reread->Slides()[1]->advanceTime, 12.5);
  }
  EXPECT_TRUE(fs::exists(dir_ / "work.ppt folder/Lesson_assets/xoassets/_ast_quiz.xml"))
      << "the interaction assets go beside the copy; a \".ppt\" in a folder name stays";
  EXPECT_FALSE(fs::exists(dir_ / "work.ppt folder/Lesson_assets/narration.wav"))
      << "narration stays with the author's deck";
}

// Each refusal must come before anything is written or deleted. The test goes through the author's
// own path, a reversed range and a deck without slides, and looks at the disk after each kind.
TEST_F(StagingTest, RefusedRunsWriteNoCopy) {
  auto author = OpenAuthorDeck(kSample);
  const std::string before = Bytes(author_);
  int16_t flash6 = 7;
  uint16_t status = 7;
  EXPECT_EQ(Start(author_, &flash6, &status), -1) << "the author's own file";
  // The same file spelled differently: comparing the path texts would let this through and
  // overwrite the author's deck.
  EXPECT_EQ(Start(dir_ / "author/./Lesson.ppt", &flash6, &status), -1);
  EXPECT_EQ(Bytes(author_), before);
  // This order matters in the slide preview, which deletes the file at the target path first. The
  // check against the author's file must come even before that.
  EXPECT_EQ(SlidesOf(slides_, author_, 1, 1), -1);
  EXPECT_EQ(Bytes(author_), before) << "not deleted by a slide preview either";
  EXPECT_EQ(flash6, 7) << "a failed run writes no answers";
  EXPECT_EQ(SlidesOf(preview_, dir_ / "p.ppt", 3, 2), -1);
  EXPECT_FALSE(fs::exists(dir_ / "p.ppt"));

  while (!author->Slides().empty()) author->RemoveSlide(author->Slides().back().get());
  // The last slide has been removed from the open deck, so the run has nothing to convert although
  // the file on disk still has slides.
  EXPECT_EQ(Start(dir_ / "empty.ppt", &flash6, &status), -1) << "no slides";
  EXPECT_FALSE(fs::exists(dir_ / "empty.ppt"));
  EXPECT_EQ(app_->Presentations().size(), 1u);
}

TEST_F(StagingTest, SlidePreviewKeepsTheRangeAlsoPastTheEnd) {
  auto author = OpenAuthorDeck(kSample);
  const long n = long(author->Slides().size());
  ASSERT_GE(n, 3) << "the fixture has three slides or more";
  std::vector<int32_t> ids;
  for (const auto& s : author->Slides()) ids.push_back(s->SlideId());
  // Slides 1 and 2 get different narrations, so the assets folder shows which slides a preview
  // really kept.
  Write(dir_ / "author/Lesson_assets/two.wav", "RIFF2");
  author->Slides()[1]->GetTags().Set(u"_QVSLNARR_", u"two.wav");
  Write(dir_ / "author/Lesson_assets/first.wav", "RIFF1");
  author->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"first.wav");

  // The arguments count from 1 and include the last slide, while from and to count from 0 and
  // leave the end out: 2..3 becomes [1, 3). A last slide past the end is cut to the deck, so with
  // five slides 2..10 becomes [1, 5).
  struct Case {
    int first, last;
    size_t from, to;  // 0-based slides kept
  } cases[] = {{2, 3, 1, 3}, {2, int(n) + 5, 1, size_t(n)}, {1, 1, 0, 1}};
  for (const Case& k : cases) {
    const fs::path copy = dir_ / ("range" + std::to_string(k.first) + "_" + std::to_string(k.last) + ".ppt");
    ASSERT_EQ(SlidesOf(slides_, copy, k.first, k.last), 1) << k.first << ".." << k.last;
    auto reread = Reread(copy);
    std::vector<int32_t> kept;
    for (const auto& s : reread->Slides()) kept.push_back(s->SlideId());
    // Slide ids survive the removal of other slides, so comparing them proves which slides were
    // kept and in what order, not just how many.
    EXPECT_EQ(kept, std::vector<int32_t>(ids.begin() + ptrdiff_t(k.from), ids.begin() + ptrdiff_t(k.to)));
    fs::path assets = copy.parent_path() / (copy.stem().string() + "_assets");
    // two.wav belongs to the slide at index 1, which is kept when from <= 1 and to > 1. For 1..1
    // the kept range is [0, 1), so the file must be absent.
    EXPECT_EQ(fs::exists(assets / "two.wav"), k.from <= 1 && k.to > 1) << "narration of the kept slides";
    EXPECT_EQ(fs::exists(assets / "first.wav"), k.from == 0);
  }
  // Slides are removed from the copy alone; the author's open deck keeps its full count.
  EXPECT_EQ(author->Slides().size(), size_t(n));
  EXPECT_EQ(app_->Presentations().size(), 1u);

  Write(dir_ / "old.ppt", "old");
  // The whole range lies past the end, so no slide would be left and the run fails instead of
  // cutting the range.
  EXPECT_EQ(SlidesOf(slides_, dir_ / "old.ppt", int(n) + 1, int(n) + 2), -1);
  EXPECT_FALSE(fs::exists(dir_ / "old.ppt")) << "the file at the path is deleted first";
}

// Unlike the slide preview, this function takes a range of 1..1 and still keeps all slides.
TEST_F(StagingTest, PreviewShowPreparesEverySlideWhateverTheRange) {
  auto author = OpenAuthorDeck(kEffects);
  ASSERT_EQ(SlidesOf(preview_, dir_ / "all.ppt", 1, 1), 1);
  EXPECT_EQ(Reread(dir_ / "all.ppt")->Slides().size(), author->Slides().size());
}

// A run whose content step fails or throws: the copy is closed and the
// author's presentation is the one worked on again.
class FailingRun : public DPreconverter {
public:
  // Selects the kind of failure: 0 makes the topics step return false, 1 lets that step pass and
  // makes the next overridden one throw.
  explicit FailingRun(int how) : DPreconverter(u"p", u"NONE", true), how_(how) {}

protected:
  bool ProcessTopics(const std::u16string&) override {
    // Counts the open presentations from inside the run, the one place where the copy can be seen
    // open.
    during = long(pp::TheApplication()->Presentations().size());
    return how_ != 0;
  }
  bool CollectExternalObjects(const std::u16string&) override {
    // A COM error is what a busy application raises. Run has to catch it, close the copy and
    // return false, not pass it on to the caller.
    if (how_ == 1) throw com::ComError(com::E_FAIL, u"busy");
    return true;
  }

public:
  long during = 0;

private:
  int how_;
};

// Both kinds of failure must end in the same state: one open presentation, the controller back on
// the author's deck and no progress window. The progress value tells them apart, 100 after a
// step's false and 0 after an exception.
TEST_F(StagingTest, AFailureAfterTheCopyOpenedClosesItAndGoesBackToTheAuthorsDeck) {
  auto author = OpenAuthorDeck(kSample);
  for (int how : {0, 1}) {
    FailingRun run(how);
    EXPECT_FALSE(run.Run(Utf8ToWide((dir_ / "c.ppt").string()), 1, 1));
    EXPECT_EQ(run.during, 2) << "the copy was open";
    EXPECT_EQ(app_->Presentations().size(), 1u);
    EXPECT_EQ(run.Controller().GetPresentation(), author);
    EXPECT_EQ(run.LastProgress(), how == 0 ? 100 : 0) << "a step's false ends the run normally";
    EXPECT_EQ(run.ProgressWindow(), nullptr);
  }
}

// Loads the configuration from files of different content and checks the result next to the values
// read. A missing and an empty file both count as not loaded and keep the default 5, while a
// readable file without the element sets 0.
TEST(PreconvertConfig, ReadsTheFlashFormatAndKeepsDefaultsWithoutAFile) {
  fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "config";
  fs::remove_all(dir);
  setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ResetSettingsCaches();
  const fs::path file = dir / "data/Vandrelite/Fenwright/4.0/config.xml";
  // "8abc" is read as 8, the leading digits, and the first of two elements wins. In the last case
  // a closing tag stands before the opening one, so no value lies between them and 0 results.
  struct Case {
    const char* content;  // null: no file
    bool loaded;
    int32_t flash;
    const char16_t* bits;
  } cases[] = {
      {nullptr, false, 5, u""},
      {"", false, 5, u""},
      {"<xml>\r\n<flashFormat>6</flashFormat>\r\n<preConvertConfig>10110</preConvertConfig>\r\n</xml>", true,
       6, u"10110"},
      {"<xml><server>x</server></xml>", true, 0, u""},  // a readable file overwrites every value
      {"<xml><flashFormat>8abc</flashFormat><flashFormat>9</flashFormat></xml>", true, 8, u""},
      {"<xml></flashFormat><flashFormat>7</xml>", true, 0, u""},
  };
  for (const Case& k : cases) {
    // The file of the case before is removed, so the null case really runs without one. Removing a
    // file that does not exist is no error here.
    fs::remove(file);
    if (k.content) Write(file, k.content);
    // A new object for each case, because an unsuccessful load leaves the old values standing.
    DPreconvertConfig config;
    EXPECT_EQ(config.LoadConfig(u"/opt/fw"), k.loaded) << (k.content ? k.content : "(none)");
    EXPECT_EQ(config.flashFormat, k.flash) << (k.content ? k.content : "(none)");
    EXPECT_EQ(config.preconvertBits, k.bits);
    // The folder passed in is kept even when no file was loaded.
    EXPECT_EQ(config.installFolder, u"/opt/fw");
  }
  DPreconvertConfig config;
  // The file of the last case is still on disk, so this failure comes from the empty folder alone,
  // and the default stays.
  EXPECT_FALSE(config.LoadConfig(u"")) << "no install folder in the settings";
  EXPECT_EQ(config.flashFormat, 5);
  unsetenv("FENWRIGHT_HOME");
  unsetenv("XDG_DATA_HOME");
  ResetSettingsCaches();
}

// The extension is matched without regard to case and only at the end of the path. Other
// extensions are kept, so "x.pps" gives "x.pps_assets", and folders whose names contain ".ppt" are
// not touched.
TEST(PreconvertConfig, TheCopysAssetsFolderReplacesOnlyTheFilesExtension) {
  struct Case {
    const char16_t *path, *assets;
  } cases[] = {{u"/w/x.pptx", u"/w/x_assets"},
               {u"/w/x.PPT", u"/w/x_assets"},
               {u"/a.ppt/b.ppt", u"/a.ppt/b_assets"},
               {u"/a.pptx.d/x.ppt", u"/a.pptx.d/x_assets"},
               {u"/w/x.pps", u"/w/x.pps_assets"}};
  for (const Case& k : cases) EXPECT_EQ(AssetsFolderOfPath(k.path), k.assets);
}

}  // namespace

namespace {

// Declared here because the test below calls it before its definition. Unnamed namespaces in one
// source file are the same namespace, so the two match.
std::map<std::string, std::vector<int32_t>> PoiSlideIds(const std::vector<std::string>& decks);

// A short mono 16-bit PCM wave at 11025 Hz: a quiet tone.
void WriteWave(const fs::path& p, int samples) {
  // Builds the whole file in memory. The byte rate follows from the format, 11025 samples of 2
  // bytes = 22050, so 11025 samples last one second.
  std::string b;
  auto u32 = [&](uint32_t v) { platform::base::Put32(b, v); };
  auto u16 = [&](uint16_t v) { platform::base::Put16(b, v); };
  // The RIFF size counts what follows its own field: 36 bytes of headers plus the data. For 11025
  // samples that is 36 + 22050 = 22086.
  b += "RIFF", u32(36 + 2 * samples), b += "WAVEfmt ", u32(16), u16(1), u16(1), u32(11025), u32(22050),
      u16(2), u16(16), b += "data", u32(2 * samples);
  // 12 samples high and 13 low make a period of 25, so the tone is a square wave of 11025 / 25 =
  // 441 Hz. Negative samples pass through int16_t to keep their two's complement bits.
  for (int i = 0; i < samples; ++i) u16(uint16_t(int16_t((i % 25 < 12) ? 2000 : -2000)));
  Write(p, b);
}

// Takes one deck through the whole chain for both animation models: place and time a narration,
// save, read back, convert, and open with Apache POI. Each version works in its own folder, so the
// two copies do not touch each other.
TEST_F(StagingTest, ANarrationPlacedAndTimedInTheCopyIsWhatTheConverterReads) {
  FW_NEED_TOOL(fw_test::PoiInstalled() && fw_test::Installed("lame"), "needs java, Apache POI and lame");
  std::vector<std::string> copies;
  for (const char16_t* version : {u"11.0", u"9.0"}) {
    SCOPED_TRACE(WideToUtf8(version));
    app_->SetVersion(version);
    const fs::path folder = dir_ / (version[0] == u'1' ? "new" : "old");
    fs::create_directories(folder);
    fs::copy_file(kEffects, folder / "Copy.ppt");
    // One second of sound under the copy's name, in the same folder, where the converter looks for
    // linked files.
    WriteWave(folder / "Copy_001.wav", 11025);
    auto copy = app_->Open(Utf8ToWide((folder / "Copy.ppt").string()), false, false);
    if (version[0] == u'9') {
      // The fixture's effects are in its timing records only: the first
      // shape gets a build of the older kind.
      auto& build = copy->Slides()[0]->Shapes()[0]->build;
      // Gives the older model something to list; without it ReadSlideAnimations would have no
      // record to change.
      build.animate = true, build.advanceMode = 1, build.textLevel = 16, build.changed = true;
    }
    PPTController c(app_);
    c.UsePresentation(copy);
    AnimationLists lists = c.ReadSlideAnimations(1, true, 0);
    ASSERT_FALSE(lists.records.empty()) << "the fixture's slide is animated";
    // A copy of the record is changed and handed back, since the lists themselves are only what
    // was read.
    AnimationRecord r = lists.records[0];
    // 1.5 has an exact binary form, so the comparison with == after the round trip through the
    // file is sound.
    r.TriggerKind = 3, r.Time = 1.5f;
    c.SetAnimationTiming(1, r);
    EXPECT_EQ(c.PlaceSlideNarration(1, Utf8ToWide((folder / "Copy_001.wav").string()), 1), 1);
    ASSERT_TRUE(c.SavePresentation());
    app_->Close(copy.get());

    // The stand-in reads the timing back from the file.
    app_->SetVersion(u"11.0");
    // The deck was closed before this, so the values come from the file and not from the
    // presentation still in memory. Both models are read back under version 11.0.
    auto reread = app_->Open(Utf8ToWide((folder / "Copy.ppt").string()), true, false);
    PPTController again(app_);
    again.UsePresentation(reread);
    const AnimationLists& back = again.ReadSlideAnimations(1, true, 0);
    // The checks are kept apart, so a failure says whether the step's timing or the sound's own
    // settings were lost.
    bool timed = false, plays = false;
    for (const AnimationRecord& b : back.records) timed = timed || (b.TriggerKind == 3 && b.Time == 1.5f);
    for (const auto& e : reread->Slides()[0]->timing.main) plays = plays || pp::EffectTypeOf(*e) == 83;
    EXPECT_TRUE(timed) << "the written timing came back";
    if (version[0] == u'9') {
      // The older model keeps the sound's play settings with the shape.
      plays = false;
      for (const auto& shape : reread->Slides()[0]->Shapes())
        plays = plays ||
                (shape->build.animate && shape->build.advanceMode == 2 && shape->build.hideWhileNotPlaying);
    }
    EXPECT_TRUE(plays) << "the sound's play settings came back";
    app_->Close(reread.get());

    // The names are collected here and checked after the loop, so that Java starts once for both
    // decks.
    copies.push_back((folder / "Copy.ppt").string());

    // The converter finds the linked wave beside the copy and makes a
    // sound movie of it.
    const fs::path out = folder / "out";
    platform::process::RunResult run = platform::process::Run(
        {FW_TEST_TREE "/pptconversion/qvconvert", (folder / "Copy.ppt").string(), out.string()}, {}, 120000);
    ASSERT_TRUE(run.Succeeded()) << run.output << run.errors << run.error;
    bool movie = false;
    // Iterating over a missing folder throws, so the test asks first and then fails with the
    // converter's output in its message.
    if (fs::exists(out))
      for (const auto& e : fs::recursive_directory_iterator(out))
        movie = movie || e.path().filename().string().rfind("sound_", 0) == 0;
    EXPECT_TRUE(movie) << run.output;
  }
  // Apache POI reads both copies, each with its one slide, in one start.
  const std::map<std::string, std::vector<int32_t>> poi = PoiSlideIds(copies);
  for (const std::string& copy : copies) {
    SCOPED_TRACE(copy);
    auto it = poi.find(copy);
    ASSERT_NE(it, poi.end()) << "Apache POI cannot open the copy";
    EXPECT_EQ(it->second.size(), 1u);
  }
}

}  // namespace

namespace {

// What Apache POI reads of each deck: its slides' ids, by file; empty when
// POI or a Java compiler is missing (a test that calls it says
// FW_NEED_TOOL(fw_test::PoiInstalled(), ...) first).
std::map<std::string, std::vector<int32_t>> PoiSlideIds(const std::vector<std::string>& decks) {
  // Runs the Java helper over all decks at once and parses one line for each, made of the deck's
  // name, the slide count and the ids. "/w/a.ppt 2 256 257" gives {256, 257} for that deck. A deck
  // that the helper could not read gets no entry, so callers must look it up with find.
  std::map<std::string, std::vector<int32_t>> result;
  const fw_test::JavaRun run = fw_test::PoiRun(
      {(fs::path(FW_TEST_DATA_DIR).parent_path() / "tools/PoiSlideIds.java").string()}, "PoiSlideIds", decks);
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& deck : decks) {
      // The space after the name keeps one deck from matching another whose name merely starts the
      // same way. Matching known names, not splitting at spaces, also allows paths that contain
      // spaces.
      if (line.rfind(deck + " ", 0) != 0) continue;
      std::istringstream words(line.substr(deck.size()));
      std::string count;
      words >> count;
      std::vector<int32_t> ids;
      for (int32_t id; words >> id;) ids.push_back(id);
      // The count must agree with the ids that were read, so a line cut short is dropped like an
      // error.
      if (count != "error" && std::to_string(ids.size()) == count) result[deck] = ids;
    }
  }
  return result;
}

// Runs the conversion over the sample and a whole folder of decks and compares slide ids three
// ways: in the author's open deck, in the reread copy and in what Apache POI reports. Decks are
// sorted into unread, failed and expected as the loop goes on.
TEST_F(StagingTest, CorpusDecksGiveCopiesThatTheReaderAndApachePoiOpenWithTheSameSlides) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  const fs::path corpus = fw_test::CorpusFolder();
  std::vector<fs::path> decks{kSample};
  for (const auto& e : fs::directory_iterator(corpus))
    if (e.path().extension() == ".ppt") decks.push_back(e.path());
  // A folder is listed in no fixed order. Sorting makes the list of failures comparable as a
  // whole; the sample stays in front.
  std::sort(decks.begin() + 1, decks.end());
  std::map<std::string, std::vector<int32_t>> expected;  // copy -> the author's slide ids
  std::vector<std::string> unread, failed;
  for (const fs::path& deck : decks) {
    SCOPED_TRACE(deck.filename().string());
    const fs::path author = dir_ / "author" / deck.filename();
    fs::copy_file(deck, author, fs::copy_options::overwrite_existing);
    std::shared_ptr<pp::Presentation> open;
    try {
      open = app_->Open(Utf8ToWide(author.string()), false, true);
    } catch (const com::ComError&) {
      // A deck that cannot be opened is noted and passed over, since there is no conversion to
      // judge.
      unread.push_back(deck.filename().string());  // the reader refuses it (encrypted, too old)
      continue;
    }
    const std::string before = Bytes(author);
    // Each deck gets a folder of its own, so assets and other files beside one copy do not mix
    // with those of the next.
    const fs::path copy = dir_ / "work" / deck.stem() / deck.filename();
    fs::create_directories(copy.parent_path());
    int16_t flash6 = 7;
    uint16_t status = 7;
    int result = Start(copy, &flash6, &status);
    // Checked before the result is looked at: a failed run must leave the author's file and the
    // list of open presentations in order too.
    EXPECT_EQ(Bytes(author), before);
    EXPECT_EQ(app_->Presentations().size(), 1u);
    // The ids are taken while the deck is open, and then it is closed, so that the next deck is
    // the single open one when its run starts.
    std::vector<int32_t> ids;
    for (const auto& s : open->Slides()) ids.push_back(s->SlideId());
    app_->Close(open.get());
    if (ids.empty()) {
      EXPECT_EQ(result, -1) << "no slides";
      continue;
    }
    if (result != 1) {
      failed.push_back(deck.filename().string());
      continue;
    }
    EXPECT_EQ(status, 0);
    std::vector<int32_t> reread;
    auto again = Reread(copy);
    for (const auto& s : again->Slides()) reread.push_back(s->SlideId());
    EXPECT_EQ(reread, ids) << "the converter's reader sees the author's slides";
    expected[copy.string()] = ids;
  }
  // Decks whose chain of edits is damaged: the reader recovers them, but no
  // copy is saved from them, and the run says so.
  const std::vector<std::string> kExpectedFailures{
      "57272_corrupted_usereditatom.ppt",
      "clusterfuzz-testcase-minimized-POIHSLFFuzzer-5306877435838464.ppt"};
  // Compared as an exact list, so a deck that newly fails and a listed deck that starts to work
  // both show up here.
  EXPECT_EQ(failed, kExpectedFailures);
  // Guards against a run that passes because hardly any deck could be opened: more than half must
  // have given a copy.
  EXPECT_GT(expected.size(), decks.size() / 2) << "unread: " << ::testing::PrintToString(unread);

  std::vector<std::string> copies;
  for (const auto& [copy, ids] : expected) copies.push_back(copy);
  std::map<std::string, std::vector<int32_t>> poi = PoiSlideIds(copies);
  for (const auto& [copy, ids] : expected) {
    auto it = poi.find(copy);
    ASSERT_NE(it, poi.end()) << "Apache POI cannot open " << copy;
    EXPECT_EQ(it->second, ids) << copy;
  }
}

}  // namespace

namespace {

// While a recording runs, sounds are switched off in the open deck, but the saved file must still
// play them. The test follows one sound through scan, restore, save and purge for both animation
// models and then reads the file.
TEST_F(StagingTest, SavingWhileMediaAreSwitchedOffKeepsTheirSavedAutoPlaySettings) {
  for (const char16_t* version : {u"11.0", u"9.0"}) {
    SCOPED_TRACE(WideToUtf8(version));
    app_->SetVersion(version);
    const fs::path folder = dir_ / (version[0] == u'1' ? "new" : "old");
    fs::create_directories(folder);
    fs::copy_file(kEffects, folder / "Deck.ppt");
    WriteWave(folder / "voice.wav", 2000);
    auto deck = app_->Open(Utf8ToWide((folder / "Deck.ppt").string()), false, true);
    PPTController c(app_);
    c.PlaceSlideNarration(1, Utf8ToWide((folder / "voice.wav").string()), 1);
    // The index counts from 1: the fixture has four shapes, so the placed sound is 5 here and
    // Shapes()[4] below.
    ASSERT_EQ(c.FindAutoPlayMedia(1), 5);
    auto sound = deck->Slides()[0]->Shapes()[4];
    // The older model needs the setting made explicitly. It goes through the automation interface,
    // where -1 stands for true.
    if (version[0] == u'9') {
      com::Put(com::Get(com::Get(sound, u"AnimationSettings").ToObject(), u"PlaySettings").ToObject(),
               u"PlayOnEntry", com::Variant::I4(-1));
    }
    ASSERT_TRUE(c.SavePresentation());
    // Tells whether the shape plays by itself. The older model has a flag on the shape; in the
    // newer one the shape's first effect must have type 83, the play effect. The loop's version
    // decides, so it still works after the application's version is changed.
    auto playing = [&](const std::shared_ptr<pp::Slide>& slide, const std::shared_ptr<pp::Shape>& shape) {
      if (version[0] == u'9') return shape->build.playOnEntry;
      for (const auto& e : slide->timing.main)
        if (e->shape.lock() == shape) return pp::EffectTypeOf(*e) == 83;
      return false;
    };

    // Recording: the media are off; a save restores them first, saves and
    // switches them off again.
    c.ScanAutoPlayMedia();
    // The sound is already off at this second scan. If the list of media were built anew from what
    // plays now, it would come out empty and nothing could be restored.
    c.ScanAutoPlayMedia();  // a second scan does not lose the first one's media
    EXPECT_FALSE(playing(deck->Slides()[0], sound));
    // The order matters: restoring first puts the play settings into the saved file. The scan
    // afterwards switches the sound off again for the rest of the recording, and the purge in
    // between must not disturb that cycle.
    c.RestoreAllAutoPlayMedia();
    ASSERT_TRUE(c.SavePresentation());
    c.PurgeUnusedAssets();
    c.ScanAutoPlayMedia();
    c.RestoreAllAutoPlayMedia();
    EXPECT_TRUE(playing(deck->Slides()[0], sound));
    app_->Close(deck.get());

    auto reread = Reread(folder / "Deck.ppt");
    app_->SetVersion(u"11.0");
    ASSERT_EQ(reread->Slides()[0]->Shapes().size(), 5u);
    EXPECT_TRUE(playing(reread->Slides()[0], reread->Slides()[0]->Shapes()[4]))
        << "the saved file keeps the sound playing by itself";

    // A medium that does not play on entry stays so.
    if (version[0] == u'9') {
      auto again = app_->Open(Utf8ToWide((folder / "Deck.ppt").string()), false, true);
      app_->SetVersion(version);
      PPTController old(app_);
      auto shape = again->Slides()[0]->Shapes()[4];
      // Now the sound is off because the deck says so. A restore that switched on all media, and
      // not just those a scan had switched off, would fail here.
      shape->build.playOnEntry = false;
      old.ScanAutoPlayMedia();
      old.RestoreAllAutoPlayMedia();
      EXPECT_FALSE(shape->build.playOnEntry);
      app_->Close(again.get());
    }
  }
}

}  // namespace

namespace {

// The course's topics on the sample deck: slide 1 in "Start", the others in
// "Main part" in reverse order.
void TagTopics(const std::shared_ptr<pp::Presentation>& deck) {
  // One property holds the number of topics, and each topic's name stands in a property numbered
  // from 1.
  deck->CustomProperties().push_back({u"_QVCTOPICS_", com::Variant::Text(u"2"), 4});
  deck->CustomProperties().push_back({u"_QVCTOPNAME_1", com::Variant::Text(u"0-Start"), 4});
  deck->CustomProperties().push_back({u"_QVCTOPNAME_2", com::Variant::Text(u"0-Main part"), 4});
  const auto& slides = deck->Slides();
  for (size_t i = 0; i < slides.size(); ++i) {
    // A slide's tag reads topic, position and slide id. For index 1 it starts with "2-99-" and for
    // index 2 with "2-98-", so later slides sort earlier within the second topic.
    std::string tag =
        (i == 0 ? "1-1-" : "2-" + std::to_string(100 - i) + "-") + std::to_string(slides[i]->SlideId());
    slides[i]->GetTags().Set(u"_QVSLTOPIC_", Utf8ToWide(tag));
  }
}

// Asks the Flash 6 question three times, with Cancel, No and Yes, and then lets the converter read
// the topics of the last run. Each answer has its own folder, so a file left by one run cannot
// pass for the result of another.
TEST_F(StagingTest, TheFlash6QuestionAndAConversionThatTakesTheTopics) {
  auto author = OpenAuthorDeck(kSample);
  TagTopics(author);
  Write(dir_ / "data/Vandrelite/Fenwright/4.0/config.xml",
        "<xml><flashFormat>5</flashFormat><preConvertConfig>00000</preConvertConfig></xml>");
  auto script = std::make_unique<platform::ui::ScriptedDriver>();
  platform::ui::ScriptedDriver& answers = *script;
  platform::ui::ScopedDriver scoped(std::move(script));
  // The click values are the usual message box ids: 2 is Cancel, 7 is No, 6 is Yes. After Cancel
  // the two 7s are the values set before the call, as nothing is written. The status of 1 marks a
  // deck whose topics were used.
  struct Case {
    int answer;
    int result, flash6, status;
  } cases[] = {{2, -2, 7, 7}, {7, 1, 0, 1}, {6, 1, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    answers.Then(platform::ui::UiStep::Click(k.answer));
    const fs::path copy = dir_ / ("run" + std::to_string(k.answer)) / "Lesson.ppt";
    fs::create_directories(copy.parent_path());
    int16_t flash6 = 7;
    uint16_t status = 7;
    EXPECT_EQ(Start(copy, &flash6, &status), k.result) << "Cancel is the author's refusal";
    EXPECT_EQ(flash6, k.flash6);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(answers.Remaining(), 0u);
    // The topics file belongs to a finished run; a cancelled one must not leave it behind.
    EXPECT_EQ(fs::exists(copy.parent_path() / "SeminarTitles.xml"), k.result == 1);
  }
  EXPECT_TRUE(answers.Errors().empty());

  // The converter builds its topics from the file beside the copy.
  const fs::path copy = dir_ / "run6/Lesson.ppt";
  const std::string seminar = Bytes(copy.parent_path() / "SeminarTitles.xml");
  // The last slide has the lowest position in its topic, so it must come first after the heading.
  // This shows that the file follows the positions in the tags and not the order in the deck. The
  // space in the name is written as %20.
  EXPECT_NE(seminar.find("<Topic name='Main%20part'  hidden='false'>\r\n<Slide id='" +
                         std::to_string(author->Slides().back()->SlideId()) + "'"),
            std::string::npos)
      << seminar;
  const fs::path out = dir_ / "run6/out";
  platform::process::RunResult run = platform::process::Run(
      {FW_TEST_TREE "/pptconversion/qvconvert", copy.string(), out.string()}, {}, 120000);
  ASSERT_TRUE(run.Succeeded()) << run.output << run.errors << run.error;
  // Stays empty if the converter writes no such file, so the checks below fail and print what was
  // found.
  std::string presentation;
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (e.path().filename() == "presentation.xml") presentation = Bytes(e.path());
  EXPECT_NE(presentation.find("Main%20part"), std::string::npos) << presentation;
  EXPECT_NE(presentation.find("Start"), std::string::npos);
}

// The length of the narration decides how long the slide stays, and the author's assets folder is
// where the sound has to be found. A value of 10 in the copy would mean that the default was used
// and the sound was missed.
TEST_F(StagingTest, NarratedSlidesLastAsLongAsTheAuthorsNarrationInTheSavedCopy) {
  auto author = OpenAuthorDeck(kEffects);
  // A 12 s narration (longer than the 10 s a slide stays by default) that
  // lies with the author's presentation only.
  WriteWave(dir_ / "author/Lesson_assets/Lesson_001.wav", 11025 * 12);
  author->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"Lesson_001.wav");
  const fs::path copy = dir_ / "work/Lesson.ppt";
  fs::create_directories(copy.parent_path());
  int16_t flash6 = 0;
  uint16_t status = 0;
  ASSERT_EQ(Start(copy, &flash6, &status), 1);
  // The narration is not copied into the assets folder beside the copy, although its length and
  // sound are used.
  EXPECT_FALSE(fs::exists(dir_ / "work/Lesson_assets/Lesson_001.wav"));

  auto reread = Reread(copy);
  auto slide = reread->Slides()[0];
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLAUTO_"), u"1");
  // The tag holds the time as text with six decimals, and the slide's own advance time must agree
  // with it.
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLAUTOTR_"), u"12.000000");
  EXPECT_TRUE(slide->advanceOnTime);
  EXPECT_NEAR(slide->advanceTime, 12.0, 1e-4);
  ASSERT_FALSE(slide->timing.main.empty());
  // The narration's effect has to stand first and no effect may wait for a click, or the steps
  // would fall out of time with the sound.
  EXPECT_EQ(pp::EffectTypeOf(*slide->timing.main.front()), 83) << "the narration plays first";
  for (const auto& e : slide->timing.main) EXPECT_EQ(e->trigger, 2) << "no step waits for a click";
  bool sound = false;
  for (const auto& shape : slide->Shapes()) sound = sound || shape->Type() == pp::kMedia;
  EXPECT_TRUE(sound);
}

}  // namespace

namespace {

// A shape on the slide whose click opens the address.
void AddClickLink(const std::shared_ptr<pp::Slide>& slide, const std::u16string& address, int n) {
  com::DispatchPtr shapes = com::Get(slide, u"Shapes").ToObject();
  // n moves the button to the right: it is 50 wide and the step is 60, so n = 0 starts at 10 and n
  // = 1 at 70 without overlapping.
  com::DispatchPtr button = com::Call(shapes, u"AddShape",
                                      {com::Variant::I4(1), com::Variant::R4(float(10 + 60 * n)),
                                       com::Variant::R4(400), com::Variant::R4(50), com::Variant::R4(30)})
                                .ToObject();
  com::DispatchPtr settings = com::Get(button, u"ActionSettings", {com::Variant::I4(1)}).ToObject();
  com::Put(com::Get(settings, u"Hyperlink").ToObject(), u"Address", com::Variant::Text(address));
}

// Sorted, so two decks can be compared by the links they contain, whatever order they are stored
// in.
std::vector<std::u16string> Addresses(const pp::Presentation& p) {
  std::vector<std::u16string> all;
  for (const auto& h : p.hyperlinks) all.push_back(h->address);
  std::sort(all.begin(), all.end());
  return all;
}

// Covers files reached by click links, a linked sound, links that must stay, a missing file and a
// deck with web links only. The author's open deck is compared as well, because the rewriting may
// touch the copy alone.
TEST_F(StagingTest, LinkedFilesTravelWithTheCopyAndTheirLinksAreRewritten) {
  // Comes first because the run takes the link page from the installation to write the .html files
  // checked below.
  UseInstallTree();
  auto author = OpenAuthorDeck(kSample);
  // Two files of the same name in different folders. They meet in one target folder, so the second
  // has to be renamed to report1.doc or it would replace the first.
  Write(dir_ / "author/docs/report.doc", "first");
  Write(dir_ / "author/old/report.doc", "second");
  // The last address names a file that exists but carries a query, so it must not be treated as a
  // plain file link.
  const char16_t* kept[] = {u"http://example.com/", u"mailto:someone@example.com", u"page.htm",
                            u"docs\\report.doc?page=2"};
  int n = 0;
  for (const char16_t* address : {u"docs\\report.doc", u"old/report.doc"})
    AddClickLink(author->Slides()[0], address, n++);
  for (const char16_t* address : kept) AddClickLink(author->Slides()[0], address, n++);
  // A sound linked where it no longer is: the copy beside the presentation
  // travels instead.
  Write(dir_ / "author/voice.wav", "RIFF");
  platform::com::Call(platform::com::Get(author->Slides()[0], u"Shapes").ToObject(), u"AddMediaObject",
                      {platform::com::Variant::Text(u"C:\\Old place\\voice.wav")});
  const fs::path copy = dir_ / "work/Lesson.ppt";
  fs::create_directories(copy.parent_path());
  int16_t flash6 = 0;
  uint16_t status = 0;
  ASSERT_EQ(Start(copy, &flash6, &status), 1);
  const fs::path external = dir_ / "work/external";
  EXPECT_EQ(Bytes(external / "report.doc"), "first");
  EXPECT_EQ(Bytes(external / "report1.doc"), "second");
  // The page names its target in quotes with the dot written as %2E, so the search also proves
  // that each page points to its own file.
  EXPECT_NE(Bytes(external / "report.doc.html").find("\"report%2Edoc\""), std::string::npos);
  EXPECT_NE(Bytes(external / "report1.doc.html").find("\"report1%2Edoc\""), std::string::npos);
  EXPECT_EQ(Bytes(dir_ / "work/externalTemp/voice.wav"), "RIFF") << "media travel to their own folder";

  auto reread = Reread(copy);
  std::vector<std::u16string> expected;
  // The expected list is derived from the author's deck, so links that the sample already had are
  // compared too.
  for (std::u16string address : Addresses(*author)) {
    if (address == u"docs\\report.doc") address = u"report.doc.html";
    if (address == u"old/report.doc") address = u"report1.doc.html";
    expected.push_back(address);
  }
  // Sorted again, because the new names may fall elsewhere in the order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Addresses(*reread), expected);
  std::vector<std::u16string> sounds;
  for (const auto& shape : reread->Slides()[0]->Shapes())
    if (shape->Type() == pp::kMedia)
      sounds.push_back(
          platform::com::Get(platform::com::Get(shape, u"LinkFormat").ToObject(), u"SourceFullName")
              .ToText()
              .value_or(u"?"));
  EXPECT_EQ(sounds, std::vector<std::u16string>{u"voice.wav"}) << "the moved sound plays its copy";
  for (const char16_t* address : kept)
    EXPECT_NE(std::find(expected.begin(), expected.end(), address), expected.end())
        << "web, mail, page and query links stay";
  const std::vector<std::u16string> authors = Addresses(*author);
  EXPECT_NE(std::find(authors.begin(), authors.end(), u"docs\\report.doc"), authors.end())
      << "the author's deck keeps its links";

  // A link to a file that is gone: Cancel in the dialog stops the publish.
  AddClickLink(author->Slides()[0], u"gone.doc", n++);
  {
    auto script = std::make_unique<platform::ui::ScriptedDriver>();
    platform::ui::ScriptedDriver& answers = *script;
    platform::ui::ScopedDriver scoped(std::move(script));
    // The click must be waiting before Start, since the dialog opens inside it.
    answers.Then(platform::ui::UiStep::Click(platform::ui::kIdCancel));
    // Both were overwritten by the successful run above; setting them back to 7 shows whether the
    // cancelled run writes anything.
    flash6 = 7, status = 7;
    fs::create_directories(dir_ / "cancelled");
    EXPECT_EQ(Start(dir_ / "cancelled/Lesson.ppt", &flash6, &status), -2);
    EXPECT_EQ(answers.Remaining(), 0u);
    EXPECT_EQ(answers.Opened().size(), 1u);
    EXPECT_EQ(flash6, 7);
  }

  // The corpus deck's links are all web addresses: they stay.
  FW_NEED_CORPUS();
  const fs::path corpus = fw_test::CorpusFolder() / "WithLinks.ppt";
  ASSERT_TRUE(fs::exists(corpus)) << "the corpus lacks " << corpus;
  // The first deck is closed, so that its link to the missing file plays no part and the corpus
  // deck is the active one.
  app_->Close(author.get());
  auto withLinks = OpenAuthorDeck(corpus, "WithLinks.ppt");
  const std::vector<std::u16string> before = Addresses(*withLinks);
  ASSERT_FALSE(before.empty());
  const fs::path second = dir_ / "work2/WithLinks.ppt";
  fs::create_directories(second.parent_path());
  ASSERT_EQ(Start(second, &flash6, &status), 1);
  EXPECT_EQ(Addresses(*Reread(second)), before);
  // is_empty throws for a missing folder, so this also requires that the run creates the folder
  // even when it has nothing to put there.
  EXPECT_TRUE(fs::is_empty(dir_ / "work2/external"));
}

}  // namespace

namespace {

// A deck whose first slide has WordArt both by itself and inside a group.
const fs::path kShapes = fs::path(FW_SOURCE_DIR) / "staging/tests/data/shapes.ppt";

// Slide.Export renders through LibreOffice.
TEST_F(StagingTest, WordArtBecomesAPictureTheConverterDraws) {
  FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  UseInstallTree();  // QvTools takes the background out
  auto author = OpenAuthorDeck(kShapes);
  const size_t slides = author->Slides().size();
  struct Case {
    const char* bits;
    size_t pictures;
  } cases[] = {{"21000", 2}, {"00000", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits);
    // Rewritten for each case before the run starts, as the digits reach the library through this
    // file alone.
    Write(dir_ / "data/Vandrelite/Fenwright/4.0/config.xml",
          std::string("<xml><flashFormat>6</flashFormat><preConvertConfig>") + k.bits +
              "</preConvertConfig></xml>");
    const fs::path copy = dir_ / k.bits / "Lesson.ppt";
    fs::create_directories(copy.parent_path());
    int16_t flash6 = 0;
    uint16_t status = 0;
    ASSERT_EQ(Start(copy, &flash6, &status), 1);
    auto reread = Reread(copy);
    ASSERT_EQ(reread->Slides().size(), slides) << "no scratch slide stays";
    std::vector<std::u16string> tags;
    // Goes down into groups, so items at any depth are looked at. It is a std::function taken by
    // reference because the lambda has to call itself.
    std::function<void(const std::shared_ptr<pp::Shape>&)> visit =
        [&](const std::shared_ptr<pp::Shape>& shape) {
          // The numbers serve to match shapes during the run and must be gone from the saved copy,
          // unlike the picture tag.
          EXPECT_EQ(shape->GetTags().Get(u"_QVSHREPLID_"), u"");
          std::u16string tag = shape->GetTags().Get(u"_QVSHREPL_");
          if (!tag.empty()) {
            EXPECT_EQ(shape->Type(), pp::kTextEffect) << "only WordArt is chosen";
            tags.push_back(tag);
          }
          for (const auto& item : shape->items) visit(item);
        };
    for (const auto& shape : reread->Slides()[0]->Shapes()) visit(shape);
    // Fatal, because the loop below would otherwise check too few pictures and still pass.
    ASSERT_EQ(tags.size(), k.pictures) << "the WordArt and the group's WordArt item, each its own";
    for (const std::u16string& tag : tags) {
      std::string name = WideToUtf8(tag);
      EXPECT_EQ(name.rfind("replshapes\\wmf_out_", 0), 0u) << name;
      // The tag stores the path relative to the copy with a backslash, which has to become a slash
      // before the file can be opened here.
      std::replace(name.begin(), name.end(), '\\', '/');
      const std::string wmf = Bytes(copy.parent_path() / name);
      // The two headers of a placeable metafile take 22 + 18 = 40 bytes, so a larger file holds
      // records as well.
      ASSERT_GT(wmf.size(), 40u) << name;
      // The length of 4 is given because these are raw bytes: the key 0x9AC6CDD7 with its lowest
      // byte first.
      EXPECT_EQ(wmf.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4)) << "a placeable metafile";
    }
    if (k.pictures == 0) {
      // Without pictures the folder must not exist. The loop goes on to the next case here, since
      // listing a missing folder would throw.
      EXPECT_FALSE(fs::exists(copy.parent_path() / "replshapes"));
      continue;
    }
    bool temporary = false;
    for (const auto& e : fs::directory_iterator(copy.parent_path() / "replshapes"))
      temporary = temporary || e.path().filename().string().rfind("wmf_in_", 0) == 0;
    EXPECT_FALSE(temporary) << "the exported pictures are removed";

    // The converter draws the pictures in place of the shapes.
    const fs::path out = copy.parent_path() / "out";
    platform::process::RunResult run = platform::process::Run(
        {FW_TEST_TREE "/pptconversion/qvconvert", copy.string(), out.string()}, {}, 180000);
    ASSERT_TRUE(run.Succeeded()) << run.output << run.errors << run.error;
    // The converter can succeed and still miss a picture, which it reports by this message, so
    // both of its output streams are searched.
    EXPECT_EQ((run.output + run.errors).find("Replacement shape expected but not found"), std::string::npos);
  }
}

}  // namespace
