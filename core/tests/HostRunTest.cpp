// The whole start-up as PowerPoint runs it: the host program loads the
// add-in loader, which loads the core by file name from the installation.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/com/Dispatch.h"
#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "platform/testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return size_t(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

class HostRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("FENWRIGHT_HOME", (home_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "user").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_ / "common").c_str(), 1);
    WriteAddInSetting(u"InstallPath", u"" FW_TEST_TREE);
    // Publishing goes into the test's folder, never the user's documents.
    fs::create_directories(home_ / "published");
    WriteAddInSetting(u"DefaultFolder", platform::ui::FromUtf8((home_ / "published").string()));
    ResetSettingsCaches();
    // The core probes for Java as it starts: a stand-in answers before the
    // machine's runtime on the host's PATH.
    fs::create_directories(home_ / "first-on-path");
    std::ofstream(home_ / "first-on-path" / "java") << "#!/bin/sh\necho 'java stand-in'\n";
    fs::permissions(home_ / "first-on-path" / "java", fs::perms::owner_all);
  }
  void WriteConfig() {
    fs::path f = home_ / "user/Vandrelite/Fenwright/4.0/config.xml";
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "<xml>\n\t<serverIP>localhost</serverIP>\n</xml>\n";
  }
  std::vector<std::string> RunHost(const std::string& deck, const std::string& actions,
                                   std::vector<std::string> extra = {},
                                   std::vector<std::string> environment = {}) {
    fs::path script = home_ / "script.txt";
    std::ofstream(script) << (deck.empty() ? "" : "open " + deck + "\n") << actions << "quit\n";
    std::vector<std::string> argv = {FW_TEST_TREE "/bin/QvHost", "--register", FW_TEST_TREE "/bin/QvShim.so",
                                     "--script", script.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    platform::process::Options options;
    options.environment = std::move(environment);
    const char* path = std::getenv("PATH");
    options.environment.push_back("PATH=" + (home_ / "first-on-path").string() +
                                  (path ? std::string(":") + path : ""));
    // A run that publishes converts the whole deck: give it the time a
    // loaded two-core machine needs, within the test's own limit.
    platform::process::RunResult r = platform::process::Run(argv, options, 540000);
    EXPECT_TRUE(r.started) << r.error;
    output_ = r.output;
    return Lines(r.output);
  }
  std::string SampleCopy() {
    fs::path copy = home_ / "sample.ppt";
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", copy);
    return copy.string();
  }

  fs::path home_;
  std::string output_;
};

// The first deck of the corpus, or none (a caller says FW_NEED_CORPUS()
// first).
fs::path FirstCorpusDeck() {
  fs::path corpus = fw_test::CorpusFolder();
  std::vector<fs::path> decks;
  if (fs::is_directory(corpus))
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.path().extension() == ".ppt") decks.push_back(e.path());
  std::sort(decks.begin(), decks.end());
  return decks.empty() ? fs::path() : decks.front();
}

TEST_F(HostRunTest, TheCoresMenuStandsAfterSlideShowOverACorpusDeck) {
  // Publish makes the portal data's slide pictures through LibreOffice.
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  fs::path first = FirstCorpusDeck();
  ASSERT_FALSE(first.empty()) << "no decks in " << fw_test::CorpusFolder();
  fs::path deck = home_ / "deck.ppt";
  fs::copy_file(first, deck);
  WriteConfig();
  std::vector<std::string> lines =
      RunHost(deck.string(),
              "menu\nslide 1\nwait 1000\nclick Vandrelite/Edit Quiz or Survey...\n"
              "click &Vandrelite/&Publish...\n");
  // Publish ran on the clean deck: the Publish dialog took its OK, and the
  // default answers waited for the conversion it started.
  EXPECT_EQ(CountPrefix(lines, "shown: Conversion Progress (130)"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "Message box \"Vandrelite Fenwright\": Conversion aborted!"), 0u) << output_;
  EXPECT_EQ(CountPrefix(lines, "Message box \"Vandrelite Fenwright\": One or more files needed"), 0u)
      << output_;
  auto slideShow = std::find(lines.begin(), lines.end(), "menu: Sli&de Show");
  ASSERT_NE(slideShow, lines.end()) << output_;
  ASSERT_GT(lines.end() - slideShow, 19) << output_;
  EXPECT_EQ(slideShow[1], "menu: &Vandrelite") << output_;
  EXPECT_EQ(slideShow[2], "menu:   &Publish... [picture]");
  EXPECT_EQ(slideShow[12], "menu:   E&dit Quiz or Survey... [disabled]");
  EXPECT_EQ(slideShow[18], "menu:   &About Fenwright");
  EXPECT_EQ(slideShow[19], "menu: &Window");
  EXPECT_EQ(CountPrefix(lines, "menu:   "), 17u);
  EXPECT_EQ(CountPrefix(lines, "click: failed: the item is disabled"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "click: &Vandrelite/&Publish..."), 1u) << output_;
}

