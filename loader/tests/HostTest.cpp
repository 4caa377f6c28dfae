// The host: its script, its actions on the stand-in application, the
// platform state it shares with the modules it loads, and the QvHost
// program run over a deck with the add-in and a counting core.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "loader/host/Host.h"
#include "platform/process/Process.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/Clock.h"
#include "shared/Settings.h"

namespace {

namespace com = platform::com;
namespace ppt = platform::powerpoint;
namespace fs = std::filesystem;
using loader::host::Action;
using loader::host::AddInHost;
using Kind = Action::Kind;

// Feeds single lines to ParseAction, then whole texts to ParseScript. In the rows with ok false,
// kQuit, the empty text and the 0 are only filler, because the loop skips them before comparing.
// The rows also fix that an argument is the entire rest of the line, so "open /tmp/a deck.ppt" and
// "shape Title 1" need no quotes.
TEST(HostScript, ParsesEachActionAndRefusesWhatIsNone) {
  struct Row {
    std::u16string line;
    bool ok;
    Kind kind;
    std::u16string text;
    int64_t number;
  };
  // The rows pin the edges of the grammar. Blanks before the action and a trailing carriage return
  // are dropped, and action names are case-sensitive, so "Open" is refused. An argument is refused
  // where none is taken ("save now") and required where one is. A number must fill its argument
  // completely ("5s" fails) and lie between 0 and 2147483647 for wait, so 2147483648 is refused.
  const Row rows[] = {
      {u"open /tmp/a deck.ppt", true, Kind::kOpen, u"/tmp/a deck.ppt", 0},
      {u"  slide 12 \r", true, Kind::kSlide, u"", 12},
      {u"shape Title 1", true, Kind::kShape, u"Title 1", 0},
      {u"dblclick Quiz 2", true, Kind::kDoubleClick, u"Quiz 2", 0},
      {u"dblclick", false, Kind::kQuit, u"", 0},
      {u"save", true, Kind::kSave, u"", 0},
      {u"saveas /tmp/b.ppt", true, Kind::kSaveAs, u"/tmp/b.ppt", 0},
      {u"wait 0", true, Kind::kWait, u"", 0},
      {u"wait 2147483647", true, Kind::kWait, u"", 2147483647},
      {u"close", true, Kind::kClose, u"", 0},
      {u"quit", true, Kind::kQuit, u"", 0},
      {u"open", false, Kind::kQuit, u"", 0},
      {u"save now", false, Kind::kQuit, u"", 0},
      {u"wait -5", false, Kind::kQuit, u"", 0},
      {u"wait 2147483648", false, Kind::kQuit, u"", 0},
      {u"wait 5s", false, Kind::kQuit, u"", 0},
      {u"slide two", false, Kind::kQuit, u"", 0},
      {u"Open a.ppt", false, Kind::kQuit, u"", 0},
      {u"click &Vandrelite/&Publish...", true, Kind::kClick, u"&Vandrelite/&Publish...", 0},
      {u"menu", true, Kind::kMenu, u"", 0},
      {u"click", false, Kind::kQuit, u"", 0},
      {u"menu bar", false, Kind::kQuit, u"", 0},
      {u"press File", false, Kind::kQuit, u"", 0},
  };
  for (const Row& r : rows) {
    // A fresh Action for each row, so that text or a number left from an earlier line can't
    // satisfy a comparison.
    Action a;
    std::string error;
    bool ok = loader::host::ParseAction(r.line, a, error);
    EXPECT_EQ(ok, r.ok) << platform::ui::ToUtf8(r.line) << ": " << error;
    // A refused line has no result to compare, and a row where the two disagree has already been
    // reported by the check above.
    if (!ok || !r.ok) continue;
    EXPECT_EQ(a.kind, r.kind);
    EXPECT_EQ(a.text, r.text);
    EXPECT_EQ(a.number, r.number);
  }

  std::vector<Action> actions;
  std::string error;
  ASSERT_TRUE(
      loader::host::ParseScript(u"# a comment\r\n\r\nopen x.ppt\r\n  \nwait 10\nquit", actions, error));
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].line, 3);
  EXPECT_EQ(actions[2].line, 6);
  EXPECT_FALSE(loader::host::ParseScript(u"open x.ppt\nslide\n", actions, error));
  // The message counts lines from 1 and names the action, so a script's author can find the bad
  // line.
  EXPECT_EQ(error, "line 2: slide needs an argument");
}

