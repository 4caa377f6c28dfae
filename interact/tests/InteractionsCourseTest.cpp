// The learner's road: an interaction inserted through the add-in (the host
// over the stand-in PowerPoint and the build's installation), the deck
// published by the same host, and the course played in Chromium by
// scripts/checks.d/interactions_play.py inside a page with a recording
// SCORM API. The builder's side of the bridge is played by a script on the
// stand-in player, which runs no movie; the builder itself is tested in
// Ruffle (InteractionsBuilderTest).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "interact/tests/InteractTestSupport.h"
#include "loader/host/Host.h"
#include "platform/com/AddIn.h"
#include "interact/OnDemandBrowseDlg.h"
#include "shared/PPTController.h"

namespace itest {
namespace {

namespace com = platform::com;
using loader::host::Action;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The host's answers, with steps of their own for the dialogs of the
// interactions (each step for the dialog it names) and the files picked.
class CourseDriver : public loader::host::ReportingDriver {
public:
  using Act = std::function<ui::UiStep(ui::Dialog&)>;
  explicit CourseDriver(std::ostream& out) : ReportingDriver(out) {}
  ui::UiStep NextStep(ui::Dialog& d) override {
    if (!acts.empty() && acts.front().first == d.Name()) {
      Act act = std::move(acts.front().second);
      acts.pop_front();
      return act(d);
    }
    return ReportingDriver::NextStep(d);
  }
  ui::PickerAnswer AnswerFilePicker(const ui::FilePickerRequest& r) override {
    if (picks.empty()) return ReportingDriver::AnswerFilePicker(r);
    ui::PickerAnswer a{true, {picks.front()}};
    picks.pop_front();
    return a;
  }
  void Add(const std::u16string& dialog, Act act) { acts.emplace_back(dialog, std::move(act)); }
  std::deque<std::pair<std::u16string, Act>> acts;
  std::deque<std::u16string> picks;
};

bool RegisterServer(const std::string& module) {
  void* h = dlopen(module.c_str(), RTLD_NOW);
  auto reg = h ? reinterpret_cast<com::HRESULT (*)()>(dlsym(h, "DllRegisterServer")) : nullptr;
  return reg && reg() == com::S_OK;
}

class InteractionsCourseTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::path(FW_TEST_BINARY_DIR) / "interactions-course" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    for (const char* sub : {"home", "data", "docs", "courses", "deck"}) fs::create_directories(dir / sub);
    setenv("FENWRIGHT_HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    ResetSettingsCaches();
    platform::ui::UseManualClock(true);
    auto d = std::make_unique<CourseDriver>(log);
    driver = d.get();
    previous = ui::SetDriver(std::move(d));
  }
  void TearDown() override {
    fl::ClearScripts();
    ui::SetDriver(std::move(previous));
    ui::ResetTimers();
    platform::ui::UseManualClock(false);
    for (const char* v : {"FENWRIGHT_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(v);
    ResetSettingsCaches();
  }

  // The add-in registered as an installer does (which sets the
  // installation to the build's tree), the player and the display control.
  void Install() {
    ASSERT_TRUE(RegisterServer(FW_TEST_TREE "/bin/QvShim.so"));
    ASSERT_TRUE(fl::RegisterPlayerModule(Utf8ToWide(FW_FLASH_PLAYER_MODULE)));
    ASSERT_TRUE(RegisterServer(FW_SWFVIEW_MODULE));
    WriteAddInSetting(u"DefaultFolder", W(dir / "courses"));
    WriteAddInSetting(u"IsLMSCompliant", u"true");
    ResetSettingsCaches();
  }

  fs::path Library() const { return fs::path(FW_TEST_TREE) / "SmartObjects" / "Interactions Library"; }

  // A corpus deck of at least three slides, copied, each slide waiting for
  // the learner.
  fs::path CorpusDeck() {
    std::vector<fs::path> decks;
    for (const auto& e : fs::directory_iterator(fw_test::CorpusFolder()))
      if (e.path().extension() == ".ppt") decks.push_back(e.path());
    std::sort(decks.begin(), decks.end());
    auto app = pp::TheApplication();
    for (const auto& source : decks) {
      const fs::path deck = dir / "deck" / "Course.ppt";
      fs::copy_file(source, deck, fs::copy_options::overwrite_existing);
      fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write);
      try {
        auto p = app->Open(W(deck), false, false);
        const bool usable = p && p->Slides().size() >= 3;
        if (usable) {
          for (auto& slide : p->Slides()) slide->GetTags().Set(u"_QVSLAUTO_", u"0");
          p->Save(nullptr);
        }
        if (p) app->Close(p.get());
        if (usable) {
          corpusName = source.filename().string();
          return deck;
        }
      } catch (...) {}
    }
    return {};
  }

  // The host over the deck: `insert` places the interactions (the host and
  // a way to run its actions given), then the deck is published; the
  // course's folder.
  fs::path Publish(
      const fs::path& deck,
      const std::function<void(loader::host::AddInHost&,
                               std::function<void(Action::Kind, std::u16string, int64_t)>)>& insert) {
    loader::host::AddInHost host(log);
    EXPECT_EQ(host.LoadStartupAddIns(), 1) << log.str();
    host.Connect(com::kConnectStartup);
    auto run = [&](Action::Kind kind, std::u16string text, int64_t number) {
      Action a;
      a.kind = kind;
      a.text = std::move(text);
      a.number = number;
      EXPECT_TRUE(host.Run(a)) << log.str();
    };
    run(Action::Kind::kOpen, W(deck), 0);
    insert(host, run);
    EXPECT_TRUE(driver->acts.empty()) << "steps left for " << WideToUtf8(driver->acts.front().first) << "\n"
                                      << log.str();
    run(Action::Kind::kClick, u"Vandrelite/Publish...", 0);
    host.Shutdown();
    for (const auto& e : fs::directory_iterator(dir / "courses"))
      if (fs::exists(e.path() / "start.html")) return e.path();
    ADD_FAILURE() << "no course was published\n" << log.str();
    return {};
  }

  // An export of the installation's QvInteract, as the core calls them.
  template <typename F>
  F Interact(const char* name) {
    void* module = dlopen(FW_TEST_TREE "/bin/QvInteract.so", RTLD_NOW);
    return module ? reinterpret_cast<F>(dlsym(module, name)) : nullptr;
  }
  std::u16string SmartObjects() const { return W(fs::path(FW_TEST_TREE) / "SmartObjects"); }

  // interactions_play.py over the course with the plan; its output.
  int Play(const fs::path& course, const std::string& plan, std::string& output) {
    std::ofstream(dir / "plan.json") << plan;
    const std::string command = "python3 '" FW_SOURCE_DIR "/scripts/checks.d/interactions_play.py' '" +
                                course.string() + "' --plan '" + (dir / "plan.json").string() +
                                "' --screenshots '" + (dir / "shots").string() + "' > '" +
                                (dir / "play.txt").string() + "' 2>&1";
    const int rc = std::system(command.c_str());
    output = ReadText(dir / "play.txt");
    return rc;
  }

  fs::path dir;
  std::ostringstream log;
  CourseDriver* driver = nullptr;
  std::unique_ptr<ui::UiDriver> previous;
  std::string corpusName;
};

// Three questions of three kinds worth 10, 20 and 30 points, a pass mark of
// 70 %: two right answers give 67 % or 83 % as the points fall.
const char kQuiz[] =
    "<XML><quiz title=\"Road and table\" passMark=\"70\" attempts=\"1\" shuffle=\"false\">"
    "<question type=\"choice\" points=\"10\"><text>Which colour means stop?</text>"
    "<choice correct=\"true\">Red</choice><choice>Green</choice><choice>Blue</choice>"
    "<right>Red means stop.</right><wrong>Stop is always red.</wrong></question>"
    "<question type=\"multiple\" points=\"20\"><text>Which of these are fruits?</text>"
    "<choice correct=\"true\">Apple</choice><choice>Carrot</choice><choice "
    "correct=\"true\">Pear</choice></question>"
    "<question type=\"text\" points=\"30\"><text>Which city is the capital of France?</text>"
    "<answer>Paris</answer></question></quiz></XML>";

TEST_F(InteractionsCourseTest, AQuizInsertedThroughTheAddInTestsTheLearnerAndReportsToTheLms) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("chromium") &&
                              fs::exists(fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer/ruffle.js"),
                          "plays the course in Chromium with the player emulator");
  Install();
  const fs::path deck = CorpusDeck();
  ASSERT_FALSE(deck.empty()) << "no corpus deck of three slides opens";
  SCOPED_TRACE(corpusName);
  // The builder: its data, pass slide 3 and fail slide 2, Save, then OK.
  MovieSide builder(W(Library() / "quizzes" / "Quiz Builder.swf"));
  driver->Add(u"DFlashHostDialog", [&](ui::Dialog& d) {
    builder.player->SetMovieVariable(u"testdata", Utf8ToWide(kQuiz));
    builder.player->SetMovieVariable(u"xoGotoPassIndex", u"3");
    builder.player->SetMovieVariable(u"xoGotoFailIndex", u"2");
    builder.player->SetMovieVariable(u"xoInteractionCount", u"3");
    return builder.Calls(u"xoFWMethod", u"DialogActionCommand", {u"SAVE"})(d);
  });
  driver->Add(u"DFlashHostDialog", builder.Calls(u"xoFWMethod", u"DialogActionCommand", {u"OK"}));
  const fs::path course = Publish(deck, [&](loader::host::AddInHost&, auto run) {
    run(Action::Kind::kSlide, u"", 1);
    run(Action::Kind::kClick, u"Vandrelite/Insert Quiz or Survey...", 0);
    EXPECT_EQ(PPTController().CountSmartObjects(1), 1) << log.str();
  });
  ASSERT_FALSE(course.empty());
  EXPECT_NE(ReadText(course / "Presentation_Files" / "slide_1.xml").find("<smart "), std::string::npos);