// A command-line run of Publish waits for the conversion to finish on its
// own and closes the progress dialog by its default answer.
TEST_F(HostRunTest, PublishFromTheCommandLineCompletesTheConversion) {
  // The portal data's slide pictures come from LibreOffice.
  FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  WriteConfig();
  std::vector<std::string> lines = RunHost(SampleCopy(), "click &Vandrelite/&Publish...\n");
  EXPECT_EQ(CountPrefix(lines, "shown: Conversion Progress (130)"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "Message box \"Vandrelite Fenwright\": Conversion aborted!"), 0u) << output_;
  EXPECT_EQ(CountPrefix(lines, "Message box \"Vandrelite Fenwright\": Conversion error!"), 0u) << output_;
  // The published course: one folder holding the converted presentation.
  std::vector<fs::path> courses;
  for (const auto& e : fs::directory_iterator(home_ / "published"))
    if (e.is_directory()) courses.push_back(e.path());  // the conversion log lies beside it
  ASSERT_EQ(courses.size(), 1u) << output_;
  EXPECT_TRUE(fs::exists(courses[0] / "Presentation_Files" / "presentation.xml")) << output_;
}

TEST_F(HostRunTest, TheFirstStartWithoutSettingsShowsNoErrorAndTheMenuIsThere) {
  std::vector<std::string> lines = RunHost(SampleCopy(), "click Vandrelite/Options...\nmenu\n");
  EXPECT_EQ(CountPrefix(lines, "shown: Vandrelite Fenwright (XMessageBox)"), 0u) << output_;
  EXPECT_EQ(CountPrefix(lines, "shown:"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "shown: Options (Options)"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "click: Vandrelite/Options..."), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "menu: &Vandrelite"), 1u) << output_;
}

TEST_F(HostRunTest, PowerPointsSaveAsTakesTheAssetsFolderAlong) {
  WriteConfig();
  const fs::path talk = home_ / "A" / "Talk.ppt";
  fs::create_directories(talk.parent_path());
  fs::copy_file(SampleCopy(), talk);
  {
    // Tags the file keeps: narration of slide 1 and the background audio.
    auto app = std::make_shared<platform::powerpoint::Application>();
    auto p = app->Open(platform::ui::FromUtf8(talk.string()), false, false);
    p->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"n1.wav");
    p->CustomProperties().push_back({u"_QVCBAUDFILE_", platform::com::Variant::Text(u"bg.wav"), 4});
    platform::com::ErrorInfo e;
    ASSERT_EQ(p->Save(&e), platform::com::S_OK) << platform::ui::ToUtf8(e.description);
  }
  const fs::path a = home_ / "A" / "Talk_assets";
  fs::create_directories(a / "xoassets");
  for (const char* f : {"n1.wav", "bg.wav", "stray.wav", "xoassets/q.xml"}) std::ofstream(a / f) << f;
  fs::create_directories(home_ / "B");
  std::vector<std::string> lines =
      RunHost(talk.string(), "saveas " + (home_ / "B" / "Talk2.ppt").string() + "\n");
  EXPECT_EQ(CountPrefix(lines, "shown:"), 0u) << output_;
  std::vector<std::string> copied;
  for (const auto& e : fs::recursive_directory_iterator(home_ / "B" / "Talk2_assets"))
    if (e.is_regular_file()) copied.push_back(fs::relative(e.path(), home_ / "B" / "Talk2_assets").string());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"bg.wav", "n1.wav", "xoassets/q.xml"})) << output_;
}

}  // namespace

