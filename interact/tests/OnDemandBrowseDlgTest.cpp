// The on-demand content dialog and its link prompt, run by scripted steps,
// and the two on-demand commands through the exports on a corpus deck.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "interact/FlashBridge.h"
#include "interact/OnDemandBrowseDlg.h"
#include "interact/tests/InteractTestSupport.h"
#include "platform/http/tests/LoopbackServer.h"
#include "platform/ui/MessageBox.h"
#include "shared/DStatusBar.h"
#include "shared/Encoding.h"
#include "shared/PPTController.h"
#include "shared/SmartObjectInfo.h"
#include "shared/SmartObjects.h"
#include "shared/XMessageBox.h"

namespace {

using namespace itest;
using Dlg = OnDemandBrowseDlg;
namespace com = platform::com;

// Makes missing parent folders first, so a test can name a nested path directly. The stream is a
// temporary that closes at the end of its statement, so the bytes are on disk before the next line
// runs.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, not an error, so a comparison with expected
// text fails on the content.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Module, lesson, topic "One" with three modes (one named inside a longer
// name, one of no column) and a nested topic whose only mode is named
// inside a longer name, then a topic without modes.
const char kApplication[] = R"(<APPLICATION name="App">
 <MODULE ID="m" name="Mod"><LESSON name="Les">
  <TOPIC ID="t1" name="One"><MODES><MODE name="DemoMode" href="d.htm"/><MODE name="TeacherMode" href="t.htm"/>
   <MODE name="MyAssessmentModeX" href="k.htm"/><MODE name="Other" href="o.htm"/></MODES>
   <TOPIC ID="n" name="Nested"><MODES><MODE name="xDemoModeLong" href="nd.htm"/></MODES></TOPIC></TOPIC>
  <TOPIC ID="t2" name="Bare"/>
 </LESSON></MODULE></APPLICATION>)";

// Root 0, outline 1, section 2, topic "Intro" 3 with modes 4 to 6.
const char kExport[] = R"(<JWExport name="Sales"><Outline Title="O"><Section Title="S">
 <Topic ID="intro" name="Intro"><PlayModes><MODE name="DemoMode" href="see.htm"/>
  <MODE name="TeacherMode" href="try.htm"/><MODE name="AssessmentMode" href="know.htm"/></PlayModes></Topic>
</Section></Outline></JWExport>)";

class OnDemandDlgTest : public InteractTest {
protected:
  void SetUp() override {
    // The base SetUp comes first because the steps below work inside the tree and dir it provides.
    InteractTest::SetUp();
    // copy_file makes no folders, so the target folder must exist before the copy. It also throws
    // when the target file is already there, so each test needs a fresh tree.
    fs::create_directories(tree / "Fenwright/res/link");
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "staging/data/Fenwright/res/link/link.html",
                  tree / "Fenwright/res/link/link.html");
    fs::create_symlink(FW_UPLOAD_MODULE, tree / "bin" / "QvUpload.so");
    SetWorkFolder(W(dir / "work"));
    fs::create_directories(dir / "work");
  }
  // An unchecked cast: call it only in a step where the browse dialog itself is on top. Steps that
  // meet a message box or the link prompt stay with the ui::Dialog interface.
  static Dlg& Of(ui::Dialog& d) { return static_cast<Dlg&>(d); }
  // A control that does not exist counts as disabled, so an EXPECT_FALSE on this does not prove
  // that the control is there.
  static bool Enabled(ui::Dialog& d, int id) { return d.Find(id) && d.Find(id)->IsEnabled(); }
  // Accepts the text control of either kind of message box and returns the first match, or an
  // empty text when the dialog on top has neither.
  static std::u16string MessageText(ui::Dialog& d) {
    for (const auto& c : d.Controls())
      if (c->Id() == ui::kMessageBoxTextId || c->Id() == kIdXmbText) return c->Text();
    return u"";
  }
  // Answers a message box, keeping its text.
  MovieDriver::Act Answer(int button, std::vector<std::u16string>* texts) {
    // The step runs later, inside DoModal or an export, and holds the vector by pointer, so the
    // vector must outlive that call. The text is read before the click closes the box.
    return [button, texts](ui::Dialog& d) {
      texts->push_back(MessageText(d));
      return UiStep::Click(button);
    };
  }
  // The row showing the node of that name, -1 when none does.
  static int RowOf(const Dlg& d, const std::u16string& name) {
    // The result serves as an index into Rows() and as a row number of the grid, so the two must
    // stay in step. The name must match exactly, and the first of several equal names wins.
    for (size_t r = 0; r < d.Rows().size(); ++r)
      if (d.Rows()[r].node->name == name) return int(r);
    return -1;
  }
};

