// On-demand content: both topic-file formats, web content from a loopback
// server, viewer data, link pages, content ids and the copy into the
// presentation's assets folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "interact/FlashBridge.h"
#include "interact/OnDemandContent.h"
#include "interact/OnDemandPresentation.h"
#include "interact/tests/InteractTestSupport.h"
#include "platform/http/tests/LoopbackServer.h"
#include "platform/ui/MessageBox.h"
#include "shared/Encoding.h"
#include "shared/PPTController.h"
#include "shared/SmartObjects.h"
#include "shared/XMessageBox.h"

namespace {

using namespace itest;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Root 0, outline 1, section 2, topic "One" 3 with its nested topic 4
// (mode 5), modes 6 and 7 (replaced) and 8..10 (the last PlayModes), topic
// "Two" 11 (mode 12).
const char kExport[] = R"(<?xml version="1.0"?>
<JWExport name="">
 <Outline Guid="o1" Title="Basics">
  <section Guid="s1" Title="Start">
   <Topic Guid="g-one" Title="One" href="one.htm">
    <MODES><MODE name="DemoMode" href="old.htm"/></MODES>
    <topic ID="n1" name="Nested"><PlayModes><Mode name="DemoMode" href="nested.htm"/></PlayModes></topic>
    <PlayModes><MODE name="DemoMode" href="lost.htm"/></PlayModes>
    <PlayModes><Mode name="AssessmentMode" href="know.htm"/><MODE name="demomode" href="see.htm"/>
     <MODE name="TeacherMode" href="try.htm"/></PlayModes>
   </Topic>
   <Topic ID="t2" name="Two" Guid="ignored"><PlayModes><MODE name="DemoMode" href="two.htm"/></PlayModes></Topic>
   <Topic ID="bare" name="No modes"/>
  </section>
 </Outline>
</JWExport>)";

class OnDemandTest : public InteractTest {
protected:
  void SetUp() override {
    InteractTest::SetUp();
    ResetSettingsCaches();
    fs::create_directories(tree / "Fenwright/res/link");
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "staging/data/Fenwright/res/link/link.html",
                  tree / "Fenwright/res/link/link.html");
    fs::create_symlink(FW_UPLOAD_MODULE, tree / "bin" / "QvUpload.so");
    SetWorkFolder(W(dir / "work"));
    fs::create_directories(dir / "work");
  }
  // Answers the next message box with OK, keeping its text.
  void ExpectMessage(std::vector<std::u16string>* texts) {
    driver->Do([texts](ui::Dialog& d) {
      std::u16string text;
      for (const auto& c : d.Controls())
        if (c->Id() == platform::ui::kMessageBoxTextId || c->Id() == kIdXmbText) text = c->Text();
      texts->push_back(text);
      return UiStep::Click(ui::kIdOk);
    });
  }
  std::vector<OnDemandTopic*> Topics(OnDemandContent& c) { return c.Root()->CollectTopics(false); }
};

