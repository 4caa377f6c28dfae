// Display controls placed on a real deck through the stand-in PowerPoint,
// saved into the .ppt, read by the converter and opened again.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "converter/media/MediaExport.h"
#include "converter/reader/ExOleControl.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "platform/flash/FlashPlayer.h"
#include "platform/imaging/Codecs.h"
#include "powerpoint/PowerPoint.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/Settings.h"
#include "shared/ShockwaveFlash.h"
#include "shared/SmartObjectInfo.h"
#include "shared/SwfViewContents.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"
#include "swfview/QvSwfViewCtrl.h"
#include "platform/testing/TestSupport.h"

namespace com = platform::com;
namespace fl = platform::flash;
namespace fs = std::filesystem;
namespace img = platform::imaging;
namespace pp = platform::powerpoint;
using com::Variant;

namespace {

using Bytes = std::vector<uint8_t>;

std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

// A file that can't be opened gives an empty vector and no error, so a missing export shows up as
// a failed comparison in the caller. ReadText inherits this: a missing slide file reads as empty
// text and the searches in it fail.
Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so the
// file is complete on return. An existing file is replaced.
void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Two property reads by number: 2003 on the shape gives the object that also answers ProgID
// further down, and 2004 on that object gives the control itself.
com::DispatchPtr ControlOf(const com::DispatchPtr& shape) {
  return com::GetId(com::GetId(shape, 2003).ToObject(), 2004).ToObject();
}

// Registers the player and the control's module before each test, because the tests create the
// control by its ProgID and then play a movie in it.
class DeckControlsTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // Each test works in a folder of its own name, so decks and exports of different tests don't
    // mix. It is emptied at the start and not at the end, so the files of a run stay until the
    // next one.
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "deckcontrols" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Checked before and after the registration: the second check proves something only if no
    // player was there to begin with.
    EXPECT_FALSE(IsFlashPlayerInstalled());
    ASSERT_TRUE(fl::RegisterPlayerModule(Utf8ToWide(FW_FLASH_PLAYER_MODULE)));
    EXPECT_TRUE(IsFlashPlayerInstalled());
    // The library is loaded at run time and registered through its own export, as a container
    // would find it. The export stores the path the library was loaded from. A failed ASSERT in
    // SetUp keeps the test body from running.
    module_ = dlopen(FW_SWFVIEW_MODULE, RTLD_NOW);
    ASSERT_NE(module_, nullptr) << dlerror();
    auto reg = reinterpret_cast<com::HRESULT (*)()>(dlsym(module_, "DllRegisterServer"));
    ASSERT_EQ(reg(), com::S_OK);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, and then module_ can still be null.
    if (module_) dlclose(module_);
    UiTest::TearDown();
  }
  fs::path dir_;
  void* module_ = nullptr;
};

