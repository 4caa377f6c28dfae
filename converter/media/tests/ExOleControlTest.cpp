/*
 * Checks how the Flash movie inside an embedded control is found, measured and written as
 * exobj_NNN.swf. The helpers build the input from the inside out: a tiny movie, the control's
 * Contents stream in one of three layouts, and a compressed compound file around it. Most tests
 * hand that body to ExportStorage; two go through a document's persist directory or a whole
 * imported deck. They then read the control's state (exported, size, XML text), the file on disk
 * and the log, since an unusable control throws nothing.
 */
#include "converter/reader/ExOleControl.h"
#include "converter/media/MediaExport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/media/tests/HostileDecks.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/reader/Presentation.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/storage/CompoundFileWriter.h"
#include "shared/SwfViewContents.h"

using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set32;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A tiny SWF: header with a stage rectangle of nbits fields, one ShowFrame,
// the End tag; compressed ("CWS") when asked.
Bytes Movie(unsigned nbits, uint32_t widthPx, uint32_t heightPx, bool compressed, uint8_t version = 6) {
  Bytes rect;
  uint64_t acc = 0;
  int used = 0;
  // Appends the low n bits of v, highest first, and puts out a byte whenever eight are gathered.
  auto bits = [&](uint32_t v, unsigned n) {
    for (int i = int(n) - 1; i >= 0; --i) {
      acc = acc << 1 | ((v >> i) & 1);
      if (++used == 8) rect.push_back(uint8_t(acc)), acc = 0, used = 0;
    }
  };
  // The rectangle is a 5-bit field width, then left, right, top and bottom in twips, 20 to the
  // pixel. With 13 bits a width of 200 is 4000, just below the signed limit of 4096.
  bits(nbits, 5);
  bits(0, nbits), bits(widthPx * 20, nbits), bits(0, nbits), bits(heightPx * 20, nbits);
  // Zero bits fill the last byte, since the next field starts on a byte: 5 + 4 x 13 = 57 bits take
  // 8 bytes.
  if (used) rect.push_back(uint8_t(acc << (8 - used)));
  Bytes body = rect;
  // Rate 25, one frame, then the ShowFrame tag (0x0040) and the End tag.
  body.insert(body.end(), {0, 25, 1, 0, 0x40, 0, 0, 0});
  Bytes swf = {'F', 'W', 'S', version};
  Put32(swf, uint32_t(8 + body.size()));
  swf.insert(swf.end(), body.begin(), body.end());
  if (!compressed) return swf;
  uLongf size = compressBound(body.size());
  Bytes z(size);
  compress2(z.data(), &size, body.data(), body.size(), 9);
  // The first 8 bytes stay uncompressed, and the length in them remains that of the uncompressed
  // movie.
  Bytes cws = {'C', 'W', 'S', version, swf[4], swf[5], swf[6], swf[7]};
  cws.insert(cws.end(), z.begin(), z.begin() + size);
  return cws;
}

Bytes TextProperty(const std::u16string& text) {
  // Type 8, the length in bytes and the UTF-16 units without a terminator: "ab" gives 8 0, then 4
  // 0 0 0, then four bytes.
  Bytes b = {8, 0};
  Put32(b, uint32_t(text.size() * 2));
  for (char16_t c : text) Put16(b, c);
  return b;
}

Bytes FlashControlContents(const Bytes& movie, const std::vector<Bytes>& properties) {
  Bytes c;
  // This value marks a movie held inside the control; the linked layout starts with a value one
  // higher.
  Put32(c, 0x55665566);
  Put32(c, uint32_t(movie.size()));
  c.insert(c.end(), movie.begin(), movie.end());
  c.insert(c.end(), {11, 0, 1, 0, 0x00, 0x03});  // a type-11 and a type-768 record
  c.resize(c.size() + 10, 0);
  for (const Bytes& p : properties) c.insert(c.end(), p.begin(), p.end());
  return c;
}