// Walks one insert from the empty dialog to OK. OK is enabled exactly while some box is checked,
// and the record is then read to see what the choice became.
TEST_F(OnDemandDlgTest, TheTreeFollowsTheFileAndOkNeedsACheckedBox) {
  Write(dir / "App/jw.xml", kApplication);
  SmartObjectInfo record;
  // Starts as another type, so the check after OK shows that the dialog itself wrote the new one.
  record.type = u"quiz";
  Dlg dialog(nullptr);
  dialog.SetRecord(&record);
  dialog.SetMode(0);
  std::vector<std::u16string> questions;
  const std::u16string topicFile = W(dir / "App/jw.xml");
  // Steps are only queued here and run one by one once DoModal starts. The action a step returns
  // is carried out after its checks, so its effect is seen in the step that follows. The lambdas
  // hold locals by reference, which is sound because DoModal ends within this function.
  driver
      ->Do([&](ui::Dialog& d) {
        Dlg& dlg = Of(d);
        EXPECT_EQ(d.GetItemText(Dlg::kSourceLabel), u"Step 1: Select Source");
        EXPECT_EQ(d.GetItemText(Dlg::kModesLabel), u"Step 2: Select Modes");
        EXPECT_FALSE(Enabled(d, ui::kIdOk));
        EXPECT_FALSE(Enabled(d, Dlg::kLocalPath));
        EXPECT_FALSE(dlg.Grid()->IsEnabled());
        EXPECT_EQ(dlg.Grid()->columns,
                  (std::vector<std::u16string>{u"Name", u"See It!", u"Try It!", u"Know It?"}));
        // The name column takes what the grid's width leaves: a grid 600 wide would give it 405.
        EXPECT_EQ(dlg.ColumnWidths()[0], dlg.Grid()->Bounds().Width() - 195);
        return UiStep::Click(Dlg::kAddFile);  // insert mode: no question yet
      })
      .Pick({topicFile})
      .Do([&](ui::Dialog& d) {
        Dlg& dlg = Of(d);
        EXPECT_TRUE(dlg.Grid()->IsEnabled());
        // The path shown is the folder of the picked file, with a closing slash and without the
        // file name. Local content leaves the web path disabled.
        EXPECT_EQ(d.GetItemText(Dlg::kLocalPath), W(dir / "App") + u"/");
        EXPECT_TRUE(Enabled(d, Dlg::kLocalPath));
        EXPECT_FALSE(Enabled(d, Dlg::kWebPath));
        // Rows in the file's order, with their depth and picture.
        std::vector<std::tuple<std::u16string, int, int>> rows;
        // Takes the text from the grid but level and picture from Rows(), so one comparison also
        // proves that both list the nodes in the same order.
        for (size_t r = 0; r < dlg.Rows().size(); ++r)
          rows.emplace_back(dlg.Grid()->CellAt(int(r), 0)->text, dlg.Rows()[r].level, dlg.Rows()[r].image);
        EXPECT_EQ(rows, (std::vector<std::tuple<std::u16string, int, int>>{{u"App", 0, Dlg::kImageRoot},
                                                                           {u"Mod", 1, Dlg::kImageOutline},
                                                                           {u"Les", 2, Dlg::kImageLesson},
                                                                           {u"One", 3, Dlg::kImageTopic},
                                                                           {u"Nested", 4, Dlg::kImageTopic},
                                                                           {u"Bare", 3, Dlg::kImageTopic}}));
        // Check boxes where a mode's name selects a column, also inside a longer name.
        auto checks = [&](const char16_t* name) {
          // Column 0 holds the name, so the boxes are columns 1 to 3. "Nested" gives true, false,
          // false: its single mode xDemoModeLong contains DemoMode, which belongs to column 1.
          std::vector<bool> on;
          for (int c = 1; c <= 3; ++c) on.push_back(dlg.Grid()->CellAt(RowOf(dlg, name), c)->isCheck);
          return on;
        };
        EXPECT_EQ(checks(u"One"), (std::vector<bool>{true, true, true}));
        EXPECT_EQ(checks(u"Nested"), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(checks(u"Bare"), (std::vector<bool>{false, false, false}));
        // The index into modes is the grid column, so 3 is the "Know It?" slot. The mode called
        // "Other" matches no column and takes no slot.
        EXPECT_EQ(dlg.Rows()[size_t(RowOf(dlg, u"One"))].modes[3]->name, u"MyAssessmentModeX");
        EXPECT_FALSE(Enabled(d, ui::kIdOk));
        return UiStep::SetCell(Dlg::kGrid, RowOf(dlg, u"Nested"), 1, u"1");
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(Enabled(d, ui::kIdOk));
        return UiStep::SetCell(Dlg::kGrid, RowOf(Of(d), u"Nested"), 1, u"0");
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_FALSE(Enabled(d, ui::kIdOk)) << "unchecking the only box";
        return UiStep::SetCell(Dlg::kGrid, RowOf(Of(d), u"Bare"), 1, u"1");  // no box there
      })
      .Do([&](ui::Dialog& d) {
        // Setting a cell that has no check box must not count as a choice, or OK would be enabled
        // here.
        EXPECT_FALSE(Enabled(d, ui::kIdOk));
        return UiStep::Enter();  // the disabled OK does nothing
      })
      .Do([&](ui::Dialog& d) { return UiStep::SetCell(Dlg::kGrid, RowOf(Of(d), u"Nested"), 1, u"1"); })
      .Do([&](ui::Dialog&) { return UiStep::Click(Dlg::kAddFile); })
      .Do(Answer(ui::kIdCancel, &questions))
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(Of(d).Rows().size(), 6u) << "the refused replacement keeps the tree";
        return UiStep::Click(ui::kIdOk);
      });
  EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
  ExpectDriverDone();
  // Exactly one question: the first load in insert mode asked nothing.
  EXPECT_EQ(questions, std::vector<std::u16string>{kReplaceSelectionsText});
  EXPECT_EQ(record.type, u"odcontent");
  // The mode named inside a longer name is not one of the three: an item
  // with empty mode texts, and no link page.
  const std::u16string data = record.GetData(false);
  EXPECT_NE(data.find(u"<assetItem topicID=\"n\""), std::u16string::npos) << WideToUtf8(data);
  EXPECT_NE(data.find(u"<seeIt></seeIt>"), std::u16string::npos) << WideToUtf8(data);
  EXPECT_EQ(data.find(u"lnk"), std::u16string::npos);
  // Writing no page still counts as success, and the folder is made all the same; is_empty would
  // throw if it were missing.
  ASSERT_TRUE(dialog.Content().WriteLinkPages(W(dir / "pages")));
  EXPECT_TRUE(fs::is_empty(dir / "pages"));
}

