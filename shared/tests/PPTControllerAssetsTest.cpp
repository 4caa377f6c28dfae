// The assets folder following the presentation: which files are copied,
// where names from tags may lead, and the save under a new name around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/PptDispatch.h"
#include "shared/TextConversion.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

// Turns a path into the UTF-16 string that the controller and the presentation model take.
std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

// Creates missing parent folders first, so tests can name nested files directly. Binary mode and
// the string's own length keep zero bytes in the content.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every entry below a folder: files with their content, links as "->".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  // A folder that was never created compares equal to an empty one; tests that care about the
  // difference ask fs::exists as well. Empty subfolders leave no entry either.
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = it->path().lexically_relative(root).string();
    // Links must be tested first, because is_regular_file follows them and would record the
    // target's content as if it were a copied file.
    if (it->is_symlink())
      out[rel] = "->";
    else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

// The extension is matched in any letter case, only at the end and only once: "a.pptx.ppt" loses
// ".ppt" and keeps ".pptx". Other extensions stay part of the folder name.
TEST(AssetsFolderOfPath, StripsOnlyATrailingPresentationExtension) {
  const std::pair<const char16_t*, const char16_t*> rows[] = {
      {u"/d/Talk.ppt", u"/d/Talk_assets"},
      {u"/d/Talk.pptx", u"/d/Talk_assets"},
      {u"/d/T.PPT", u"/d/T_assets"},
      {u"/d/T.PpTx", u"/d/T_assets"},
      {u"/a.ppt.d/T.ppt", u"/a.ppt.d/T_assets"},
      {u"/d/a.pptx.ppt", u"/d/a.pptx_assets"},
      {u"/d/Talk.odp", u"/d/Talk.odp_assets"},
      {u"/d/Talk", u"/d/Talk_assets"},
  };
  for (const auto& [path, folder] : rows) EXPECT_EQ(AssetsFolderOfPath(path), folder) << WideToUtf8(path);
}

// Gives each test its own directory tree, a presentation with four slides and a controller that
// knows only the application.
class AssetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::path(FW_TEST_BINARY_DIR) / "assets" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run left behind, since the tests compare whole folder trees.
    fs::remove_all(root_);
    old_ = root_ / "A" / "Talk_assets";
    new_ = root_ / "B" / "Talk2_assets";
    // Only the parent of the new assets folder is made, so that a test can tell whether new_
    // itself was created.
    fs::create_directories(root_ / "B");
    p_ = app_->Add(true);
    for (int i = 1; i <= 4; ++i) p_->AddSlide(i, 1);
  }
  // The handler is global; clearing it here keeps CountLock out of later tests even when an
  // assertion ends a test early.
  void TearDown() override { SetSaveLockHandler(nullptr); }
  // Slides are numbered from 1 but stored from 0, so i must be at least 1.
  std::shared_ptr<pp::Slide> S(int i) { return p_->Slides()[size_t(i - 1)]; }
  // Adds a Flash control with a testdata parameter; its odid tag names the folder below odassets
  // that belongs to it.
  void Smart(int slide, const char16_t* odid) {
    auto shape = S(slide)->AddShape(pp::kOleControl, u"so");
    shape->oleClass = u"QvSwfView";
    shape->movie = u"q.swf?testdata=quiz.xml";
    shape->GetTags().Set(u"_QVSOODID_", odid);
  }
  // The old folder: what the tags below refer to, and what they do not.
  void Fill() {
    // The four slides cover a plain name, a full path from another machine, a file that does not
    // exist and a name that is no file at all. The last two must be passed over without stopping
    // the copy.
    S(1)->GetTags().Set(u"_QVSLNARR_", u"n1.wav");
    S(2)->GetTags().Set(u"_QVSLNARR_", u"C:\\Old place\\n2.wav");  // the name part counts
    S(3)->GetTags().Set(u"_QVSLNARR_", u"missing.wav");
    S(4)->GetTags().Set(u"_QVSLNARR_", u"..");
    p_->CustomProperties().push_back({u"_QVCBAUDFILE_", com::Variant::Text(u"bg.wav"), 4});
    Smart(2, u"od1");
    // Each file's content includes its own name, so mixed-up copies show. The zero byte and 0xFF
    // reveal a copy that stops at a terminator or converts text.
    for (const char* f : {"n1.wav", "n2.wav", "bg.wav", "stray.wav", "xoassets/quiz.xml", "xoassets/data.bin",
                          "xoassets/sub/deep.xml", "odassets/od1/index.html", "odassets/od1/media/clip.swf",
                          "odassets/od2/other.html"})
      Write(old_ / f, std::string("bytes of ") + f + std::string(1, '\0') + "\xff");
    Write(root_ / "secret.txt", "secret");
    // The link has the name of an ordinary data file but leads outside the assets folder, so
    // copying it would carry the secret text along.
    fs::create_symlink(root_ / "secret.txt", old_ / "xoassets" / "link.xml");
  }

  fs::path root_, old_, new_;
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p_;
  // Must stay below app_, because members are initialised in the order of declaration and this one
  // uses it.
  PPTController c_{app_};
};

TEST_F(AssetsTest, OnlyTheReferredFilesAndTheDataFilesAreCopied) {
  Fill();
  Write(new_ / "n1.wav", "an older recording");  // replaced
  Write(new_ / "keep.txt", "kept");              // left alone
  const auto before = Tree(old_);
  // The destination comes first, then the source; the last argument turns the audio files on.
  c_.CarryAssets(W(new_), W(old_), 1);
  auto expected = before;
  // What stays behind: audio no tag names, files in subfolders of xoassets, the link, and the
  // on-demand folder no shape refers to.
  for (const char* gone :
       {"stray.wav", "xoassets/sub/deep.xml", "xoassets/link.xml", "odassets/od2/other.html"})
    expected.erase(gone);
  expected["keep.txt"] = "kept";
  EXPECT_EQ(Tree(new_), expected);
  EXPECT_EQ(Tree(old_), before) << "the old folder stays as it was";
}

