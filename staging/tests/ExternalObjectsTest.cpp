// Linked files carried with the copy: which hyperlinks count as local files,
// the copies with their unique names and link pages, the broken-link
// dialog's answers, linked sounds found beside the presentation, files held
// by another program, files from outside the presentation's folder and the
// copies that fail.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/Settings.h"
#include "staging/StagingResources.h"
#include "staging/tests/StagingFixtures.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

using com::Args;
using com::CallKind;
using com::Variant;
using stagingtest::Bytes;
using stagingtest::Engine;
using stagingtest::StagingContentTest;
using stagingtest::Write;

constexpr int kOk = 1, kCancel = 2, kRetry = 4, kYes = 6, kNo = 7;  // message box answers

// A collection as the object model gives it: Count and Item (1-based).
class Collection : public com::DispatchObject {
public:
  Collection() : DispatchObject(u"Collection") {
    // The lambdas read items when they are called, so links added after the collection was handed
    // to the engine are seen too.
    AddMember(11, u"Count", [this](CallKind, Args&) { return Variant::I4(int32_t(items.size())); });
    AddMember(0, u"Item", [this](CallKind, Args& args) {
      int32_t i = LongArg(args, 0);
      // Indexes run from 1 to the count: 1 gives items[0], while 0 and count + 1 raise the error
      // instead of reading outside the vector.
      if (i < 1 || size_t(i) > items.size()) throw com::ComError(com::DISP_E_BADINDEX, u"no such item");
      return Variant::Object(items[size_t(i - 1)]);
    });
  }
  std::vector<com::DispatchPtr> items;
};

// A hyperlink: its address, read and written.
class Hyperlink : public com::DispatchObject {
public:
  explicit Hyperlink(std::u16string a) : DispatchObject(u"Hyperlink"), address(std::move(a)) {
    AddMember(2004, u"Address", [this](CallKind kind, Args& args) {
      if (kind == CallKind::PropertyPut) {
        address = TextArg(args, 0);
        return Variant();
      }
      return Variant::Text(address);
    });
  }
  std::u16string address;
};

// A media shape with a link source; embedded media have no link format.
class MediaShape : public com::DispatchObject {
public:
  MediaShape(int32_t type, int32_t media, std::u16string s, bool linked)
      : DispatchObject(u"Shape"), source(std::move(s)) {
    AddMember(124, u"Type", [type](CallKind, Args&) { return Variant::I4(type); });
    AddMember(2013, u"MediaType", [media](CallKind, Args&) { return Variant::I4(media); });
    AddMember(2004, u"LinkFormat", [this, linked](CallKind, Args&) {
      // An embedded medium raises an error here instead of giving an empty object, so the code
      // walking the shapes has to get past the failure to reach the next shape.
      if (!linked) throw com::ComError(com::E_FAIL, u"not linked");
      return Variant::Object(format_);
    });
    format_ = std::make_shared<LinkFormat>(this);
  }
  std::u16string source;

private:
  // Writes pass straight to the owner's source. The pointer back is a bare one: the shape owns
  // this object through format_, and a shared pointer would keep both alive for good. It must not
  // be used after the shape is gone.
  class LinkFormat : public com::DispatchObject {
  public:
    explicit LinkFormat(MediaShape* owner) : DispatchObject(u"LinkFormat") {
      AddMember(2003, u"SourceFullName", [owner](CallKind kind, Args& args) {
        if (kind == CallKind::PropertyPut) {
          owner->source = TextArg(args, 0);
          return Variant();
        }
        return Variant::Text(owner->source);
      });
    }
  };
  com::DispatchPtr format_;
};

// The engine over collections made by the test, as the masters and slides.
class LinkEngine : public Engine {
public:
  // Pairs of a hyperlink collection and a shape collection, in that order.
  std::vector<std::pair<com::DispatchPtr, com::DispatchPtr>> lists;

protected:
  std::vector<std::pair<com::DispatchPtr, com::DispatchPtr>> LinkCollections() override { return lists; }
};