// Places an inline-data control and a file-data control on slide 1 of the
// deck, saves, and checks what the converter and a second opening see.
void PlaceSaveAndReadBack(const fs::path& source, const fs::path& dir) {
  // Names the deck in each failure message, which matters when the corpus test calls this for
  // several decks. An ASSERT in here ends only this function; the calling test goes on.
  SCOPED_TRACE(source.filename().string());
  const fs::path deck = dir / "Deck.ppt";
  fs::copy_file(source, deck, fs::copy_options::overwrite_existing);
  fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write);  // the corpus is read-only
  fl::SwfMovie m;
  // Size and colour come back in later checks: the converter must report a width of 240, and the
  // emulator test looks for 3366cc on the stage.
  m.width = 240, m.height = 120, m.background = 0x3366CC;
  m.labels = {{"Play", 1}};
  const Bytes movie = fl::WriteSwfMovie(m);
  const fs::path moviePath = dir / "quiz.swf";
  WriteAll(moviePath, movie);
  // The picture the interaction library hands over for the first control.
  img::Image red(8, 4, img::PixelFormat::Rgb32);
  // The top byte FF is alpha. The check after reopening masks it off, so 0xFFCC0000 is compared as
  // 0xCC0000.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) red.SetPixel(x, y, 0xFFCC0000u);
  const fs::path picture = fs::path(NativePath(GetTempFolder())) / "handover.png";
  WriteAll(picture, img::EncodePng(red));
  // Both settings must be in place before the first control is created. Once the two controls are
  // placed the file has to be gone, and the first control has to carry the red picture.
  WriteSmartObjectsSetting(u"FlashControlImage", W(picture));
  WriteSmartObjectsSetting(u"FlashControlImageDelete", u"1");

  // The markup, spaces and ampersand are there to test the encoding: this text travels inside a
  // URL and must come out of the converter unchanged apart from percent-encoding.
  const std::u16string inlineData = u"<XML><q>1 & 2</q></XML>";
  std::u16string urls[2];
  int32_t exObjIds[2] = {0, 0};
  {
    auto app = std::make_shared<pp::Application>();
    auto p = app->Open(W(deck), false, true);
    ASSERT_GE(p->Slides().size(), 1u);
    PPTController c(app);
    app->currentSlide = 1;
    // The deck may already hold shapes. The new ones are appended, so after the save they are
    // found at positions before and before + 1.
    const size_t before = p->Slides()[0]->Shapes().size();
    com::DispatchPtr shapes[2];
    for (int i = 0; i < 2; ++i) {
      // The left edges are 20 and 320 with a width of 240, so the two controls span 20 to 260 and
      // 320 to 560 and don't overlap.
      shapes[i] = c.AddOLEObjectToCurrentSlide(20.f + 300 * i, 40, 240, 120, kSwfViewProgId);
      ASSERT_NE(shapes[i], nullptr);
      EXPECT_TRUE(c.IsFlashControlShape(shapes[i]));
    }
    EXPECT_FALSE(fs::exists(picture)) << "the hand-over is taken and deleted";
    // Inline data, and data long enough to go to a file.
    SmartObjectInfo info;
    info.assetsFolder = c.GetAssetsFolder();
    info.xoAssetsFolder = info.assetsFolder + u"/xoassets";
    info.slideIndex = 1;
    info.movie = W(moviePath);
    info.data = inlineData;
    // The same info object serves both controls, so each URL is built right after its data is set.
    // The short text goes into the first URL itself; with 5000 characters the second URL carries a
    // reference to xodata_001.xml instead.
    urls[0] = u"file://" + info.GetMovieUrl();
    info.data = std::u16string(5000, u'x');
    urls[1] = u"file://" + info.GetMovieUrl();
    EXPECT_NE(UrlDecodeUtf8(urls[1]).find(u"xo-data-ref filename=\"xodata_001.xml\""), std::u16string::npos);
    for (int i = 0; i < 2; ++i) {
      FlashWrapper flash(ControlOf(shapes[i]));
      ASSERT_TRUE(flash.SetMovie(urls[i]));
      ASSERT_TRUE(flash.SetEmbedMovie(true));
      c.SetObjectTagByName(shapes[i], u"_QVSOTYPE_", i ? u"survey" : u"quiz");
      EXPECT_TRUE(c.IsSmartObjectShape(shapes[i]));
    }
    com::ErrorInfo error;
    ASSERT_TRUE(c.SavePresentation(&error)) << WideToUtf8(error.description) << WideToUtf8(error.source);
    ASSERT_EQ(p->Slides()[0]->Shapes().size(), before + 2);
    // The ids are read after the save and kept outside the block, since they are the only link
    // from these shapes to the controls the converter finds. They must be consecutive; on the
    // project's own deck they are 1 and 2.
    for (int i = 0; i < 2; ++i) exObjIds[i] = p->Slides()[0]->Shapes()[before + size_t(i)]->exObjId;
    EXPECT_GT(exObjIds[0], 0);
    EXPECT_EQ(exObjIds[1], exObjIds[0] + 1);
    app->Close(p.get());
  }

  // The converter: both controls, their movies and the inline data's XML.
  {
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(W(deck)), W(out)));
    int controls = 0;
    // The list can hold null entries and media that are not controls, and a corpus deck may bring
    // controls of its own. Only the two ids noted above are counted.
    for (Multimedia* mm : doc.multimedia.Items<Multimedia>()) {
      ExOleControl* control = mm ? mm->GetControl() : nullptr;
      if (!control || (int32_t(control->GetId()) != exObjIds[0] && int32_t(control->GetId()) != exObjIds[1]))
        continue;
      ++controls;
      Export2SWF(*control, &doc);
      ASSERT_TRUE(control->IsExported());
      char name[32];
      // The converter names the file after the control's id, padded to three digits: id 1 gives
      // exobj_001.swf. The bytes must equal the movie written at the start.
      std::snprintf(name, sizeof name, "exobj_%03d.swf", control->GetId());
      EXPECT_EQ(ReadAll(out / name), movie) << name;
      EXPECT_EQ(control->GetWidth(), 240u);
      if (int32_t(control->GetId()) == exObjIds[0]) {
        EXPECT_EQ(control->GetXmlText(), UrlEncodeUtf8(inlineData));
      }
    }
    EXPECT_EQ(controls, 2);
    int refs = 0;
    for (::Slide* s : doc.slides.Items<::Slide>()) {
      if (!s) continue;
      for (::Shape* sh : s->GetShapes().Items<::Shape>())
        if (sh && (int32_t(sh->GetExternalObjectRef()) == exObjIds[0] ||
                   int32_t(sh->GetExternalObjectRef()) == exObjIds[1]))
          ++refs;
    }
    EXPECT_EQ(refs, 2) << "each shape refers to its control";
  }

  // Opened again, with the movie file gone: the controls come back with
  // their movie, embedded bytes, picture and tags.
  fs::remove(moviePath);
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(W(deck), false, true);
  PPTController c(app);
  // Slides are counted from 1 here but smart objects from 0, so slide 1 is Slides()[0] and its
  // controls are 0 and 1. The count also requires that the deck had no smart objects on that slide
  // before.
  ASSERT_EQ(c.CountSmartObjects(1), 2);
  for (int i = 0; i < 2; ++i) {
    com::DispatchPtr shape = c.GetSmartObjectShape(1, i);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(c.GetShapeMovieUrl(shape), urls[i]);
    EXPECT_EQ(com::Get(com::GetId(shape, 2003).ToObject(), u"ProgID").TextValue(), kSwfViewProgId);
    EXPECT_EQ(c.ReadShapeField(shape, i, 1), i ? u"survey" : u"quiz");
    com::OleControl* control = com::AsOleControl(ControlOf(shape));
    ASSERT_NE(control, nullptr);
    Bytes stream;
    // Saving the reopened control into a fresh stream shows what it really holds. As quiz.swf is
    // deleted by now, the movie bytes can only come from the deck.
    control->SaveContents(stream);
    SwfViewContents contents;
    ASSERT_TRUE(ReadSwfViewContents(stream, contents));
    EXPECT_EQ(contents.swf, movie);
    if (i == 0) {
      ASSERT_FALSE(contents.picture.empty()) << "the handed-over picture";
      auto back = img::DecodePng(contents.picture);
      uint32_t px = 0;
      back->GetPixel(1, 1, px);
      EXPECT_EQ(px & 0xFFFFFF, 0xCC0000u);
    }
  }
  // A save without changes keeps the file readable with the same controls.
  ASSERT_TRUE(c.SavePresentation());
  app->Close(p.get());
  // A new Application opens the deck, so the count comes from the saved file and not from objects
  // still in memory.
  auto app2 = std::make_shared<pp::Application>();
  app2->Open(W(deck), false, true);
  PPTController c2(app2);
  EXPECT_EQ(c2.CountSmartObjects(1), 2);
}