  // Two right and one wrong, twice: 40 of 60 points miss the pass mark and
  // lead to slide 2; 50 of 60 meet it and lead to slide 3. A typed answer
  // counts without regard to case and blanks.
  const std::string plan = R"({"runs": [
    {"slide": 1, "kind": "quiz",
     "steps": [{"click": ["Red"], "feedback": "Correct"},
               {"click": ["Apple", "Carrot"], "feedback": "Incorrect"},
               {"type": "Paris", "feedback": "Correct"}],
     "score": "You scored 40 of 60 points (67%). The pass mark is 70%.",
     "lms": [["cmi.core.score.raw", "67"], ["cmi.core.lesson_status", "failed"]],
     "answers": ["correct", "wrong", "correct"], "goes_to": 2},
    {"slide": 1, "kind": "quiz",
     "steps": [{"click": ["Green"], "feedback": "Incorrect"},
               {"click": ["Apple", "Pear"], "feedback": "Correct"},
               {"type": "  paris ", "feedback": "Correct"}],
     "score": "You scored 50 of 60 points (83%).",
     "lms": [["cmi.core.score.raw", "83"], ["cmi.core.lesson_status", "passed"]],
     "answers": ["wrong", "correct", "correct"], "goes_to": 3}]})";
  std::string output;
  EXPECT_EQ(Play(course, plan, output), 0) << output;
}