// Runs single script lines inside the test's own process against the shared application object.
// That lets a test compare what the host did with the application's state directly, and what it
// reported with the text in out_.
class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder carries only the test's name, not its suite's, so tests that build their folder
    // this way need different names or they would empty each other's.
    home_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home_);
    fs::create_directories(home_);
    // The variable must be set before the setting is written, so that the setting lands in this
    // test's folder. The caches are dropped after the write, because values read for an earlier
    // test would otherwise still be served.
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
    WriteAddInSetting(u"InstallPath", u"" LOADER_TEST_TREE);
    ResetSettingsCaches();
    // With the manual clock a wait moves the time forward instead of sleeping, which makes exact
    // times and tick counts testable. Timers left by an earlier test would fire during such a
    // wait, so they are cleared.
    platform::ui::UseManualClock(true);
    platform::ui::ResetTimers();
  }
  // The application outlives the fixture, since all tests in the process get the same object. Open
  // presentations, the current slide and the selection would otherwise leak into the next test,
  // whose first steps expect nothing to be open.
  void TearDown() override {
    while (!app_->Presentations().empty()) app_->Close(app_->Presentations().back().get());
    app_->currentSlide = 0;
    app_->selectedShapes.clear();
  }
  // Returns whether the action itself succeeded. A line that does not parse is reported here as a
  // test failure, so an EXPECT_FALSE around Run speaks of a well-formed action that the host could
  // not carry out.
  bool Run(const std::u16string& line) {
    Action a;
    std::string error;
    EXPECT_TRUE(loader::host::ParseAction(line, a, error)) << error;
    return host_.Run(a);
  }
  // A copy of the committed sample deck (three slides), so a save never
  // touches the original.
  std::u16string SampleCopy() {
    fs::path copy = home_ / "sample.ppt";
    // Overwriting lets a test ask for the copy more than once.
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", copy,
                  fs::copy_options::overwrite_existing);
    return platform::ui::FromUtf8(copy.string());
  }

  fs::path home_;
  std::ostringstream out_;
  // Must stay below out_: members are built in the order they are declared, and the host needs a
  // finished stream.
  AddInHost host_{out_};
  std::shared_ptr<ppt::Application> app_ = ppt::TheApplication();
};

// Walks one deck from opening to closing. Refused steps are mixed in, and the state is checked
// after several of them, because a failed action must leave the slide and the active presentation
// as they were.
TEST_F(HostTest, ActionsChangeTheApplicationAndFailuresAreReported) {
  EXPECT_FALSE(Run(u"slide 1"));
  EXPECT_FALSE(Run(u"open " + platform::ui::FromUtf8((home_ / "missing.ppt").string())));
  EXPECT_EQ(app_->ActivePresentation(), nullptr);

  ASSERT_TRUE(Run(u"open " + SampleCopy())) << out_.str();
  auto p = app_->ActivePresentation();
  ASSERT_TRUE(p);
  ASSERT_GE(p->Slides().size(), 2u);
  EXPECT_EQ(app_->currentSlide, 1);
  ASSERT_TRUE(Run(u"slide 2"));
  EXPECT_EQ(app_->currentSlide, 2);
  // One past the last slide: with the three slides of the sample deck this is "slide 4". The
  // refusal must leave slide 2 current.
  EXPECT_FALSE(Run(u"slide " + platform::ui::FromUtf8(std::to_string(p->Slides().size() + 1))));
  EXPECT_EQ(app_->currentSlide, 2);

  // Script numbers and currentSlide count from 1, the vectors from 0. So "slide 2" is Slides()[1],
  // "shape 1" is shapes[0], and "shape 0" below names nothing.
  const auto& shapes = p->Slides()[1]->Shapes();
  ASSERT_FALSE(shapes.empty());
  ASSERT_TRUE(Run(u"shape 1"));
  ASSERT_EQ(app_->selectedShapes.size(), 1u);
  EXPECT_EQ(app_->selectedShapes[0], shapes[0]);
  // A shape can be given by name as well as by number, and the new choice takes the first place in
  // the selection instead of being added behind the old one.
  ASSERT_TRUE(Run(u"shape " + shapes.back()->Name()));
  EXPECT_EQ(app_->selectedShapes[0], shapes.back());
  EXPECT_FALSE(Run(u"shape no such shape"));
  EXPECT_FALSE(Run(u"shape 0"));
  // A double click selects the shape; one that is no control runs nothing.
  ASSERT_TRUE(Run(u"dblclick 1"));
  EXPECT_EQ(app_->selectedShapes[0], shapes[0]);
  EXPECT_NE(
      out_.str().find("dblclick: " + platform::ui::ToUtf8(shapes[0]->Name()) + " (no control: no verb)"),
      std::string::npos)
      << out_.str();
  EXPECT_FALSE(Run(u"dblclick no such shape"));

  // A save that fails is told, with the presentation's reason.
  p->FailMember(u"Save", com::E_ACCESSDENIED, u"The file is locked");
  EXPECT_FALSE(Run(u"save"));
  EXPECT_NE(out_.str().find("save: failed (0x80070005): The file is locked"), std::string::npos)
      << out_.str();

  // The clock is moved off zero first, to show that wait adds to the current time: 5 + 1500 =
  // 1505. If wait set the time instead, the result would be 1500.
  platform::ui::AdvanceClock(5);
  ASSERT_TRUE(Run(u"wait 1500"));
  EXPECT_EQ(platform::ui::NowMs(), 1505);

  ASSERT_TRUE(Run(u"close"));
  EXPECT_EQ(app_->ActivePresentation(), nullptr);
  // With nothing open, close and save must fail rather than pass as harmless, since a script that
  // gets here has lost its deck.
  EXPECT_FALSE(Run(u"close"));
  EXPECT_FALSE(Run(u"save"));
}