// Two folders matter: pres holds the author's files, against which relative links are resolved,
// and work holds the copy that receives external and externalTemp. A test adds links, scripts the
// answers, then calls Prepare and Collect. The engine changes the same objects that the test
// keeps, so their addresses show the outcome.
class ExternalObjectsTest : public StagingContentTest {
protected:
  void SetUp() override {
    StagingContentTest::SetUp();
    // The installation: the link page and the libraries of the build.
    fs::create_directories(dir_ / "install/Fenwright/res/link");
    fs::copy_file(fs::path(FW_TEST_TREE) / "Fenwright/res/link/link.html",
                  dir_ / "install/Fenwright/res/link/link.html");
    WriteAddInSetting(u"InstallPath", Path("install"));
    // Settings may have been read before this point; the reset makes the engine look up
    // InstallPath again and find the link page there.
    ResetSettingsCaches();
    fs::create_directories(dir_ / "work");
  }
  std::shared_ptr<Hyperlink> Link(const std::u16string& address) {
    auto link = std::make_shared<Hyperlink>(address);
    links_->items.push_back(link);
    return link;
  }
  // The engine on a copy in "work", the author's presentation in "pres".
  void Prepare(LinkEngine& e) {
    copy_ = std::make_shared<pp::Presentation>(app_, Path("work/Copy.ppt"));
    e.Use(copy_, Path("work"));
    e.lists = {{links_, shapes_}};
  }
  bool Collect(LinkEngine& e) { return e.CollectExternalObjects(Path("pres")); }

  std::shared_ptr<Collection> links_ = std::make_shared<Collection>();
  std::shared_ptr<Collection> shapes_ = std::make_shared<Collection>();
  std::shared_ptr<pp::Presentation> copy_;
};