namespace {

// The host run with the test libraries: an installation whose bin/ holds the
// built libraries and, in place of the feature libraries, the test
// libraries that write each call into calls.log.
class HostCommandsTest : public HostRunTest {
protected:
  void SetUp() override {
    HostRunTest::SetUp();
    install_ = home_ / "install";
    fs::create_directories(install_ / "bin");
    fs::create_directories(home_ / "tmp");
    for (const auto& e : fs::directory_iterator(FW_TEST_TREE "/bin"))
      fs::create_symlink(e.path(), install_ / "bin" / e.path().filename());
    WriteAddInSetting(u"InstallPath", platform::ui::FromUtf8(install_.string()));
    ResetSettingsCaches();
    WriteConfig();
  }
  void InstallTestLibraries() {
    for (const char* lib :
         {"QvVoice.so", "QvInteract.so", "QvCourse.so", "QvMedia.so", "QvOutput.so", "QvUpload.so"}) {
      fs::remove(install_ / "bin" / lib);
      fs::create_symlink(fs::path(FW_FAKE_BIN) / lib, install_ / "bin" / lib);
    }
  }
  std::vector<std::string> Run(const std::string& script) {
    return RunHost("", script, {"--ui-answer=Save=&Cancel"},
                   {"FW_FAKE_LOG=" + (home_ / "calls.log").string(), "FW_FAKE_TOUCH_ANSWER=1",
                    "TMPDIR=" + (home_ / "tmp").string()});
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(home_ / "calls.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The messages shown, in order, as the host reports them.
  std::vector<std::string> Messages(const std::vector<std::string>& lines) const {
    const std::string prefix = "Message box \"Vandrelite Fenwright\": ";
    std::vector<std::string> texts;
    // The report shortens long texts: the first 60 characters are kept.
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0)
        texts.push_back(l.substr(prefix.size(), l.find(": took the default") - prefix.size()).substr(0, 60));
    return texts;
  }
  // Nothing of the work folders is left in the host's temporary folder.
  void ExpectNoWorkFolder() {
    for (const auto& e : fs::recursive_directory_iterator(home_ / "tmp"))
      EXPECT_NE(e.path().parent_path().filename(), "Vandrelite_Fenwright") << e.path();
  }

  fs::path install_;
};

const char kAllCommands[] =
    "click Vandrelite/Publish...\n"
    "click Vandrelite/Publish to Server...\n"
    "click Vandrelite/Organize Table of Contents...\n"
    "click Vandrelite/Presentation Properties...\n"
    "click Vandrelite/Record Audio...\n"
    "click Vandrelite/Edit Audio...\n"
    "click Vandrelite/Import Audio...\n"
    "click Vandrelite/Set Audio Timings...\n"
    "click Vandrelite/Insert Quiz or Survey...\n"
    "call StartSOEdit\n"
    "click Vandrelite/Insert Flash Movie...\n"
    "click Vandrelite/Import Images...\n";

// A corpus deck whose file names its author, so that the author is seen to
// travel; the first deck when none of the first twenty does.
fs::path CorpusDeckWithAuthor() {
  fs::path corpus = fw_test::CorpusFolder();
  std::vector<fs::path> decks;
  if (fs::is_directory(corpus))
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.path().extension() == ".ppt") decks.push_back(e.path());
  std::sort(decks.begin(), decks.end());
  auto app = std::make_shared<platform::powerpoint::Application>();
  for (size_t i = 0; i < decks.size() && i < 20; ++i) {
    try {
      auto p = app->Open(platform::ui::FromUtf8(decks[i].string()), true, false);
      for (const auto& prop : p->BuiltInProperties())
        if (prop.name == u"Author" && !prop.value.ToText().value_or(u"").empty()) return decks[i];
    } catch (...) {}
  }
  return decks.empty() ? fs::path() : decks.front();
}

TEST_F(HostCommandsTest, EveryCommandOverACorpusDeckInEachState) {
  FW_NEED_CORPUS();
  fs::path first = CorpusDeckWithAuthor();
  ASSERT_FALSE(first.empty()) << "no decks in " << fw_test::CorpusFolder();
  fs::path deck = home_ / "Deck.ppt";
  fs::copy_file(first, deck);
  InstallTestLibraries();
  const std::string d = deck.string();
  std::vector<std::string> lines =
      Run(std::string("# no presentation\n") + kAllCommands + "click Vandrelite/View Presentation\n" +
          "# never saved, no slides\nnew\nclick Vandrelite/Publish...\nclick Vandrelite/Record Audio...\n"
          "click Vandrelite/Organize Table of Contents...\nclick Vandrelite/Insert Quiz or Survey...\nclose\n"
          "# read-only\nopenro " +
          d +
          "\nclick Vandrelite/Record Audio...\nclick Vandrelite/Set Audio Timings...\nclose\n"
          "# changed\nopen " +
          d +
          "\nchange\nclick Vandrelite/Publish...\nclick Vandrelite/Record Audio...\n"
          "click Vandrelite/Insert Flash Movie...\nclose\n"
          "# clean\nopen " +
          d + "\nslide 1\n" + kAllCommands +
          "call StartPublishOptions\n"
          "click Vandrelite/About Fenwright\nclick Vandrelite/Options...\n");
  const std::string noPresentation = "Please load a presentation first.";
  const std::string noSlides = "Presentation does not have any slides.";
  const std::string readOnly =
      "Presentation is opened in read-only mode. In order to record or edit narration, presentation must be "
      "opened in read-write mode.";
  std::vector<std::string> expected(13, noPresentation.substr(0, 60));
  expected.insert(expected.end(), {noSlides.substr(0, 60), noSlides.substr(0, 60), noSlides.substr(0, 60),
                                   readOnly.substr(0, 60), readOnly.substr(0, 60)});
  std::vector<std::string> messages = Messages(lines);
  ASSERT_GE(messages.size(), expected.size()) << output_;
  EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + long(expected.size())), expected)
      << output_;
  // The prompt: for the never-saved deck's quiz, the changed deck's
  // Publish and narration; not for its Flash movie.
  EXPECT_EQ(CountPrefix(lines, "shown: Save"), 3u) << output_;

  // Author and comments as the file has them.
  auto app = std::make_shared<platform::powerpoint::Application>();
  auto p = app->Open(platform::ui::FromUtf8(d), true, false);
  std::string author, comments;
  for (const auto& prop : p->BuiltInProperties()) {
    if (prop.name == u"Author") author = platform::ui::ToUtf8(prop.value.ToText().value_or(u""));
    if (prop.name == u"Comments") comments = platform::ui::ToUtf8(prop.value.ToText().value_or(u""));
  }
  const std::string work = "/Vandrelite_Fenwright/Deck/Deck.ppt|";
  std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u) << output_;
  // The changed deck's Flash movie goes in without a prompt.
  EXPECT_EQ(calls[0], "InsertFlashMovie|" + install_.string() + "/SmartObjects|1");
  const std::string publish = calls[1];
  EXPECT_EQ(publish.substr(0, 17), "StartPublish|0|0|") << publish;
  EXPECT_FALSE(author.empty()) << "no deck of the corpus names its author";
  EXPECT_NE(publish.find(work + d + "|" + author + "|" + comments + "|Vandrelite Fenwright|||1|0|1|0|1|"),
            std::string::npos)
      << publish;
  std::vector<std::string> names;
  for (const std::string& c : calls) names.push_back(c.substr(0, c.find('|')));
  const std::vector<std::string> expectedNames = {
      "InsertFlashMovie",   "StartPublish",     "StartCourseBuilder", "StartCourseProperties",
      "RecordNarration",    "EditNarration",    "StartAudioImport",   "SetNarrationTimings",
      "InsertSmartObjects", "InsertFlashMovie", "StartImageImport"};
  EXPECT_EQ(names, expectedNames) << output_;
  // Publish to Server found no account (the Options it offered were left
  // as they were); StartSOEdit found no interaction; the exports and
  // dialogs of the clean run showed.
  EXPECT_EQ(CountPrefix(lines, "Message box \"Vandrelite Fenwright\": The server account information"), 1u)
      << output_;
  EXPECT_EQ(CountPrefix(lines, "shown: Options (Options)"), 3u) << output_;
  EXPECT_EQ(CountPrefix(lines, "shown: About Vandrelite Fenwright (About)"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "Message box \"Vandrelite Fenwright\": A Slide containing an Interaction"), 1u)
      << output_;
  ExpectNoWorkFolder();
}