TEST_F(OnDemandTest, ExportFormatFallbacksModesAndSequence) {
  Write(dir / "Pack/jw_toc.xml", kExport);
  OnDemandContent c;
  c.LoadFile(W(dir / "Pack/jw_toc.xml"));
  ASSERT_NE(c.Root(), nullptr);
  EXPECT_TRUE(c.IsExportFormat());
  EXPECT_EQ(c.Root()->name, u"Pack");  // empty name: the folder's own name
  auto topics = Topics(c);
  ASSERT_EQ(topics.size(), 3u);  // a topic without modes is never listed
  EXPECT_EQ(topics[0]->id, u"g-one");
  EXPECT_EQ(topics[0]->name, u"One");
  EXPECT_EQ(topics[0]->sequenceNumber, 3);
  EXPECT_EQ(topics[1]->name, u"Nested");
  EXPECT_EQ(topics[1]->sequenceNumber, 4);
  EXPECT_EQ(topics[2]->id, u"t2");
  EXPECT_EQ(topics[2]->sequenceNumber, 11);
  // The last PlayModes wins; MODE before Mode inside it.
  ASSERT_EQ(topics[0]->modes.size(), 3u);
  EXPECT_EQ(topics[0]->modes[0]->href, u"see.htm");
  EXPECT_EQ(topics[0]->modes[1]->href, u"try.htm");
  EXPECT_EQ(topics[0]->modes[2]->href, u"know.htm");
  EXPECT_EQ(topics[0]->FindMode(u"DemoMode"), topics[0]->modes[0].get());
  EXPECT_TRUE(topics[0]->GetModeHref(u"DemoMode").empty());  // not selected
  topics[0]->SelectDemoMode(true);
  EXPECT_EQ(topics[0]->GetModeHrefByIndex(0), u"see.htm");
  EXPECT_TRUE(topics[0]->GetModeHrefByIndex(3).empty());
  EXPECT_EQ(c.Root()->CollectTopics(true), std::vector<OnDemandTopic*>{topics[0]});
  EXPECT_EQ(FindTopic(topics, 11, u"T2"), topics[2]);
  EXPECT_EQ(FindTopic(topics, 3, u"t2"), nullptr);

  // A reload gives the same numbers and loses the selection.
  c.ReloadLocal();
  auto again = Topics(c);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[2]->sequenceNumber, 11);
  EXPECT_TRUE(c.Root()->CollectTopics(true).empty());

  // Not XML, or another root: no tree and no message.
  Write(dir / "Bad/jw.xml", "<other/>");
  c.LoadFile(W(dir / "Bad/jw.xml"));
  EXPECT_EQ(c.Root(), nullptr);
  c.LoadFile(W(dir / "Missing/jw.xml"));
  EXPECT_EQ(c.Root(), nullptr);
  ExpectDriverDone();
}

TEST_F(OnDemandTest, ApplicationFormatModules) {
  Write(dir / "App/jw.xml", R"(<APPLICATION name="App" PackageType="x">
 <MODULE href="mods/m1.xml"/>
 <MODULE ID="inline" name="Inline"><LESSON name="L2"><TOPIC ID="t3" name="Three">
  <MODES><MODE name="DemoMode" href="three.htm"/></MODES></TOPIC></LESSON></MODULE>
 <MODULE href="../outside.xml"/>
 <MODULE href="mods/missing.xml"/>
</APPLICATION>)");
  Write(dir / "App/mods/m1.xml", R"(<MODULE ID="m1" name="First" ExportVersionMain="9"><LESSON name="L1">
 <TOPIC ID="t1" name="One"><TOPIC ID="t1n" name="Inner"><MODES><MODE name="TeacherMode" href="inner.htm"/></MODES></TOPIC>
  <MODES><MODE name="DemoMode" href="one.htm"/></MODES></TOPIC></LESSON></MODULE>)");
  Write(dir / "App/outside.xml", R"(<MODULE ID="evil" name="Evil"/>)");
  std::vector<std::u16string> messages;
  ExpectMessage(&messages);  // the href leaving the folder, reported once
  OnDemandContent c;
  c.LoadFile(W(dir / "App/jw.xml"));
  ASSERT_NE(c.Root(), nullptr);
  EXPECT_FALSE(c.IsExportFormat());
  ASSERT_EQ(c.Root()->outlines.size(), 4u);
  auto& m1 = *c.Root()->outlines[0];
  EXPECT_EQ(m1.id, u"m1");
  EXPECT_EQ(m1.moduleFolder, u"mods");
  EXPECT_EQ(m1.exportVersionMain, u"9");
  EXPECT_TRUE(c.Root()->outlines[2]->id.empty());  // outside the content: empty
  EXPECT_TRUE(c.Root()->outlines[3]->sections.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"../outside.xml"), std::u16string::npos);

  auto topics = Topics(c);
  ASSERT_EQ(topics.size(), 3u);
  EXPECT_EQ(topics[0]->id, u"t1");
  EXPECT_EQ(topics[0]->module, &m1);
  EXPECT_EQ(topics[1]->id, u"t1n");
  EXPECT_EQ(topics[1]->module, nullptr);  // nested: no module
  EXPECT_EQ(topics[2]->module, c.Root()->outlines[1].get());
  // Local mode documents lie beside the link pages under the folder's name.
  EXPECT_EQ(c.ResolveModeHref(u"mods", u"/one.htm"), u"App/mods/one.htm");
  EXPECT_EQ(c.ResolveModeHref(u"", u"inner.htm"), u"App/inner.htm");
  EXPECT_EQ(c.ResolveModeHref(u"", u""), u"");
  ExpectDriverDone();
}