// A scheme of two or more letters rules a link out, whatever its case, but a single letter is a
// drive: D:report.doc is local. Web page endings count only at the end of the path, so
// folder.htm\a.txt passes, and a ? or # keeps even report.doc from being local.
TEST(LinkKinds, OnlyLinksToLocalFilesAreCarried) {
  struct Case {
    const char16_t* address;
    bool local;
  } cases[] = {{u"report.doc", true},
               {u"C:\\Docs\\a.pdf", true},
               {u"..\\b\\notes", true},
               {u"http://example.com/a.doc", false},
               {u"file://server/a.doc", false},
               {u"mailto:someone@example.com", false},
               {u"javascript:alert(1)", false},
               {u"JavaScript:void(0)", false},
               {u"tel:+15550100", false},
               {u"D:report.doc", true},
               {u"page.htm", false},
               {u"Page.PHP5", false},
               {u"folder.htm\\a.txt", true},
               {u"report.doc?page=2", false},
               {u"report.doc#part", false},
               {u"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsLocalFileLink(c.address), c.local) << WideToUtf8(c.address);
  EXPECT_TRUE(IsDocumentExtension(u"XLS"));
  EXPECT_FALSE(IsDocumentExtension(u"txt"));
}

// A document's link is pointed at a page made for it; other files are linked directly. Copies
// share one folder, so the second report.doc gets a number before its extension and its page
// follows: report1.doc and report1.doc.html.
TEST_F(ExternalObjectsTest, DocumentsInTwoFoldersGetTwoCopiesAndTwoPagesOtherLinksStay) {
  Write(dir_ / "pres/a/report.doc", "first");
  Write(dir_ / "pres/b/report.doc", "second");
  Write(dir_ / "pres/notes.txt", "notes");
  auto first = Link(u"a\\report.doc");
  auto second = Link(Path("pres/b/report.doc"));
  auto notes = Link(u"notes.txt");
  const char16_t* kept[] = {u"http://example.com/x.doc", u"mailto:a@b.c", u"page.htm",
                            u"a\\report.doc?page=2"};
  for (const char16_t* address : kept) Link(address);
  LinkEngine e;
  Prepare(e);
  ASSERT_TRUE(Collect(e));
  ExpectNoQuestions();
  EXPECT_EQ(first->address, u"report.doc.html");
  EXPECT_EQ(second->address, u"report1.doc.html");
  EXPECT_EQ(notes->address, u"notes.txt") << "no page for a file that is no document";
  for (size_t i = 3; i < links_->items.size(); ++i)
    EXPECT_EQ(static_cast<Hyperlink&>(*links_->items[i]).address, kept[i - 3]);
  const fs::path external = dir_ / "work/external";
  EXPECT_EQ(Bytes(external / "report.doc"), "first");
  EXPECT_EQ(Bytes(external / "report1.doc"), "second");
  EXPECT_EQ(Bytes(external / "notes.txt"), "notes");
  EXPECT_FALSE(fs::exists(external / "notes.txt.html"));
  // This folder takes the linked sounds; it is made even when there are none.
  EXPECT_TRUE(fs::is_directory(dir_ / "work/externalTemp"));
  // Each page names its own document, percent-encoded.
  const std::string page = Bytes(external / "report.doc.html"), page1 = Bytes(external / "report1.doc.html");
  EXPECT_NE(page.find("\"report%2Edoc\""), std::string::npos) << page;
  EXPECT_NE(page1.find("\"report1%2Edoc\""), std::string::npos);
  EXPECT_EQ(page.find("link.doc"), std::string::npos);
}

// Two links are broken in each case, so the number of dialogs shows how far an answer reaches:
// Ignore covers one link, Ignore All the rest of the run, and Cancel or Escape stops at the first
// with -2. A cancelled file picker returns to the same dialog, which is why the Browse case has
// five steps but two dialogs.
TEST_F(ExternalObjectsTest, EachAnswerOfTheBrokenLinkDialog) {
  Write(dir_ / "elsewhere/found.doc", "found");
  struct Case {
    std::vector<ui::UiStep> steps;
    bool result;
    int32_t code;
    const char16_t* firstAddress;  // after the run
    size_t dialogs;
  } cases[] = {
      {{ui::UiStep::Click(kBrokenLinkIgnoreId), ui::UiStep::Click(kBrokenLinkIgnoreId)},
       true,
       -1,
       u"gone.doc",
       2},
      {{ui::UiStep::Click(kBrokenLinkIgnoreAllId)}, true, -1, u"gone.doc", 1},
      {{ui::UiStep::Click(kBrokenLinkBrowseId), ui::UiStep::CancelPicker(),
        ui::UiStep::Click(kBrokenLinkBrowseId), ui::UiStep::ChooseFiles({Path("elsewhere/found.doc")}),
        ui::UiStep::Click(kBrokenLinkIgnoreId)},
       true,
       -1,
       u"found.doc.html",
       2},
      {{ui::UiStep::Click(kCancel)}, false, -2, u"gone.doc", 1},
      {{ui::UiStep::Escape()}, false, -2, u"gone.doc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    // Links and copies of the case before would otherwise still be there: more broken links than
    // scripted answers, and names already taken.
    links_->items.clear();
    fs::remove_all(dir_ / "work/external");
    auto gone = Link(u"gone.doc");
    auto alsoGone = Link(u"also\\gone.doc");
    Script().Then(c.steps);
    size_t before = Script().Opened().size();
    LinkEngine e;
    Prepare(e);
    EXPECT_EQ(Collect(e), c.result);
    EXPECT_EQ(e.Result(), c.code);
    EXPECT_EQ(gone->address, c.firstAddress);
    EXPECT_EQ(alsoGone->address, u"also\\gone.doc");
    EXPECT_EQ(Script().Opened().size() - before, c.dialogs);
    ExpectScriptUsedUp();
    if (gone->address == u"found.doc.html")
      EXPECT_EQ(Bytes(dir_ / "work/external/found.doc"), "found") << "a chosen file may lie anywhere";
  }
}

TEST_F(ExternalObjectsTest, ALinkedSoundThatMovedIsTakenFromBesideThePresentation) {
  Write(dir_ / "pres/voice.wav", "RIFF");
  // Type 16 is media and 13 a picture; media type 2 is a sound and 3 a movie. Nothing is found at
  // the stored path, so the engine looks for the bare name voice.wav in the author's folder.
  auto moved = std::make_shared<MediaShape>(16, 2, u"C:\\Old place\\voice.wav", true);
  auto movie = std::make_shared<MediaShape>(16, 3, u"missing.avi", true);
  auto embedded = std::make_shared<MediaShape>(16, 2, u"", false);
  auto picture = std::make_shared<MediaShape>(13, 0, u"voice.wav", true);
  // The embedded sound stands first, so its missing link format must not end the walk before the
  // moved sound is reached.
  shapes_->items = {embedded, moved, movie, picture};
  LinkEngine e;
  Prepare(e);
  ASSERT_TRUE(Collect(e));
  ExpectNoQuestions();
  // Sounds go to externalTemp, not external, and the link keeps only the file name.
  EXPECT_EQ(moved->source, u"voice.wav");
  EXPECT_EQ(Bytes(dir_ / "work/externalTemp/voice.wav"), "RIFF");
  EXPECT_EQ(movie->source, u"missing.avi") << "a missing movie keeps its link and asks nothing";
  EXPECT_EQ(picture->source, u"voice.wav");
  EXPECT_EQ(fs::directory_iterator(dir_ / "work/externalTemp")->path().filename(), "voice.wav");
}

// Links that lead out of pres are gathered into one question for the run, so one click decides for
// both. No leaves them as they were and still counts as success; the file inside is carried either
// way.
TEST_F(ExternalObjectsTest, FilesOutsideThePresentationsFolderAreCopiedOnlyWhenTheAuthorAgrees) {
  Write(dir_ / "outside/secret.txt", "secret");
  Write(dir_ / "outside/plan.txt", "plan");
  Write(dir_ / "pres/inside.txt", "inside");
  for (int answer : {kNo, kYes}) {
    SCOPED_TRACE(answer);
    links_->items.clear();
    fs::remove_all(dir_ / "work/external");
    auto secret = Link(Path("outside/secret.txt"));
    // Written relative to pres, but the dots lead out of it: where the path ends up decides, not
    // how it is written.
    auto plan = Link(u"..\\outside\\plan.txt");
    auto inside = Link(u"inside.txt");
    Script().Then(ui::UiStep::Click(answer));
    LinkEngine e;
    Prepare(e);
    ASSERT_TRUE(Collect(e));
    ExpectScriptUsedUp();
    EXPECT_EQ(inside->address, u"inside.txt");
    EXPECT_EQ(secret->address, answer == kYes ? u"secret.txt" : Path("outside/secret.txt"));
    EXPECT_EQ(plan->address, answer == kYes ? u"plan.txt" : u"..\\outside\\plan.txt");
    EXPECT_EQ(fs::exists(dir_ / "work/external/secret.txt"), answer == kYes);
  }
  EXPECT_EQ(Script().Opened().size(), 2u) << "one question a run, with the whole list";
}

// The alias lies inside pres, so its own path would pass without a question. The target is what
// counts: the box is raised and shows the path behind the link.
TEST_F(ExternalObjectsTest, TheOutsideFilesQuestionNamesWhereALinkLeads) {
  // The target lies in a short folder of its own: the box shows only the
  // first part of a long text.
  char outside[] = "/tmp/fwlinkXXXXXX";
  ASSERT_NE(::mkdtemp(outside), nullptr);
  const fs::path secret = fs::path(outside) / "s.txt";
  Write(secret, "secret");
  fs::create_directories(dir_ / "pres");
  fs::create_symlink(secret, dir_ / "pres/alias.txt");
  auto alias = Link(u"alias.txt");
  Script().Then(ui::UiStep::Click(kNo));
  LinkEngine e;
  Prepare(e);
  ASSERT_TRUE(Collect(e));
  ExpectScriptUsedUp();
  ASSERT_EQ(Script().Opened().size(), 1u);
  const std::u16string& text = Script().Opened()[0];
  EXPECT_NE(text.find(u"folder:\n\n" + Utf8ToWide(secret.string())), std::u16string::npos) << WideToUtf8(text);
  EXPECT_EQ(alias->address, u"alias.txt") << "not copied without the author's yes";
  EXPECT_FALSE(fs::exists(dir_ / "work/external/alias.txt"));
  fs::remove_all(outside);
}

// A pipe and a folder both exist and bear a document's name, yet they are handled like missing
// files, and Ignore All answers for the two together. An ordinary open of the pipe for reading
// would block, as nothing writes to it, so the kind must be known before the open.
TEST_F(ExternalObjectsTest, OnlyRegularFilesAreCopied) {
  fs::create_directories(dir_ / "pres");
  ASSERT_EQ(::mkfifo((dir_ / "pres/pipe.doc").c_str(), 0600), 0);
  fs::create_directories(dir_ / "pres/folder.doc");
  auto pipe = Link(u"pipe.doc");
  auto folder = Link(u"folder.doc");
  Script().Then(ui::UiStep::Click(kBrokenLinkIgnoreAllId));
  LinkEngine e;
  Prepare(e);
  ASSERT_TRUE(Collect(e));
  ExpectScriptUsedUp();
  EXPECT_EQ(pipe->address, u"pipe.doc");
  EXPECT_EQ(folder->address, u"folder.doc");
  EXPECT_TRUE(fs::is_empty(dir_ / "work/external"));
}

TEST_F(ExternalObjectsTest, AFileHeldByAnotherProgramIsWaitedForOrLeft) {
  Write(dir_ / "pres/held.doc", "held");
  int fd = ::open((dir_ / "pres/held.doc").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // flock binds to the open file, not to the process, so the engine's own open of the same path
  // meets this lock although the test runs in the same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  LinkEngine e;
  EXPECT_TRUE(e.IsFileLocked(Path("pres/held.doc")));
  EXPECT_FALSE(e.IsFileLocked(Path("pres/none.doc")));
  auto held = Link(u"held.doc");
  // Retry while it is still held, then Cancel: the link is broken for now.
  Script()
      .Then(ui::UiStep::Click(kRetry))
      .Then(ui::UiStep::Click(kCancel))
      .Then(ui::UiStep::Click(kBrokenLinkIgnoreId));
  Prepare(e);
  ASSERT_TRUE(Collect(e));
  ExpectScriptUsedUp();
  EXPECT_EQ(held->address, u"held.doc");
  ::close(fd);
  // Closing the only descriptor gives up the lock, so the same path is free again.
  EXPECT_FALSE(e.IsFileLocked(Path("pres/held.doc")));
}

TEST_F(ExternalObjectsTest, AFailedCopyKeepsTheOldAddress) {
  Write(dir_ / "pres/report.doc", "r");
  // Something that is no file takes the copy's name: the copy fails.
  fs::create_directories(dir_ / "work/external/report.doc");
  auto link = Link(u"report.doc");
  // The failure is reported in a box with OK and the run goes on: Collect returns true and the
  // link is left alone.
  Script().Then(ui::UiStep::Click(kOk));
  LinkEngine e;
  Prepare(e);
  ASSERT_TRUE(Collect(e));
  ExpectScriptUsedUp();
  EXPECT_EQ(link->address, u"report.doc") << "no page for a file that was not copied";
  EXPECT_FALSE(fs::exists(dir_ / "work/external/report.doc.html"));
}

// The name holds quotes and tags, which would end the script's string or open markup if written as
// they stand. Percent-encoding turns the double quote into %22 and < into %3C, and the page uses
// textContent, which sets text without parsing it as markup.
TEST_F(ExternalObjectsTest, TheLinkPageShowsAnyNameAsTextOnly) {
  const fs::path page = dir_ / "page.html";
  ASSERT_TRUE(MakeDocumentLinkPage(Utf8ToWide(page.string()), u"a\"b'</script><b>é.doc"));
  const std::string html = Bytes(page);
  EXPECT_NE(html.find("\"a%22b%27%3C%2Fscript%3E%3Cb%3E%C3%A9%2Edoc\""), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("textContent"), std::string::npos);
  EXPECT_FALSE(MakeDocumentLinkPage(Utf8ToWide(page.string()), u"other.doc")) << "an existing page stays";
  EXPECT_EQ(Bytes(page), html);
}

}  // namespace

#include "shared/tests/UiTestSupport.h"
#include "staging/DBrokenLinkDialog.h"

namespace {

class BrokenLinkDialogTest : public uitest::UiTest {};

TEST_F(BrokenLinkDialogTest, ShowsTheLinkUnderTheProductsCaption) {
  Script().Then(platform::ui::UiStep::Click(kBrokenLinkIgnoreId));
  DBrokenLinkDialog dialog;
  dialog.captionText = u"Vandrelite Fenwright";
  dialog.linkText = u"C:\\Docs\\report.doc";
  // Ignore ends the dialog with the OK id, so the caller has to read choice to learn which button
  // it was.
  EXPECT_EQ(dialog.DoModal(), platform::ui::kIdOk);
  EXPECT_EQ(dialog.choice, DBrokenLinkDialog::kIgnore);
  ExpectScriptUsedUp();
  ASSERT_EQ(Script().snapshots.size(), 1u);
  const uitest::Snapshot& shown = Script().snapshots[0];
  EXPECT_EQ(shown.caption, u"Vandrelite Fenwright");
  EXPECT_EQ(shown.texts.at(kBrokenLinkTextId), u"C:\\Docs\\report.doc");
  EXPECT_EQ(shown.PushButtonIds(), (std::vector<int>{kBrokenLinkBrowseId, kBrokenLinkIgnoreId,
                                                     kBrokenLinkIgnoreAllId, platform::ui::kIdCancel}));
  EXPECT_TRUE(shown.Find(kBrokenLinkBrowseId)->isDefault);
  EXPECT_EQ(dialog.largeIcon, 19002);
}

}  // namespace