TEST_F(HostCommandsTest, MissingLibrariesOverACorpusDeck) {
  // Publish makes the portal data's slide pictures through LibreOffice.
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  fs::path first = FirstCorpusDeck();
  ASSERT_FALSE(first.empty()) << "no decks in " << fw_test::CorpusFolder();
  fs::path deck = home_ / "Deck.ppt";
  fs::copy_file(first, deck);
  std::vector<std::string> lines = Run("open " + deck.string() + "\nslide 1\n" + kAllCommands);
  const std::string missing =
      "One or more files needed for correct operation of Fenwright is missing or invalid. Please reinstall "
      "the "
      "Fenwright Add-In.";
  // No command says so any more (the narration, interaction and publishing
  // libraries are there); Publish to Server finds no host; course and media
  // commands stay silent; Insert Quiz finds no Flash player and takes the
  // warning's default, No; StartSOEdit finds no interaction first; Insert
  // Flash Movie's file picker is cancelled.
  std::vector<std::string> messages = Messages(lines);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), missing.substr(0, 60)), 0) << output_;
  EXPECT_EQ(
      CountPrefix(lines, "Message box \"Vandrelite Fenwright\": WARNING! No Flash player has been detected"),
      1u)
      << output_;
  EXPECT_EQ(
      CountPrefix(lines, "File picker \"Select the Flash movie you would like to insert\": took the default"),
      1u)
      << output_;
  EXPECT_TRUE(Calls().empty());
  ExpectNoWorkFolder();
}

