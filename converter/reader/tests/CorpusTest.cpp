// Sweep over the corpus of real presentations: every file imports or ends
// with a clear error of the expected kind, and for the files that import,
// slide counts, titles, texts, fonts and hyperlinks agree with what Apache
// POI read from the same files (tests/data/poi_corpus.txt, made once with
// tests/tools/PoiDump.java).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "converter/base/WException.h"
#include "platform/testing/TestSupport.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/tests/PoiFiles.h"
#include "converter/reader/tests/ReaderTestSupport.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

struct ExpectedFailure {
  const char* file;
  const char* error;  // found in the error's message and reason
  const char* why;
};

// Files that do not import, and why.
const ExpectedFailure kExpectedFailures[] = {
    {"PPT95.ppt", "written by PowerPoint 95", "an older format"},
    {"Password_Protected-hello.ppt", "encrypted", "encrypted with a password"},
    {"ppt_with_png_encrypted.ppt", "encrypted", "encrypted"},
    {"bug56240.ppt", "unknown token 0x676E6167",
     "its \"Current User\" record does not carry the token of a PowerPoint file"},
    {"clusterfuzz-testcase-minimized-POIFuzzer-6411649193738240.ppt", "no \"PowerPoint Document\" stream",
     "damaged"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4624961081573376.ppt", "no \"PowerPoint Document\" stream",
     "damaged"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4838893004128256.ppt", "no \"PowerPoint Document\" stream",
     "damaged"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-5018229722382336.ppt", "past the end of the file",
     "a sector chain leaves the file"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6192650357112832.ppt", "past the end of the file",
     "a sector chain leaves the file"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6416153805979648.ppt", "no \"PowerPoint Document\" stream",
     "damaged"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6614960949821440.ppt", "mini stream cutoff",
     "a damaged compound-file header"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6710128412590080.ppt", "no \"Current User\" stream",
     "damaged"},
};

// Known differences from POI, line by line ("prefix*" matches every line
// of that prefix). Either side may be empty.
struct KnownDifference {
  const char* file;
  const char* poiLine;
  const char* ourLine;
  const char* reason;
};
const KnownDifference kKnownDifferences[] = {
    {"43781.ppt", "", "hyperlink*",
     "POI finds no hyperlink records in this file; ours come from the summary information"},
    {"53446.ppt", "hyperlink 228 ", "hyperlink 228 *", "POI gives no address for a link to a file share"},
    {"bug58516.ppt", "hyperlink 506 ", "hyperlink 506 *", "POI gives no address for a mailto link"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6032591399288832.ppt", "font 3 ?imes New Roman", "font 3 ",
     "the font name starts with a zero character (its bad master entry is logged and left out)"},
    {"bug61881.ppt", "font 3 ?imes New Roman", "font 3 ",
     "the font name starts with a zero character; POI shows it as '?', the reader ends the name there"},
};

// POI turns the vertical tab (a line break inside a paragraph) into a line
// feed in titles.
std::u16string PoiTitle(std::u16string t) {
  std::replace(t.begin(), t.end(), u'\x0B', u'\x0A');
  return t;
}

// Our reading of a file in the dump's line format. POI leaves out the
// texts of shapes inside groups; so does this comparison.
std::vector<std::string> OurLines(Presentation& p) {
  std::vector<std::string> lines{"slides " + std::to_string(p.slides.Count())};
  int k = 0;
  for (Slide* s : Items<Slide>(p.slides)) {
    ++k;
    lines.push_back("slide " + std::to_string(k) + " title " + PoiEscape(PoiTitle(s->GetTitle())));
    for (const TextBox* t : s->GetTexts(false))
      lines.push_back("slide " + std::to_string(k) + " text " + PoiEscape(t->GetText()));
  }
  int i = 0;
  for (Font* f : Items<Font>(p.fonts))
    lines.push_back("font " + std::to_string(i++) + " " + PoiEscape(f->GetName()));
  for (Hyperlink* h : Items<Hyperlink>(p.hyperlinks))
    if (h->HasLinkId())
      lines.push_back("hyperlink " + std::to_string(h->GetLinkId()) + " " + PoiEscape(h->address));
  return lines;
}

bool Matches(const std::string& pattern, const std::string& line) {
  if (!pattern.empty() && pattern.back() == '*')
    return line.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == line;
}

void Drop(std::vector<std::string>& lines, const std::string& pattern) {
  if (pattern.empty()) return;
  lines.erase(
      std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) { return Matches(pattern, l); }),
      lines.end());
}

}  // namespace

TEST(Corpus, EveryFileImportsOrFailsClearlyAndAgreesWithPoi) {
  FW_NEED_CORPUS();
  fs::path dir = fw_test::CorpusFolder();
  std::map<std::string, PoiFile> poi = ReadPoiFiles("poi_corpus.txt");
  ASSERT_FALSE(poi.empty());
  std::map<std::string, const ExpectedFailure*> failures;
  for (const ExpectedFailure& f : kExpectedFailures) failures[f.file] = &f;
  int imported = 0, compared = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".ppt") continue;
    SCOPED_TRACE(name);
    Presentation p;
    bool ok = false;
    try {
      ok = p.Import(Utf8ToWide(entry.path().string()),
                    Utf8ToWide((fw_test::ScratchFolder() / "corpus").string()));
    } catch (WException& e) {
      auto it = failures.find(name);
      ASSERT_NE(it, failures.end()) << name << ": unexpected failure: " << e.GetStack() << ": "
                                    << e.GetMessage() << " " << e.GetReason();
      std::string text = e.GetMessage() + " " + e.GetReason();
      EXPECT_NE(text.find(it->second->error), std::string::npos) << text;
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(failures.count(name), 0u) << "expected to fail: " << failures[name]->why;
    ++imported;
    auto it = poi.find(name);
    if (it == poi.end() || !it->second.ok) continue;  // POI cannot read it: no crash is all that is asked
    ++compared;
    std::vector<std::string> ours = OurLines(p), theirs = it->second.lines;
    // Empty texts are not compared: a text header without characters makes
    // no text box in the reader (a box is made by the characters), where
    // POI lists an empty text, and the other way round for an empty
    // characters atom.
    auto emptyText = [](const std::string& l) {
      return l.rfind("slide ", 0) == 0 && l.size() > 6 && l.compare(l.size() - 6, 6, " text ") == 0;
    };
    std::erase_if(theirs, emptyText);
    std::erase_if(ours, emptyText);
    for (const KnownDifference& d : kKnownDifferences)
      if (name == d.file) Drop(theirs, d.poiLine), Drop(ours, d.ourLine);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::vector<std::string> missing, extra;
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(missing));
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
    for (const std::string& m : missing) ADD_FAILURE() << "POI has: " << m.substr(0, 200);
    for (const std::string& e : extra) ADD_FAILURE() << "reader has: " << e.substr(0, 200);
  }
  RecordProperty("imported", imported);
  RecordProperty("compared", compared);
  EXPECT_GE(imported, 74);
  EXPECT_GE(compared, 72);
}