// Records the first layout, asks for a size below the minimum, then enlarges the window. Comparing
// the large layout with the first one also shows that passing through the minimum left no lasting
// shift.
TEST_F(OnDemandDlgTest, ShrinkingStopsAtTheMinimumAndTheLayoutFollows) {
  Dlg dialog(nullptr);
  ui::Rect grid0, ok0, help0, path0, client0;
  driver
      ->Do([&](ui::Dialog& d) {
        client0 = d.ClientRect();
        grid0 = Of(d).Grid()->Bounds();
        ok0 = d.Find(ui::kIdOk)->Bounds();
        help0 = d.Find(Dlg::kHelp)->Bounds();
        path0 = d.Find(Dlg::kLocalPath)->Bounds();
        return UiStep::Resize(300, 200);
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(d.WindowRect().Width(), 400);
        EXPECT_EQ(d.WindowRect().Height(), 300);
        return UiStep::Resize(1200, 900);
      })
      .Do([&](ui::Dialog& d) {
        const ui::Rect c = d.ClientRect(), g = Of(d).Grid()->Bounds();
        // Growth is measured on the client area, so the checks do not depend on the thickness of
        // the window frame. If the client becomes 500 wider, OK must stand 500 further right while
        // Help keeps its left edge.
        const int dx = c.Width() - client0.Width(), dy = c.Height() - client0.Height();
        // Without real growth the checks below would hold even if the layout never moved anything.
        EXPECT_GT(dx, 0);
        EXPECT_EQ(g.left, grid0.left);
        EXPECT_EQ(g.top, grid0.top);
        EXPECT_EQ(c.right - g.right, client0.right - grid0.right);
        EXPECT_EQ(c.bottom - g.bottom, client0.bottom - grid0.bottom);
        const ui::Rect ok = d.Find(ui::kIdOk)->Bounds(), help = d.Find(Dlg::kHelp)->Bounds();
        EXPECT_EQ(ok.left, ok0.left + dx);
        EXPECT_EQ(ok.top, ok0.top + dy);
        EXPECT_EQ(help.left, help0.left);
        EXPECT_EQ(help.top, help0.top + dy);
        const ui::Rect path = d.Find(Dlg::kLocalPath)->Bounds();
        EXPECT_EQ(path.left, path0.left);
        EXPECT_EQ(path.top, path0.top);
        EXPECT_EQ(path.right, path0.right + dx);
        const ui::Rect bar = Of(d).StatusBar()->Bounds();
        EXPECT_EQ(bar.bottom, c.bottom);
        EXPECT_EQ(bar.Width(), c.Width());
        return UiStep::Escape();
      });
  EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
  ExpectDriverDone();
}

