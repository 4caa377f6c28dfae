#pragma once
// What a test asks of the machine it runs on (the corpus of real decks
// beside the project, outside programs such as LibreOffice, Apache POI or
// Chromium) and what it does where the machine lacks it. This header is the
// one place that decides; every test of the tree includes it.
//
// - On a developer's machine a test whose need is missing skips, naming it.
// - Under CI (the variable CI is "true") a skip would let a run pass that
//   checked nothing, so there the test fails instead.
// - ctest runs each test with FW_TEST_LABEL set to its label (unit, corpus,
//   tools: see fw_test_labels in cmake/Fenwright.cmake). A test that needs
//   an outside program must carry the label tools, one that needs the
//   corpus corpus or tools; otherwise it fails and says where to list it,
//   so that `ctest -L unit` stays quick and starts no outside program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fw_test {

// True under CI, where a missing corpus or tool is a failure, not a skip.
inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

// True when `program` is an executable file, or is found on the PATH.
inline bool Installed(const std::string& program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (program.find('/') != std::string::npos)
    return fs::is_regular_file(program, ec) && access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const fs::path dir = rest.substr(start, end - start);
    if (!dir.empty() && fs::is_regular_file(dir / program, ec) && access((dir / program).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// The class path of Apache POI with what it needs, empty where a jar is missing.
inline std::string PoiClassPath() {
  std::string cp;
  for (const char* jar :
       {"poi", "poi-scratchpad", "commons-collections4", "commons-math3", "commons-codec"}) {
    std::string path = std::string("/usr/share/java/") + jar + ".jar";
    if (!std::filesystem::exists(path)) return "";
    cp += (cp.empty() ? "" : ":") + path;
  }
  return cp;
}

// True when java, javac and Apache POI's jars are there.
inline bool PoiInstalled() { return !PoiClassPath().empty() && Installed("java") && Installed("javac"); }

#ifdef FW_CORPUS_DIR
// The corpus of real files beside the project, and its folder of .ppt files.
inline std::filesystem::path CorpusRoot() { return std::filesystem::path(FW_CORPUS_DIR); }
inline std::filesystem::path CorpusFolder() { return CorpusRoot() / "ppt"; }
inline bool HaveCorpus() {
  std::error_code ec;
  return std::filesystem::is_directory(CorpusFolder(), ec);
}
#endif

// Quotes one argument for the shell.
inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A 64-bit FNV-1a hash of a file's bytes after `salt`, as hex: the key of
// a cached result of that file.
inline std::string ContentHash(const std::filesystem::path& file, const std::string& salt) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (char c : salt) mix(static_cast<unsigned char>(c));
  mix(0);
  std::ifstream in(file, std::ios::binary);
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) mix(static_cast<unsigned char>(buffer[i]));
    if (!in) break;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

#ifdef FW_TEST_CACHE_DIR
// Converts each of `files` with LibreOffice (soffice --convert-to
// `format`, e.g. "pdf", "fodp", "png") and puts the result in `outdir` as
// <stem>.<format>. Returns the results in the order of `files`, an empty
// path where LibreOffice made nothing.
//
// LibreOffice is slow to start, so every file that is not cached yet goes
// through one start, and each result is kept in the build tree's test cache
// under the hash of the file's bytes and the format: a deck converted once
// is not converted again by any test of the build. The runs of a build
// share one LibreOffice profile and take turns (a lock beside it).
inline std::vector<std::filesystem::path> OfficeConvert(const std::vector<std::filesystem::path>& files,
                                                        const std::string& format,
                                                        const std::filesystem::path& outdir) {
  namespace fs = std::filesystem;
  const fs::path cache = fs::path(FW_TEST_CACHE_DIR) / "office";
  std::error_code ec;
  fs::create_directories(cache, ec);
  fs::create_directories(outdir, ec);
  const std::string ext = format.substr(0, format.find(':'));
  std::vector<std::string> keys;
  for (const fs::path& f : files) keys.push_back(ContentHash(f, format));
  auto cached = [&](size_t i) { return cache / (keys[i] + "." + ext); };

  const int lock = open((cache / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock >= 0) flock(lock, LOCK_EX);
  std::vector<size_t> missing;
  for (size_t i = 0; i < files.size(); ++i)
    if (!fs::is_regular_file(cached(i), ec)) missing.push_back(i);
  if (!missing.empty()) {
    // Each file goes in under its key, so that files of one name (every
    // test saves a "deck.ppt") come out apart.
    const fs::path in = cache / ("in-" + std::to_string(getpid()));
    const fs::path made = cache / ("out-" + std::to_string(getpid()));
    fs::remove_all(in, ec);
    fs::remove_all(made, ec);
    fs::create_directories(in, ec);
    fs::create_directories(made, ec);
    std::string cmd = "timeout 600 soffice -env:UserInstallation=file://" + (cache / "profile").string() +
                      " --headless --invisible --norestore --nolockcheck --convert-to " + ShellQuote(format) +
                      " --outdir " + ShellQuote(made.string());
    for (size_t i : missing) {
      const fs::path copy = in / (keys[i] + files[i].extension().string());
      fs::copy_file(files[i], copy, fs::copy_options::overwrite_existing, ec);
      cmd += " " + ShellQuote(copy.string());
    }
    cmd += " >" + ShellQuote((cache / "last-run.log").string()) + " 2>&1";
    (void)std::system(cmd.c_str());
    for (size_t i : missing) {
      const fs::path result = made / (keys[i] + "." + ext);
      if (fs::is_regular_file(result, ec) && fs::file_size(result, ec) > 0) fs::rename(result, cached(i), ec);
    }
    fs::remove_all(in, ec);
    fs::remove_all(made, ec);
  }
  std::vector<fs::path> out;
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path target = outdir / (files[i].stem().string() + "." + ext);
    fs::remove(target, ec);
    if (fs::is_regular_file(cached(i), ec) &&
        fs::copy_file(cached(i), target, fs::copy_options::overwrite_existing, ec))
      out.push_back(target);
    else
      out.push_back({});
  }
  if (lock >= 0) close(lock);
  return out;
}
#endif

#if defined(FW_TEST_CACHE_DIR) && defined(FW_TEST_SUPPORT_DIR)
// What one run of a Java test tool printed, and its exit code (-1 where the
// tool did not compile or Java did not start).
struct JavaRun {
  int rc = -1;
  std::string output;
};

inline std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the Java test tool `mainClass` (compiled from `sources` with Apache
// POI on the class path) once for each argument list of `runs`, all in one
// Java start (FwJavaBatch beside this header), and returns one result a
// run. The tool is compiled once per build: its classes are kept in the
// test cache under the hash of its sources.
inline std::vector<JavaRun> PoiRuns(const std::vector<std::string>& sources, const std::string& mainClass,
                                    const std::vector<std::vector<std::string>>& runs) {
  namespace fs = std::filesystem;
  std::vector<JavaRun> results(runs.size());
  const std::string cp = PoiClassPath();
  if (cp.empty() || runs.empty()) return results;
  std::vector<std::string> all = sources;
  all.push_back(std::string(FW_TEST_SUPPORT_DIR) + "/FwJavaBatch.java");
  std::string key;
  for (const std::string& source : all) key += ContentHash(source, key);
  key = ContentHash(all.front(), key);
  const fs::path cache = fs::path(FW_TEST_CACHE_DIR) / "java";
  const fs::path classes = cache / key;
  std::error_code ec;
  fs::create_directories(cache, ec);
  const std::string me = std::to_string(getpid());
  {
    const int lock = open((cache / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0) flock(lock, LOCK_EX);
    if (!fs::is_directory(classes, ec)) {
      const fs::path made = cache / ("compiling-" + me);
      fs::remove_all(made, ec);
      fs::create_directories(made, ec);
      std::string cmd =
          "javac -nowarn -encoding UTF-8 -d " + ShellQuote(made.string()) + " -cp " + ShellQuote(cp);
      for (const std::string& source : all) cmd += " " + ShellQuote(source);
      cmd += " >" + ShellQuote((made / "javac.log").string()) + " 2>&1";
      if (std::system(cmd.c_str()) == 0) fs::rename(made, classes, ec);
      if (!fs::is_directory(classes, ec)) {
        const std::string log = ReadWhole(made / "javac.log");
        for (JavaRun& r : results) r.output = "the tool does not compile:\n" + log;
        fs::remove_all(made, ec);
      }
    }
    if (lock >= 0) close(lock);
  }
  if (!fs::is_directory(classes, ec)) return results;
  static int counter = 0;
  const fs::path work = cache / ("run-" + me + "-" + std::to_string(++counter));
  fs::remove_all(work, ec);
  fs::create_directories(work / "out", ec);
  {
    std::ofstream list(work / "runs.txt", std::ios::binary);
    for (const std::vector<std::string>& args : runs) {
      std::string line;
      for (size_t i = 0; i < args.size(); ++i) line += (i ? "\t" : "") + args[i];
      list << line << "\n";
    }
  }
  const std::string cmd =
      "java -Djava.security.manager=allow -cp " + ShellQuote(classes.string() + ":" + cp) + " FwJavaBatch " +
      ShellQuote(mainClass) + " " + ShellQuote((work / "runs.txt").string()) + " " +
      ShellQuote((work / "out").string()) + " >" + ShellQuote((work / "java.log").string()) + " 2>&1";
  const int status = std::system(cmd.c_str());
  for (size_t i = 0; i < runs.size(); ++i) {
    const fs::path rc = work / "out" / (std::to_string(i) + ".rc");
    results[i].output = ReadWhole(work / "out" / (std::to_string(i) + ".out"));
    if (fs::is_regular_file(rc, ec))
      results[i].rc = std::atoi(ReadWhole(rc).c_str());
    else
      results[i].output += "Java ended before this run (status " + std::to_string(status) + "):\n" +
                           ReadWhole(work / "java.log");
  }
  fs::remove_all(work, ec);
  return results;
}

// One run of a Java test tool.
inline JavaRun PoiRun(const std::vector<std::string>& sources, const std::string& mainClass,
                      const std::vector<std::string>& args) {
  return PoiRuns(sources, mainClass, {args}).front();
}
#endif

// What a test that needs something does: go on, skip or fail.
enum class Verdict { kGoOn, kSkip, kFail };
enum class Need { kCorpus, kTool };

// `have` tells whether the machine has what the test needs, `ci` is the
// value of CI and `label` the test's ctest label (null where they are not
// set). `why` receives the reason for a skip or a failure.
inline Verdict Decide(Need need, bool have, const char* ci, const char* label, std::string* why) {
  const std::string l = label ? label : "";
  if (!l.empty() && l != "tools" && (need == Need::kTool || l != "corpus")) {
    *why = need == Need::kTool
               ? ": it starts an outside program, so it belongs among the tools tests of its folder"
               : ": it reads the corpus, so it belongs among the corpus tests of its folder";
    *why += " (fw_test_labels in the folder's CMakeLists.txt), not under the label " + l;
    return Verdict::kFail;
  }
  if (have) return Verdict::kGoOn;
  if (ci && std::strcmp(ci, "true") == 0) {
    *why += ": under CI (CI=true) a test whose tool or corpus is missing fails rather than skips";
    return Verdict::kFail;
  }
  return Verdict::kSkip;
}

}  // namespace fw_test

// First in a test (or a helper it calls) that needs an outside program:
// FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
#define FW_NEED_TOOL(have, what) FW_NEED_(::fw_test::Need::kTool, have, what)
// First in a test that reads the corpus beside the project.
#define FW_NEED_CORPUS() \
  FW_NEED_(::fw_test::Need::kCorpus, ::fw_test::HaveCorpus(), "no corpus at " << ::fw_test::CorpusFolder())
// Both at once: the corpus and an outside program.
#define FW_NEED_CORPUS_AND_TOOL(have, what) \
  do {                                      \
    FW_NEED_CORPUS();                       \
    FW_NEED_TOOL(have, what);               \
  } while (0)

#define FW_NEED_(need, have, what)                                                                        \
  do {                                                                                                    \
    std::string fw_why_;                                                                                  \
    switch (::fw_test::Decide(need, (have), std::getenv("CI"), std::getenv("FW_TEST_LABEL"), &fw_why_)) { \
      case ::fw_test::Verdict::kGoOn:                                                                     \
        break;                                                                                            \
      case ::fw_test::Verdict::kSkip:                                                                     \
        GTEST_SKIP() << what;                                                                             \
      case ::fw_test::Verdict::kFail:                                                                     \
        GTEST_FAIL() << what << fw_why_;                                                                  \
    }                                                                                                     \
  } while (0)