TEST_F(OnDemandTest, TextUtilities) {
  EXPECT_TRUE(ContainsNoCase(u"My DemoMode Extra", u"demomode"));
  EXPECT_FALSE(ContainsNoCase(u"Demo", u"DemoMode"));
  EXPECT_EQ(SplitAtChar(u"a,,b,", u','), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_TRUE(SplitAtChar(u"", u',').empty());
  EXPECT_EQ(UrlJoin(u"http://h/a/", u"/b"), u"http://h/a/b");
  EXPECT_EQ(UrlJoin(u"", u"b"), u"/b");
  // Link-page targets: escaped for a script string and an attribute; only
  // relative paths inside the folder and web addresses.
  EXPECT_EQ(LinkPageTarget(u"Sales/intro.htm"), "Sales/intro.htm");
  EXPECT_EQ(LinkPageTarget(u"S a/x\"<y>'&\\.htm"), "S%20a/x%22%3Cy%3E%27%26%5C.htm");
  EXPECT_EQ(LinkPageTarget(u"S/\u00e9\u0416.htm"), "S/%C3%A9%D0%96.htm");
  EXPECT_EQ(LinkPageTarget(u"https://h/p?a=1"), "https://h/p?a=1");
  for (const char16_t* bad :
       {u"../x.htm", u"S/../../x", u"/etc/passwd", u"C:\\x.htm", u"javascript:alert(1)", u"file:///x", u""})
    EXPECT_EQ(LinkPageTarget(bad), "") << WideToUtf8(bad);
}

TEST_F(OnDemandTest, ViewerDataAndLinkPages) {
  Write(dir / "Sales/jw_toc.xml", kExport);
  Write(dir / "Sales/see.htm", "see");
  OnDemandContent c;
  c.LoadFile(W(dir / "Sales/jw_toc.xml"));
  c.SetContentId(u"004");
  auto topics = Topics(c);
  ASSERT_EQ(topics.size(), 3u);
  topics[0]->SelectDemoMode(true);
  topics[0]->SelectAssessmentMode(true);
  topics[0]->name = u"Sales intro \u0416";
  topics[2]->SelectDemoMode(true);
  std::u16string folder = W(dir / "Sales") + u"/";
  std::u16string expected =
      u"<XML>\r\n    <srcFolderPath>" + UrlEncodeUtf8(folder) +
      u"</srcFolderPath>\r\n    <srcWebURLPath></srcWebURLPath>\r\n"
      u"    <srcShortFile>jw%5Ftoc%2Exml</srcShortFile>\r\n"
      u"    <patchLegacyGateway>false</patchLegacyGateway>\r\n"
      u"    <patchQuellstoneGateway>true</patchQuellstoneGateway>\r\n    <assetItems>\r\n"
      u"        <assetItem topicID=\"g-one\" topicXmlIndex=\"3\">\r\n"
      u"            <topic>Sales%20intro%20%D0%96</topic>\r\n"
      u"            <seeIt>odassets%5C004%5Clnk003S%2Ehtml</seeIt>\r\n            <tryIt></tryIt>\r\n"
      u"            <knowIt>odassets%5C004%5Clnk003K%2Ehtml</knowIt>\r\n        </assetItem>\r\n"
      u"        <assetItem topicID=\"t2\" topicXmlIndex=\"11\">\r\n            <topic>Two</topic>\r\n"
      u"            <seeIt>odassets%5C004%5Clnk011S%2Ehtml</seeIt>\r\n            <tryIt></tryIt>\r\n"
      u"            <knowIt></knowIt>\r\n        </assetItem>\r\n    </assetItems>\r\n</XML>\r\n";
  std::u16string data = c.BuildViewerData();
  EXPECT_EQ(WideToUtf8(data), WideToUtf8(expected));

  // Read back: the same topics and modes chosen.
  OnDemandContent back;
  back.LoadViewerData(data);
  EXPECT_EQ(back.LocalFolder(), folder);
  auto chosen = back.ChosenTopics();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0]->GetModeHrefByIndex(0), u"see.htm");
  EXPECT_TRUE(chosen[0]->GetModeHrefByIndex(1).empty());
  EXPECT_EQ(chosen[0]->GetModeHrefByIndex(2), u"know.htm");
  EXPECT_EQ(chosen[1]->id, u"t2");
  back.SetContentId(u"004");
  EXPECT_EQ(back.BuildViewerData(), data.replace(data.find(u"Sales%20intro%20%D0%96"), 22, u"One"));

  // Pages: the target is the content folder's name and the href.
  ASSERT_TRUE(c.WriteLinkPages(W(dir / "pages")));
  std::string page = Read(dir / "pages/lnk003S.html");
  EXPECT_NE(page.find("\"Sales/see.htm\""), std::string::npos);
  EXPECT_EQ(page.find("link.doc"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "pages/lnk003K.html"));
  EXPECT_TRUE(fs::exists(dir / "pages/lnk011S.html"));
  EXPECT_FALSE(fs::exists(dir / "pages/lnk003T.html"));

  // A changed topic number or an unreadable file loses the choice.
  std::vector<std::u16string> messages;
  OnDemandContent gone;
  std::u16string moved = data;
  moved.replace(moved.find(u"topicXmlIndex=\"11\""), 18, u"topicXmlIndex=\"10\"");
  gone.LoadViewerData(moved);
  EXPECT_EQ(gone.ChosenTopics().size(), 1u);
  fs::remove(dir / "Sales/jw_toc.xml");
  ExpectMessage(&messages);
  gone.LoadViewerData(data);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            u"It appears you do not have access to '" + W(dir / "Sales/jw_toc.xml") + u"' at this time");
  // Neither folder nor address, or no XML root: nothing, silently.
  gone.LoadViewerData(u"<XML><srcFolderPath></srcFolderPath></XML>");
  gone.LoadViewerData(u"not xml");
  EXPECT_EQ(gone.Root(), nullptr);
  ExpectDriverDone();
}

