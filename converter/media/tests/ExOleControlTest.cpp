#include "converter/reader/ExOleControl.h"
#include "converter/media/MediaExportContext.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "converter/base/WException.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/storage/CompoundFileWriter.h"
#include "shared/SwfViewContents.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A tiny SWF: header with a stage rectangle of nbits fields, one ShowFrame,
// the End tag; compressed ("CWS") when asked.
Bytes Movie(unsigned nbits, uint32_t widthPx, uint32_t heightPx, bool compressed, uint8_t version = 6) {
  Bytes rect;
  uint64_t acc = 0;
  int used = 0;
  auto bits = [&](uint32_t v, unsigned n) {
    for (int i = int(n) - 1; i >= 0; --i) {
      acc = acc << 1 | ((v >> i) & 1);
      if (++used == 8) rect.push_back(uint8_t(acc)), acc = 0, used = 0;
    }
  };
  bits(nbits, 5);
  bits(0, nbits), bits(widthPx * 20, nbits), bits(0, nbits), bits(heightPx * 20, nbits);
  if (used) rect.push_back(uint8_t(acc << (8 - used)));
  Bytes body = rect;
  body.insert(body.end(), {0, 25, 1, 0, 0x40, 0, 0, 0});
  Bytes swf = {'F', 'W', 'S', version};
  Put32(swf, uint32_t(8 + body.size()));
  swf.insert(swf.end(), body.begin(), body.end());
  if (!compressed) return swf;
  uLongf size = compressBound(body.size());
  Bytes z(size);
  compress2(z.data(), &size, body.data(), body.size(), 9);
  Bytes cws = {'C', 'W', 'S', version, swf[4], swf[5], swf[6], swf[7]};
  cws.insert(cws.end(), z.begin(), z.begin() + size);
  return cws;
}

Bytes TextProperty(const std::u16string& text) {
  Bytes b = {8, 0};
  Put32(b, uint32_t(text.size() * 2));
  for (char16_t c : text) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
  return b;
}

Bytes FlashControlContents(const Bytes& movie, const std::vector<Bytes>& properties) {
  Bytes c;
  Put32(c, 0x55665566);
  Put32(c, uint32_t(movie.size()));
  c.insert(c.end(), movie.begin(), movie.end());
  c.insert(c.end(), {11, 0, 1, 0, 0x00, 0x03});  // a type-11 and a type-768 record
  c.resize(c.size() + 10, 0);
  for (const Bytes& p : properties) c.insert(c.end(), p.begin(), p.end());
  return c;
}

Bytes LinkedMovieContents(const std::u16string& path, const std::vector<Bytes>& properties) {
  Bytes c;
  Put32(c, 0x55665567);
  c.resize(26, 0);
  Put32(c, uint32_t(path.size() * 2 + 2));
  for (char16_t ch : path + u'\0') c.push_back(uint8_t(ch)), c.push_back(uint8_t(ch >> 8));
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
  w.AddStream(
      u"\x01"
      u"CompObj",
      {1, 2, 3});
  const Bytes file = w.Build();
  uLongf size = compressBound(file.size());
  Bytes z(size);
  compress2(z.data(), &size, file.data(), file.size(), 6);
  Bytes body;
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
    std::ifstream in(dir_ / ("exobj_00" + std::to_string(id) + ".swf"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(int id) const { return fs::exists(dir_ / ("exobj_00" + std::to_string(id) + ".swf")); }
  std::u16string Folder() const { return dir_.u16string(); }
  fs::path dir_;
};

const std::u16string kSpan = u"%3CXML%3E%3Cq%3Ea%3C%2Fq%3E%3C%2FXML%3E";

}  // namespace

TEST_F(ExOleControlTest, EveryLayoutGivesTheSameMovieSizeAndMarkers) {
  const Bytes movie = Movie(15, 550, 400, true, 7);
  std::ofstream(dir_ / "linked.swf", std::ios::binary)
      .write(reinterpret_cast<const char*>(movie.data()), movie.size());
  const Bytes layouts[] = {
      FlashControlContents(movie, {TextProperty(u"junk" + kSpan + u"junk")}),
      LinkedMovieContents((dir_ / "linked.swf").u16string(), {TextProperty(u"x" + kSpan)}),
      DisplayControlContents(movie, u"movie.swf?" + kSpan),
  };
  int id = 1;
  for (const Bytes& contents : layouts) {
    SCOPED_TRACE(id);
    ExOleControl control(1, 2, id, 0, 9, 0);
    control.ExportStorage(StorageBody(contents), Folder(), nullptr);
    EXPECT_TRUE(control.IsExported());
    EXPECT_EQ(Written(id), movie);
    EXPECT_EQ(control.GetWidth(), 550u);
    EXPECT_EQ(control.GetHeight(), 400u);
    EXPECT_EQ(control.GetXmlText(), kSpan);
    ++id;
  }
}

TEST_F(ExOleControlTest, XmlTextRules) {
  struct Case {
    std::vector<Bytes> properties;
    std::u16string xml;
  };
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
    control.ExportStorage(StorageBody(FlashControlContents(Movie(13, 200, 100, false), c.properties)),
                          Folder(), nullptr);
    EXPECT_TRUE(control.IsExported());
    EXPECT_EQ(control.GetXmlText(), c.xml);
  }
}