void WriteBytes(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes LinkedMovieContents(const std::u16string& path, const std::vector<Bytes>& properties) {
  Bytes c;
  Put32(c, 0x55665567);
  // Zeros fill the stream up to byte 26, where the path's length stands.
  c.resize(26, 0);
  // Counted in bytes with the terminating zero: a path of two characters gives 6.
  Put32(c, uint32_t(path.size() * 2 + 2));
  for (char16_t ch : path + u'\0') Put16(c, ch);
  for (const Bytes& p : properties) c.insert(c.end(), p.begin(), p.end());
  return c;
}

Bytes DisplayControlContents(const Bytes& movie, const std::u16string& text) {
  SwfViewContents v;
  v.movie.text = text;
  v.swf = movie;
  v.picture = {0x89, 'P', 'N', 'G'};
  return WriteSwfViewContents(v);
}

// The ExOleObjStg body: stated size, then the zlib stream of a compound file
// whose root holds the Contents stream.
Bytes StorageBody(const Bytes& contents) {
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"Contents", contents);
  // A second stream, so that the reader has to pick Contents by its name. The literal is split
  // because the C of CompObj is a hex digit and would otherwise become part of the \x01 escape.
  w.AddStream(
      u"\x01"
      u"CompObj",
      {1, 2, 3});
  const Bytes file = w.Build();
  uLongf size = compressBound(file.size());
  Bytes z(size);
  compress2(z.data(), &size, file.data(), file.size(), 6);
  Bytes body;
  // The size before compression, low byte first; the zlib stream starts at byte 4.
  Put32(body, uint32_t(file.size()));
  body.insert(body.end(), z.begin(), z.begin() + size);
  return body;
}

class ExOleControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // ctest runs the tests of this binary side by side: one folder each.
    dir_ = fw_test::ScratchFolder();
  }
  Bytes Written(int id) const {
    // The name holds three digits, so this fits ids 1 to 9 only. A missing file reads as empty
    // bytes.
    std::ifstream in(dir_ / ("exobj_00" + std::to_string(id) + ".swf"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(int id) const { return fs::exists(dir_ / ("exobj_00" + std::to_string(id) + ".swf")); }
  std::u16string Folder() const { return dir_.u16string(); }
  // The presentation lies in the test's folder, beside the movies.
  MediaExportContext Context(ConversionLog* log = nullptr) const {
    MediaExportContext c;
    c.exportFolder = Folder();
    c.pptPath = (dir_ / "talk.ppt").u16string();
    c.log = log;
    return c;
  }
  fs::path dir_;
};

// Percent-encoded text from the opening through the closing XML marker, as the control is expected
// to return it.
const std::u16string kSpan = u"%3CXML%3E%3Cq%3Ea%3C%2Fq%3E%3C%2FXML%3E";

}  // namespace

TEST_F(ExOleControlTest, EveryLayoutGivesTheSameMovieSizeAndMarkers) {
  const Bytes movie = Movie(15, 550, 400, true, 7);
  // The linked layout holds only a path, so its movie has to lie on disk before the export.
  std::ofstream(dir_ / "linked.swf", std::ios::binary)
      .write(reinterpret_cast<const char*>(movie.data()), movie.size());
  const Bytes layouts[] = {
      FlashControlContents(movie, {TextProperty(u"junk" + kSpan + u"junk")}),
      LinkedMovieContents((dir_ / "linked.swf").u16string(), {TextProperty(u"x" + kSpan)}),
      DisplayControlContents(movie, u"movie.swf?" + kSpan),
  };
  // The number goes into the file name, so each layout writes a movie of its own.
  int id = 1;
  for (const Bytes& contents : layouts) {
    SCOPED_TRACE(id);
    ExOleControl control(1, 2, id, 0, 9, 0);
    ExportStorage(control, StorageBody(contents), Context());
    EXPECT_TRUE(control.IsExported());
    EXPECT_EQ(Written(id), movie);
    EXPECT_EQ(control.GetWidth(), 550u);
    EXPECT_EQ(control.GetHeight(), 400u);
    // The text around the span, different in each layout, is cut away.
    EXPECT_EQ(control.GetXmlText(), kSpan);
    ++id;
  }
}

TEST_F(ExOleControlTest, XmlTextRules) {
  struct Case {
    std::vector<Bytes> properties;
    std::u16string xml;
  };
  // Markers in lower case are found too and returned as they are written.
  const std::u16string lower = u"%3Cxml%3Eb%3C%2Fxml%3E";
  const Case cases[] = {
      {{TextProperty(u"a" + lower + u"z")}, lower},
      {{TextProperty(kSpan + lower)}, kSpan},  // upper case wins
      {{TextProperty(u"%3CXML%3E%3Cauto_advance%3Etrue%3C%2Fauto_advance%3E%3C%2FXML%3E")}, u""},
      {{TextProperty(kSpan), TextProperty(u"no markers")}, u""},  // the last one decides
      {{TextProperty(u"%3C%2FXML%3E then %3CXML%3E")}, u""},      // closing before opening
  };
  for (const Case& c : cases) {
    ExOleControl control(1, 2, 5, 0, 9, 0);
    ExportStorage(control, StorageBody(FlashControlContents(Movie(13, 200, 100, false), c.properties)),
                  Context());
    EXPECT_TRUE(control.IsExported());
    EXPECT_EQ(control.GetXmlText(), c.xml);
  }
}

TEST_F(ExOleControlTest, StageSizeForEveryFieldWidth) {
  const struct {
    unsigned nbits;
    uint32_t w, h;
  } cases[] = {{16, 1024, 768}, {13, 200, 100}, {31, 800, 600}};
  // Fields of 16, 13 and 31 bits make rectangles of 69, 57 and 129 bits, so the values start at
  // different places within their bytes. 31 is the largest width that five bits can state.
  for (const auto& c : cases) {
    for (bool compressed : {false, true}) {
      ExOleControl control(1, 2, 3, 0, 9, 0);
      ExportStorage(control, StorageBody(FlashControlContents(Movie(c.nbits, c.w, c.h, compressed), {})),
                    Context());
      EXPECT_EQ(control.GetWidth(), c.w) << c.nbits;
      EXPECT_EQ(control.GetHeight(), c.h) << c.nbits;
    }
  }
}

TEST_F(ExOleControlTest, UncompressedMovieIsCutToItsStatedLength) {
  Bytes movie = Movie(13, 200, 100, false);
  const size_t length = movie.size();
  // Two bytes past the length stated in the header. The control's own record counts them as part
  // of the movie, but they must not reach the file.
  movie.insert(movie.end(), {0xAA, 0xBB});
  ExOleControl control(1, 2, 4, 0, 9, 0);
  ExportStorage(control, StorageBody(FlashControlContents(movie, {})), Context());
  EXPECT_EQ(Written(4), Bytes(movie.begin(), movie.begin() + length));
}

TEST_F(ExOleControlTest, WritesNothingForWhatItCannotUse) {
  Bytes damagedCws = Movie(13, 200, 100, true);
  // Four bytes are the checksum that ends a zlib stream: the data is all there, yet the stream
  // never finishes, and that is enough to refuse it.
  damagedCws.resize(damagedCws.size() - 4);  // stream cut short
  // A valid zlib header followed by bytes that do not inflate.
  Bytes garbageCws = {'C', 'W', 'S', 6, 40, 0, 0, 0, 0x78, 0x9C, 0xFF, 0xFF, 0xFF};
  Bytes notSwf = Movie(13, 200, 100, false);
  notSwf[0] = 'X';
  Bytes notCompressed = StorageBody(FlashControlContents(Movie(13, 200, 100, false), {}));
  // Byte 4 is the first of the zlib stream, so this spoils its header.
  notCompressed[4] = 0x00;
  Bytes damagedStorage = StorageBody(FlashControlContents(Movie(13, 200, 100, false), {}));
  damagedStorage.resize(damagedStorage.size() / 2);
  // The last three are raw bodies: a stated size of 0 with one byte of stream, a stated size of
  // nearly 4 GiB over five bytes, and nothing at all.
  const Bytes bodies[] = {
      notCompressed,
      damagedStorage,
      StorageBody(FlashControlContents(damagedCws, {})),
      StorageBody(FlashControlContents(garbageCws, {})),
      StorageBody(FlashControlContents(notSwf, {})),
      StorageBody(LinkedMovieContents((dir_ / "missing.swf").u16string(), {})),
      StorageBody(DisplayControlContents(notSwf, u"m")),
      StorageBody({1, 2, 3}),
      Bytes{0, 0, 0, 0, 0x78},
      Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 1, 2, 3},
      Bytes{},
  };
  for (const Bytes& body : bodies) {
    ExOleControl control(1, 2, 6, 0, 9, 0);
    ExportStorage(control, body, Context());
    EXPECT_FALSE(control.IsExported());
    EXPECT_FALSE(Exists(6));
  }
}

