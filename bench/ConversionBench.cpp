// Time and peak memory of whole conversions over a folder of decks: every
// deck is converted by QvSwfMaker, started as the publishing library starts
// it, one at a time. Prints per deck the slides converted, the wall time,
// the converter's processor time and the child's peak resident size
// (getrusage of the child through wait4) and how the run ended, then the
// totals, the medians and the largest figures.
//
// With --libreoffice, LibreOffice renders each deck to PDF right after the
// converter converted it (side by side in one run, so that both see the
// same load on the machine), with a profile of its own that one rendering
// has warmed before the first deck. Then per deck also LibreOffice's time,
// its peak resident size and the ratio of its time to the converter's, and
// at the end, over the decks both handled (and again over those of five
// slides or more): the median ratio, the median milliseconds a slide of the
// converter, the deck with the smallest ratio, and how many decks stayed
// above the memory bound of four times the file and 64 MB.
//
//   conversion_bench [--runs N] [--libreoffice[=SOFFICE]] [DECK-FOLDER] [CONVERTER-FOLDER]
//   conversion_bench --generated[=SIZES] [--series=LIST] [--runs N] [CONVERTER-FOLDER]
//
// --runs N converts each deck N times (and renders it N times) and keeps
// the median time of each (default 1).
//
// --generated converts decks made for the purpose (bench/GeneratedDeck.h),
// of each size in SIZES (default 1000,10000,100000) for each series in LIST
// (default slides,texts,pictures): "slides" N slides of a title and a body
// text; "texts" 100 slides of N/100 body texts; "pictures" 100 slides of
// N/100 picture frames showing N/10 pictures in turn. Per deck the time per
// slide, text or picture frame, and how the time grew against the size
// before (1.0: in proportion). --write-decks=FOLDER writes the decks into
// the folder instead of converting them (to profile a conversion by hand).
#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bench/GeneratedDeck.h"
#include "shared/ConverterParameters.h"
#include "shared/TextConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  double cpuSeconds = 0;
  long peakKB = 0;
  bool started = false;
  int status = 0;
};

// Starts a program with its arguments (output to /dev/null) in a folder and
// waits for it. The figures come from a helper, this program started afresh
// (--measure), which forks the program: a process's peak resident size
// starts at that of the process it was forked from, so that a program
// started straight from this one, with its decks in memory, would count
// them too.
Run Spawn(const std::vector<std::string>& args, const fs::path& folder) {
  Run r;
  int out[2];
  if (pipe(out) != 0) return r;
  std::vector<std::string> helper = {"conversion_bench", "--measure", folder.string()};
  helper.insert(helper.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const auto& a : helper) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid;
  int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return r;
  }
  std::string line;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;)
    if (n > 0) line.append(buffer, std::size_t(n));
    else if (errno != EINTR) break;
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  int started = 0;
  if (std::sscanf(line.c_str(), "%d %lf %lf %ld %d", &started, &r.seconds, &r.cpuSeconds, &r.peakKB, &r.status) == 5)
    r.started = started != 0;
  return r;
}

