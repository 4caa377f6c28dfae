// Writes the installation's Interactions Library into the folder given,
// from the scripts in the scripts folder given:
//
//   make_interactions_library LIBRARY-FOLDER SCRIPTS-FOLDER
//
// quizzes/    Quiz Builder (runs in its own window), Quiz (plays)
// surveys/    Survey Builder, Survey
// Matching/   Matching (the library's entry, naming the three below),
//             Matching Config (the wizard's configure page), Matching Play,
//             Matching Thumbnail
// Other/      ODAssetViewer (the on-demand viewer)
//
// Each movie gets a picture of the same name (.png) that stands for it on
// a slide. Or one movie of the library's kind from scripts named on the
// command line (for the tests of the scripts and the assembler):
//
//   make_interactions_library --movie OUT.swf [--var NAME=VALUE]... SCRIPT.as...
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interact/tools/LibraryMovie.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"

namespace fs = std::filesystem;
using interact_tools::MovieSpec;

namespace {

std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int OneMovie(int argc, char** argv) {
  MovieSpec spec;
  std::string out;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (out.empty()) {
      out = arg;
    } else if (arg == "--var" && i + 1 < argc) {
      const std::string v = argv[++i];
      const size_t eq = v.find('=');
      spec.variables.emplace_back(v.substr(0, eq), eq == std::string::npos ? "" : v.substr(eq + 1));
    } else {
      spec.scripts.emplace_back(fs::path(arg).filename().string(), ReadSource(arg));
    }
  }
  interact_tools::WriteLibraryMovie(spec, out);
  return 0;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The picture of a movie: a card with a band of its colour and three
// answer rows, the second one chosen.
void Picture(const fs::path& path, uint32_t colour) {
  namespace img = platform::imaging;
  img::Image p(160, 120, img::PixelFormat::Rgb32);
  auto fill = [&](int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) p.SetPixel(x, y, 0xFF000000u | c);
  };
  fill(0, 0, 160, 120, 0xFFFFFF);
  fill(0, 0, 160, 28, colour);
  fill(12, 10, 80, 18, 0xFFFFFF);
  for (int i = 0; i < 3; ++i) {
    const int y = 38 + i * 26;
    fill(10, y, 150, y + 20, i == 1 ? 0xDCE8F5 : 0xF2F5F8);
    fill(16, y + 5, 26, y + 15, i == 1 ? colour : 0xB8C4CE);
    fill(34, y + 8, 120 - 20 * i, y + 12, 0xB8C4CE);
  }
  WriteBytes(path, img::EncodePng(p));
}

struct Entry {
  const char* folder;
  const char* name;
  uint32_t colour;
  std::vector<const char*> scripts;  // files of the scripts folder; "=..." is a line of source
  std::vector<std::pair<std::string, std::string>> variables;
};

using Vars = std::vector<std::pair<std::string, std::string>>;

Vars Builder(const std::string& title, const std::string& type, const std::string& play) {
  return {{"xoData.xoSupportsNavUI", "true"}, {"xoData.xoTitleBarText", title},
          {"xoData.xoSOType", type},          {"xoData.xoFramemodeSWFs.play", play},
          {"xoData.xoPreferredWidth", "800"}, {"xoData.xoPreferredHeight", "600"},
          {"xoCanBeRequired", "true"},        {"xoCanBeScored", type == "quiz" ? "true" : "false"},
          {"xoVisitReporting", "true"}};
}

Vars Player(const std::string& type, bool scored) {
  return {{"xoCanBeRequired", "true"},
          {"xoCanBeScored", scored ? "true" : "false"},
          {"xoVisitReporting", "true"},
          {"xoData.xoSOType", type}};
}

constexpr const char* kMatchingPlay = "=fw.defaultMode = \"Play\"; function fwRun(m) { matchingPlayRun(m); }";
constexpr const char* kMatchingBoth =
    "=fw.defaultMode = \"Play\";"
    "function fwRun(m) { if (m == \"Config\" || m == \"PrepareConfig\") matchingConfigRun(m); else "
    "matchingPlayRun(m); }";

std::vector<Entry> Library() {
  Vars matching = Player("matching", true);
  matching.insert(matching.end(), {{"xoData.xoFramemodeSWFs.config", "Matching Config.swf"},
                                   {"xoData.xoFramemodeSWFs.play", "Matching Play.swf"},
                                   {"xoData.xoFramemodeSWFs.thumbnail", "Matching Thumbnail.swf"}});
  return {
      {"quizzes",
       "Quiz Builder",
       0x1D4E89,
       {"common.as", "=fw.kind = \"quiz\";", "builder.as"},
       Builder("Quiz Builder", "quiz", "Quiz.swf")},
      {"quizzes", "Quiz", 0x1D4E89, {"common.as", "quiz.as"}, Player("quiz", true)},
      {"surveys",
       "Survey Builder",
       0x2E7D32,
       {"common.as", "=fw.kind = \"survey\";", "builder.as"},
       Builder("Survey Builder", "survey", "Survey.swf")},
      {"surveys", "Survey", 0x2E7D32, {"common.as", "survey.as"}, Player("survey", false)},
      // The library's entry configures (the wizard's configure page loads
      // the movie itself) and plays (the shape on the slide plays it).
      {"Matching",
       "Matching",
       0xA05020,
       {"common.as", "matching.as", "matchingconfig.as", kMatchingBoth},
       matching},
      {"Matching",
       "Matching Config",
       0xA05020,
       {"common.as", "matchingconfig.as",
        "=fw.defaultMode = \"Config\"; function fwRun(m) { matchingConfigRun(m); }"},
       {{"xoData.xoSOType", "matching"}, {"xoCanBeScored", "true"}, {"xoCanBeRequired", "true"}}},
      {"Matching",
       "Matching Play",
       0xA05020,
       {"common.as", "matching.as", kMatchingPlay},
       Player("matching", true)},
      {"Matching",
       "Matching Thumbnail",
       0xA05020,
       {"common.as", "matching.as",
        "=fw.defaultMode = \"Thumbnail\"; function fwRun(m) { matchingPlayRun(m); }"},
       {}},
      {"Other", "ODAssetViewer", 0x606060, {"common.as", "viewer.as"}, {{"xoData.xoSOType", "odcontent"}}},
  };
}

int WholeLibrary(const fs::path& root, const fs::path& scripts) {
  for (const Entry& e : Library()) {
    MovieSpec spec;
    spec.variables = e.variables;
    for (const char* s : e.scripts) {
      if (s[0] == '=')
        spec.scripts.emplace_back(std::string(e.name) + " (kind)", s + 1);
      else
        spec.scripts.emplace_back(s, ReadSource(scripts / s));
    }
    const fs::path folder = root / e.folder;
    fs::create_directories(folder);
    interact_tools::WriteLibraryMovie(spec, (folder / (std::string(e.name) + ".swf")).string());
    Picture(folder / (std::string(e.name) + ".png"), e.colour);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 3 && std::strcmp(argv[1], "--movie") == 0) return OneMovie(argc, argv);
    if (argc != 3) {
      std::fprintf(stderr,
                   "usage: make_interactions_library LIBRARY-FOLDER SCRIPTS-FOLDER\n"
                   "       make_interactions_library --movie OUT.swf [--var NAME=VALUE]... SCRIPT.as...\n");
      return 2;
    }
    return WholeLibrary(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_interactions_library: %s\n", e.what());
    return 1;
  }
}
