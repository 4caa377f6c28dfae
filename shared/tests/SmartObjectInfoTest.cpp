// The smart-object record: movie addresses, data files and references, and
// the movie variables, over a player object of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "shared/Encoding.h"
#include "shared/ShockwaveFlash.h"
#include "shared/SmartObjectInfo.h"
#include "shared/TextConversion.h"

namespace com = platform::com;
namespace fs = std::filesystem;
using com::Variant;

namespace {

// Keeps variables; records loads and label jumps; fails every call when
// told to.
class VariablePlayer : public com::DispatchObject {
public:
  // Registers the members by number and name, as the flash wrapper calls them. The handlers
  // capture this, so they are valid only while the object lives. Each one runs Check first, so a
  // broken player records nothing.
  VariablePlayer() : DispatchObject(u"ShockwaveFlash") {
    AddMember(102, u"Movie", [this](com::CallKind kind, com::Args& a) {
      Check();
      // Only assignments are logged; reading the property leaves no trace and returns an empty
      // value.
      if (kind == com::CallKind::PropertyPut) log.push_back(u"movie " + TextArg(a, 0));
      return Variant();
    });
    AddMember(144, u"TGotoLabel", [this](com::CallKind, com::Args& a) {
      Check();
      // The label is the second argument, after the target.
      log.push_back(u"goto " + TextArg(a, 1));
      return Variant();
    });
    AddMember(151, u"SetVariable", [this](com::CallKind, com::Args& a) {
      Check();
      vars[TextArg(a, 0)] = TextArg(a, 1);
      log.push_back(u"set " + TextArg(a, 0));
      return Variant();
    });
    AddMember(152, u"GetVariable", [this](com::CallKind, com::Args& a) {
      Check();
      auto it = vars.find(TextArg(a, 0));
      // A variable that was never set reads as empty text instead of failing.
      return Variant::Text(it == vars.end() ? u"" : it->second);
    });
  }
  // Throws the error that a failing control would raise, so the tests can see whether callers let
  // it through.
  void Check() {
    if (broken) throw com::ComError(com::E_FAIL, u"broken");
  }
  std::map<std::u16string, std::u16string> vars;
  // Keeps the calls in the order they came, which the movie test compares entry by entry.
  std::vector<std::u16string> log;
  bool broken = false;
};

// Returns the file's bytes unchanged; binary mode keeps "\r\n" visible on every platform. A file
// that cannot be opened gives empty text, so an empty result does not prove that it exists.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SmartInfoTest : public ::testing::Test {
protected:
  // Gives the test an empty folder of its own and points the record at it. The assets folders are
  // named but not created, so the tests that save data also show that saving creates them. There
  // is no TearDown, so the files remain until the next run.
  void SetUp() override {
    root_ = fs::path(FW_TEST_BINARY_DIR) / "smartinfo" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    fs::create_directories(root_);
    info_.smartObjectsFolder = u"/so";
    info_.assetsFolder = Utf8ToWide((root_ / "deck_assets").string());
    info_.xoAssetsFolder = info_.assetsFolder + u"/xoassets";
  }
  // The same folder as info_.xoAssetsFolder, as a path for direct access to the files.
  fs::path Xo() const { return root_ / "deck_assets" / "xoassets"; }
  fs::path root_;
  SmartObjectInfo info_;
};

TEST_F(SmartInfoTest, MovieAddressesParse) {
  struct Row {
    const char16_t* url;
    const char16_t* movie;
    const char16_t* data;
  } rows[] = {
      {u"/so/Interactions Library/quizzes/a.swf?testdata=%3Cq%3E", u"quizzes/a.swf", u"<q>"},
      {u"File:///so/Interactions Library/q.swf?testdata=1", u"q.swf", u"1"},
      {u"file:////so/Interactions Library/q.swf?testdata=1", u"q.swf", u"1"},
      {u"file:///other/q.swf?testdata=1", u"/other/q.swf", u"1"},
      {u"/so\\Interactions Library\\b\\q.swf", u"b/q.swf", u""},
      {u"/elsewhere/m.swf?x=1&testdata=a&b=c%26d=e", u"/elsewhere/m.swf?x=1", u"a&b=c&d=e"},
      {u"/elsewhere/m.swf?testdata=", u"/elsewhere/m.swf", u""},
      {u"m.swf?TESTDATA=1", u"m.swf?TESTDATA=1", u""},
  };
  for (const Row& r : rows) {
    // One record serves all rows, so a row without data also shows that the data before it is
    // cleared. The library folder is cut from the movie's address, and everything after
    // "testdata=" counts as data, even a further "&": "a&b=c%26d=e" becomes "a&b=c&d=e". The
    // parameter name must be in lower case.
    info_.ParseMovieUrl(r.url);
    EXPECT_EQ(info_.movie, r.movie) << WideToUtf8(r.url);
    EXPECT_EQ(info_.data, r.data) << WideToUtf8(r.url);
  }
}

