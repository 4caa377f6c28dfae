// The Flash display control over the stand-in player and the stand-in
// PowerPoint: its stream, the embedded movie and its temporary copy, the
// picture (stream, hand-over, snapshot, placeholder), the movie it shows
// with its data, its events, its verb and its module.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/flash/FlashPlayer.h"
#include "platform/imaging/Codecs.h"
#include "platform/registry/Registry.h"
#include "powerpoint/EditControls.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/SwfViewContents.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"
#include "swfview/QvSwfViewCtrl.h"

namespace com = platform::com;
namespace fl = platform::flash;
namespace fs = std::filesystem;
namespace img = platform::imaging;
namespace pp = platform::powerpoint;
using com::Variant;

namespace {

using Bytes = std::vector<uint8_t>;

// The path goes through UTF-8 to UTF-16, the form in which the control takes its text properties.
std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An existing file is truncated, so a second call replaces its content. The temporary stream
// closes at the end of the statement, so the bytes can be read back on the next line.
void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

platform::ui::UiStep Enter() {
  platform::ui::UiStep step;
  step.kind = platform::ui::UiStep::Kind::kEnter;
  return step;
}

// Gives each test its own folder holding a small movie, quiz.swf, and a registered player to show
// it. The helpers reach the control by property name through Dispatch, as a container would, so
// the name lookup is tested along with the behaviour.
class SwfViewTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "swfview" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run would upset the checks that a file exists or is gone, so the
    // folder starts empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fl::SwfMovie m;
    // The background is neither black nor white, the two colours the placeholder is checked for,
    // so one pixel tells the movie's picture from the placeholder.
    m.width = 200, m.height = 100, m.background = 0x204060;
    m.labels = {{"Play", 1}, {"Config", 2}};
    movieBytes_ = fl::WriteSwfMovie(m);
    movie_ = dir_ / "quiz.swf";
    WriteAll(movie_, movieBytes_);
    fl::RegisterPlayerForProcess();
    fl::ClearCallLog();
  }
  void TearDown() override {
    // These calls change state outside the fixture, so without them a factory, script or timer of
    // one test could reach the next.
    com::RegisterProcessFactory(fl::kPlayerProgId, nullptr);
    fl::ClearScripts();
    platform::ui::ResetTimers();
    UiTest::TearDown();
  }
  std::shared_ptr<CQvSwfViewCtrl> Make() { return std::make_shared<CQvSwfViewCtrl>(); }
  void Put(const std::shared_ptr<CQvSwfViewCtrl>& c, const char16_t* name, Variant v) {
    com::Put(std::static_pointer_cast<com::Dispatch>(c), name, std::move(v));
  }
  Variant Get(const std::shared_ptr<CQvSwfViewCtrl>& c, const char16_t* name, com::Args args = {}) {
    return com::Get(std::static_pointer_cast<com::Dispatch>(c), name, std::move(args));
  }
  // Null when the control has no player. The pointer owns nothing, so fetch it again after each
  // CreateControlWindow, which can put a new player in place of the old one.
  fl::Player* PlayerOf(CQvSwfViewCtrl& c) { return dynamic_cast<fl::Player*>(c.Player().Object().get()); }
  fs::path dir_, movie_;
  Bytes movieBytes_;
};

TEST_F(SwfViewTest, TheStreamIsExactlyTheContentsLayout) {
  // The mark FF FE FF announces two-byte characters and the count follows. Up to 254 it fits one
  // byte; FF in its place says that a 16-bit count comes next, low byte first, so 300 (0x012C) is
  // written FF 2C 01.
  struct Row {
    size_t chars;
    Bytes prefix;
  } rows[] = {{0, {0xFF, 0xFE, 0xFF, 0x00}},
              {3, {0xFF, 0xFE, 0xFF, 0x03}},
              {254, {0xFF, 0xFE, 0xFF, 0xFE}},
              {300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}}};
  for (const Row& r : rows) {
    auto c = Make();
    Put(c, u"Movie", Variant::Text(std::u16string(r.chars, u'm')));
    Bytes s;
    ASSERT_EQ(c->SaveContents(s), com::S_OK);
    Bytes expected = r.prefix;
    // Each character takes two bytes, low byte first. The three-character row thus gives 4 + 6
    // bytes, and the two zero 32-bit counts after them bring the stream to 18.
    for (size_t i = 0; i < r.chars; ++i) expected.insert(expected.end(), {'m', 0});
    expected.insert(expected.end(), 8, 0);  // no movie, no picture
    EXPECT_EQ(s, expected) << r.chars;
    EXPECT_FALSE(c->IsModified());
  }
}

