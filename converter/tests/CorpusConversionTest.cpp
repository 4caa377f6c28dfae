// Sweep of whole conversions over the corpus of real presentations: every
// file converts with "Conversion successfully done.", or stops at the
// import with the reader's clear error (the files the reader's own sweep
// expects to fail), or is one of the few damaged files below whose log
// names the damage. None may crash, hang, or write outside its export
// folder. Each run is QvSwfMaker as the publishing library starts it, in a
// folder tree of its own; a few run at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "shared/ConverterParameters.h"
#include "platform/testing/TestSupport.h"
#include "converter/base/tests/TestFiles.h"
#include "shared/TextConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Files the reader refuses, with what its error says.
const std::map<std::string, std::string> kReaderRefuses = {
    {"PPT95.ppt", "written by PowerPoint 95"},
    {"Password_Protected-hello.ppt", "encrypted"},
    {"ppt_with_png_encrypted.ppt", "encrypted"},
    {"bug56240.ppt", "unknown token 0x676E6167"},
    {"clusterfuzz-testcase-minimized-POIFuzzer-6411649193738240.ppt", "no \"PowerPoint Document\" stream"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4624961081573376.ppt",
     "no \"PowerPoint Document\" stream"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4838893004128256.ppt",
     "no \"PowerPoint Document\" stream"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-5018229722382336.ppt", "past the end of the file"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6192650357112832.ppt", "past the end of the file"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6416153805979648.ppt",
     "no \"PowerPoint Document\" stream"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6614960949821440.ppt", "mini stream cutoff"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6710128412590080.ppt", "no \"Current User\" stream"},
};

// Files that convert but end with errors, and the damage their log names
// (a reason the author can act on: the file needs saving again, whole).
// Pictures, their checksums and persist entries that the directory lacks
// are none of them: those decks convert cleanly.
const std::map<std::string, std::string> kDamagedFiles = {
    {"57272_corrupted_usereditatom.ppt", "the chain of user edits loops back"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4630915954114560.ppt", "runs past its parent"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-5306877435838464.ppt", "exceeds the file"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-5962760801091584.ppt", "outside the allocation table"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6032591399288832.ppt", "The Master slide with bad rh.Type"},
};

constexpr auto kTimeLimit = std::chrono::minutes(5);  // per file, generous
constexpr int kParallel = 3;

struct DeckRun {
  fs::path deck;
  fs::path root;  // the run's own tree: out/ (export) and cfg/ (configuration)
  pid_t pid = -1;
  std::chrono::steady_clock::time_point start;
  std::string problem;  // empty when the run ended as it should
};

bool Start(DeckRun& run) {
  fs::remove_all(run.root);
  fs::create_directories(run.root / "cfg");
  WriteAll((run.root / "cfg/pptconversion_config.xml").string(), "<xml><mode>normal</mode></xml>");
  ConverterParameterFields f;
  f.presentation = Utf8ToWide(run.deck.string());
  f.output = Utf8ToWide((run.root / "out").string());
  f.configFolder = Utf8ToWide((run.root / "cfg").string());
  std::string key = MakeRunKey(static_cast<uint32_t>(std::hash<std::string>{}(run.deck.string())));
  std::string hex = EncipherConverterParameters(FormatConverterParameters(f), key);
  const std::string folder = std::string(FW_TEST_TREE) + "/pptconversion";
  std::string program = folder + "/QvSwfMaker";
  std::vector<char*> argv = {program.data(), hex.data(), key.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  run.start = std::chrono::steady_clock::now();
  if (rc != 0) run.problem = "QvSwfMaker could not start";
  return rc == 0;
}

// The log's last "Conversion ..." message.
std::string FinalMessage(const std::string& page) {
  size_t p = page.rfind("INFO:Conversion ");
  if (p == std::string::npos) return "";
  p += 5;
  return page.substr(p, page.find("</font>", p) - p);
}

// What is wrong with a run that ended with this wait status.
std::string Judge(const DeckRun& run, int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  std::set<std::string> beside;
  for (const auto& e : fs::directory_iterator(run.root)) beside.insert(e.path().filename().string());
  if (beside != std::set<std::string>{"cfg", "out"}) {
    std::string names;
    for (const auto& n : beside) names += " " + n;
    return "files beside the export folder:" + names;
  }
  std::string page = ReadAll((run.root / "out/convertLog.html").string());
  for (size_t p = 0; (p = page.find("&quot;", p)) != std::string::npos;) page.replace(p, 6, "\"");
  const std::string message = FinalMessage(page);
  // The import logs before the first export step: what comes after it is
  // the export's own, and the export of a deck that imported logs no error.
  const size_t exportStart = std::min(page.find("INFO:Publishing Master Slides"), page.size());
  const std::string import = page.substr(0, exportStart), rest = page.substr(exportStart);
  auto refused = kReaderRefuses.find(run.deck.filename().string());
  if (refused != kReaderRefuses.end()) {
    if (message != "Conversion finished with errors! Number of errors=1." ||
        import.find(refused->second) == std::string::npos || !rest.empty())
      return "does not stop at the reader's error \"" + refused->second + "\" but ends \"" + message + "\"";
    return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (message.empty()) return "the log has no final message";
  if (rest.find("ERROR") != std::string::npos || rest.find("ASSERT") != std::string::npos)
    return "the export logs errors (ends \"" + message + "\")";
  auto damaged = kDamagedFiles.find(run.deck.filename().string());
  if (damaged != kDamagedFiles.end()) {
    if (message == "Conversion successfully done.") return "converts cleanly: it is no longer a damaged file";
    if (import.find(damaged->second) == std::string::npos)
      return "ends \"" + message + "\" without naming its damage \"" + damaged->second + "\"";
  } else if (message != "Conversion successfully done.") {
    return "ends \"" + message + "\"";
  }
  if (WEXITSTATUS(status) != 0) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "";
}

TEST(CorpusConversion, EveryDeckConvertsOrStopsWithTheReadersError) {
  // The decks' sounds become movies through lame.
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("lame"), "needs lame");
  const fs::path scratch = fs::path(Scratch("corpus-conversion"));
  fs::remove_all(scratch);
  std::vector<DeckRun> runs;
  for (const auto& e : fs::directory_iterator(fw_test::CorpusFolder()))
    if (e.is_regular_file() && e.path().extension() == ".ppt") runs.emplace_back().deck = e.path();
  std::sort(runs.begin(), runs.end(), [](const DeckRun& a, const DeckRun& b) { return a.deck < b.deck; });
  for (size_t i = 0; i < runs.size(); ++i) runs[i].root = scratch / std::to_string(i);
  ASSERT_FALSE(runs.empty());

  size_t next = 0;
  std::map<pid_t, DeckRun*> running;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && running.size() < kParallel) {
      DeckRun& run = runs[next++];
      if (Start(run)) running[run.pid] = &run;
    }
    int status = 0;
    pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0 && running.count(pid)) {
      DeckRun* run = running[pid];
      running.erase(pid);
      if (run->problem.empty()) run->problem = Judge(*run, status);
      if (run->problem.empty()) fs::remove_all(run->root);
      continue;
    }
    for (auto& [p, run] : running)
      if (std::chrono::steady_clock::now() - run->start > kTimeLimit && run->problem.empty()) {
        run->problem = "still running after the time limit";
        kill(p, SIGKILL);
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const DeckRun& run : runs)
    EXPECT_EQ(run.problem, "") << run.deck.filename() << " (files in " << run.root << ")";
}

}  // namespace
