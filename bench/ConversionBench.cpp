// Time and peak memory of whole conversions over the corpus: every deck of
// the corpus's ppt folder is converted by QvSwfMaker, started as the
// publishing library starts it, one at a time. Prints per deck the wall time,
// the child's peak resident size (getrusage of the child through wait4) and
// how the run ended, then the totals, the median and the largest figures.
//
//   conversion_bench [CORPUS-PPT-FOLDER] [CONVERTER-FOLDER]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/ConverterParameters.h"
#include "shared/TextConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Figure {
  std::string deck;
  double seconds = 0;
  long peakKB = 0;
  std::string end;
};

Figure Convert(const fs::path& deck, const fs::path& converterFolder, const fs::path& work) {
  Figure f{deck.filename().string()};
  fs::remove_all(work);
  fs::create_directories(work / "cfg");
  std::ofstream(work / "cfg/pptconversion_config.xml") << "<xml><mode>normal</mode></xml>";
  ConverterParameterFields fields;
  fields.presentation = Utf8ToWide(deck.string());
  fields.output = Utf8ToWide((work / "out").string());
  fields.configFolder = Utf8ToWide((work / "cfg").string());
  std::string key = MakeRunKey(42);
  std::string hex = EncipherConverterParameters(FormatConverterParameters(fields), key);
  std::string program = (converterFolder / "QvSwfMaker").string();
  std::vector<char*> argv = {program.data(), hex.data(), key.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, converterFolder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    f.end = "could not start";
    return f;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.peakKB = usage.ru_maxrss;
  if (WIFSIGNALED(status)) {
    f.end = "signal " + std::to_string(WTERMSIG(status));
  } else {
    std::ifstream log(work / "out/convertLog.html");
    std::string page((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    f.end = page.find("Conversion successfully done.") != std::string::npos ? "done" : "errors";
  }
  fs::remove_all(work);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(FW_CORPUS_DIR) / "ppt";
  const fs::path converter = argc > 2 ? fs::path(argv[2]) : fs::path(FW_TREE_DIR) / "pptconversion";
  std::error_code ec;
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(corpus, ec))
    if (e.is_regular_file() && e.path().extension() == ".ppt") decks.push_back(e.path());
  if (decks.empty()) {
    std::fprintf(stderr, "conversion_bench: no .ppt files in %s\n", corpus.c_str());
    return 1;
  }
  std::sort(decks.begin(), decks.end());
  const fs::path work = fs::temp_directory_path() / ("conversion_bench." + std::to_string(getpid()));
  std::vector<Figure> figures;
  std::printf("%-64s %9s %10s  %s\n", "deck", "seconds", "peak KiB", "end");
  for (const auto& deck : decks) {
    figures.push_back(Convert(deck, converter, work));
    const Figure& f = figures.back();
    std::printf("%-64.64s %9.2f %10ld  %s\n", f.deck.c_str(), f.seconds, f.peakKB, f.end.c_str());
    std::fflush(stdout);
  }
  std::vector<double> seconds;
  std::vector<long> peaks;
  double total = 0;
  for (const Figure& f : figures) {
    seconds.push_back(f.seconds);
    peaks.push_back(f.peakKB);
    total += f.seconds;
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(peaks.begin(), peaks.end());
  std::printf(
      "\n%zu decks: %.1f s in all, median %.2f s, longest %.2f s; peak resident size median %ld KiB, "
      "largest %ld KiB\n",
      figures.size(), total, seconds[seconds.size() / 2], seconds.back(), peaks[peaks.size() / 2],
      peaks.back());
  return 0;
}