TEST_F(SwfViewTest, AnEmbeddedMovieAndThePictureSurviveASaveButOtherPropertiesDoNot) {
  // The query is the percent-encoded form of <q>. It stays encoded in Movie and in the stream, and
  // is decoded only on its way into the player's variable.
  const std::u16string url = u"file://" + W(movie_) + u"?testdata=%3Cq%3E";
  auto c = Make();
  Put(c, u"Movie", Variant::Text(url));
  Put(c, u"ScaleMode", Variant::I4(2));
  EXPECT_TRUE(c->IsModified());
  // Setting EmbedMovie reads the file at once from the path in Movie, so Movie has to be set
  // first.
  Put(c, u"EmbedMovie", Variant::Bool(true));
  ASSERT_TRUE(c->EmbeddedMovie());
  EXPECT_EQ(*c->EmbeddedMovie(), movieBytes_);
  c->SetClientSize(40, 30);
  img::Image canvas(40, 30, img::PixelFormat::Rgb32);
  c->Draw(canvas, 0, 0, 40, 30);  // the placeholder: no picture yet
  Bytes s;
  c->SaveContents(s);

  fs::remove(movie_);  // another computer: the movie file is not there
  auto d = Make();
  ASSERT_EQ(d->LoadContents(s), com::S_OK);
  EXPECT_EQ(Get(d, u"Movie").TextValue(), url);
  // The stream holds just the Movie text, the movie bytes and the picture, so the 2 set above
  // falls back to the default.
  EXPECT_EQ(Get(d, u"ScaleMode").LongValue(), 0);
  ASSERT_FALSE(d->TempMoviePath().empty());
  EXPECT_EQ(ReadAll(NativePath(d->TempMoviePath())), movieBytes_);
  // The name of the copy carries the movie's length in bytes.
  EXPECT_NE(d->TempMoviePath().find(u"sofile_" + Utf8ToWide(std::to_string(movieBytes_.size())) + u".swf"),
            std::u16string::npos);
  // The copy takes the place of the original path, while the query is carried over unchanged.
  EXPECT_EQ(d->ResolveMoviePath(), u"file:///" + d->TempMoviePath() + u"?testdata=%3Cq%3E");
  img::Image view(8, 8, img::PixelFormat::Rgb32);
  d->Draw(view, 0, 0, 8, 8);
  EXPECT_EQ(Get(d, u"Movie").TextValue(), url) << "drawing keeps the Movie as it was";

  // The copy plays with the data of the query.
  d->CreateControlWindow();
  fl::Player* player = PlayerOf(*d);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->Loaded());
  EXPECT_EQ(player->MoviePath(), d->TempMoviePath());
  EXPECT_EQ(player->Variable(u"testdata"), u"<q>");
  EXPECT_EQ(player->CurrentFrame(), 1) << "at the label Play";
  EXPECT_EQ(Get(d, u"MovieLoaded").BoolValue(), com::VARIANT_TRUE);

  // A second load replaces the copy and deletes the first; destruction
  // deletes the second.
  const std::u16string first = d->TempMoviePath();
  d->LoadContents(s);
  EXPECT_FALSE(FileExists(first));
  const std::u16string second = d->TempMoviePath();
  EXPECT_TRUE(FileExists(second));
  // This drops the last reference, so the destructor runs here. The path was copied into second
  // because the control can no longer be asked for it.
  d.reset();
  EXPECT_FALSE(FileExists(second));

  // EmbedMovie FALSE drops the bytes and the copy; the save writes none.
  auto e = Make();
  e->LoadContents(s);
  const std::u16string copy = e->TempMoviePath();
  // Only the bytes and their copy go; the Movie text stays and is still saved, as the last check
  // shows.
  Put(e, u"EmbedMovie", Variant::Bool(false));
  EXPECT_FALSE(FileExists(copy));
  Bytes t;
  e->SaveContents(t);
  SwfViewContents back;
  ASSERT_TRUE(ReadSwfViewContents(t, back));
  EXPECT_TRUE(back.swf.empty());
  EXPECT_EQ(back.movie.text, url);
}