TEST_F(ExOleControlTest, FindsItsRecordThroughThePersistDirectory) {
  const Bytes body = StorageBody(FlashControlContents(Movie(13, 200, 100, false), {}));
  // Filler, so that the record is found only by its offset of 100.
  Bytes doc(100, 0);
  // Version and instance 0, then record type 0x1011 with the low byte first; the length follows.
  const Bytes header = {0x00, 0x00, 0x11, 0x10};
  doc.insert(doc.end(), header.begin(), header.end());
  Put32(doc, uint32_t(body.size()));
  doc.insert(doc.end(), body.begin(), body.end());
  MediaExportContext context;
  context.exportFolder = Folder();
  context.document = doc;
  context.persistOffset = [](uint32_t id, uint64_t& offset) {
    // Id 9 leads to the record, 7 is unknown and gives false, and any other lies far past the end
    // of the document.
    offset = id == 9 ? 100 : 1u << 30;
    return id != 7;
  };
  // The third argument numbers the file and the fifth is the persist id that is looked up.
  ExOleControl found(1, 2, 7, 0, 9, 0);
  Export(found, context);
  EXPECT_TRUE(Exists(7));
  for (uint32_t persist : {7u, 8u}) {  // unknown persist id; offset past the stream
    ExOleControl control(1, 2, 8, 0, persist, 0);
    Export(control, context);
    EXPECT_FALSE(control.IsExported());
  }
  // The low byte of the record type, which becomes 0x1012.
  doc[102] = 0x12;  // not an ExOleObjStg record
  context.document = doc;
  ExOleControl wrongType(1, 2, 9, 0, 9, 0);
  Export(wrongType, context);
  EXPECT_FALSE(Exists(9));
}