TEST_F(SmartInfoTest, ShortDataStaysInTheAddressLongDataGoesToAFile) {
  info_.movie = u"quizzes/a.swf";
  info_.slideIndex = 3;
  struct Row {
    std::u16string data;
    std::u16string url;  // empty: a reference
  } rows[] = {
      {u"", u"/so/Interactions Library/quizzes/a.swf"},
      {u"a&b=c", u"/so/Interactions Library/quizzes/a.swf?testdata=a%26b%3Dc"},
      {std::u16string(4096, u'x'), u"/so/Interactions Library/quizzes/a.swf?testdata=" + std::u16string(4096, u'x')},
      {std::u16string(4097, u'x'), u""},
  };
  // The limit is 4,096 characters of data: that many stay in the address, and one more goes to a
  // file. The long row must come last, because the rows before it expect dataFileName to be empty.
  for (const Row& r : rows) {
    info_.data = r.data;
    std::u16string url = info_.GetMovieUrl();
    if (!r.url.empty()) {
      EXPECT_EQ(url, r.url) << r.data.size();
      EXPECT_EQ(info_.dataFileName, u"");
      // A fresh record does the parsing, so the data can only have come from the address.
      SmartObjectInfo back;
      back.smartObjectsFolder = u"/so";
      back.ParseMovieUrl(url);
      EXPECT_EQ(back.data, r.data);
      continue;
    }
    // Slide 3 gives the number 003 in the name, and the address now carries a small XML reference
    // in place of the 4,097 characters.
    EXPECT_EQ(info_.dataFileName, u"xodata_003.xml");
    EXPECT_EQ(url, u"/so/Interactions Library/quizzes/a.swf?testdata=" +
                       UrlEncodeUtf8(u"<XML><xo-data-ref filename=\"xodata_003.xml\" /></XML>"));
    EXPECT_EQ(Read(Xo() / "xodata_003.xml"), std::string(4097, 'x'));
    // Read back through the address, as a control or the converter would.
    SmartObjectInfo back;
    // Both folders are needed: one to recognise the library address, the other to find the data
    // file.
    back.smartObjectsFolder = u"/so";
    back.xoAssetsFolder = info_.xoAssetsFolder;
    back.ParseMovieUrl(url);
    // Must follow ParseMovieUrl, which supplies the reference that names the file to load.
    back.LoadDataFile();
    EXPECT_EQ(back.data, r.data);
    EXPECT_EQ(back.dataFileName, u"xodata_003.xml");
  }
}

TEST_F(SmartInfoTest, DataFilesAreNamedOncePerRecordAndNumberedWhenTaken) {
  info_.data = u"line1\nline2";
  info_.SaveDataFile();
  // The slide index is still -1, and padding it to three places, sign included, gives "-01".
  EXPECT_EQ(info_.dataFileName, u"xodata_-01.xml") << "no slide yet";
  // Line feeds are written to the file as carriage return and line feed.
  EXPECT_EQ(Read(Xo() / "xodata_-01.xml"), "line1\r\nline2");
  EXPECT_EQ(info_.dataReference, u"<XML><xo-data-ref filename=\"xodata_-01.xml\" /></XML>");
  info_.data = u"again";
  // The record already has a file name, so this save replaces the old contents instead of picking
  // a new number.
  info_.SaveDataFile();
  EXPECT_EQ(info_.dataFileName, u"xodata_-01.xml") << "the same file is rewritten";
  EXPECT_EQ(Read(Xo() / "xodata_-01.xml"), "again");

  SmartObjectInfo second = info_;
  // The copy would otherwise share the first record's file and overwrite it. With the name cleared
  // it has to choose again, finds the plain name taken and adds "_000".
  second.dataFileName.clear();
  second.SaveDataFile();
  EXPECT_EQ(second.dataFileName, u"xodata_-01_000.xml");
  fs::create_directory(Xo() / "x.xml");  // a folder does not take the name
  EXPECT_EQ(MakeNumberedFileName(info_.xoAssetsFolder, u"x.xml"), u"x.xml");
  // Both the plain name and "_000" exist by now, so the next free number is 001.
  EXPECT_EQ(MakeNumberedFileName(info_.xoAssetsFolder, u"xodata_-01.xml"), u"xodata_-01_001.xml");

  // The text reads back with its line ends as written.
  std::u16string name, data = second.dataReference;
  ASSERT_TRUE(ResolveXoDataRef(info_.xoAssetsFolder, name, data, false));
  EXPECT_EQ(name, u"xodata_-01_000.xml");
  EXPECT_EQ(data, u"again");
}