// Runs the converter as publishing does; its output folder.
fs::path Convert(const fs::path& deck, const fs::path& dir) {
  const fs::path out = dir / "converted";
  // Clearing the folder keeps output of an earlier conversion from passing for this one's.
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string command = "'" FW_TEST_TREE "/pptconversion/qvconvert' '" + deck.string() + "' '" +
                              out.string() + "' > '" + (dir / "qvconvert.log").string() + "' 2>&1";
  // EXPECT is used because an ASSERT needs a function that returns void. After a failure the
  // folder is still returned, and the log beside the deck holds the converter's messages.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

std::string ReadText(const fs::path& p) {
  Bytes b = ReadAll(p);
  return std::string(b.begin(), b.end());
}

TEST_F(DeckControlsTest, ControlsOnTheProjectsDeckSurviveASaveAndReachTheConverter) {
  // Leaves the saved Deck.ppt in dir_, which the conversion below reads.
  PlaceSaveAndReadBack(fs::path(FW_SOURCE_DIR) / "shared/tests/data/decks/portrait-plain.ppt", dir_);
  // A whole conversion: the movie, and a smart element per control holding
  // the inline data or the text of its data file.
  const fs::path out = Convert(dir_ / "Deck.ppt", dir_);
  // A SWF file starts with 8 bytes of signature, version and length, so more than 8 means there is
  // content after them.
  EXPECT_EQ(ReadAll(out / "exobj_001.swf").size() > 8, true);
  const std::string slide = ReadText(out / "slide_1.xml");
  EXPECT_NE(slide.find("<smart id=\"so000\""), std::string::npos) << slide;
  EXPECT_NE(slide.find("<![CDATA[%3CXML%3E%3Cq%3E1%20%26%202%3C%2Fq%3E%3C%2FXML%3E]]></smart>"),
            std::string::npos)
      << slide;
  // The letter x needs no percent-encoding, so the 5000 characters must appear as they are, in
  // place of the reference the URL carried.
  EXPECT_NE(slide.find("<![CDATA[" + std::string(5000, 'x') + "]]></smart>"), std::string::npos)
      << "the data file's text";
}

TEST_F(DeckControlsTest, ApachePoiReadsTheControlsAndTheirTags) {
  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  PlaceSaveAndReadBack(fs::path(FW_SOURCE_DIR) / "shared/tests/data/decks/portrait-plain.ppt", dir_);
  const fw_test::JavaRun poi = fw_test::PoiRun({FW_SOURCE_DIR "/swfview/tests/tools/PoiControlCheck.java"},
                                               "PoiControlCheck", {(dir_ / "Deck.ppt").string()});
  ASSERT_EQ(poi.rc, 0) << poi.output;
  // The whole output is compared, so an extra control or a missing tag fails as well. The ProgID
  // is spelled out here and has to follow any change of kSwfViewProgId.
  EXPECT_EQ(poi.output,
            "control 1 objid 1 progid Vandrelite.QvSwfViewCtrl.1 tags _QVSOTYPE_=quiz\n"
            "control 1 objid 2 progid Vandrelite.QvSwfViewCtrl.1 tags _QVSOTYPE_=survey\n");
}

TEST_F(DeckControlsTest, TheConvertedControlPlaysInThePlayerEmulator) {
  const fs::path ruffle = fs::path(FW_SOURCE_DIR) / ".cache/ruffle/node_modules/@ruffle-rs/ruffle";
  FW_NEED_TOOL(fs::exists(ruffle) && fw_test::Installed("chromium"),
               "needs Chromium and the player emulator at " << ruffle);
  PlaceSaveAndReadBack(fs::path(FW_SOURCE_DIR) / "shared/tests/data/decks/portrait-plain.ppt", dir_);
  const fs::path out = Convert(dir_ / "Deck.ppt", dir_);
  // The movie's background colour fills its stage.
  const std::string command =
      "python3 '" FW_SOURCE_DIR "/scripts/checks.d/swf_play.py' --swf '" + (out / "exobj_001.swf").string() +
      "' --size 240x120 --point 120,60,3366cc,8 --point 5,5,3366cc,8 > /dev/null 2>&1";
  // The script's output is discarded and only its exit code counts. The points are the centre of
  // the 240 by 120 stage and one near its corner.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(DeckControlsTest, ControlsOnCorpusDecksSurviveASaveAndReachTheConverter) {
  FW_NEED_CORPUS();
  const fs::path corpus = fw_test::CorpusFolder();
  // Decks of several makers: the first few that open.
  int done = 0;
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(corpus))
    if (e.path().extension() == ".ppt") decks.push_back(e.path());
  // Directory order is unspecified; sorting makes each run pick the same decks.
  std::sort(decks.begin(), decks.end());
  for (const fs::path& deck : decks) {
    if (done == 3) break;
    try {
      auto probe = std::make_shared<pp::Application>()->Open(W(deck), true, false);
      // A deck without slides is passed over because the controls go on slide 1. Neither this nor
      // a deck that fails to open counts towards the three.
      if (probe->Slides().empty()) continue;
    } catch (const com::ComError&) {
      continue;
    }
    fs::path dir = dir_ / std::to_string(done);
    fs::create_directories(dir);
    PlaceSaveAndReadBack(deck, dir);
    ++done;
  }
  // Fails when the corpus has fewer than three usable decks, so the test can't pass by checking
  // nothing.
  EXPECT_EQ(done, 3);
}

}  // namespace