// The helper: runs the program in the folder and prints whether it started,
// its wall and processor seconds, peak resident size (KiB) and wait status.
int Measure(int argc, char** argv) {
  if (argc < 4 || chdir(argv[2]) != 0) {
    std::printf("0 0 0 0 0\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0)
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const bool started = pid > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  std::printf("%d %.6f %.6f %ld %d\n", started ? 1 : 0, seconds, cpu, long(usage.ru_maxrss), status);
  return 0;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Figure {
  std::string deck;
  std::uintmax_t fileBytes = 0;
  int slides = 0;
  double seconds = 0, cpuSeconds = 0;
  long peakKB = 0;
  std::string end;
  double officeSeconds = 0;
  long officePeakKB = 0;
  bool rendered = false;
  double Ratio() const { return seconds > 0 ? officeSeconds / seconds : 0; }
  double MsPerSlide() const { return slides > 0 ? seconds * 1000 / slides : 0; }
  long BoundKB() const { return long(fileBytes * 4 / 1024) + 64 * 1024; }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The converter's run of one deck, as the publishing library starts it.
Run Convert(const fs::path& deck, const fs::path& converterFolder, const fs::path& work, Figure& f) {
  fs::remove_all(work);
  fs::create_directories(work / "cfg");
  std::ofstream(work / "cfg/pptconversion_config.xml") << "<xml><mode>normal</mode></xml>";
  ConverterParameterFields fields;
  fields.presentation = Utf8ToWide(deck.string());
  fields.output = Utf8ToWide((work / "out").string());
  fields.configFolder = Utf8ToWide((work / "cfg").string());
  std::string key = MakeRunKey(42);
  std::string hex = EncipherConverterParameters(FormatConverterParameters(fields), key);
  Run r = Spawn({(converterFolder / "QvSwfMaker").string(), hex, key}, converterFolder);
  if (!r.started) {
    f.end = "could not start";
  } else if (WIFSIGNALED(r.status)) {
    f.end = "signal " + std::to_string(WTERMSIG(r.status));
  } else {
    f.end = ReadText(work / "out/convertLog.html").find("Conversion successfully done.") != std::string::npos
                ? "done"
                : "errors";
    std::smatch m;
    const std::string stats = ReadText(work / "out/Statistics.xml");
    static const std::regex converted("\"Converted slides\" value=\"([0-9]+)\"");
    if (std::regex_search(stats, m, converted)) f.slides = std::stoi(m[1]);
  }
  fs::remove_all(work);
  return r;
}

// LibreOffice's rendering of one deck to PDF; true when the PDF was written.
bool Render(const std::string& soffice, const fs::path& deck, const fs::path& profile, const fs::path& work,
            Run& r) {
  fs::remove_all(work);
  fs::create_directories(work);
  r = Spawn({soffice, "-env:UserInstallation=file://" + profile.string(), "--headless", "--norestore",
             "--nologo", "--nolockcheck", "--convert-to", "pdf", "--outdir", work.string(), deck.string()},
            work);
  std::error_code ec;
  bool written = fs::file_size(work / (deck.stem().string() + ".pdf"), ec) > 0 && !ec;
  fs::remove_all(work);
  return r.started && written;
}

struct Options {
  int runs = 1;
  std::string soffice;  // empty: the converter alone
  fs::path decks = fs::path(FW_CORPUS_DIR) / "ppt";
  fs::path converter = fs::path(FW_TREE_DIR) / "pptconversion";
  std::vector<int> sizes;  // generated decks, when not empty
  std::vector<std::string> series = {"slides", "texts", "pictures"};
  fs::path writeDecks;  // generated decks are written here, not converted
};

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= list.size()) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    if (comma > from) out.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return out;
}

bool Parse(int argc, char** argv, Options& o) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--generated" || a.rfind("--generated=", 0) == 0) {
      o.sizes.clear();
      for (const std::string& n : Split(a.size() > 11 ? a.substr(12) : "1000,10000,100000"))
        o.sizes.push_back(std::max(100, std::atoi(n.c_str())));
    } else if (a.rfind("--write-decks=", 0) == 0) {
      o.writeDecks = a.substr(14);
    } else if (a.rfind("--series=", 0) == 0) {
      o.series = Split(a.substr(9));
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--libreoffice") {
      o.soffice = "soffice";
    } else if (a.rfind("--libreoffice=", 0) == 0) {
      o.soffice = a.substr(14);
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else if (positional == 0 && o.sizes.empty()) {
      o.decks = a, ++positional;
    } else if (positional == 0) {
      o.converter = a, positional = 2;
    } else if (positional == 1) {
      o.converter = a, ++positional;
    } else {
      return false;
    }
  }
  return true;
}

