// The table of contents stored into a copy of a real deck: the stored
// values, the tree after reopening the saved file, the course order the
// publishing side reads, and what Apache POI reads in the saved file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "course/DOrganizeTocDialog.h"
#include "powerpoint/PowerPoint.h"
#include "shared/TOCItem.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using course::DOrganizeTocDialog;
using course::TocItemKind;

namespace {

// Gives the plain decimal digits of a slide id, ready to be joined with the dashes and names of
// the stored values.
std::u16string Num(long n) { return Utf8ToWide(std::to_string(n)); }

class TocCorpusTest : public uitest::UiTest {};

TEST_F(TocCorpusTest, TheExampleIsStoredInARealDeckAndReadBack) {
  FW_NEED_CORPUS();
  const fs::path corpus = fw_test::CorpusFolder();
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(corpus))
    if (e.path().extension() == ".ppt") decks.push_back(e.path());
  // Directory iteration has no fixed order, so the sort makes repeated runs settle on the same
  // deck.
  std::sort(decks.begin(), decks.end());

  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "toc-corpus";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path copy = dir / "Course.ppt";

  // The first deck of five slides or more that the stand-in opens.
  auto app = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p;
  std::string used;
  for (const fs::path& deck : decks) {
    fs::copy_file(deck, copy, fs::copy_options::overwrite_existing);
    // copy_file carries the permissions of the source over, so a read-only deck would give a copy
    // that could be neither saved nor overwritten by the next candidate.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    try {
      p = app->Open(Utf8ToWide(copy.string()), false, true);
    } catch (const platform::com::ComError&) {
      continue;
    }
    // The example places slides 1, 2, 3 and 5, hence the minimum of five. A deck with custom
    // properties is passed over so that those read later come from this run.
    if (p->Slides().size() >= 5 && p->CustomProperties().empty()) {
      used = deck.filename().string();
      break;
    }
    // The next candidate is copied to the same path, so this one is closed first. Clearing p lets
    // a null after the loop mean that no deck fitted.
    app->Close(p.get());
    p = nullptr;
  }
  ASSERT_TRUE(p) << "no deck of five slides in the corpus";
  SCOPED_TRACE(used);

  PPTController c(app);
  std::map<std::u16string, std::u16string> expected;
  std::u16string shape;
  // Six entries let the index be the slide number, counted from 1; entry 0 stays unused.
  std::vector<long> ids(6);
  for (int i = 1; i <= 5; ++i) ids[size_t(i)] = p->Slides()[size_t(i - 1)]->SlideId();
  {
    DOrganizeTocDialog d(u"", u"", &c);
    d.Create();
    // Rows are matched by the slide id in their data, since the titles of a real deck are not
    // known here and row positions shift as slides move to the tree.
    auto select = [&](int slide) {
      for (int r = 0; r < d.List().Count(); ++r)
        d.List().ItemAt(r)->selected = long(d.List().ItemAt(r)->data) == ids[size_t(slide)];
    };
    // Intro[2,1] | 3 | Quiz[5]
    int intro = d.AddSection();
    d.EndLabelEdit(u"Intro");
    select(2);
    d.AddSelectedSlidesToToc();
    select(1);
    // With slide 2's item selected, slide 1 is put after it in the same section, which gives the
    // order 2, 1.
    d.Tree().Select(d.Tree().Children(intro).back());
    d.AddSelectedSlidesToToc();
    d.Tree().Select(d.Root());
    select(3);
    d.AddSelectedSlidesToToc();
    int quiz = d.AddSection();
    d.EndLabelEdit(u"Quiz");
    select(5);
    d.Tree().Select(quiz);
    d.AddSelectedSlidesToToc();
    int top = d.Tree().Children(d.Root())[1];
    ASSERT_EQ(d.KindOf(top), TocItemKind::kTopLevelSlide);

    // The count covers the top-level entries. A section is stored as 0 and its name, a top-level
    // slide as its id and its text in the tree.
    expected[u"_QVCTOPICS_"] = u"3";
    expected[u"_QVCTOPNAME_1"] = u"0-Intro";
    expected[u"_QVCTOPNAME_2"] = Num(ids[3]) + u"-" + d.Tree().Get(top)->text;
    expected[u"_QVCTOPNAME_3"] = u"0-Quiz";
    for (int item : d.Tree().Children(d.Root())) shape += d.Tree().Get(item)->text + u"|";

    Script().Then(ui::UiStep::Click(ui::kIdYes));  // slide 4 and beyond are left out
    d.SendCommand(course::kIdTocOk);
    ASSERT_TRUE(d.IsEnded());
  }
  for (const auto& [name, value] : expected) EXPECT_EQ(c.GetCustomProperty(name), value) << WideToUtf8(name);
  // The three parts are the entry number, the position within the entry and the slide id: slide 1
  // is second in Intro, the first entry, so it gets "1-2-" and its id.
  const std::pair<int, std::u16string> topics[] = {{2, u"1-1-" + Num(ids[2])},
                                                   {1, u"1-2-" + Num(ids[1])},
                                                   {3, u"2-1-" + Num(ids[3])},
                                                   {5, u"3-1-" + Num(ids[5])}};
  for (const auto& [slide, value] : topics) EXPECT_EQ(c.GetSlideTag(slide, 14), value) << slide;
  EXPECT_EQ(c.GetSlideTag(4, 14), u"");
  ASSERT_TRUE(c.SavePresentation());

  // Reopened from the file.
  auto again = std::make_shared<pp::Application>();
  again->Open(Utf8ToWide(copy.string()), false, true);
  PPTController rc(again);
  for (const auto& [slide, value] : topics) EXPECT_EQ(rc.GetSlideTag(slide, 14), value) << slide;
  DOrganizeTocDialog reopened(u"", u"", &rc);
  reopened.Create();
  std::u16string shapeAgain;
  for (int item : reopened.Tree().Children(reopened.Root()))
    shapeAgain += reopened.Tree().Get(item)->text + u"|";
  EXPECT_EQ(shapeAgain, shape);
  EXPECT_EQ(reopened.Tree().Children(reopened.Tree().Children(reopened.Root())[0]).size(), 2u);
  EXPECT_EQ(GetSlideOrder(rc, true), (std::vector<long>{2, 1, 3, 5}));

  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  const fw_test::JavaRun poi =
      fw_test::PoiRun({(fs::path(FW_SOURCE_DIR) / "shared/tests/tools/PoiControllerCheck.java").string()},
                      "PoiControllerCheck", {copy.string()});
  ASSERT_EQ(poi.rc, 0) << poi.output;
  std::istringstream in(poi.output);
  std::map<std::u16string, std::u16string> read;
  std::string line;
  // A line such as "custom _QVCTOPICS_=3" is cut after its 7-character prefix and split at the
  // first "=", so a value may itself contain "=". Other lines are skipped.
  while (std::getline(in, line)) {
    if (line.rfind("custom ", 0) != 0) continue;
    std::u16string rest = Utf8ToWide(line.substr(7));
    size_t eq = rest.find(u'=');
    if (eq != std::u16string::npos) read[rest.substr(0, eq)] = rest.substr(eq + 1);
  }
  // A name missing from the output reads as empty text, which differs from each expected value and
  // so fails.
  for (const auto& [name, value] : expected) EXPECT_EQ(read[name], value) << WideToUtf8(name);
}

}  // namespace