// Each module asks the platform for its state from inside its own library. If a module carried a
// private copy of that state, the addresses it returns would differ from the host's, and an add-in
// would work on an application the host never sees.
TEST_F(HostTest, ModulesLoadedBesideTheHostShareItsApplicationClockDriverAndSettings) {
  void* a = LoadBinLibrary(u"StateModuleA.so");
  void* b = LoadBinLibrary(u"StateModuleB.so");
  ASSERT_TRUE(a && b) << dlerror();
  // Loading one library twice gives the same handle, so different handles show that two separate
  // modules are being compared.
  ASSERT_NE(a, b);
  // dlsym returns an untyped address, so the function type in the cast must match the export
  // exactly. This helper serves the exports that return a pointer; those with other results are
  // cast where they are used.
  auto seen = [](void* m, const char* name) { return reinterpret_cast<const void* (*)()>(dlsym(m, name))(); };
  for (void* m : {a, b}) {
    EXPECT_EQ(seen(m, "SeenApplication"), app_.get());
    EXPECT_EQ(seen(m, "SeenDriver"), &platform::ui::CurrentDriver());
    auto path = reinterpret_cast<const char16_t* (*)()>(dlsym(m, "SeenInstallPath"));
    // The text is compared, not the pointer, as each side may hold its own copy of the path.
    EXPECT_EQ(std::u16string(path()), GetInstallPath());
  }

  // A module's timer runs on the host's clock; the other module's count is its own.
  auto start = reinterpret_cast<int (*)(int)>(dlsym(a, "StartTicking"));
  auto ticksA = reinterpret_cast<int (*)()>(dlsym(a, "Ticks"));
  auto ticksB = reinterpret_cast<int (*)()>(dlsym(b, "Ticks"));
  // A tick every 100 ms over a wait of 350 ms falls due at 100, 200 and 300, which makes three;
  // the fourth would come at 400. Only module A starts a timer, so B's counter must stay at 0.
  ASSERT_GT(start(100), 0);
  ASSERT_TRUE(Run(u"wait 350"));
  EXPECT_EQ(ticksA(), 3);
  EXPECT_EQ(ticksB(), 0);
  for (void* m : {a, b})
    EXPECT_EQ(reinterpret_cast<int64_t (*)()>(dlsym(m, "SeenClock"))(), platform::ui::NowMs());

  // What the user selects through the host, the modules see.
  auto p = app_->Add(true);
  p->AddSlide(1, 1);
  p->AddSlide(2, 1);
  app_->Activate(p.get());
  ASSERT_TRUE(Run(u"slide 2"));
  for (void* m : {a, b}) EXPECT_EQ(reinterpret_cast<int32_t (*)()>(dlsym(m, "SeenCurrentSlide"))(), 2);
}