// Serves topic files from a map keyed by request path, so a test decides what exists on the web by
// filling the map. Any other path answers 404.
class OnDemandDlgWebTest : public OnDemandDlgTest {
protected:
  void SetUp() override {
    OnDemandDlgTest::SetUp();
    (*server)->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      // The map is searched at each request, so entries added after the server has started are
      // found too.
      auto found = files.find(req.path);
      if (found == files.end()) {
        res.status = 404;
        return;
      }
      res.set_content(found->second, "text/xml");
    });
    // The server must be running before a test asks for an address. A fatal failure in SetUp keeps
    // the test body from running.
    ASSERT_GT(server->Start(), 0);
  }
  std::u16string Url(const std::string& path) { return Utf8ToWide(server->Url(path)); }
  std::unique_ptr<http_test::LoopbackServer> server = std::make_unique<http_test::LoopbackServer>();
  std::map<std::string, std::string> files;
};

// Three Add Link attempts in edit mode: one loads another package, one sends an empty address, one
// is refused at the question. Cancel must then leave the record as it was.
TEST_F(OnDemandDlgWebTest, LinksInEditModeAskFirstAndOfferTheWebBase) {
  files["/pack/jw_toc.xml"] = kExport;
  files["/other/jw_toc.xml"] = R"(<JWExport name="Other"><Outline><Topic ID="x" name="X"><PlayModes>
    <MODE name="TeacherMode" href="x.htm"/></PlayModes></Topic></Outline></JWExport>)";
  // The record holds web content chosen before.
  OnDemandContent before;
  before.LoadUrl(Url("/pack/jw_toc.xml"));
  ASSERT_NE(before.Root(), nullptr);
  // Index 0 is "Intro", the single topic of this export. Without a selected mode the viewer data
  // would hold no choice for the dialog to restore.
  before.Root()->CollectTopics(false)[0]->SelectDemoMode(true);
  SmartObjectInfo record;
  record.SetData(before.BuildViewerData(), false);
  // Read back from the record, not kept from BuildViewerData, so the later comparison uses the
  // same form on both sides.
  const std::u16string original = record.GetData(false);

  Dlg dialog(nullptr);
  dialog.SetRecord(&record);
  dialog.SetMode(1);
  std::vector<std::u16string> questions, prompts;
  driver
      ->Do([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(Dlg::kWebPath), Url("/pack/"));
        EXPECT_TRUE(Enabled(d, ui::kIdOk)) << "the earlier choice is checked";
        return UiStep::Click(Dlg::kAddLink);
      })
      .Do(Answer(ui::kIdOk, &questions))  // edit mode: the first load asks
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(d.Name(), u"OnDemandURLPromptDlg");
        // The prompt offers the base address of the loaded content, /pack/, without the topic
        // file's name.
        prompts.push_back(d.GetItemText(OnDemandURLPromptDlg::kUrlEdit));
        return UiStep::Type(OnDemandURLPromptDlg::kUrlEdit, Url("/other/jw_toc.xml"));
      })
      .Step(UiStep::Click(ui::kIdOk))
      .Do([&](ui::Dialog& d) {
        // Only the folder part of the typed address becomes the new base. The earlier choice
        // belonged to the replaced tree, so OK is disabled again.
        EXPECT_EQ(d.GetItemText(Dlg::kWebPath), Url("/other/"));
        EXPECT_FALSE(Enabled(d, ui::kIdOk)) << "a new load starts unchecked";
        return UiStep::Click(Dlg::kAddLink);
      })
      .Do(Answer(ui::kIdOk, &questions))
      .Do([&](ui::Dialog& d) {
        prompts.push_back(d.GetItemText(OnDemandURLPromptDlg::kUrlEdit));
        return UiStep::Type(OnDemandURLPromptDlg::kUrlEdit, u"");
      })
      .Step(UiStep::Click(ui::kIdOk))  // an empty address loads nothing
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(Dlg::kWebPath), Url("/other/"));
        return UiStep::Click(Dlg::kAddLink);
      })
      .Do(Answer(ui::kIdCancel, &questions))
      .Step(UiStep::Click(ui::kIdCancel));
  EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
  ExpectDriverDone();
  // Each of the three clicks asked, but the refused one never reached the prompt, which leaves two
  // prompt texts.
  EXPECT_EQ(questions.size(), 3u);
  EXPECT_EQ(prompts, (std::vector<std::u16string>{Url("/pack/"), Url("/other/")}));
  EXPECT_EQ(record.GetData(false), original) << "Cancel leaves the record";

  // Insert mode: the prompt offers the scheme alone, and no question.
  Dlg fresh(nullptr);
  SmartObjectInfo empty;
  fresh.SetRecord(&empty);
  // The same driver serves a second dialog, which works because its earlier steps are used up.
  driver->Step(UiStep::Click(Dlg::kAddLink))
      .Do([&](ui::Dialog& d) {
        prompts.push_back(d.GetItemText(OnDemandURLPromptDlg::kUrlEdit));
        return UiStep::Click(ui::kIdCancel);
      })
      .Step(UiStep::Escape());
  fresh.DoModal();
  ExpectDriverDone();
  EXPECT_EQ(prompts.back(), u"http://");
  EXPECT_EQ(fresh.Content().Root(), nullptr);
}