TEST_F(SmartInfoTest, ReferencesNameOnlyFilesOfTheXoassetsFolder) {
  fs::create_directories(Xo());
  // The unnamed stream closes at the end of the statement, so the text is on disk before anything
  // reads it.
  std::ofstream(Xo() / "good.xml") << "inside";
  // This file really exists, so an empty result for it below means that the reference was refused
  // and not that the file was missing.
  std::ofstream(root_ / "secret.xml") << "outside";
  const std::string secret = (root_ / "secret.xml").string();
  struct Row {
    std::string ref;
    bool resolved;
    const char16_t* name;
    const char16_t* data;
  } rows[] = {
      {"<XML><xo-data-ref filename=\"good.xml\" /></XML>", true, u"good.xml", u"inside"},
      {"<XML><xo-data-ref filename=\"missing.xml\"/></XML>", true, u"missing.xml", u""},
      {"<XML><xo-data-ref filename=\"../secret.xml\"/></XML>", true, u"", u""},
      {"<XML><xo-data-ref filename=\"..\\secret.xml\"/></XML>", true, u"", u""},
      {"<XML><xo-data-ref filename=\"" + secret + "\"/></XML>", true, u"", u""},
      {"<XML><xo-data-ref filename=\"\"/></XML>", false, u"old", nullptr},
      {"<XML><other/></XML>", false, u"old", nullptr},
      {"<XML><xo-data-ref filename=", false, u"old", nullptr},
      {"plain data mentioning xo-data-ref", false, u"old", nullptr},
  };
  // There are three outcomes. A bare file name is returned with its text, which is empty if the
  // file is missing. A name that carries a path still counts as a reference, but name and data
  // both come back empty. Anything else returns false and leaves both strings as they were, which
  // is why name starts as "old".
  for (const Row& r : rows) {
    std::u16string name = u"old", data = Utf8ToWide(r.ref);
    EXPECT_EQ(ResolveXoDataRef(info_.xoAssetsFolder, name, data, false), r.resolved) << r.ref;
    EXPECT_EQ(name, r.name) << r.ref;
    EXPECT_EQ(data, r.data ? std::u16string(r.data) : Utf8ToWide(r.ref)) << r.ref;
  }
  // The last argument asks for URL decoding before the reference is looked for; the rows above
  // pass plain text and false.
  std::u16string name, data = UrlEncodeUtf8(u"<XML><xo-data-ref filename=\"good.xml\" /></XML>");
  EXPECT_TRUE(ResolveXoDataRef(info_.xoAssetsFolder, name, data, true)) << "decoded first";
  EXPECT_EQ(data, u"inside");
}