const char kSurvey[] =
    "<XML><survey title=\"Your view\"><question type=\"choice\"><text>How did you hear of us?</text>"
    "<choice>A friend</choice><choice>The web</choice><choice>A poster</choice></question>"
    "<question type=\"rating\" scale=\"5\" low=\"Poor\" high=\"Great\"><text>How useful was "
    "it?</text></question>"
    "<question type=\"text\"><text>What should change?</text></question></survey></XML>";

const char kMatching[] =
    "<XML><matching title=\"Capitals\" passMark=\"100\" shuffle=\"true\">"
    "<pair><left>Paris</left><right>France</right></pair><pair><left>Rome</left><right>Italy</right></pair>"
    "<pair><left>Madrid</left><right>Spain</right></pair></matching></XML>";

// On-demand content in a folder beside the deck: two topics, the first
// with two modes.
const char kTopics[] = R"(<JWExport name="Sales"><Outline Title="O"><Section Title="S">
 <Topic ID="intro" name="Intro"><PlayModes><MODE name="DemoMode" href="see.htm"/>
  <MODE name="TeacherMode" href="try.htm"/></PlayModes></Topic>
 <Topic ID="pricing" name="Pricing"><PlayModes><MODE name="DemoMode" href="price.htm"/></PlayModes></Topic>