// ---- the commands on a corpus deck ----

class OnDemandCommandsTest : public OnDemandDlgTest {
protected:
  using FolderExport = void (*)(const void*, int);
  using FolderTextExport = void (*)(const void*, const void*, int);
  // The first corpus deck that opens with slides, or empty.
  fs::path CorpusDeck() {
    const fs::path corpus = fw_test::CorpusFolder();
    if (!fs::is_directory(corpus)) return {};
    std::vector<fs::path> decks;
    // The extension is compared with case, so a file ending in ".PPT" is passed over.
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.path().extension() == ".ppt") decks.push_back(e.path());
    // Directory order is unspecified; sorting makes every run on the same corpus try the decks in
    // the same order.
    std::sort(decks.begin(), decks.end());
    for (const auto& d : decks) {
      // A deck that throws on opening is skipped and the next one is tried. A deck that opens is
      // closed again before its path is returned, since the caller opens it anew.
      try {
        auto p = app->Open(W(d), true, false);
        bool usable = p && !p->Slides().empty();
        if (p) app->Close(p.get());
        if (usable) return d;
      } catch (...) {}
    }
    return {};
  }
};

TEST_F(OnDemandCommandsTest, InsertThenEditLocalContentOnACorpusDeck) {
  FW_NEED_CORPUS();
  const fs::path source = CorpusDeck();
  ASSERT_FALSE(source.empty()) << "no corpus deck opens";
  // Adds the deck's name to every failure below, as the deck depends on the corpus at hand.
  SCOPED_TRACE(source.filename().string());
  InstallPlayer();
  OpenDeck(source);
  Write(dir / "Sales/jw_toc.xml", kExport);
  Write(dir / "Sales/see.htm", "see");
  // No topic refers to this file, so finding it among the assets later proves that the whole
  // content folder is copied.
  Write(dir / "Sales/media/clip.bin", "clip");
  const fs::path odassets = dir / "Deck_assets" / "odassets";
  Write(odassets / "old/x.txt", "no slide names it");
  const std::u16string topicFile = W(dir / "Sales/jw_toc.xml");
  // Serves as the grid row and also matches the 003 in the page names. The two agree because only
  // three nodes come before the topic; its modes take numbers 4 to 6 but no rows, so a later
  // topic's row and number would differ.
  const int intro = 3;  // root, outline, section, then the topic

  // Queued before the export is called, because the dialog opens and closes inside that call.
  driver->Step(UiStep::Click(Dlg::kAddFile))
      .Pick({topicFile})
      .Step(UiStep::SetCell(Dlg::kGrid, intro, Dlg::kSeeIt, u"1"))
      .Step(UiStep::Click(ui::kIdOk));
  auto insert = Export<FolderExport>("BrowseOnDemandLinkLoad");
  ASSERT_NE(insert, nullptr);
  // Kept in a named variable because the exports receive only a raw pointer to its text.
  const std::u16string folder = Folder();
  insert(folder.c_str(), 1);
  ExpectDriverDone();

  PPTController c;
  ASSERT_EQ(c.CountSmartObjects(1), 1);
  com::DispatchPtr shape = c.GetSmartObjectShape(1, 0);
  EXPECT_TRUE(EqualsNoCase(c.GetShapeTag(shape, u"_QVSOTYPE_"), u"odcontent"));
  // The object is on slide 1 and no folder 001 existed yet, so the id is the slide number in three
  // digits.
  EXPECT_EQ(c.GetShapeTag(shape, u"_QVSOODID_"), u"001");
  const std::u16string url = c.GetShapeMovieUrl(shape);
  EXPECT_NE(url.find(u"Other/ODAssetViewer.swf?testdata="), std::u16string::npos) << WideToUtf8(url);
  EXPECT_NE(url.find(UrlEncodeUtf8(u"lnk003S")), std::u16string::npos) << WideToUtf8(url);
  EXPECT_TRUE(fs::exists(odassets / "001/lnk003S.html"));
  EXPECT_EQ(Read(odassets / "001/Sales/media/clip.bin"), "clip");
  EXPECT_FALSE(fs::exists(odassets / "old")) << "the removal ran";
  EXPECT_FALSE(fs::exists(WorkFolder("ondemand_browse")));

  // Edit: the first load asks; a mode of another column is added.
  std::vector<std::u16string> questions;
  c.SelectShape(shape);
  driver
      ->Do([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(Dlg::kLocalPath), W(dir / "Sales") + u"/");
        EXPECT_TRUE(Enabled(d, ui::kIdOk));
        return UiStep::Click(Dlg::kAddFile);
      })
      .Do(Answer(ui::kIdOk, &questions))
      .Pick({topicFile})
      .Step(UiStep::SetCell(Dlg::kGrid, intro, Dlg::kTryIt, u"1"))
      .Step(UiStep::Click(ui::kIdOk));
  auto edit = Export<FolderTextExport>("EditOnDemandLinkLoad");
  ASSERT_NE(edit, nullptr);
  // Taken while the old shape still exists, because the edit puts a new shape in its place.
  const std::u16string reference = c.GetSmartObjectEditRef(shape);
  edit(folder.c_str(), reference.c_str(), 1);
  ExpectDriverDone();
  EXPECT_EQ(questions, std::vector<std::u16string>{kReplaceSelectionsText});
  ASSERT_EQ(c.CountSmartObjects(1), 1) << "the edit replaces the shape";
  // Fetched again, since the earlier pointer refers to the shape that was replaced.
  shape = c.GetSmartObjectShape(1, 0);
  EXPECT_EQ(c.GetShapeTag(shape, u"_QVSOODID_"), u"001");
  EXPECT_TRUE(fs::exists(odassets / "001/lnk003T.html"));
  EXPECT_FALSE(fs::exists(odassets / "001/lnk003S.html")) << "the folder is rebuilt from scratch";

  // The saved file carries the viewer shape with its data.
  const fs::path out = dir / "converted";
  fs::create_directories(out);
  // Single quotes keep paths with spaces whole in the shell. Both output streams go to the log,
  // which is printed if the converter returns anything but 0.
  const std::string command = "'" FW_TEST_TREE "/pptconversion/qvconvert' '" + (dir / "Deck.ppt").string() +
                              "' '" + out.string() + "' > '" + (dir / "qvconvert.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Read(dir / "qvconvert.log");
  const std::string slide = Read(out / "slide_1.xml");
  EXPECT_NE(slide.find("<smart id="), std::string::npos) << slide;
  EXPECT_NE(slide.find("lnk003T"), std::string::npos) << slide;

  // Publishing copies the folder.
  EXPECT_EQ(c.CopyOnDemandAssets(W(dir / "published"), W(dir / "Deck_assets")), 1);
  // The page chosen first still comes along, because publishing takes the content folder whole and
  // not just the chosen modes.
  EXPECT_EQ(Read(dir / "published/odassets/001/Sales/see.htm"), "see");
}