TEST_F(SwfViewTest, EmbeddingAMissingFileTellsTheUserAndKeepsTheOldBytes) {
  auto c = Make();
  Put(c, u"Movie", Variant::Text(W(movie_)));
  Put(c, u"EmbedMovie", Variant::Bool(true));
  // The file changes while EmbedMovie is already true. Setting it to true again must read the file
  // anew and not be skipped as an unchanged value.
  WriteAll(movie_, {'F', 'W', 'S', 1});
  Put(c, u"EmbedMovie", Variant::Bool(true));
  EXPECT_EQ(*c->EmbeddedMovie(), (Bytes{'F', 'W', 'S', 1})) << "read again";
  // The message box opens inside the Put of EmbedMovie, so its answer has to be queued beforehand.
  Script().Then(Enter());
  Put(c, u"Movie", Variant::Text(W(dir_ / "gone.swf")));
  Put(c, u"EmbedMovie", Variant::Bool(true));
  ASSERT_EQ(Script().snapshots.size(), 1u);
  EXPECT_EQ(Script().snapshots[0].texts[platform::ui::kMessageBoxTextId],
            u"The object can not be embedded!\nPlease check if the file exists and is not read-only.");
  // Movie now names the missing file, but the embedded bytes are still the four read before the
  // failure.
  EXPECT_EQ(*c->EmbeddedMovie(), (Bytes{'F', 'W', 'S', 1}));
  ExpectScriptUsedUp();
}