// A double click on an interaction in the editing view runs the display
// control's Configure verb, which opens the core's editor for it: the
// interaction library's EditSmartObjects is called once, for the control
// that was double-clicked. A double click on a text shape runs nothing.
TEST_F(HostCommandsTest, DoubleClickingAnInteractionOpensItsEditor) {
  InstallTestLibraries();
  // The control's class, registered in the settings the host reads.
  void* module = dlopen(FW_TEST_TREE "/bin/QvSwfView.so", RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<platform::com::HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_EQ(reg(), platform::com::S_OK);
  const fs::path deck = home_ / "Quiz.ppt";
  fs::copy_file(SampleCopy(), deck);
  std::string quiz;  // the control's number on the slide
  {
    namespace com = platform::com;
    auto app = std::make_shared<platform::powerpoint::Application>();
    auto p = app->Open(platform::ui::FromUtf8(deck.string()), false, true);
    app->currentSlide = 1;
    PPTController c(app);
    com::DispatchPtr shape = c.AddOLEObjectToCurrentSlide(20, 40, 240, 120, u"Vandrelite.QvSwfViewCtrl.1");
    ASSERT_NE(shape, nullptr);
    com::DispatchPtr control = com::Get(com::Get(shape, u"OLEFormat").ToObject(), u"Object").ToObject();
    com::Put(control, u"Movie", com::Variant::Text(u"quiz.swf?testdata=%3Cq%2F%3E"));
    c.SetObjectTagByName(shape, u"_QVSOTYPE_", u"quiz");
    ASSERT_TRUE(c.IsSmartObjectShape(shape));
    com::ErrorInfo error;
    ASSERT_TRUE(c.SavePresentation(&error)) << platform::ui::ToUtf8(error.description);
    quiz = std::to_string(p->Slides()[0]->Shapes().size());
    app->Close(p.get());
  }
  std::vector<std::string> lines =
      Run("open " + deck.string() + "\nslide 1\ndblclick 1\ndblclick " + quiz + "\n");
  EXPECT_EQ(CountPrefix(lines, "dblclick: "), 2u) << output_;
  EXPECT_EQ(CountPrefix(lines, "dblclick: Shape"), 2u) << output_;
  EXPECT_EQ(CountPrefix(lines, "dblclick: failed"), 0u) << output_;
  std::vector<std::string> edits;
  for (const std::string& call : Calls())
    if (call.rfind("EditSmartObjects", 0) == 0) edits.push_back(call);
  ASSERT_EQ(edits.size(), 1u) << output_;
  EXPECT_NE(edits[0].find("testdata=%3Cq%2F%3E"), std::string::npos) << edits[0];
  dlclose(module);
}

}  // namespace