void Summary(const char* what, const std::vector<const Figure*>& figures, bool office) {
  if (figures.empty()) {
    std::printf("%s: no decks\n", what);
    return;
  }
  std::vector<double> ratios, perSlide, seconds;
  const Figure* worst = nullptr;
  const Figure* fattest = nullptr;
  int overBound = 0;
  double total = 0, officeTotal = 0;
  int slides = 0;
  for (const Figure* f : figures) {
    seconds.push_back(f->seconds);
    perSlide.push_back(f->MsPerSlide());
    total += f->seconds, officeTotal += f->officeSeconds, slides += f->slides;
    if (office) {
      ratios.push_back(f->Ratio());
      if (!worst || f->Ratio() < worst->Ratio()) worst = f;
    }
    if (!fattest || double(f->peakKB) / f->BoundKB() > double(fattest->peakKB) / fattest->BoundKB())
      fattest = f;
    if (f->peakKB > f->BoundKB()) ++overBound;
  }
  std::printf("%s: %zu decks, %d slides: converter %.2f s in all, median %.3f s a deck, median %.1f ms a slide\n",
              what, figures.size(), slides, total, Median(seconds), Median(perSlide));
  if (office)
    std::printf("  LibreOffice %.2f s in all; ratio LibreOffice / converter: median %.1f, all slides %.1f; "
                "smallest %.1f (%s, %.3f s against %.3f s)\n",
                officeTotal, Median(ratios), total > 0 ? officeTotal / total : 0, worst->Ratio(),
                worst->deck.c_str(), worst->seconds, worst->officeSeconds);
  std::printf("  peak memory nearest its bound (4 x file + 64 MB): %s, %ld KiB of %ld KiB; %d deck(s) above\n",
              fattest->deck.c_str(), fattest->peakKB, fattest->BoundKB(), overBound);
}