TEST_F(OnDemandCommandsTest, EditingWithNothingSelectedReplacesTheSlidesOnDemandObject) {
  InstallPlayer();
  OpenDeck(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", 2);
  Write(dir / "Sales/jw_toc.xml", kExport);
  PPTController c;
  // Builds the object by hand instead of through a dialog, so it has a movie and a type tag but no
  // content id.
  com::DispatchPtr old = c.AddOLEObjectToCurrentSlide(40, 30, 200, 100, u"Vandrelite.QvSwfViewCtrl.1");
  ASSERT_NE(old, nullptr);
  com::DispatchPtr control = com::Get(com::Get(old, u"OLEFormat").ToObject(), u"Object").ToObject();
  com::Put(control, u"Movie",
           com::Variant::Text(u"file://" + W(library() / "Other" / "ODAssetViewer.swf") + u"?testdata=x"));
  // Upper case on purpose of the check: the type must be recognised whatever its case.
  c.SetObjectTagByName(old, u"_QVSOTYPE_", u"ODCONTENT");
  // A selected shape would lead the edit down another path, so the test first makes sure there is
  // none.
  ASSERT_EQ(c.GetFirstSelectedShape(), nullptr);
  std::vector<std::u16string> questions;
  driver->Step(UiStep::Click(Dlg::kAddFile))
      .Do(Answer(ui::kIdOk, &questions))
      .Pick({W(dir / "Sales/jw_toc.xml")})
      .Step(UiStep::SetCell(Dlg::kGrid, 3, Dlg::kKnowIt, u"1"))
      .Step(UiStep::Click(ui::kIdOk));
  auto edit = Export<FolderTextExport>("EditSmartObjects");
  ASSERT_NE(edit, nullptr);
  const std::u16string folder = Folder(), reference = c.GetSmartObjectEditRef(old);
  edit(folder.c_str(), reference.c_str(), 1);
  ExpectDriverDone();
  EXPECT_EQ(questions.size(), 1u);
  ASSERT_EQ(c.CountSmartObjects(1), 1);
  com::DispatchPtr shape = c.GetSmartObjectShape(1, 0);
  EXPECT_NE(shape, old) << "the on-demand object was replaced";
  // The new shape keeps the left edge of 40 given to the old one. A missing value turns into -1
  // and fails the check.
  EXPECT_EQ(com::Get(shape, u"Left").ToDouble().value_or(-1), 40);
  EXPECT_EQ(c.GetShapeTag(shape, u"_QVSOODID_"), u"001");
  // The topic has number 3 and the Know It column gives the letter K, hence lnk003K.
  EXPECT_TRUE(fs::exists(dir / "Deck_assets/odassets/001/lnk003K.html"));
}

}  // namespace