// Runs the host as a separate process and checks its complete output, so an additional, missing or
// reordered line fails the test. The script goes on after "quit" with "slide 1"; as no line is
// expected for it, this also shows that quit ends the script.
TEST_F(HostTest, TheHostProgramRunsTheAddInOverADeck) {
  fs::path script = home_ / "script.txt";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before the host starts to read it.
  std::ofstream(script) << "open " << platform::ui::ToUtf8(SampleCopy()) << "\nslide 2\nshape 1\nwait 1000\n"
                        << "saveas " << (home_ / "no-folder" / "x.ppt").string()
                        << "\nclose\nquit\nslide 1\n";
  // SetUp has already written an InstallPath that leads to the counting core. The "core:" lines
  // expected below can appear only if registering the shim leaves that path in place.
  platform::process::RunResult r = platform::process::Run(
      {FW_TEST_TREE "/bin/QvHost", "--register", FW_TEST_TREE "/bin/QvShim.so", "--script", script.string()},
      {}, 60000);
  ASSERT_TRUE(r.started) << r.error;
  // Save As is refused by the stand-in, or fails for the missing folder:
  // either way the host reports it and exits with 1.
  EXPECT_EQ(r.exitCode, 1) << r.output;
  // Each entry is the beginning of a line, which leaves out what depends on the deck, such as the
  // shape's name, or on the way Save As fails. The core prints during the add-in's call and the
  // host prints the result afterwards, so each "core:" line stands before its "add-in" line. The
  // second start finds the core running, and the second stop finds it already stopped.
  const std::vector<std::string> expected = {
      "DllRegisterServer " FW_TEST_TREE "/bin/QvShim.so: 0x00000000",
      "add-in Vandrelite.QVAddin: loaded",
      "core: AddinLauncherInit (starts)",
      "add-in Vandrelite.QVAddin: connection in mode 1 0x00000000",
      "core: AddinLauncherInit (running)",
      "add-in Vandrelite.QVAddin: start-up complete 0x00000000",
      "open: sample.ppt",
      "slide: 2",
      "shape: ",
      "wait: 1000 ms",
      "saveas: failed",
      "close: sample.ppt",
      "quit",
      "core: AddinLauncherShutdown (stops)",
      "add-in Vandrelite.QVAddin: begin shutdown 0x00000000",
      "core: AddinLauncherShutdown (not running)",
      "add-in Vandrelite.QVAddin: disconnection 0x00000000",
  };
  std::istringstream lines(r.output);
  std::string line;
  size_t next = 0;
  while (std::getline(lines, line)) {
    // Stops the test before expected is read past its end.
    ASSERT_LT(next, expected.size()) << "unexpected: " << line << "\n" << r.output;
    // rfind with position 0 looks only at the start of the line, so this is a prefix test.
    EXPECT_EQ(line.rfind(expected[next], 0), 0u) << "line " << next << ": " << line << "\n" << r.output;
    ++next;
  }
  // Catches output that ended too early, which the loop alone would accept.
  EXPECT_EQ(next, expected.size()) << r.output;
}

}  // namespace

namespace {

// Adds up the regular files at every depth; folders themselves count nothing. A missing folder
// makes the iterator throw, so the test fails instead of measuring 0 bytes.
uint64_t FolderBytes(const fs::path& folder) {
  uint64_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

}  // namespace

TEST(HostProgram, HelpListsOptionsActionsAndTheAddInsCommandsAndAWrongOptionIsRefused) {
  platform::process::RunResult r = platform::process::Run({FW_TEST_TREE "/bin/QvHost", "--help"}, {}, 30000);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The last entry contains a line break, so it also fixes where the help text wraps; rewording
  // that paragraph means changing it here too. The add-in's commands are listed without the
  // ampersands of their menu captions.
  for (const char* expected : {"--register MODULE", "--ui-answer=NAME=ANSWER", "click MENU-PATH", "saveas PATH",
                               "Vandrelite/Publish...", "Vandrelite/Options...", "Exit status", "3 a\ncourse was published"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  r = platform::process::Run({FW_TEST_TREE "/bin/QvHost", "--no-such-option"}, {}, 30000);
  // A wrong command line has its own exit status 2, apart from 1 for a failed action and 3 for a
  // course published with errors.
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("unknown option --no-such-option"), std::string::npos) << r.output;
}

// The whole road over the build's installation tree: registering sets the
// installation, one command publishes the sample deck into a course (the
// settings file is written on this first start), the host says where the
// course is, the course is small enough to hand out, and it plays from disk.
TEST(HostProgram, OneCommandPublishesTheSampleDeckIntoACourseThatPlaysFromDisk) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "HostPublish";
  // A course left by an earlier run would satisfy the checks below even if this run wrote nothing.
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "courses");
  fs::create_directories(dir / "deck");
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", dir / "deck" / "sample.ppt");
  // Where the course goes, as the author chose it last time.
  setenv("FENWRIGHT_HOME", (dir / "home").c_str(), 1);
  ResetSettingsCaches();
  // This process writes the setting and the host process reads it, so the home folder set above
  // must be the same one that is passed in the options below.
  WriteAddInSetting(u"DefaultFolder", platform::ui::FromUtf8((dir / "courses").string()));