TEST_F(OnDemandTest, LinkPageNumberSevenAndUnsafeTargets) {
  // Root 0, outline 1, section 2, topic 3 with modes 4..6, topic 7.
  Write(dir / "Sales/jw_toc.xml", R"(<JWExport name="Sales"><Outline><Section>
   <Topic ID="a"><PlayModes><MODE name="DemoMode" href="../../escape.htm"/><MODE name="TeacherMode" href="a&quot;b&lt;/script&gt;.htm"/>
    <MODE name="AssessmentMode" href="k.htm"/></PlayModes></Topic>
   <Topic ID="b"><PlayModes><MODE name="DemoMode" href="intro.htm"/></PlayModes></Topic></Section></Outline></JWExport>)");
  OnDemandContent c;
  c.LoadFile(W(dir / "Sales/jw_toc.xml"));
  auto topics = Topics(c);
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[1]->sequenceNumber, 7);
  topics[1]->SelectDemoMode(true);
  topics[0]->SelectDemoMode(true);
  topics[0]->SelectTeacherMode(true);
  std::vector<std::u16string> messages;
  ExpectMessage(&messages);
  EXPECT_FALSE(c.WriteLinkPages(W(dir / "out")));
  std::string page = Read(dir / "out/lnk007S.html");
  EXPECT_NE(page.find("var documentAddress = \"Sales/intro.htm\";"), std::string::npos);
  EXPECT_NE(page.find("href=\"Sales/intro.htm\""), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out/lnk003S.html"));  // leaves the folder: no page
  EXPECT_NE(Read(dir / "out/lnk003T.html").find("Sales/a%22b%3C/script%3E.htm"), std::string::npos);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"../../escape.htm"), std::string::npos);
  // An existing page stays as it is.
  EXPECT_FALSE(OnDemandContent::CreateLinkPageFromTemplate(W(dir / "out/lnk007S.html"), u"x.htm"));
  ExpectDriverDone();
}

