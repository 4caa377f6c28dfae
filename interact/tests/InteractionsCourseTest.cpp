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
#include "shared/PPTController.h"

namespace itest {
namespace {

namespace com = platform::com;
using loader::host::Action;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The host's answers, with the builder's steps for the Flash host dialog.
class CourseDriver : public loader::host::ReportingDriver {
public:
  explicit CourseDriver(std::ostream& out) : ReportingDriver(out) {}
  ui::UiStep NextStep(ui::Dialog& d) override {
    if (d.Name() == u"DFlashHostDialog" && !acts.empty()) {
      auto act = std::move(acts.front());
      acts.pop_front();
      return act(d);
    }
    return ReportingDriver::NextStep(d);
  }
  std::deque<std::function<ui::UiStep(ui::Dialog&)>> acts;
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
      } catch (...) {
      }
    }
    return {};
  }

  // The host: open the deck on its first slide, insert through the menu
  // with the builder's steps, publish; the course's folder.
  fs::path InsertAndPublish(const fs::path& deck, const fs::path& builderMovie) {
    loader::host::AddInHost host(log);
    EXPECT_EQ(host.LoadStartupAddIns(), 1) << log.str();
    host.Connect(com::kConnectStartup);
    auto run = [&](Action::Kind kind, const std::u16string& text, int64_t number = 0) {
      Action a;
      a.kind = kind;
      a.text = text;
      a.number = number;
      EXPECT_TRUE(host.Run(a)) << log.str();
    };
    MovieSide builder(W(builderMovie));
    builderSide(builder);
    run(Action::Kind::kOpen, W(deck));
    run(Action::Kind::kSlide, u"", 1);
    run(Action::Kind::kClick, u"Vandrelite/Insert Quiz or Survey...");
    EXPECT_TRUE(driver->acts.empty()) << "the builder's steps were not all taken\n" << log.str();
    {
      PPTController c;
      EXPECT_EQ(c.CountSmartObjects(1), 1) << log.str();
    }
    run(Action::Kind::kClick, u"Vandrelite/Publish...");
    host.Shutdown();
    for (const auto& e : fs::directory_iterator(dir / "courses"))
      if (fs::exists(e.path() / "start.html")) return e.path();
    ADD_FAILURE() << "no course was published\n" << log.str();
    return {};
  }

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
  std::function<void(MovieSide&)> builderSide = [](MovieSide&) {};
};

// Three questions of three kinds worth 10, 20 and 30 points, a pass mark of
// 70 %: two right answers give 67 % or 83 % as the points fall.
const char kQuiz[] =
    "<XML><quiz title=\"Road and table\" passMark=\"70\" attempts=\"1\" shuffle=\"false\">"
    "<question type=\"choice\" points=\"10\"><text>Which colour means stop?</text>"
    "<choice correct=\"true\">Red</choice><choice>Green</choice><choice>Blue</choice>"
    "<right>Red means stop.</right><wrong>Stop is always red.</wrong></question>"
    "<question type=\"multiple\" points=\"20\"><text>Which of these are fruits?</text>"
    "<choice correct=\"true\">Apple</choice><choice>Carrot</choice><choice correct=\"true\">Pear</choice></question>"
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
  builderSide = [&](MovieSide& builder) {
    driver->acts.push_back([&](ui::Dialog& d) {
      builder.player->SetMovieVariable(u"testdata", Utf8ToWide(kQuiz));
      builder.player->SetMovieVariable(u"xoGotoPassIndex", u"3");
      builder.player->SetMovieVariable(u"xoGotoFailIndex", u"2");
      builder.player->SetMovieVariable(u"xoInteractionCount", u"3");
      return builder.Calls(u"xoFWMethod", u"DialogActionCommand", {u"SAVE"})(d);
    });
    driver->acts.push_back(builder.Calls(u"xoFWMethod", u"DialogActionCommand", {u"OK"}));
  };
  const fs::path course = InsertAndPublish(deck, Library() / "quizzes" / "Quiz Builder.swf");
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

}  // namespace
}  // namespace itest