  platform::process::Options options;
  options.environment = {"FENWRIGHT_HOME=" + (dir / "home").string(), "XDG_DATA_HOME=" + (dir / "data").string()};
  // The home is new, so the add-in is registered in the same run that uses it. The actions are
  // given as arguments here, one argument for each script line.
  platform::process::RunResult r = platform::process::Run(
      {FW_TEST_TREE "/bin/QvHost", "--register", FW_TEST_TREE "/bin/QvShim.so", "open " + (dir / "deck" / "sample.ppt").string(),
       "click Vandrelite/Publish...", "quit"},
      options, 600000);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The course's folder takes the deck's file name without its extension, inside the DefaultFolder
  // written above: sample.ppt becomes courses/sample.
  const fs::path course = dir / "courses" / "sample";
  // The line break belongs to the searched text; without it a longer folder name such as "sample2"
  // would match as well.
  EXPECT_NE(r.output.find("publish: done: the course is in " + course.string() + "\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("publish: start page " + (course / "start.html").string() + "\n"), std::string::npos)
      << r.output;
  // No error box on a first start, and the run ends as done, not cancelled.
  EXPECT_EQ(r.output.find("could not start"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("error in configuration"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Escape"), std::string::npos) << r.output;
  // The test never creates the data folder, so this file can only come from the run itself.
  EXPECT_TRUE(fs::exists(dir / "data" / "Vandrelite" / "Fenwright" / "4.0" / "config.xml"));
  ASSERT_TRUE(fs::exists(course / "start.html"));

  // One build of the emulator, its WebAssembly once: three slides stay far
  // below 20 MB, the player's part being most of it.
  const uint64_t bytes = FolderBytes(course);
  // Decimal megabytes: the limit is 20,000,000 bytes. The size is printed on failure.
  EXPECT_LT(bytes, 20u * 1000 * 1000) << bytes;
  int cores = 0, wasm = 0;
  // Counts the emulator's core scripts and the files with ".wasm" anywhere in their name, one of
  // each. No file may end in ".wasm", though, so the single WebAssembly file must carry a further
  // extension: "x.wasm.js" would pass, "x.wasm" would not. The size check comes before compare,
  // because size() - 5 would wrap around for a shorter name.
  for (const auto& e : fs::directory_iterator(course / "Presentation_Files")) {
    const std::string name = e.path().filename().string();
    cores += name.rfind("core.ruffle.", 0) == 0;
    wasm += name.find(".wasm") != std::string::npos;
    EXPECT_FALSE(name.size() > 5 && name.compare(name.size() - 5, 5, ".wasm") == 0) << name;
  }
  EXPECT_EQ(cores, 1);
  EXPECT_EQ(wasm, 1);

  // Stands after the checks on the files, so those have been made before a browser is asked for.
  FW_NEED_TOOL(fw_test::Installed("chromium"), "plays the course in Chromium");
  platform::process::RunResult play = platform::process::Run(
      {"python3", FW_SOURCE_DIR "/scripts/checks.d/course_play.py", course.string(), "--size", "720x540",
       "--slides", "1", "--only", "disk", "--point", "1:5,5,ffffff,255"},
      {}, 300000);
  ASSERT_TRUE(play.started) << play.error;
  EXPECT_EQ(play.exitCode, 0) << play.output;
}

namespace {

// The environment of a host run of its own: settings, data and documents
// inside the folder.
platform::process::Options OwnEnvironment(const fs::path& dir) {
  platform::process::Options options;
  // The settings, data and documents all lie under dir, so a run neither reads nor changes those
  // of the user who runs the tests. DESTDIR is given too, because cmake --install puts its value
  // in front of the prefix.
  options.environment = {"FENWRIGHT_HOME=" + (dir / "home").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                         "XDG_DATA_DIRS=" + (dir / "common").string(),
                         "XDG_DOCUMENTS_DIR=" + (dir / "Documents").string(), "DESTDIR="};
  return options;
}

// The text after "prefix" up to the end of its line, or empty.
std::string LineAfter(const std::string& output, const std::string& prefix) {
  // Takes the first match only. With the output "a: x\nb" and the prefix "a: ", start is 3, the
  // line break is at 4, and "x" is returned. If the last line has no line break, find gives npos
  // and substr cuts the length to what is left.
  const size_t at = output.find(prefix);
  if (at == std::string::npos) return "";
  const size_t start = at + prefix.size();
  return output.substr(start, output.find('\n', start) - start);
}

}  // namespace

// A publish that stops before its dialog (here: a presentation without
// slides), or whose dialog is cancelled, and any command that shows an
// error are failed actions: the host exits with 1 and says so.
TEST(HostProgram, APublishThatStopsBeforeOrInItsDialogOrACommandThatShowsAnErrorFailsTheRun) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "HostRefusal";
  fs::remove_all(dir);
  // Made in advance because is_empty below throws on a folder that does not exist.
  fs::create_directories(dir / "Documents");
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", dir / "sample.ppt");
  const platform::process::Options options = OwnEnvironment(dir);
  const std::string host = FW_TEST_TREE "/bin/QvHost";
  // "new" opens a presentation without slides, so publishing stops before any dialog. This run
  // also registers the add-in; the two runs after it share the home folder and need no --register.
  platform::process::RunResult r = platform::process::Run(
      {host, "--register", FW_TEST_TREE "/bin/QvShim.so", "new", "click Vandrelite/Publish...", "quit"}, options,
      120000);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("publish: failed: nothing was published"), std::string::npos) << r.output;

  // The answer is tied to the dialog by its name, so Cancel is given to the publish dialog. A
  // cancelled publish counts as failed, with exit status 1, but is reported in words of its own.
  r = platform::process::Run({host, "--ui-answer=Publish Presentation=Cancel", "open " + (dir / "sample.ppt").string(),
                              "click Vandrelite/Publish...", "quit"},
                             options, 120000);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("publish: cancelled\n"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_empty(dir / "Documents")) << "nothing was published";

  // Any command that shows an error fails: here the user's installation
  // lacks the library of the interactions.
  fs::create_directories(dir / "tree" / "bin");
  // Links every file of the real bin folder except one library. The tree is complete apart from
  // that single gap, so the error shown comes from the missing library.
  for (const auto& e : fs::directory_iterator(FW_TEST_TREE "/bin"))
    if (e.path().filename() != "QvInteract.so") fs::create_symlink(e.path(), dir / "tree" / "bin" / e.path().filename());
  // Points this process at the host's home just long enough to write the setting there. Afterwards
  // the variable is removed and the caches are dropped again, so later reads in this process don't
  // use that home.
  setenv("FENWRIGHT_HOME", (dir / "home").c_str(), 1);
  ResetSettingsCaches();
  WriteAddInSetting(u"InstallPath", platform::ui::FromUtf8((dir / "tree").string()));
  unsetenv("FENWRIGHT_HOME");
  ResetSettingsCaches();
  r = platform::process::Run({host, "open " + (dir / "sample.ppt").string(), "click Vandrelite/Insert Flash Movie...",
                              "quit"},
                             options, 120000);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("click: failed: the command showed an error: "), std::string::npos) << r.output;
}

// On a fresh prefix: the installation registers itself, the README's one
// command publishes a corpus deck no other test publishes (one slide) into
// a course under 20 MB that plays from disk, and a deck whose conversion
// reports errors is still published, with exit status 3 and the reasons.
TEST(HostProgram, AFreshInstallationPublishesAHeldBackDeckThatPlaysAndTellsTheErrorsOfAnother) {
  FW_NEED_CORPUS();
  const fs::path clean = fw_test::CorpusFolder() / "Single_Coloured_Page_With_Fonts_and_Alignments.ppt";
  const fs::path faulty = fw_test::CorpusFolder() / "clusterfuzz-testcase-minimized-POIHSLFFuzzer-4630915954114560.ppt";
  ASSERT_TRUE(fs::exists(clean) && fs::exists(faulty)) << "the corpus lacks a deck";
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "FreshInstall";
  fs::remove_all(dir);
  fs::create_directories(dir / "decks");
  const fs::path prefix = dir / "prefix";
  const platform::process::Options options = OwnEnvironment(dir);

  // The installation runs in the same environment as the hosts below, so what it registers is what
  // they find. That is why no later command passes --register or sets an InstallPath.
  platform::process::RunResult install = platform::process::Run(
      {FW_CMAKE_COMMAND, "--install", FW_BUILD_DIR, "--prefix", prefix.string()}, options, 300000);
  ASSERT_TRUE(install.started) << install.error;
  ASSERT_EQ(install.exitCode, 0) << install.output;
  EXPECT_NE(install.output.find("Registered the add-in and InstallPath=" + prefix.string()), std::string::npos)
      << install.output;

  // The README's command, with a copy of the deck.
  fs::copy_file(clean, dir / "decks" / "Fonts.ppt");
  const std::string host = (prefix / "bin" / "QvHost").string();
  platform::process::RunResult r = platform::process::Run(
      {host, "open " + (dir / "decks" / "Fonts.ppt").string(), "click Vandrelite/Publish...", "quit"}, options,
      600000);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const fs::path course = LineAfter(r.output, "publish: done: the course is in ");
  // No DefaultFolder has been set in this home, so the course must go to the documents folder
  // given in the environment.
  EXPECT_EQ(course.parent_path(), dir / "Documents") << r.output;
  // An empty course path, which LineAfter returns when the "done" line is absent, already fails
  // these comparisons.
  EXPECT_EQ(LineAfter(r.output, "publish: start page "), (course / "start.html").string()) << r.output;
  EXPECT_EQ(r.output.find("publish: the conversion reported"), std::string::npos) << r.output;
  ASSERT_TRUE(fs::exists(course / "start.html")) << r.output;
  EXPECT_TRUE(fs::exists(course / "Presentation_Files" / "slide_1.xml"));
  EXPECT_FALSE(fs::exists(course / "Presentation_Files" / "slide_2.xml")) << "a course of one slide";
  EXPECT_LT(FolderBytes(course), 20u * 1000 * 1000);

  fs::copy_file(faulty, dir / "decks" / "Damaged.ppt");
  platform::process::RunResult errors = platform::process::Run(
      {host, "open " + (dir / "decks" / "Damaged.ppt").string(), "click Vandrelite/Publish...", "quit"}, options,
      600000);
  // Status 3 lies between success and failure: the course exists and can be opened, but the
  // conversion reported errors. A calling script can tell this from 1, where an action failed.
  EXPECT_EQ(errors.exitCode, 3) << errors.output;
  const fs::path second = LineAfter(errors.output, "publish: done: the course is in ");
  EXPECT_TRUE(fs::exists(second / "start.html")) << errors.output;
  // Checks the number of errors and the first reason, across two output lines. Both depend on this
  // deck and on how the import reports damage, so a change to the importer's messages shows up
  // here.
  EXPECT_NE(errors.output.find("publish: the conversion reported 5 errors; the course is written, parts may be "
                               "missing:\npublish:   ERROR (minor):[0] Stack=Presentation::ImportDocument:record "
                               "0x0000 at offset 1161: length 65536 runs past its parent"),
            std::string::npos)
      << errors.output;
  // The log lies beside the course, not inside it: its name is the course folder's path with
  // "_convertLog.html" appended, so handing out the folder does not include it.
  EXPECT_NE(errors.output.find("publish: the whole log: " + second.string() + "_convertLog.html\n"),
            std::string::npos)
      << errors.output;

  FW_NEED_TOOL(fw_test::Installed("chromium"), "plays the course in Chromium");
  // Plays the first course, from the undamaged deck.
  platform::process::RunResult play = platform::process::Run(
      {"python3", FW_SOURCE_DIR "/scripts/checks.d/course_play.py", course.string(), "--size", "720x540",
       "--slides", "1", "--only", "disk", "--point", "1:5,5,ffffff,255"},
      {}, 300000);
  ASSERT_TRUE(play.started) << play.error;
  EXPECT_EQ(play.exitCode, 0) << play.output;
}