TEST_F(SwfViewTest, StreamsThatLieAreRefused) {
  Bytes good;
  {
    auto c = Make();
    Put(c, u"Movie", Variant::Text(u"m.swf"));
    Put(c, u"EmbedMovie", Variant::Bool(false));
    c->SaveContents(good);
  }
  // Each row breaks one length. In the second, FF and then FFFF lead on to a 32-bit count of
  // 0x7FFFFFFF characters, with only two bytes behind it. The third claims 0xFFFFFFFF movie bytes
  // with four left, the fourth 16 picture bytes with two left, and the last has one byte where a
  // four-byte count belongs.
  struct Row {
    const char* what;
    Bytes bytes;
  } rows[] = {
      {"empty", {}},
      {"string longer than the stream", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
      {"movie count beyond the end", {0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"picture count beyond the end", {0xFF, 0xFE, 0xFF, 0x00, 0, 0, 0, 0, 0x10, 0, 0, 0, 1, 2}},
      {"cut before the picture count", {0xFF, 0xFE, 0xFF, 0x00, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    // A fresh control for each row, so bytes or a copy found after the refusal can only come from
    // that row's stream.
    auto c = Make();
    EXPECT_EQ(c->LoadContents(r.bytes), com::E_FAIL) << r.what;
    EXPECT_FALSE(c->EmbeddedMovie()) << r.what;
    EXPECT_TRUE(c->TempMoviePath().empty()) << r.what;
  }
  // A picture that does not decode: no picture, and the stream still loads.
  Bytes bad = {0xFF, 0xFE, 0xFF, 0x00, 0, 0, 0, 0, 3, 0, 0, 0, 'P', 'N', 'G'};
  auto c = Make();
  EXPECT_EQ(c->LoadContents(bad), com::S_OK);
  EXPECT_EQ(c->Picture(), nullptr);
  // The 8-bit form is read and written back wide.
  Bytes narrow = {3, 'a', '.', 'b', 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(c->LoadContents(narrow), com::S_OK);
  Bytes wide;
  c->SaveContents(wide);
  EXPECT_EQ(wide, (Bytes{0xFF, 0xFE, 0xFF, 3, 'a', 0, '.', 0, 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SwfViewTest, TheSnapshotIsTakenOnceAfterTheWindowOfALoadedControlAppears) {
  auto c = Make();
  Put(c, u"Movie", Variant::Text(W(movie_)));
  // The save and load matter: a control whose Movie was merely put creates its window without a
  // movie, and there would be nothing to capture.
  Bytes s;
  c->SaveContents(s);
  auto d = Make();
  d->LoadContents(s);
  d->SetClientSize(16, 8);
  d->CreateControlWindow();
  EXPECT_TRUE(d->SnapshotPending());
  // The clock is simulated, so nothing waits. The snapshot is due 1000 ms after the window
  // appears: at 999 there is no picture yet, and one more millisecond brings it.
  platform::ui::AdvanceClock(999);
  EXPECT_EQ(d->Picture(), nullptr);
  platform::ui::AdvanceClock(1);
  ASSERT_NE(d->Picture(), nullptr);
  EXPECT_FALSE(d->SnapshotPending());
  // The picture has the client size set above, not the movie's own 200 x 100.
  EXPECT_EQ(d->Picture()->Width(), 16);
  EXPECT_EQ(d->Picture()->Height(), 8);
  uint32_t px = 0;
  d->Picture()->GetPixel(5, 5, px);
  // The mask drops the top byte, which is not part of the colour.
  EXPECT_EQ(px & 0xFFFFFF, 0x204060u) << "the movie's background";
  // The capture passes through a file in the work folder, which must not stay behind once the
  // picture is in memory.
  for (const auto& e : fs::directory_iterator(NativePath(GetWorkFolder())))
    EXPECT_EQ(e.path().filename().string().find("soimg_capt"), std::string::npos) << "the capture file is gone";

  // The picture is saved, loaded, and drawn stretched; ChangePreview drops it.
  Bytes t;
  d->SaveContents(t);
  auto e = Make();
  e->LoadContents(t);
  ASSERT_NE(e->Picture(), nullptr);
  img::Image canvas(32, 16, img::PixelFormat::Rgb32);
  e->Draw(canvas, 0, 0, 32, 16);
  // The saved picture is 16 x 8 and the canvas 32 x 16. The far corner has the movie's colour only
  // if the picture is stretched over the whole canvas.
  canvas.GetPixel(31, 15, px);
  EXPECT_EQ(px & 0xFFFFFF, 0x204060u);
  com::Call(std::static_pointer_cast<com::Dispatch>(e), u"ChangePreview");
  EXPECT_EQ(e->Picture(), nullptr);
  e->Draw(canvas, 0, 0, 32, 16);
  // On a 32 x 16 canvas the diagonal runs along y = x / 2, so (8, 4) lies on it and (8, 2) beside
  // it.
  canvas.GetPixel(8, 4, px);
  EXPECT_EQ(px & 0xFFFFFF, 0u) << "the placeholder's diagonal";
  canvas.GetPixel(8, 2, px);
  EXPECT_EQ(px & 0xFFFFFF, 0xFFFFFFu) << "the placeholder's white";
}

TEST_F(SwfViewTest, AHandedOverPictureIsTakenOnceAndDeletedOnlyInsideTheTemporaryFolder) {
  img::Image red(4, 4, img::PixelFormat::Rgb32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red.SetPixel(x, y, 0xFFFF0000u);
  const Bytes png = img::EncodePng(red);
  const fs::path inside = fs::path(NativePath(GetTempFolder())) / "handover.png";
  const fs::path outside = dir_ / "handover.png";
  // The file is deleted only if the flag reads as true, in any case or as 1, and the file lies in
  // the temporary folder. "yes" does not count as true, and the file outside stays although its
  // flag is true.
  struct Row {
    fs::path file;
    const char16_t* del;
    bool deleted;
  } rows[] = {{inside, u"TRUE", true}, {inside, u"1", true},       {inside, u"yes", false},
              {outside, u"true", false}, {inside, u"false", false}};
  for (const Row& r : rows) {
    WriteAll(r.file, png);
    WriteSmartObjectsSetting(u"FlashControlImage", W(r.file));
    WriteSmartObjectsSetting(u"FlashControlImageDelete", r.del);
    // The control has neither a stream nor a window; its first Draw alone picks up the handed-over
    // file.
    auto c = Make();
    img::Image canvas(4, 4, img::PixelFormat::Rgb32);
    c->Draw(canvas, 0, 0, 4, 4);
    ASSERT_NE(c->Picture(), nullptr) << r.file << WideToUtf8(r.del);
    EXPECT_EQ(fs::exists(r.file), !r.deleted) << r.file << WideToUtf8(r.del);
    // Both settings are reset even when the file is kept, so the next control cannot take the same
    // picture.
    EXPECT_EQ(ReadSmartObjectsSetting(u"FlashControlImage"), u"");
    EXPECT_EQ(ReadSmartObjectsSetting(u"FlashControlImageDelete"), u"false");
    // In the rows that keep the file it still exists at this point, so the missing picture is due
    // to the cleared setting and not to a missing file.
    auto next = Make();
    next->Draw(canvas, 0, 0, 4, 4);
    EXPECT_EQ(next->Picture(), nullptr) << "taken once";
    // Clears away a kept file before the next row; if the control has already deleted it, this
    // does nothing.
    fs::remove(r.file);
  }
}

TEST_F(SwfViewTest, ThePlayerGetsTheMovieItsDataAndTheStoredProperties) {
  // An interaction in a presentation whose data lies in xoassets.
  const fs::path deck = dir_ / "Deck.ppt";
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "shared/tests/data/decks/portrait-plain.ppt", deck);
  pp::RegisterApplicationClass();
  auto app = pp::TheApplication();
  auto presentation = app->Open(W(deck), false, true);
  // The data folder stands beside the presentation and takes its name: Deck.ppt leads to
  // Deck_assets/xoassets.
  fs::create_directories(dir_ / "Deck_assets" / "xoassets");
  std::ofstream(dir_ / "Deck_assets" / "xoassets" / "xodata_001.xml") << "<quiz/>";
  // From xoassets, ../../secret.xml leads exactly here. The file exists, so the second row gets no
  // testdata because the reference leaves the folder, not because nothing was found.
  std::ofstream(dir_ / "secret.xml") << "secret";

  // The first row decodes to an xo-data-ref element, which is replaced by the content of the file
  // it names. In the third, all that follows "testdata=" belongs to the data, even the plain &d=e,
  // and decoding comes after that cut.
  struct Row {
    std::u16string data;  // as the Movie carries it
    const char16_t* seen;  // testdata as the movie gets it; null: never set
  } rows[] = {
      {u"%3CXML%3E%3Cxo-data-ref%20filename%3D%22xodata_001.xml%22%20%2F%3E%3C%2FXML%3E", u"<quiz/>"},
      {u"%3CXML%3E%3Cxo-data-ref%20filename%3D%22..%2F..%2Fsecret.xml%22%2F%3E%3C%2FXML%3E", nullptr},
      {u"a%26b%3Dc&d=e", u"a&b=c&d=e"},
      {u"", nullptr},
  };
  for (const Row& r : rows) {
    auto c = Make();
    Put(c, u"Movie", Variant::Text(u"file://" + W(movie_) + (r.data.empty() ? u"" : u"?testdata=" + r.data)));
    Put(c, u"ScaleMode", Variant::I4(2));
    Bytes s;
    c->SaveContents(s);
    auto d = Make();
    d->LoadContents(s);
    // Cleared just before the window is made, so that the last entry checked below comes from this
    // window.
    fl::ClearCallLog();
    d->CreateControlWindow();
    fl::Player* p = PlayerOf(*d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->MovieUrl(), W(movie_)) << "the path alone";
    EXPECT_EQ(p->HasVariable(u"testdata"), r.seen != nullptr) << WideToUtf8(r.data);
    // A null pointer means the variable must not be set at all, so there is no text to compare.
    if (r.seen) {
      EXPECT_EQ(p->Variable(u"testdata"), r.seen);
    }
    // These variables are set in every row, also where the movie gets no testdata.
    EXPECT_EQ(p->Variable(u"xoData.xoAssetsPath"), W(dir_ / "Deck_assets" / "xoassets"));
    EXPECT_EQ(p->Variable(u"xoGotoPassIndex"), u"-1");
    EXPECT_EQ(p->Variable(u"xoData.xoIsRequired"), u"false");
    EXPECT_EQ(p->Property(120), Variant::I4(0)) << "ScaleMode is not kept in the stream";
    EXPECT_EQ(p->Property(137), Variant::Text(u"ShowAll"));
    EXPECT_EQ(p->Property(106), Variant::Bool(false)) << "Loop";
    EXPECT_EQ(fl::CallLog().back(), u"WMode=Window") << "the properties come last";
  }
  app->Close(presentation.get());
}

TEST_F(SwfViewTest, CallsReachThePlayerAndItsFailuresStayInside) {
  auto c = Make();
  // Before the window: no player; nothing fails, nothing is answered.
  Put(c, u"FlashVars", Variant::Text(u"a=1"));
  EXPECT_EQ(Get(c, u"FlashVars").TextValue(), u"");
  EXPECT_EQ(com::Call(std::static_pointer_cast<com::Dispatch>(c), u"GetVariable", {Variant::Text(u"x")}).TextValue(), u"");
  com::Call(std::static_pointer_cast<com::Dispatch>(c), u"TGotoLabel", {Variant::Text(u"/"), Variant::Text(u"Play")});
  com::Call(std::static_pointer_cast<com::Dispatch>(c), u"SetVariable", {Variant::Text(u"x"), Variant::Text(u"1")});
  // InvokeName returns the result code, so the failure can be compared here. Unlike GetVariable,
  // which answers with an empty text, TGetProperty reports the missing player.
  EXPECT_EQ(com::InvokeName(std::static_pointer_cast<com::Dispatch>(c), u"TGetProperty", com::CallKind::Method,
                            {Variant::Text(u"/"), Variant::I4(1)}),
            com::E_POINTER) << "the property calls raise";

  // A control never saved or loaded plays the Movie of its property bag only.
  Put(c, u"Movie", Variant::Text(W(movie_)));
  c->CreateControlWindow();
  fl::Player* p = PlayerOf(*c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->MovieUrl(), u"");
  // Holding the old player keeps it alive, so the new one cannot land at the same address and the
  // comparison below means what it says.
  com::DispatchPtr first = c->Player().Object();
  // This hands over the movie that the next window plays, which setting the Movie property did not
  // do.
  c->SetExchangedMovie(W(movie_));
  c->CreateControlWindow();
  ASSERT_NE(c->Player().Object(), first) << "a new player window";
  // The earlier pointer still refers to the old player.
  p = PlayerOf(*c);
  EXPECT_TRUE(p->Loaded());
  auto d = std::static_pointer_cast<com::Dispatch>(c);
  com::Call(d, u"TGotoLabel", {Variant::Text(u"/"), Variant::Text(u"Config")});
  EXPECT_EQ(p->CurrentFrame(), 2);
  com::Call(d, u"TGotoLabel", {Variant::Text(u"/"), Variant::Text(u"Nowhere")});  // swallowed
  com::Call(d, u"SetVariable", {Variant::Text(u"v"), Variant::Text(u"1")});
  EXPECT_EQ(com::Call(d, u"GetVariable", {Variant::Text(u"v")}).TextValue(), u"1");
  EXPECT_EQ(com::Call(d, u"GetVariable", {Variant::Text(u"unknown")}).TextValue(), u"") << "never <garbage_value>";
  Put(c, u"FlashVars", Variant::Text(u"a=1"));
  EXPECT_EQ(Get(c, u"FlashVars").TextValue(), u"a=1");
  // The value goes in as a number and comes back as text.
  com::Call(d, u"TSetProperty", {Variant::Text(u"/"), Variant::I4(2), Variant::I4(7)});
  EXPECT_EQ(com::Call(d, u"TGetProperty", {Variant::Text(u"/"), Variant::I4(2)}).TextValue(), u"7");

  // FSCommand: MsgBox (any case) shows its text; every command is raised.
  struct Sink : com::DispatchObject {
    Sink() : DispatchObject(u"Sink") {
      AddMember(1, u"FSCommand", [this](com::CallKind, com::Args& a) {
        got.push_back(TextArg(a, 0) + u"|" + TextArg(a, 1));
        return Variant();
      });
      AddMember(2, u"FSConfigure", [this](com::CallKind, com::Args&) {
        got.push_back(u"configure");
        return Variant();
      });
    }
    std::vector<std::u16string> got;
  };
  auto sink = std::make_shared<Sink>();
  c->EventPoint().Advise(sink);
  Script().Then(Enter());
  p->SendFSCommand(u"msgbox", u"Hello");
  p->SendFSCommand(u"quit", u"");
  // The command arrives as the movie sent it, in lower case, although the control matched it as
  // MsgBox. The single snapshot below shows that quit opened no box.
  EXPECT_EQ(sink->got, (std::vector<std::u16string>{u"msgbox|Hello", u"quit|"}));
  ASSERT_EQ(Script().snapshots.size(), 1u);
  EXPECT_EQ(Script().snapshots[0].texts[platform::ui::kMessageBoxTextId], u"Hello");
  ExpectScriptUsedUp();
}

TEST_F(SwfViewTest, ConfigureOpensTheCoresEditorWhenItIsThere) {
  // This folder is never created, so there is no core to load.
  WriteAddInSetting(u"InstallPath", W(dir_ / "no-install"));
  // The settings are cached, so a path written without this reset might not be seen by the next
  // DoVerb.
  ResetSettingsCaches();
  auto c = Make();
  EXPECT_EQ(c->DoVerb(0), com::S_OK) << "silent without the core";
  // The empty u"" in front turns the macro's narrow literal into a UTF-16 one when the two are
  // joined.
  WriteAddInSetting(u"InstallPath", u"" FW_SWFVIEW_TEST_TREE);
  ResetSettingsCaches();
  EXPECT_EQ(c->DoVerb(0), com::S_OK);
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so a non-null result proves
  // that DoVerb loaded it.
  void* hub = dlopen(FW_SWFVIEW_TEST_TREE "/bin/QvHub.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(hub, nullptr);
  auto starts = reinterpret_cast<int (*)()>(dlsym(hub, "TestHubStarts"));
  EXPECT_EQ(starts(), 1);
  dlclose(hub);
}

// The verb list names "Configure" as verb 0; the container's double click
// on a control shape runs it (an ordinary shape has no verb), and the
// properties verb shows the one page.
TEST_F(SwfViewTest, ConfigureIsTheVerbADoubleClickOnTheShapeRuns) {
  auto c = Make();
  EXPECT_EQ(c->Verbs(), (std::vector<com::OleVerb>{{0, u"Configure"}}));
  // The same value as the decimal 131473 that the module writes to the registry under MiscStatus.
  EXPECT_EQ(c->MiscStatus(), 0x20191u);
  WriteAddInSetting(u"InstallPath", u"" FW_SWFVIEW_TEST_TREE);
  ResetSettingsCaches();
  void* hub = dlopen(FW_SWFVIEW_TEST_TREE "/bin/QvHub.so", RTLD_NOW);
  ASSERT_NE(hub, nullptr) << dlerror();
  auto starts = reinterpret_cast<int (*)()>(dlsym(hub, "TestHubStarts"));
  // The counter lives in the library and may already have counted starts from another test, so
  // only the difference is checked.
  const int before = starts();

  auto app = std::make_shared<pp::Application>();
  auto deck = app->Add(true);
  auto slide = deck->AddSlide(1, 12);
  auto text = slide->AddShape(pp::kAutoShape, u"box");
  auto control = slide->AddShape(pp::kOleControl, u"quiz");
  control->control = c;
  EXPECT_EQ(pp::DoubleClickShape(*text), com::S_FALSE);
  EXPECT_EQ(starts(), before);
  EXPECT_EQ(pp::DoubleClickShape(*control), com::S_OK);
  EXPECT_EQ(starts(), before + 1) << "the core's editor was asked for";
  // Verb 1 is not in the list and is refused.
  EXPECT_EQ(c->DoVerb(1), com::E_NOTIMPL);
  dlclose(hub);
}

// Dialog 200 in its frame: the wrapper's name, the movie with its size and
// every display property the control keeps, as they stand.
TEST_F(SwfViewTest, ThePropertyPageShowsTheMovieItsSizeAndTheStoredProperties) {
  auto c = Make();
  Put(c, u"Movie", Variant::Text(W(movie_) + u"?testdata=1"));
  Put(c, u"Loop", Variant::Bool(true));
  Put(c, u"Quality2", Variant::Text(u"Low"));
  // The dialog's controls can be read only while it is open, so their texts are copied out and
  // checked after DoVerb returns.
  std::vector<std::u16string> items;
  std::u16string movie, size, wrapper, tab, apply;
  auto driver = std::make_unique<uitest::ActDriver>();
  // The reference is taken before the driver moves into scope. The object itself stays where it
  // is, so acts is valid until scope ends.
  uitest::ActDriver& acts = *driver;
  platform::ui::ScopedDriver scope(std::move(driver));
  // Queued before DoVerb, which runs the dialog and returns only after the OK click given back
  // here.
  acts.Do([&](platform::ui::Dialog& d) {
    EXPECT_EQ(d.Text(), u"QvSwfView Control Properties");
    tab = d.Get<platform::ui::TabControl>(CQvSwfViewPropFrame::kTabsId)->tabs.at(0);
    apply = d.Find(CQvSwfViewPropFrame::kApplyId)->IsEnabled() ? u"enabled" : u"disabled";
    movie = d.FindDeep(CQvSwfViewPropPage::kMovieId)->Text();
    size = d.FindDeep(CQvSwfViewPropPage::kSizeId)->Text();
    wrapper = d.FindDeep(CQvSwfViewPropPage::kWrapperTextId)->Text();
    auto* list = dynamic_cast<platform::ui::ListControl*>(d.FindDeep(CQvSwfViewPropPage::kPropertiesId));
    // If the list is missing or of another type the cast gives null and nothing is collected; the
    // count of 19 then fails.
    for (int i = 0; list && i < list->Count(); ++i) items.push_back(list->ItemAt(i)->text);
    return platform::ui::UiStep::Click(platform::ui::kIdOk);
  });
  EXPECT_EQ(c->DoVerb(com::kVerbProperties), com::S_OK);
  EXPECT_EQ(acts.names, (std::vector<std::u16string>{u"Properties"}));
  EXPECT_EQ(tab, u"General");
  EXPECT_EQ(apply, u"disabled");
  EXPECT_EQ(wrapper, u"Vandrelite Flash Wrapper");
  EXPECT_EQ(movie, W(movie_) + u"?testdata=1");
  // The size is read from the file although Movie ends in a query, so the query is cut off before
  // the file is opened.
  EXPECT_EQ(size, u"200 x 100");
  // Must stop the test on failure, as the indexes below reach up to 18.
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items[0], u"AlignMode: 0");
  EXPECT_EQ(items[1], u"BackgroundColor: -1");
  // Not set by this test, so true is the default.
  EXPECT_EQ(items[5], u"EmbedMovie: true");
  EXPECT_EQ(items[7], u"Loop: true");
  EXPECT_EQ(items[12], u"Quality2: Low");
  EXPECT_EQ(items[18], u"FlashVars: ");

  // A movie that cannot be read has no size.
  Put(c, u"Movie", Variant::Text(W(dir_ / "gone.swf")));
  CQvSwfViewPropPage page(*c, nullptr);
  page.Create();
  EXPECT_EQ(page.Text(), u"General");
  EXPECT_EQ(page.GetItemText(CQvSwfViewPropPage::kSizeId), u"");
  EXPECT_EQ(page.GetItemText(CQvSwfViewPropPage::kMovieId), W(dir_ / "gone.swf"));
}

TEST_F(SwfViewTest, TheModuleRegistersTheControlAndHandsItOut) {
  void* module = dlopen(FW_SWFVIEW_MODULE, RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<com::HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  auto unreg = reinterpret_cast<com::HRESULT (*)()>(dlsym(module, "DllUnregisterServer"));
  auto canUnload = reinterpret_cast<com::HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
  ASSERT_TRUE(reg && unreg && canUnload);
  ASSERT_EQ(reg(), com::S_OK);
  EXPECT_EQ(com::ModuleOfClassId(com::ClassIdOfProgId(kSwfViewProgId)), Utf8ToWide(FW_SWFVIEW_MODULE));
  // What a container reads before it makes one: the content's
  // miscellaneous status and the verb for its menu.
  const std::u16string cls = std::u16string(u"Software\\Classes\\CLSID\\") + kSwfViewClsid;
  auto value = [&](const std::u16string& key) {
    auto v = platform::registry::ReadValue(platform::registry::Hive::LocalMachine, cls + key, u"");
    // Tells a missing entry from an empty one: Insertable below has to exist with an empty value.
    return v ? v->text : u"(none)";
  };
  EXPECT_EQ(value(u"\\MiscStatus\\1"), u"131473");
  EXPECT_EQ(value(u"\\Verb\\0"), u"Configure,0,2");
  EXPECT_EQ(value(u"\\Insertable"), u"");
  {
    com::DispatchPtr control;
    ASSERT_EQ(com::CreateObject(kSwfViewProgId, control), com::S_OK);
    EXPECT_EQ(control->ClassName(), u"QvSwfView");
    EXPECT_NE(com::AsOleControl(control), nullptr);
    EXPECT_EQ(canUnload(), com::S_FALSE);
  }
  EXPECT_EQ(canUnload(), com::S_OK);
  EXPECT_EQ(unreg(), com::S_OK);
  EXPECT_EQ(com::ClassIdOfProgId(kSwfViewProgId), kSwfViewClsid) << "the entries stay";
  dlclose(module);
}

}  // namespace