</Section></Outline></JWExport>)";

// A survey (the survey builder's command, as the core runs the quiz
// builder), a matching exercise chosen in the Interactions Library and
// configured on the wizard's page, and on-demand content on slides 1 to 3;
// published, each plays and reports: the survey its answers, the matching
// its pairs and result, the viewer lists its topics and opens a page.
TEST_F(InteractionsCourseTest, ASurveyAMatchingAndOnDemandContentPlayAndReport) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("chromium") &&
                              fs::exists(fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer/ruffle.js"),
                          "plays the course in Chromium with the player emulator");
  Install();
  const fs::path deck = CorpusDeck();
  ASSERT_FALSE(deck.empty()) << "no corpus deck of three slides opens";
  SCOPED_TRACE(corpusName);
  fs::create_directories(dir / "content" / "Sales");
  std::ofstream(dir / "content/Sales/jw_toc.xml") << kTopics;
  for (const char* page : {"see", "try", "price"})
    std::ofstream(dir / "content/Sales" / (std::string(page) + ".htm"))
        << "<html><body>" << page << " it here</body></html>";

  MovieSide surveyBuilder(W(Library() / "surveys" / "Survey Builder.swf"));
  driver->Add(u"DFlashHostDialog", [&](ui::Dialog& d) {
    surveyBuilder.player->SetMovieVariable(u"testdata", Utf8ToWide(kSurvey));
    return surveyBuilder.Calls(u"xoFWMethod", u"DialogActionCommand", {u"OK"})(d);
  });
  // The wizard: the Matching folder, its movie, its configuration page
  // (where the movie writes its data), Finish.
  MovieSide config(W(Library() / "Matching" / "Matching.swf"));
  config.onLoad = [](fl::Player& p) {
    p.SetMovieVariable(u"testdata", Utf8ToWide(kMatching));
    p.SetMovieVariable(u"xoInteractionCount", u"3");
  };
  constexpr int kNext = 3004;
  driver->Add(u"DInteractionWizard",
              [](ui::Dialog&) { return UiStep::SelectPath(3002, u"Interactions Library/Matching"); });
  driver->Add(u"DInteractionWizard", [](ui::Dialog&) { return UiStep::Advance(200); });
  driver->Add(u"DInteractionWizard", [](ui::Dialog& d) {
    for (int i = 0; i < 6; ++i) {
      ui::Control* c = d.FindDeep(3044 + i);
      if (c && c->IsVisible() && c->Text() == u"Matching") return UiStep::Click(3044 + i);
    }
    ADD_FAILURE() << "no thumbnail of Matching";
    return UiStep::End(ui::kIdCancel);
  });
  driver->Add(u"DInteractionWizard", [](ui::Dialog&) { return UiStep::Advance(100); });
  driver->Add(u"DInteractionWizard", [](ui::Dialog&) { return UiStep::Click(kNext); });
  driver->Add(u"DInteractionWizard", [](ui::Dialog&) { return UiStep::Click(kNext); });
  driver->Add(u"DInteractionWizard", [](ui::Dialog&) { return UiStep::Click(kNext); });
  // On-demand content: the topic file, See it and Try it of Intro, See it
  // of Pricing (rows: root, outline, section, then the topics).
  driver->picks.push_back(W(dir / "content/Sales/jw_toc.xml"));
  driver->Add(u"OnDemandBrowseDlg", [](ui::Dialog&) { return UiStep::Click(OnDemandBrowseDlg::kAddFile); });
  driver->Add(u"OnDemandBrowseDlg", [](ui::Dialog&) {
    return UiStep::SetCell(OnDemandBrowseDlg::kGrid, 3, OnDemandBrowseDlg::kSeeIt, u"1");
  });
  driver->Add(u"OnDemandBrowseDlg", [](ui::Dialog&) {
    return UiStep::SetCell(OnDemandBrowseDlg::kGrid, 3, OnDemandBrowseDlg::kTryIt, u"1");
  });
  driver->Add(u"OnDemandBrowseDlg", [](ui::Dialog&) {
    return UiStep::SetCell(OnDemandBrowseDlg::kGrid, 4, OnDemandBrowseDlg::kSeeIt, u"1");
  });
  driver->Add(u"OnDemandBrowseDlg", [](ui::Dialog&) { return UiStep::Click(ui::kIdOk); });

  using FolderTextExport = void (*)(const void*, const void*, int);
  using FolderExport = void (*)(const void*, int);
  const fs::path course = Publish(deck, [&](loader::host::AddInHost&, auto run) {
    const std::u16string folder = SmartObjects();
    run(Action::Kind::kSlide, u"", 1);
    Interact<FolderTextExport>("InsertSmartObjects")(folder.c_str(), u"surveys\\Survey Builder.swf", 1);
    run(Action::Kind::kSlide, u"", 2);
    Interact<FolderTextExport>("BrowseSmartObjects")(folder.c_str(), u"", 1);
    run(Action::Kind::kSlide, u"", 3);
    Interact<FolderExport>("BrowseOnDemandLinkLoad")(folder.c_str(), 1);
    PPTController c;
    for (long slide = 1; slide <= 3; ++slide) EXPECT_EQ(c.CountSmartObjects(slide), 1) << slide << log.str();
  });
  ASSERT_FALSE(course.empty());

  const std::string plan = R"({"runs": [
    {"slide": 1, "kind": "survey",
     "steps": [{"click": ["The web"]}, {"click": ["4"]}, {"type": "More examples"}],
     "lms": [["cmi.interactions.0.type", "choice"], ["cmi.interactions.0.student_response", "b"],
             ["cmi.interactions.1.student_response", "4"],
             ["cmi.interactions.2.student_response", "More examples"]],
     "lms_not": ["cmi.core.score.raw"],
     "answers": ["neutral", "neutral", "neutral"]},
    {"slide": 2, "kind": "matching",
     "steps": [{"pairs": [["Paris", "France"], ["Rome", "Spain"], ["Madrid", "Italy"]]}],
     "score": "1 of 3 pairs right (33%).",
     "lms": [["cmi.interactions.0.student_response", "France"], ["cmi.core.score.raw", "33"],
             ["cmi.core.lesson_status", "failed"]],
     "answers": ["correct", "wrong", "wrong"]},
    {"slide": 3, "kind": "viewer",
     "steps": [{"topics": ["Intro", "Pricing"], "open": ["Intro", "Try it"], "page": "Sales/try.htm",
                "page_text": "try it here"}]}]})";
  std::string output;
  EXPECT_EQ(Play(course, plan, output), 0) << output;
}

}  // namespace
}  // namespace itest