TEST_F(SmartInfoTest, VariablesGoToTheMovieAndComeBack) {
  // The test keeps its own pointer to the player, so it can look at the log and variables behind
  // the wrapper and break the player later.
  auto player = std::make_shared<VariablePlayer>();
  CShockwaveFlash flash(player);
  info_.movie = u"q/a.swf";
  info_.configMovie = u"q/config.swf";
  info_.passSlide = 3;
  info_.required = 1;
  info_.type = u"quiz";
  info_.ShowConfigMovie(flash);
  // The order matters to the movie: the assets path is set before the jump to PrepareConfig, the
  // remaining values after it, and the jump to Config comes last.
  EXPECT_EQ(player->log, (std::vector<std::u16string>{
                             u"movie /so/Interactions Library/q/config.swf", u"set xoData.xoAssetsPath",
                             u"goto PrepareConfig", u"set xoGotoPassIndex", u"set xoGotoFailIndex",
                             u"set xoData.xoIsRequired", u"set xoData.xoIsScored", u"set xoData.xoSOType",
                             u"goto Config"}));
  EXPECT_EQ(player->vars[u"xoGotoPassIndex"], u"3");
  // failSlide was never assigned, so its starting value of -1 is what reaches the movie.
  EXPECT_EQ(player->vars[u"xoGotoFailIndex"], u"-1");
  EXPECT_EQ(player->vars[u"xoData.xoIsRequired"], u"true");
  EXPECT_EQ(player->vars[u"xoData.xoIsScored"], u"false");
  // Without this, log[0] would still be the loading of the configuration movie.
  player->log.clear();
  info_.data = u"d";
  info_.ShowPlayMovie(flash);
  EXPECT_EQ(player->log[0], u"movie /so/Interactions Library/q/a.swf");
  EXPECT_EQ(player->vars[u"testdata"], u"d");
  EXPECT_EQ(player->log.back(), u"goto Play");

  struct Row {
    const char16_t* value;
    bool flag;
    long slide;
  } rows[] = {{u"TRUE", true, 0}, {u"tRuE", true, 0}, {u"1", true, 1}, {u"yes", false, 0},
              {u"", false, -1},    {u"12", false, 12}};
  // The same text is given to two flags and two numbers to show how each kind reads it. "1" is
  // true and also slide 1, while "12" is false but slide 12. Empty text gives slide -1, yet an
  // interaction count of 0.
  for (const Row& r : rows) {
    for (const char16_t* n : {u"xoCanBeRequired", u"xoData.xoIsScored", u"xoGotoPassIndex", u"xoInteractionCount"})
      player->vars[n] = r.value;
    info_.ReadVariables(flash);
    EXPECT_EQ(bool(info_.canBeRequired), r.flag) << WideToUtf8(r.value);
    EXPECT_EQ(bool(info_.scored), r.flag) << WideToUtf8(r.value);
    EXPECT_EQ(info_.passSlide, r.slide) << WideToUtf8(r.value);
    EXPECT_EQ(info_.interactionCount, r.slide < 0 ? 0 : r.slide) << WideToUtf8(r.value);
  }
  // A player that fails reads as empty text everywhere.
  player->broken = true;
  info_.ReadData(flash);
  EXPECT_EQ(info_.data, u"");
  EXPECT_EQ(info_.failSlide, -1);
  EXPECT_EQ(info_.type, u"");
  info_.ShowPlayMovie(flash);  // nothing escapes
  // A wrapper without any player behaves like a failing one and reads as empty text.
  CShockwaveFlash none;
  EXPECT_EQ(none.GetVariable(u"x"), u"");
}

TEST(SmartObjectPaths, PiecesOfPaths) {
  EXPECT_EQ(StripExtension(u"a/b.c.swf"), u"a/b.c");
  EXPECT_EQ(ExtensionOf(u"a/b.c.swf"), u"swf");
  EXPECT_EQ(ExtensionOf(u"ab"), u"");
  EXPECT_EQ(GetParentFolder(u"a\\b/c.swf"), u"a\\b");
  // Without a separator the whole input comes back, not an empty folder, so a caller cannot use
  // emptiness to detect a bare name.
  EXPECT_EQ(GetParentFolder(u"c.swf"), u"c.swf");
  EXPECT_EQ(FileNameOf(u"a\\b/c.swf"), u"c.swf");
  EXPECT_TRUE(IsSameFolder(u"C:\\Lib\\x.swf", u"c:/lib/y.swf"));
  // Folder names are compared whole, so "Lib" does not match "Lib2" although it is the beginning
  // of it.
  EXPECT_FALSE(IsSameFolder(u"C:\\Lib\\x.swf", u"C:\\Lib2\\x.swf"));
  SmartObjectInfo info;
  info.movie = u"m.swf";
  // With no smart objects folder set, the library folder is empty too. The play movie falls back
  // to the movie itself, and there is no picture path.
  EXPECT_EQ(info.GetLibraryFolder(), u"");
  EXPECT_EQ(info.GetPlayMovie(), u"m.swf");
  EXPECT_EQ(info.GetPicturePath(), u"");
  info.smartObjectsFolder = u"/i/SmartObjects";
  // The library folder is cut off before storing, and GetPicturePath puts it back. The smart
  // objects folder must therefore be set first.
  info.SetPictureFile(u"/i/SmartObjects/Interactions Library/p/q.png");
  EXPECT_EQ(info.pictureFile, u"p/q.png");
  EXPECT_EQ(info.GetPicturePath(), u"/i/SmartObjects/Interactions Library/p/q.png");
  info.SetPlayMovie(u"");
  EXPECT_EQ(info.playMovie, u"m.swf") << "an empty path takes the movie";
}

}  // namespace