TEST_F(ExOleControlTest, StageSizeForEveryFieldWidth) {
  const struct {
    unsigned nbits;
    uint32_t w, h;
  } cases[] = {{16, 1024, 768}, {13, 200, 100}, {31, 800, 600}};
  for (const auto& c : cases) {
    for (bool compressed : {false, true}) {
      ExOleControl control(1, 2, 3, 0, 9, 0);
      control.ExportStorage(StorageBody(FlashControlContents(Movie(c.nbits, c.w, c.h, compressed), {})),
                            Folder(), nullptr);
      EXPECT_EQ(control.GetWidth(), c.w) << c.nbits;
      EXPECT_EQ(control.GetHeight(), c.h) << c.nbits;
    }
  }
}

TEST_F(ExOleControlTest, UncompressedMovieIsCutToItsStatedLength) {
  Bytes movie = Movie(13, 200, 100, false);
  const size_t length = movie.size();
  movie.insert(movie.end(), {0xAA, 0xBB});
  ExOleControl control(1, 2, 4, 0, 9, 0);
  control.ExportStorage(StorageBody(FlashControlContents(movie, {})), Folder(), nullptr);
  EXPECT_EQ(Written(4), Bytes(movie.begin(), movie.begin() + length));
}

TEST_F(ExOleControlTest, WritesNothingForWhatItCannotUse) {
  Bytes damagedCws = Movie(13, 200, 100, true);
  damagedCws.resize(damagedCws.size() - 4);  // stream cut short
  Bytes garbageCws = {'C', 'W', 'S', 6, 40, 0, 0, 0, 0x78, 0x9C, 0xFF, 0xFF, 0xFF};
  Bytes notSwf = Movie(13, 200, 100, false);
  notSwf[0] = 'X';
  Bytes notCompressed = StorageBody(FlashControlContents(Movie(13, 200, 100, false), {}));
  notCompressed[4] = 0x00;
  Bytes damagedStorage = StorageBody(FlashControlContents(Movie(13, 200, 100, false), {}));
  damagedStorage.resize(damagedStorage.size() / 2);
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
    control.ExportStorage(body, Folder(), nullptr);
    EXPECT_FALSE(control.IsExported());
    EXPECT_FALSE(Exists(6));
  }
}

TEST_F(ExOleControlTest, FindsItsRecordThroughThePersistDirectory) {
  const Bytes body = StorageBody(FlashControlContents(Movie(13, 200, 100, false), {}));
  Bytes doc(100, 0);
  const Bytes header = {0x00, 0x00, 0x11, 0x10};
  doc.insert(doc.end(), header.begin(), header.end());
  Put32(doc, uint32_t(body.size()));
  doc.insert(doc.end(), body.begin(), body.end());
  MediaExportContext context;
  context.exportFolder = Folder();
  context.document = doc;
  context.persistOffset = [](uint32_t id, uint64_t& offset) {
    offset = id == 9 ? 100 : 1u << 30;
    return id != 7;
  };
  ExOleControl found(1, 2, 7, 0, 9, 0);
  found.Export(context);
  EXPECT_TRUE(Exists(7));
  for (uint32_t persist : {7u, 8u}) {  // unknown persist id; offset past the stream
    ExOleControl control(1, 2, 8, 0, persist, 0);
    control.Export(context);
    EXPECT_FALSE(control.IsExported());
  }
  doc[102] = 0x12;  // not an ExOleObjStg record
  context.document = doc;
  ExOleControl wrongType(1, 2, 9, 0, 9, 0);
  wrongType.Export(context);
  EXPECT_FALSE(Exists(9));
}

TEST(ExtractMarkedText, SpansFromOpeningThroughClosingMarker) {
  EXPECT_EQ(ExtractMarkedText(u"ab<x>cd</x>ef</x>", u"<x>", u"</x>"), u"<x>cd</x>");
  EXPECT_EQ(ExtractMarkedText(u"ab<x>cd", u"<x>", u"</x>"), u"");
  EXPECT_EQ(ExtractMarkedText(u"cd</x>", u"<x>", u"</x>"), u"");
}