class OnDemandWebTest : public OnDemandTest {
protected:
  void SetUp() override {
    OnDemandTest::SetUp();
    (*server)->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      requests.push_back(req.path);
      auto found = files.find(req.path);
      if (found == files.end()) {
        res.status = 404;
        return;
      }
      res.set_content(found->second, "text/xml");
    });
    ASSERT_GT(server->Start(), 0);
  }
  std::u16string Url(const std::string& path) { return Utf8ToWide(server->Url(path)); }
  std::unique_ptr<http_test::LoopbackServer> server = std::make_unique<http_test::LoopbackServer>();
  std::map<std::string, std::string> files;
  std::vector<std::string> requests;
};

TEST_F(OnDemandWebTest, TopicFileNamesAndBases) {
  files["/web/jw_toc.xml"] = kExport;
  OnDemandContent c;
  c.LoadUrl(Url("/web/JW_TOC.XML"));
  ASSERT_NE(c.Root(), nullptr);
  EXPECT_EQ(c.TopicFileName(), u"jw_toc.xml");
  EXPECT_EQ(c.WebBase(), Url("/web/"));
  EXPECT_EQ(c.Root()->name, u"web");
  EXPECT_EQ(c.ResolveModeHref(u"", u"/see.htm"), Url("/web/see.htm"));

  // A longer name ending in jw.xml keeps the rest in the base.
  files["/app/my/jw.xml"] = R"(<APPLICATION name="A"/>)";
  c.LoadUrl(Url("/app/myjw.xml"));
  EXPECT_EQ(c.WebBase(), Url("/app/my"));
  EXPECT_EQ(c.TopicFileName(), u"jw.xml");

  // A base without a file: jw_toc.xml (404, an error) then jw.xml.
  files["/two/jw.xml"] = R"(<APPLICATION name="Two"/>)";
  std::vector<std::u16string> messages;
  ExpectMessage(&messages);
  requests.clear();
  c.LoadUrl(Url("/two"));
  ASSERT_NE(c.Root(), nullptr);
  EXPECT_EQ(c.TopicFileName(), u"jw.xml");
  EXPECT_EQ(requests, (std::vector<std::string>{"/two/jw_toc.xml", "/two/jw.xml"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(u"Error:\n", 0), 0u);
  requests.clear();
  ExpectMessage(&messages);
  c.LoadUrl(Url("/two/"));  // no second slash
  EXPECT_EQ(requests, (std::vector<std::string>{"/two/jw_toc.xml", "/two/jw.xml"}));
  // Only web addresses; downloads leave nothing behind when they fail.
  ExpectMessage(&messages);
  c.LoadUrl(u"file:///etc/jw.xml");
  EXPECT_EQ(c.Root(), nullptr);
  EXPECT_EQ(messages.size(), 3u);
  for (const auto& entry : fs::directory_iterator(dir / "work"))
    EXPECT_NE(entry.path().filename().string().find("od_tmp_jw_toc"), std::string::npos);
  ExpectDriverDone();
}

// The user cancels the download in its window: the load stops there, with
// nothing loaded and no message (a message box would find no step).
TEST_F(OnDemandWebTest, ACancelledDownloadEndsTheLoadWithNothingLoadedAndNoMessage) {
  files["/two/jw.xml"] = R"(<APPLICATION name="Two"/>)";
  driver->cancelDownloads = true;
  OnDemandContent c;
  c.LoadUrl(Url("/two"));  // a base: jw_toc.xml, and then jw.xml
  EXPECT_TRUE(c.Cancelled());
  EXPECT_EQ(c.Root(), nullptr);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/two/jw.xml"), 0);
  for (const auto& entry : fs::directory_iterator(dir / "work")) ADD_FAILURE() << entry.path();
  // The next load starts afresh.
  driver->cancelDownloads = false;
  c.LoadUrl(Url("/two/jw.xml"));
  EXPECT_FALSE(c.Cancelled());
  ASSERT_NE(c.Root(), nullptr);
  ExpectDriverDone();
}

TEST_F(OnDemandWebTest, ModulesOverTheWebAndOneMessageForRepeatedErrors) {
  files["/pkg/jw.xml"] = R"(<APPLICATION name="P"><MODULE href="m/one.xml"/>
    <MODULE href="m/gone1.xml"/><MODULE href="m/gone2.xml"/><MODULE href="m/gone3.xml"/></APPLICATION>)";
  files["/pkg/m/one.xml"] =
      R"(<MODULE ID="m1"><LESSON><TOPIC ID="t"><MODES><MODE name="DemoMode" href="d.htm"/>
    </MODES></TOPIC></LESSON></MODULE>)";
  std::vector<std::u16string> messages;
  ExpectMessage(&messages);
  OnDemandContent c;
  c.LoadUrl(Url("/pkg/jw.xml"));
  ASSERT_NE(c.Root(), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  // Three failures with the same text: the text once.
  std::u16string text = messages[0].substr(7);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(messages[0].find(text.substr(0, 10), 8), std::u16string::npos) << WideToUtf8(messages[0]);

  // Web content: absolute addresses in the viewer data, no link pages.
  auto topics = Topics(c);
  ASSERT_EQ(topics.size(), 1u);
  topics[0]->SelectDemoMode(true);
  c.SetContentId(u"001");
  std::u16string data = c.BuildViewerData();
  EXPECT_NE(data.find(u"<seeIt>" + UrlEncodeUtf8(Url("/pkg/m/d.htm")) + u"</seeIt>"), std::u16string::npos);
  EXPECT_NE(data.find(u"<patchLegacyGateway>true"), std::u16string::npos);
  ASSERT_TRUE(c.WriteLinkPages(W(dir / "pages")));
  EXPECT_TRUE(fs::is_empty(dir / "pages"));
  ExpectDriverDone();
}

// Content ids on a deck of slides with smart objects.
class OnDemandIdsTest : public OnDemandTest {
protected:
  void SetUp() override {
    OnDemandTest::SetUp();
    OpenDeck(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", 6);
    odassets = dir / "Deck_assets" / "odassets";
    owned = std::make_unique<PPTController>();
  }
  void TearDown() override {
    owned.reset();
    OnDemandTest::TearDown();
  }
  std::shared_ptr<pp::Shape> Smart(int slide, const char16_t* type, const char16_t* odid) {
    auto shape = deck->Slides()[size_t(slide - 1)]->AddShape(pp::kOleControl, u"so");
    shape->oleClass = u"QvSwfView";
    shape->movie = u"q.swf?testdata=x.xml";
    shape->GetTags().Set(u"_QVSOTYPE_", type);
    if (odid && *odid) shape->GetTags().Set(u"_QVSOODID_", odid);
    return shape;
  }
  std::unique_ptr<PPTController> owned;  // made once the stand-in application runs
  fs::path odassets;
};

TEST_F(OnDemandIdsTest, ChoosingIds) {
  EXPECT_EQ(GetOnDemandContentId(*owned, 4, 0), u"004");
  Smart(4, u"odcontent", u"004");
  EXPECT_EQ(GetOnDemandContentId(*owned, 4, 0), u"004");  // reused
  // Slides 2 and 5 share 002: slide 5 gets an id of its own.
  Smart(2, u"quiz", u"002");
  Smart(5, u"ODContent", u"002");
  EXPECT_EQ(GetOnDemandContentId(*owned, 5, 0), u"005");
  fs::create_directories(odassets / "005");
  EXPECT_EQ(GetOnDemandContentId(*owned, 5, 0), u"005_000");
  EXPECT_TRUE(IsOnDemandShape(*owned, 5, 0));
  EXPECT_FALSE(IsOnDemandShape(*owned, 2, 0));
  // An id that is no bare name is never used as a folder.
  Smart(6, u"odcontent", u"../../x");
  EXPECT_EQ(GetOnDemandContentId(*owned, 6, 0), u"006");
}

TEST_F(OnDemandIdsTest, CopyStepRemovalAndPublishing) {
  Write(dir / "Sales/jw_toc.xml", kExport);
  Write(dir / "Sales/see.htm", "see");
  Write(dir / "Sales/sub/media.bin", "m");
  // Slide 3: an interaction first, then the on-demand shape.
  Smart(3, u"quiz", u"");
  Smart(3, u"odcontent", u"");
  Write(odassets / "003/stale.txt", "old");
  Write(odassets / "orphan/x.txt", "x");
  OnDemandContent c;
  c.LoadFile(W(dir / "Sales/jw_toc.xml"));
  Topics(c)[0]->SelectDemoMode(true);
  c.SetContentId(GetOnDemandContentId(*owned, 3, 1));
  ASSERT_EQ(c.ContentId(), u"003_000");  // the folder 003 exists
  c.SetContentId(u"003");
  ASSERT_TRUE(CopyOnDemandContent(*owned, 3, 1, c));
  EXPECT_FALSE(fs::exists(odassets / "003/stale.txt"));
  EXPECT_TRUE(fs::exists(odassets / "003/lnk003S.html"));
  EXPECT_EQ(Read(odassets / "003/Sales/sub/media.bin"), "m");
  EXPECT_EQ(owned->GetSmartObjectField(3, 0, kSoOnDemandId), u"003");
  EXPECT_EQ(owned->GetSmartObjectField(3, 1, kSoOnDemandId), u"003");

  // The id of a shape that is not first on its slide keeps its folder.
  owned->SetSmartObjectField(3, 0, kSoOnDemandId, u"");
  RemoveUnusedOnDemandFolders(*owned);
  EXPECT_TRUE(fs::exists(odassets / "003/lnk003S.html"));
  EXPECT_FALSE(fs::exists(odassets / "orphan"));

  // Publishing copies the folders of the ids in use.
  owned->SetSmartObjectField(3, 0, kSoOnDemandId, u"003");
  EXPECT_EQ(owned->CopyOnDemandAssets(W(dir / "out"), W(dir / "Deck_assets")), 1);
  EXPECT_EQ(Read(dir / "out/odassets/003/Sales/see.htm"), "see");

  // Web content clears the ids; the next removal deletes the old folder
  // while another slide carries some id.
  Smart(1, u"odcontent", u"001");
  OnDemandContent web;
  EXPECT_TRUE(CopyOnDemandContent(*owned, 3, 1, web));
  EXPECT_TRUE(owned->GetSmartObjectField(3, 0, kSoOnDemandId).empty());
  EXPECT_TRUE(owned->GetSmartObjectField(3, 1, kSoOnDemandId).empty());
  RemoveUnusedOnDemandFolders(*owned);
  EXPECT_FALSE(fs::exists(odassets / "003"));
}

}  // namespace
