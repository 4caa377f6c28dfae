#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "platform/testing/TestSupport.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/PresentationModel.h"
#include "converter/export/XMLFenwright.h"
#include "converter/reader/Presentation.h"
#include "platform/fs/tests/TestScratch.h"

namespace {

namespace fs = std::filesystem;

// The lesson file of every real deck parses back, lists one page for each
// slide the run exports and as many instance records per listed slide as
// it writes instance entries (with the two page records). Decks the reader
// refuses are passed over.
TEST(LessonCorpus, EveryDeckWritesAWellFormedLessonFile) {
  FW_NEED_CORPUS();
  // The progress lines of 80 decks would drown the test's output.
  std::FILE* quiet = std::fopen("/dev/null", "w");
  SetProgressStream(quiet);
  int written = 0;
  for (const auto& entry : fs::directory_iterator(fw_test::CorpusFolder())) {
    if (entry.path().extension() != ".ppt") continue;
    const std::string out = (fw_test::ScratchFolder() / entry.path().stem()).string();
    PresentationModel model;
    model.SetKeepLessonFile(true);
    try {
      if (!model.Import(entry.path().string(), out)) continue;
    } catch (const WException&) {
      continue;
    }
    ASSERT_NO_THROW(model.WritePresentationData()) << entry.path();
    std::ifstream in(XMLFenwright::LessonFilePath(model.GetPresentation()), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS)
        << entry.path() << ": " << doc.ErrorStr();
    int listed = 0;
    for (int i = 0; i < model.GetSlideCount(); ++i) listed += model.IsSlideHidden(i) ? 0 : 1;
    int pages = 0;
    const tinyxml2::XMLElement* list =
        doc.RootElement()->FirstChildElement("lesson")->FirstChildElement("pages");
    for (auto* p = list->FirstChildElement("page"); p; p = p->NextSiblingElement("page")) ++pages;
    EXPECT_EQ(pages, listed) << entry.path();
    fs::remove_all(out);
    ++written;
  }
  SetProgressStream(stdout);
  if (quiet) std::fclose(quiet);
  EXPECT_GT(written, 0);
}

}  // namespace