// The generated decks: each series at each size, converted and timed.
int Generated(const Options& o) {
  const fs::path work = fs::temp_directory_path() / ("conversion_bench." + std::to_string(getpid()));
  fs::create_directories(work);
  std::printf("%-9s %8s %9s %6s %9s %9s %9s %10s %7s  %s\n", "series", "size", "file MB", "slides", "seconds",
              "cpu s", "us each", "peak KiB", "growth", "end");
  for (const std::string& series : o.series) {
    double before = 0;
    int beforeSize = 0;
    for (int n : o.sizes) {
      deckgen::DeckShape shape;
      if (series == "slides") {
        shape.slides = n, shape.bodyTexts = 1;
      } else if (series == "texts") {
        shape.slides = 100, shape.bodyTexts = n / 100;
      } else if (series == "pictures") {
        shape.slides = 100, shape.bodyTexts = 1, shape.pictures = n / 100, shape.distinctPictures = n / 10;
      } else {
        std::fprintf(stderr, "conversion_bench: no series %s\n", series.c_str());
        return 2;
      }
      const fs::path deck =
          (o.writeDecks.empty() ? work : o.writeDecks) / (series + "-" + std::to_string(n) + ".ppt");
      {
        std::vector<uint8_t> bytes = deckgen::BuildDeck(shape);
        std::ofstream(deck, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   std::streamsize(bytes.size()));
      }
      Figure f;
      f.deck = deck.filename().string();
      std::error_code ec;
      f.fileBytes = fs::file_size(deck, ec);
      if (!o.writeDecks.empty()) {
        std::printf("%s: %zu bytes\n", deck.c_str(), std::size_t(f.fileBytes));
        continue;
      }
      std::vector<double> times, cpu;
      for (int i = 0; i < o.runs; ++i) {
        Run r = Convert(deck, o.converter, work / "convert", f);
        times.push_back(r.seconds), cpu.push_back(r.cpuSeconds);
        f.peakKB = std::max(f.peakKB, r.peakKB);
      }
      f.seconds = Median(times), f.cpuSeconds = Median(cpu);
      fs::remove(deck, ec);
      const double each = f.seconds * 1e6 / n;
      const double growth = before > 0 ? (f.seconds / before) / (double(n) / beforeSize) : 0;
      std::printf("%-9s %8d %9.2f %6d %9.2f %9.2f %9.1f %10ld %7s  %s\n", series.c_str(), n, f.fileBytes / 1e6,
                  f.slides, f.seconds, f.cpuSeconds, each, f.peakKB,
                  before > 0 ? std::to_string(growth).substr(0, 4).c_str() : "", f.end.c_str());
      std::fflush(stdout);
      before = f.seconds, beforeSize = n;
    }
  }
  fs::remove_all(work);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--measure") return Measure(argc, argv);
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: conversion_bench [--runs N] [--libreoffice[=SOFFICE]] [DECK-FOLDER] "
                 "[CONVERTER-FOLDER]\n"
                 "       conversion_bench --generated[=SIZES] [--series=LIST] [--runs N] [CONVERTER-FOLDER]\n");
    return 2;
  }
  if (!o.sizes.empty()) return Generated(o);
  std::error_code ec;
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(o.decks, ec))
    if (e.is_regular_file() && e.path().extension() == ".ppt") decks.push_back(e.path());
  if (decks.empty()) {
    std::fprintf(stderr, "conversion_bench: no .ppt files in %s\n", o.decks.c_str());
    return 1;
  }
  std::sort(decks.begin(), decks.end());
  const fs::path work = fs::temp_directory_path() / ("conversion_bench." + std::to_string(getpid()));
  const fs::path profile = work / "office-profile";
  const bool office = !o.soffice.empty();
  if (office) {
    Run warm;
    if (!Render(o.soffice, decks.front(), profile, work / "office", warm)) {
      std::fprintf(stderr, "conversion_bench: %s renders no PDF\n", o.soffice.c_str());
      return 1;
    }
  }
  std::vector<Figure> figures;
  std::printf("%-48s %6s %9s %9s %9s  %-8s", "deck", "slides", "seconds", "cpu s", "peak KiB", "end");
  if (office) std::printf(" %9s %9s %7s", "office s", "peak KiB", "ratio");
  std::printf("\n");
  for (const auto& deck : decks) {
    Figure f;
    f.deck = deck.filename().string();
    f.fileBytes = fs::file_size(deck, ec);
    std::vector<double> times, cpu, officeTimes;
    for (int i = 0; i < o.runs; ++i) {
      Run r = Convert(deck, o.converter, work / "convert", f);
      times.push_back(r.seconds), cpu.push_back(r.cpuSeconds);
      f.peakKB = std::max(f.peakKB, r.peakKB);
      if (office) {
        Run lo;
        f.rendered = Render(o.soffice, deck, profile, work / "office", lo);
        officeTimes.push_back(lo.seconds);
        f.officePeakKB = std::max(f.officePeakKB, lo.peakKB);
      }
    }
    f.seconds = Median(times), f.cpuSeconds = Median(cpu), f.officeSeconds = Median(officeTimes);
    std::printf("%-48.48s %6d %9.3f %9.3f %9ld  %-8s", f.deck.c_str(), f.slides, f.seconds, f.cpuSeconds,
                f.peakKB, f.end.c_str());
    if (office) {
      if (f.rendered)
        std::printf(" %9.3f %9ld %7.1f", f.officeSeconds, f.officePeakKB, f.Ratio());
      else
        std::printf(" %9s", "no PDF");
    }
    std::printf("\n");
    std::fflush(stdout);
    figures.push_back(f);
  }
  fs::remove_all(work);
  std::printf("\n");
  std::vector<const Figure*> all, five;
  for (const Figure& f : figures) {
    if (f.end != "done" || (office && !f.rendered)) continue;
    all.push_back(&f);
    if (f.slides >= 5) five.push_back(&f);
  }
  Summary(office ? "decks both converted" : "decks converted", all, office);
  Summary("of five slides or more", five, office);
  return 0;
}