TEST_F(AssetsTest, WithoutAudioOrDataOnlyWhatIsThereIsCopied) {
  Fill();
  fs::remove_all(old_ / "xoassets");
  c_.CarryAssets(W(new_), W(old_), 0);
  // No narration, no xoassets folder; on-demand content still goes.
  EXPECT_EQ(Tree(new_), (std::map<std::string, std::string>{
                            {"odassets/od1/index.html", Tree(old_)["odassets/od1/index.html"]},
                            {"odassets/od1/media/clip.swf", Tree(old_)["odassets/od1/media/clip.swf"]}}));
  // Tree() does not list empty folders, so this needs its own check.
  EXPECT_FALSE(fs::exists(new_ / "xoassets"));

  // Folders that differ in letter case only are the same folder.
  fs::remove_all(new_);
  // On a case-sensitive disk a copy would create the folder "a", so its absence shows that the
  // call did nothing.
  c_.CarryAssets(W(root_ / "a" / "talk_ASSETS"), W(old_), 1);
  EXPECT_FALSE(fs::exists(root_ / "a"));
}

// Only the part after the last slash or backslash is used, so "../../n.wav" becomes "/f/n.wav". If
// that part is empty or "..", the result is an empty string instead of the folder itself.
TEST_F(AssetsTest, NamesFromTagsStayInsideTheFolder) {
  const std::pair<const char16_t*, const char16_t*> rows[] = {
      {u"n.wav", u"/f/n.wav"},
      {u"C:\\x\\n.wav", u"/f/n.wav"},
      {u"../../n.wav", u"/f/n.wav"},
      {u"..", u""},
      {u"a/..", u""},
      {u"", u""},
      {u"x/", u""},
  };
  for (const auto& [name, path] : rows) EXPECT_EQ(c_.ResolveAssetPath(name, u"/f"), path) << WideToUtf8(name);
}

// The level shows whether locks and unlocks balance; the call count tells a balanced pair from a
// handler that never ran.
int g_lockLevel = 0, g_lockCalls = 0;
void CountLock(int lock) {
  ++g_lockCalls;
  g_lockLevel += lock ? 1 : -1;
}

// Notes the lock level at the moment the before-save event arrives, which cannot be seen once the
// save has returned. The start value -1 means that no event came.
class LevelSink : public com::DispatchObject {
public:
  LevelSink() : DispatchObject(u"Sink") {
    AddMember(pp::kEventPresentationBeforeSave, u"PresentationBeforeSave", [this](com::CallKind, com::Args&) {
      level = g_lockLevel;
      return com::Variant();
    });
  }
  int level = -1;
};

TEST_F(AssetsTest, SaveAsWithAssetsSavesLockedRestoresAlertsAndCopiesOnlyAfterASave) {
  fs::path deck = root_ / "A" / "Talk.ppt";
  fs::create_directories(deck.parent_path());
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", deck);
  // The copy takes over the permissions of its source, so it is made writable in case the source
  // is not.
  fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write);
  // Replaces the presentation from SetUp with one that has a file, whose name leads to old_ as its
  // assets folder.
  p_ = app_->Open(W(deck), false, true);
  S(1)->GetTags().Set(u"_QVSLNARR_", u"n1.wav");
  Write(old_ / "n1.wav", "narration");
  Write(old_ / "xoassets/quiz.xml", "<quiz/>");
  SetSaveLockHandler(&CountLock);
  auto sink = std::make_shared<LevelSink>();
  app_->Events().Advise(sink);
  // Set to false so that code which simply switches alerts back on afterwards would fail the
  // checks below.
  app_->displayAlerts = false;

  // A save PowerPoint refuses copies nothing and says why.
  p_->FailMember(u"SaveAs", com::E_ACCESSDENIED, u"The disk is full", 1);
  com::ErrorInfo e;
  EXPECT_FALSE(c_.SaveAsWithAssets(W(root_ / "B" / "Talk2.ppt"), 1, 1, 0, 0, &e));
  EXPECT_EQ(e.description, u"The disk is full");
  EXPECT_FALSE(fs::exists(new_));
  EXPECT_FALSE(app_->displayAlerts) << "restored after a failed save";
  EXPECT_EQ(g_lockLevel, 0);

  // Starts the count afresh, so the 2 expected below is one lock and one unlock from this save
  // alone.
  g_lockCalls = 0;
  ASSERT_TRUE(c_.SaveAsWithAssets(W(root_ / "B" / "Talk2.ppt"), 0, 1, 1, 1, &e)) << WideToUtf8(e.description);
  EXPECT_EQ(sink->level, 1) << "the save ran inside the lock";
  EXPECT_EQ(g_lockCalls, 2);
  // The presentation already bears its new name here, so the old assets folder has to be worked
  // out before the save.
  EXPECT_EQ(p_->FullName(), W(root_ / "B" / "Talk2.ppt"));
  EXPECT_FALSE(app_->displayAlerts);
  EXPECT_EQ(Tree(new_), (std::map<std::string, std::string>{{"xoassets/quiz.xml", "<quiz/>"}}))
      << "no audio without the flag";
  // A new application reads the deck from disk, which proves that the tag was written to the file
  // and not just kept in memory.
  auto reread = std::make_shared<pp::Application>()->Open(W(root_ / "B" / "Talk2.ppt"), true, false);
  EXPECT_EQ(reread->Slides()[0]->GetTags().Get(u"_QVSLNARR_"), u"n1.wav");
}

}  // namespace