// A linked movie is looked for by its file name alone, beside the
// presentation (deck/ and its external/ folder); the folder its path names
// is never read, and a path that names no file is refused.
TEST_F(ExOleControlTest, LinkedMovieIsLookedForByNameBesideThePresentation) {
  // The stage sizes differ, so the written bytes tell which of the two files was read.
  const Bytes outside = Movie(13, 111, 111, false), beside = Movie(13, 200, 100, false);
  WriteBytes(dir_ / "outside" / "movie.swf", outside);
  WriteBytes(dir_ / "deck" / "external" / "movie.swf", beside);
  const std::u16string outsidePath = (dir_ / "outside" / "movie.swf").u16string();
  // The first three paths all come down to movie.swf, whichever separator they use. The fourth
  // names a file that lies nowhere, and the rest leave no name to look for.
  const struct {
    std::u16string path;
    bool exported;
    std::string warning;
  } cases[] = {
      {u"C:\\Movies\\movie.swf", true, ""},
      {u"../outside/movie.swf", true, ""},
      {outsidePath, true, ""},
      {(dir_ / "outside" / "other.swf").u16string(), false, "other.swf not found!"},
      {u"..", false, " refused: it names no file!"},
      {u"C:\\Movies\\", false, " refused: it names no file!"},
      {u"../outside/.", false, " refused: it names no file!"},
      {u"", false, " refused: it names no file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    // Each case writes the same number, so an earlier movie would pass for this one's.
    fs::remove(dir_ / "exobj_006.swf");
    ConversionLog log((dir_ / "log.html").string(), ConversionLog::kOutputHtml, 1, 9, 9);
    MediaExportContext context = Context(&log);
    context.pptPath = (dir_ / "deck" / "talk.ppt").u16string();
    ExOleControl control(1, 2, 6, 0, 9, 0);
    ExportStorage(control, StorageBody(LinkedMovieContents(c.path, {})), context);
    EXPECT_EQ(control.IsExported(), c.exported);
    EXPECT_EQ(Written(6), c.exported ? beside : Bytes());
    if (c.exported) {
      EXPECT_TRUE(log.GetWarnings().empty());
    } else {
      ASSERT_EQ(log.GetWarnings().size(), 1u);
      EXPECT_NE(log.GetWarnings()[0].find(c.warning), std::string::npos) << log.GetWarnings()[0];
    }
  }
}

// The decks of tests/data name their control's linked movie by an absolute
// path out of the deck's folder and by "../": a movie planted there is never
// read; the same name beside the presentation is.
TEST_F(ExOleControlTest, HostileDeckReadsNoMovieOutsideThePresentationFolder) {
  const fs::path deck = dir_ / "deck", out = dir_ / "out", work = dir_ / "work";
  fs::create_directories(deck);
  fs::create_directories(work);
  // The deck's "../" path is tried against the current folder as well, so that folder is set to
  // one whose parent the test controls.
  fixtures::WorkingFolder cwd(work);
  const Bytes planted = Movie(13, 111, 111, false), beside = Movie(15, 320, 240, true);
  const struct {
    const char* deck;
    fs::path plantedAt;
  } cases[] = {
      {hostile::kMovieAbsoluteDeck, fs::path(hostile::kMovieAbsolutePath)},
      {hostile::kMovieParentDeck, work / fs::path(hostile::kMovieParentPath)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    WriteBytes(c.plantedAt, planted);
    fs::copy_file(fs::path(FW_TEST_DATA_DIR) / c.deck, deck / c.deck, fs::copy_options::overwrite_existing);
    // Both passes start from a known state: first without a movie beside the deck, then with one.
    fs::remove(deck / hostile::kMovieName);
    for (bool placedBeside : {false, true}) {
      if (placedBeside) WriteBytes(deck / hostile::kMovieName, beside);
      fs::remove_all(out);
      ConversionLog log((dir_ / "log.html").string(), ConversionLog::kOutputHtml, 1, 9, 9);
      Presentation p;
      p.SetLog(&log);
      ASSERT_TRUE(p.Import((deck / c.deck).u16string(), out.u16string()));
      ASSERT_EQ(p.multimedia.Count(), 1);
      auto* entry = static_cast<Multimedia*>(p.multimedia.GetFirst());
      ASSERT_EQ(entry->GetKind(), Multimedia::kControl);
      testing::internal::CaptureStdout();
      Export2SWF(*entry, &p);
      // The progress line is printed whether or not a movie was written.
      EXPECT_EQ(testing::internal::GetCapturedStdout(), ":wstart:converter:nextmultimedia:wend:\n");
      const ExOleControl& control = *entry->GetControl();
      if (placedBeside) {
        EXPECT_TRUE(control.IsExported());
        EXPECT_EQ(ReadBytes(out / "exobj_001.swf"), beside);
        EXPECT_EQ(control.GetWidth(), 320u);
        EXPECT_TRUE(log.GetWarnings().empty());
      } else {
        EXPECT_FALSE(control.IsExported());
        // Import makes the folder; a control without a movie leaves nothing in it.
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_EQ(log.GetWarnings().size(), 1u);
        for (const std::string& w : log.GetWarnings())
          EXPECT_NE(w.find("planted.swf not found!"), std::string::npos);
      }
    }
    fs::remove(c.plantedAt);
  }
  // The absolute path is fixed by the deck and not under this test's folder, so it is cleared by
  // hand; remove takes a folder only when it is empty.
  fs::remove(fs::path(hostile::kMovieAbsolutePath).parent_path());
}

// A movie that cannot be written whole (no folder; a full disk, which shows
// only when the file is closed or a large write fails) is a logged error:
// the control is not exported and no partial file stays.
TEST_F(ExOleControlTest, MovieThatCannotBeWrittenIsAnErrorAndLeavesNoFile) {
  Bytes large = Movie(13, 200, 100, false);
  large.resize(200000, 0);  // stated length below: all of it is written
  // Without the new length at byte 4 the movie would be cut back to its few real bytes and no
  // large write would happen.
  Set32(large.data() + 4, uint32_t(large.size()));
  const struct {
    const char* what;
    Bytes movie;
    bool fullDisk;
  } cases[] = {
      {"no folder", Movie(13, 200, 100, false), false},
      {"full disk, small movie", Movie(13, 200, 100, false), true},
      {"full disk, large movie", large, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConversionLog log((dir_ / "log.html").string(), ConversionLog::kOutputHtml, 1, 9, 9);
    MediaExportContext context = Context(&log);
    if (c.fullDisk) {
      ASSERT_TRUE(fs::exists("/dev/full"));
      fs::remove(dir_ / "exobj_006.swf");
      // Writes to /dev/full fail for want of space. The link stands where the movie would go, so
      // opening succeeds and only writing or closing fails.
      fs::create_symlink("/dev/full", dir_ / "exobj_006.swf");
    } else {
      context.exportFolder = (dir_ / "no such folder").u16string();
    }
    ExOleControl control(1, 2, 6, 0, 9, 0);
    ExportStorage(control, StorageBody(FlashControlContents(c.movie, {})), context);
    EXPECT_FALSE(control.IsExported());
    EXPECT_EQ(log.GetErrorCount(), 1);
    // Asks about the link itself; a plain exists would follow it to the device, which is there in
    // any case.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "exobj_006.swf")));
  }
}

TEST(ExtractMarkedText, SpansFromOpeningThroughClosingMarker) {
  // The first closing marker after the opening one ends the span, so the later one is not taken
  // in; a missing marker gives empty text.
  EXPECT_EQ(ExtractMarkedText(u"ab<x>cd</x>ef</x>", u"<x>", u"</x>"), u"<x>cd</x>");
  EXPECT_EQ(ExtractMarkedText(u"ab<x>cd", u"<x>", u"</x>"), u"");
  EXPECT_EQ(ExtractMarkedText(u"cd</x>", u"<x>", u"</x>"), u"");
}
