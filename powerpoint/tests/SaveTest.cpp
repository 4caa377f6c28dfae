// Saving tags and document properties into .ppt files: read back by the
// converter's reader, by the stand-in and, where installed, by Apache POI and
// LibreOffice; saves that fail leave the old file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/tests/StandInTestSupport.h"
#include "powerpoint/SaveFile.h"
#include "platform/storage/CompoundFile.h"

using namespace pptfix;
namespace pp = platform::powerpoint;
namespace fs = std::filesystem;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using platform::com::Variant;
using standin_test::CorpusDecks;

namespace {

// The instance number in the record header tells a tag's two strings apart: 0 for the name, 1 for
// the value.
Bytes CStr(const std::u16string& s, uint16_t instance = 0) { return Rec(0x0FBA, Utf16(s), instance); }
// Version 0xF in the header marks a record that holds other records.
Bytes ProgTags(std::initializer_list<Bytes> tags) { return Rec(0x1388, Cat(tags), 0, 0xF); }
Bytes StringTag(const std::u16string& name, const std::u16string& value) {
  return Cont(0x1389, {CStr(name), CStr(value, 1)});
}
// A binary tag another program keeps: it must survive every save.
Bytes BinaryTag() { return Cont(0x138A, {CStr(u"___PPT10"), Rec(0x138B, Bytes{1, 2, 3, 4})}); }
Bytes Sp(uint32_t id) { return Rec(0xF00A, U32s({id, 0}), 1, 2); }
// The patriarch always comes first, so an empty list still gives a complete drawing, as the second
// slide of Deck needs.
Bytes Drawing(std::initializer_list<Bytes> shapes) {
  Bytes patriarch = Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({1024, 5}), 0, 2)});
  Bytes root = Rec(0xF003, Cat({patriarch, Cat(shapes)}), 0, 0xF);
  return Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({2, 1100})), root})});
}
Bytes Page(std::initializer_list<Bytes> records) {
  return Rec(0x03EE, Cat({SlideAtom(1, 0x80000000), Cat(records)}), 0, 0xF);
}

// Whatever an earlier run left is removed first, since the tests compare the whole listing of the
// folder. Each test needs a name of its own, or it would wipe another's files.
std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "save" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// The stream is a temporary that closes at the end of the statement, so the bytes can be read back
// as soon as this returns.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// A file that can't be opened reads as empty, so comparing it with earlier, non-empty content
// fails rather than throws.
std::vector<char> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
// Bare names in a set make the comparison independent of directory order; a temporary file left
// behind shows up as an extra name.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Two slides: the first with two tags, a shape holding a tag and a binary
// tag, and a shape without client data; the second bare. Beside the
// document a storage with a stream and the root's class id, to be copied.
std::string Deck(const std::string& dir) {
  Bytes tagged = Cont(
      0xF004, {Sp(2001), Rec(0xF011, ProgTags({StringTag(u"_QVSOUID_", u"so001"), BinaryTag()}), 0, 0xF)});
  Bytes bare = Cont(0xF004, {Sp(2002)});
  Edit e;
  // The object numbers tie the parts together: the document is object 1, and its list names object
  // 2 as slide 256 and object 3 as slide 257. The tests find slides by these ids.
  e.objects[1] = Document({Rec(0x0FF0, Cat({SlidePersist(2, 256), SlidePersist(3, 257)}), 0, 0xF)});
  e.objects[2] = Page({Drawing({tagged, bare}), ProgTags({StringTag(u"A", u"1"), StringTag(u"B", u"2")})});
  e.objects[3] = Page({Drawing({})});
  BuiltDocument d = BuildDocument({e});
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"PowerPoint Document", d.stream);
  // Current User holds the position of the newest edit, from which a reader finds the rest, so it
  // must come from the same build as the stream.
  w.AddStream(u"Current User", CurrentUser(d.currentEdit));
  // At 5000 bytes the stream is over the compound file's 4096-byte limit for small streams, so it
  // lies in ordinary sectors.
  w.AddStream(u"Extra/Data", Bytes(5000, 0x5A));
  const uint8_t clsid[16] = {0x10, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11,
                             0x86, 0xEA, 0,    0xAA, 0,    0xB9, 0x29, 0xE8};
  w.SetClassId(u"", clsid);
  std::string path = dir + "/deck.ppt";
  WriteFile(path, w.Build());
  return path;
}

// The result is a reference into the slide's own shapes, so the slide must outlive it. A missing
// id throws, because there is nothing to refer to; the test framework reports that as a failure.
pp::Shape& ShapeById(pp::Slide& s, int32_t fileId) {
  for (const auto& sh : s.Shapes())
    if (sh->fileShapeId == fileId) return *sh;
  throw std::runtime_error("no shape " + std::to_string(fileId));
}

// Changes every kind of saved state: tags of the presentation, of a slide
// (one changed, one removed, one added), of two shapes, and properties.
void Change(pp::Presentation& p) {
  // These values and those in ExpectChanged are a pair: a change to one needs the same change in
  // the other.
  p.GetTags().Set(u"_QVCNAME_", u"Course é");
  pp::Slide& s = *p.FindSlide(256);
  // The deck's tag is called "A". Setting "a" must find it whatever the case and keep the old
  // spelling, as ExpectChanged asks for "A" with the new value.
  s.GetTags().Set(u"a", u"changed");
  s.GetTags().Remove(u"B");
  // An empty value still makes a tag; it must come back as "C" with no text, not vanish like the
  // removed "B".
  s.GetTags().Set(u"C", u"");
  ShapeById(s, 2001).GetTags().Set(u"_QVSOUID_", u"so002");
  // This shape has no client data in the file, so the save has to create the records that hold its
  // tag, where shape 2001 has them already.
  ShapeById(s, 2002).GetTags().Set(u"NEW", u"x");
  p.FindSlide(257)->GetTags().Set(u"_QVSLTOPIC_", u"1-2-257");
  // The deck is built without property streams, so this relies on the presentation offering a
  // Title entry anyway. Were there none, the loop would change nothing and ExpectChanged would
  // fail.
  for (pp::DocumentProperty& d : p.BuiltInProperties())
    if (d.name == u"Title") d.value = Variant::Text(u"Saved title");
  // The last field is the property's type: 4 text, 1 number, 2 yes or no, 3 date. A date counts
  // days, so the fraction .75 is 18:00; the negative number checks that the sign survives.
  p.CustomProperties() = {{u"_QVCNAME_", Variant::Text(u"Kurs ü"), 4},
                          {u"Count", Variant::I4(-7), 1},
                          {u"Done", Variant::Bool(true), 2},
                          {u"When", Variant::Date(39511.75), 3}};
}

// Used on the presentation just saved as well as on reopened files, so it must not depend on where
// the object came from. An ASSERT here leaves only this function; the calling test goes on.
void ExpectChanged(pp::Presentation& p) {
  EXPECT_EQ(p.GetTags().Get(u"_QVCNAME_"), u"Course é");
  pp::Slide& s = *p.FindSlide(256);
  // Compares the whole list, so it also shows that "B" is gone and that "C" comes after "A".
  EXPECT_EQ(s.GetTags().Items(), (pp::TagList{{u"A", u"changed"}, {u"C", u""}}));
  EXPECT_EQ(ShapeById(s, 2001).GetTags().Items(), (pp::TagList{{u"_QVSOUID_", u"so002"}}));
  EXPECT_EQ(ShapeById(s, 2002).GetTags().Get(u"NEW"), u"x");
  EXPECT_EQ(p.FindSlide(257)->GetTags().Get(u"_QVSLTOPIC_"), u"1-2-257");
  std::map<std::u16string, Variant> props;
  for (const pp::DocumentProperty& d : p.BuiltInProperties()) props[d.name] = d.value;
  EXPECT_EQ(props[u"Title"].ToText(), u"Saved title");
  // Stops here if the count is wrong, as the lines below index the list directly.
  ASSERT_EQ(p.CustomProperties().size(), 4u);
  EXPECT_EQ(p.CustomProperties()[0].value.ToText(), u"Kurs ü");
  EXPECT_EQ(p.CustomProperties()[1].value.ToLong(), -7);
  EXPECT_EQ(p.CustomProperties()[2].value.ToBool(), true);
  EXPECT_EQ(p.CustomProperties()[3].type, 3);
  // The stored form of a date may round, so a difference of a millionth of a day, about 0.09
  // seconds, is allowed. A value that can't be read as a number counts as 0 and fails.
  EXPECT_NEAR(p.CustomProperties()[3].value.ToDouble().value_or(0), 39511.75, 1e-6);
}

TEST(Save, TagsAndPropertiesAreWrittenAsANewEditAndReadBack) {
  std::string dir = Dir("roundtrip");
  std::string path = Deck(dir);
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(path), false, true);
  Change(*p);
  // Cleared by hand, so that the check after the save shows that Save itself sets it.
  p->saved = false;
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  EXPECT_TRUE(p->saved);
  EXPECT_EQ(Listing(dir), std::set<std::string>{"deck.ppt"}) << "no temporary file is left";
  ExpectChanged(*p);  // reads after the save

  // Through the stand-in, and a second save on top of the first.
  auto app2 = std::make_shared<pp::Application>();
  auto again = app2->Open(Utf8ToUtf16(path), false, false);
  ExpectChanged(*again);
  // Only this one tag changes before the second save; everything else found below had to be
  // carried over from the first.
  again->FindSlide(257)->GetTags().Set(u"_QVSLTOPIC_", u"newer");
  ASSERT_EQ(again->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);

  // Through the converter's reader: three edits now, the newest wins, the
  // other program's binary tag stays in the shape's tags.
  Storage storage(Utf8ToUtf16(path));
  ASSERT_TRUE(storage.IsPowerPoint()) << storage.GetFailureText();
  // One edit from the built deck and one for each of the two saves: a save adds an edit and does
  // not replace the earlier ones.
  EXPECT_EQ(storage.GetEditCount(), 3);
  ::Presentation doc;
  // Import takes over the storage it is given, so it gets one of its own and not the object
  // examined above.
  ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(path)), Utf8ToUtf16(dir)));
  std::map<std::string, std::string> tags;
  // Each key is slide id, shape id and tag name, with the middle left empty for a tag of the slide
  // itself, as in "256//A".
  for (::Slide* s : doc.slides.Items<::Slide>())
    for (const auto& t : s->GetTags())
      tags[std::to_string(s->GetId()) + "/" +
           (t->GetShape() ? std::to_string(t->GetShape()->GetShapeId()) : "") + "/" + t->GetName()] =
          t->GetValue();
  // The maps must match exactly: a surviving "B" or a tag on the wrong shape would fail, not just
  // a missing one.
  EXPECT_EQ(tags, (std::map<std::string, std::string>{{"256//A", "changed"},
                                                      {"256//C", ""},
                                                      {"256/2001/_QVSOUID_", "so002"},
                                                      {"256/2002/NEW", "x"},
                                                      {"257//_QVSLTOPIC_", "newer"}}));
  auto cf = platform::storage::CompoundFile::Open(path);
  int64_t extra = cf->Find(cf->RootId(), u"Extra");
  // Find returns a signed result, so a failed search has to stop here before the cast below turns
  // it into a large entry number.
  ASSERT_GE(extra, 0);
  EXPECT_EQ(cf->ReadStream(uint32_t(cf->Find(uint32_t(extra), u"Data"))), Bytes(5000, 0x5A));
  EXPECT_EQ(cf->Entry(cf->RootId()).clsid[0], 0x10) << "the root keeps its class id";
  std::vector<uint8_t> doc1;
  ASSERT_TRUE(cf->ReadRootStream(u"PowerPoint Document", doc1));
  std::string raw(doc1.begin(), doc1.end());
  // The bytes are the record type 0x138B with its low byte first, the length 4 in four bytes, and
  // the four data bytes. The count of 10 is needed because the string would otherwise end at its
  // first zero.
  EXPECT_NE(raw.find(std::string("\x8B\x13\x04\0\0\0\x01\x02\x03\x04", 10)), std::string::npos)
      << "the binary tag's data is still there";
}

TEST(Save, SaveAsMovesThePresentationAndACopyLeavesIt) {
  std::string dir = Dir("saveas");
  std::string path = Deck(dir);
  std::vector<char> original = Read(path);
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(path), true, true);
  Change(*p);
  p->saved = false;
  platform::com::ErrorInfo e;
  // The copy comes first, while the presentation still belongs to the old file: a copy must change
  // neither its name nor its unsaved state. SaveAs afterwards changes both.
  ASSERT_EQ(p->SaveCopyAs(Utf8ToUtf16(dir + "/copy.ppt"), &e), platform::com::S_OK)
      << Utf16ToUtf8(e.description);
  EXPECT_FALSE(p->saved);
  EXPECT_EQ(p->FullName(), Utf8ToUtf16(path));
  ASSERT_EQ(p->SaveAs(Utf8ToUtf16(dir + "/moved.ppt"), &e), platform::com::S_OK)
      << Utf16ToUtf8(e.description);
  EXPECT_EQ(p->FullName(), Utf8ToUtf16(dir + "/moved.ppt"));
  EXPECT_TRUE(p->saved);
  // It was opened with true as Open's second argument; after moving to a file of its own it must
  // no longer count as read-only.
  EXPECT_FALSE(p->readOnly);
  EXPECT_EQ(Read(path), original) << "the file the presentation came from stays";
  for (const char* name : {"/copy.ppt", "/moved.ppt"}) {
    SCOPED_TRACE(name);
    // The application and the presentation are temporaries that live until the end of the
    // statement, long enough for the whole check.
    ExpectChanged(*std::make_shared<pp::Application>()->Open(Utf8ToUtf16(dir + name), true, false));
  }
}

TEST(Save, AFailedSaveLeavesTheOldFileAndSaysWhy) {
  std::string dir = Dir("failing");
  std::string path = Deck(dir);
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(path), false, true);
  Change(*p);
  std::vector<char> before = Read(path);
  platform::com::ErrorInfo e;
  // Writes that stop at the start, within the header and within the data.
  for (int64_t limit : {0, 100, 1000, 4096}) {
    SCOPED_TRACE(limit);
    // The limit is a setting outside the presentation and holds for later saves too, until it is
    // set again.
    pp::SetSaveWriteLimitForTests(limit);
    // Emptied each time, so the text found below comes from this save and not from the previous
    // round.
    e.description.clear();
    EXPECT_EQ(p->Save(&e), platform::com::E_FAIL);
    EXPECT_FALSE(e.description.empty());
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"deck.ppt"});
  }
  // Lifts the limit; left in place, it would make the saves below fail for the wrong reason and
  // reach into later tests.
  pp::SetSaveWriteLimitForTests(-1);

  // POSIX lets a rename replace a read-only file if its folder is writable, so the file's own mode
  // has to be respected separately from the folder's, which is tried next. Both cases need a user
  // bound by mode bits; root can write regardless.
  chmod(path.c_str(), 0444);
  EXPECT_EQ(p->Save(&e), platform::com::E_ACCESSDENIED);
  EXPECT_NE(e.description.find(u"read-only"), std::u16string::npos) << Utf16ToUtf8(e.description);
  chmod(path.c_str(), 0644);
  chmod(dir.c_str(), 0555);
  EXPECT_EQ(p->SaveAs(Utf8ToUtf16(dir + "/other.ppt"), &e), platform::com::E_ACCESSDENIED);
  // Write access must come back, or the next run's Dir could not empty this folder.
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(Listing(dir), std::set<std::string>{"deck.ppt"});
  EXPECT_EQ(p->FullName(), Utf8ToUtf16(path)) << "a failed save as keeps the presentation's file";

  // The file was damaged after it was opened: the reader's reason, and
  // nothing written.
  Bytes junk(600, 0xEE);
  // The presentation in memory is still good, so a refusal here shows that Save goes back to the
  // file on disk and checks it again. At 600 bytes the junk is longer than a 512-byte compound
  // file header.
  WriteFile(path, junk);
  EXPECT_EQ(p->Save(&e), platform::com::E_FAIL);
  EXPECT_NE(e.description.find(u"compound file"), std::u16string::npos) << Utf16ToUtf8(e.description);
  EXPECT_EQ(Read(path), std::vector<char>(junk.begin(), junk.end()));
}

TEST(Save, DamagedAndEncryptedDecksAreRefusedAndNothingIsWritten) {
  std::string dir = Dir("refused");
  Edit e;
  e.objects[1] = Document({});
  BuiltDocument d = BuildDocument({e});
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"PowerPoint Document", d.stream);
  // Only the token in Current User says that the deck is encrypted; the document stream itself is
  // built as usual.
  w.AddStream(u"Current User", CurrentUser(d.currentEdit, Storage::kTokenEncrypted));
  WriteFile(dir + "/encrypted.ppt", w.Build());
  std::vector<char> whole = Read(Deck(dir));
  // The cut at 700 bytes falls behind the 512-byte header, so the header is whole but the sectors
  // it points to are gone.
  Bytes truncated(whole.begin(), whole.begin() + 700);
  fs::remove(dir + "/deck.ppt");
  WriteFile(dir + "/truncated.ppt", truncated);
  // Taken once deck.ppt is gone, so it names just the two files under test.
  std::set<std::string> listing = Listing(dir);
  auto app = std::make_shared<pp::Application>();
  // The first pair settles the element type, and the second one's braces are read as that same
  // type.
  for (auto [name, reason] : {std::pair{"/encrypted.ppt", u"encrypted"}, {"/truncated.ppt", u"damaged"}}) {
    SCOPED_TRACE(name);
    std::vector<char> before = Read(dir + name);
    try {
      app->Open(Utf8ToUtf16(dir + name), false, true);
      // Reached only if Open returns. A refusal must arrive as a ComError whose text gives the
      // reason; any other exception fails the test.
      ADD_FAILURE() << "opened";
    } catch (const platform::com::ComError& err) {
      EXPECT_NE(err.Description().find(reason), std::u16string::npos) << Utf16ToUtf8(err.Description());
    }
    EXPECT_EQ(Read(dir + name), before);
  }
  EXPECT_EQ(Listing(dir), listing);
  // A refused deck must not stay behind in the application's list as a half-opened presentation.
  EXPECT_TRUE(app->Presentations().empty());
}

// ---- Other readers of the saved files, where they are installed.

// Saves changed tags and properties into a copy of a corpus deck; false when
// the reader refuses the deck, or refuses to save into it (a deck whose
// chain of edits is damaged): then the copy must be as it was.
// shapeTagged: whether the first slide had a shape of the file to tag.
bool SaveChangedCopy(const std::string& deck, const std::string& copy, bool* shapeTagged = nullptr) {
  // Set before anything can return, so the caller gets a definite answer on every path.
  if (shapeTagged) *shapeTagged = false;
  fs::copy_file(deck, copy, fs::copy_options::overwrite_existing);
  // The copy takes over the mode of the corpus file, which may be read-only, and Save refuses such
  // files.
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
  auto app = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p;
  try {
    p = app->Open(Utf8ToUtf16(copy), false, false);
  } catch (const platform::com::ComError&) {
    return false;
  }
  p->GetTags().Set(u"_QVCNAME_", u"Course");
  if (!p->Slides().empty()) {
    p->Slides()[0]->GetTags().Set(u"_QVSLTOPIC_", u"1-1");
    // Takes the first shape that has an id from the file and is not a group. If there is none, the
    // deck is still saved, and shapeTagged stays false so that the caller doesn't look for the
    // tag.
    for (const auto& sh : p->Slides()[0]->Shapes())
      if (sh->fileShapeId > 0 && sh->Type() != pp::kGroup) {
        sh->GetTags().Set(u"_QVSOUID_", u"so9");
        if (shapeTagged) *shapeTagged = true;
        break;
      }
  }
  for (pp::DocumentProperty& d : p->BuiltInProperties())
    if (d.name == u"Title") d.value = Variant::Text(u"Saved title");
  // Added behind the deck's own custom properties, which stay; callers therefore search for the
  // name and not for a position.
  p->CustomProperties().push_back({u"_QVCID_", Variant::Text(u"c42"), 4});
  platform::com::ErrorInfo e;
  if (p->Save(&e) == platform::com::S_OK) return true;
  // The one reason accepted for refusing to save is damage in the deck; any other message is a
  // test failure, though the result is false either way.
  EXPECT_NE(e.description.find(u"damaged"), std::u16string::npos) << Utf16ToUtf8(e.description);
  EXPECT_EQ(Read(copy), Read(deck));
  return false;
}

TEST(SaveCorpus, SavedDecksReadBackThroughTheReaderAndTheStandIn) {
  FW_NEED_CORPUS();
  std::vector<std::string> decks = CorpusDecks();
  ASSERT_FALSE(decks.empty()) << "no decks in " << fw_test::CorpusFolder();
  std::string dir = Dir("corpus");
  int saved = 0;
  std::vector<std::string> unseen;
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck);
    // Every deck uses the same path; SaveChangedCopy overwrites what the previous round left.
    std::string copy = dir + "/deck.ppt";
    if (!SaveChangedCopy(deck, copy)) continue;
    ++saved;
    auto p = std::make_shared<pp::Application>()->Open(Utf8ToUtf16(copy), true, false);
    EXPECT_EQ(p->GetTags().Get(u"_QVCNAME_"), u"Course");
    std::vector<std::u16string> custom;
    for (const pp::DocumentProperty& d : p->CustomProperties()) custom.push_back(d.name);
    EXPECT_NE(std::find(custom.begin(), custom.end(), u"_QVCID_"), custom.end());
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(copy)), Utf8ToUtf16(dir)));
    // The reader ends a slide's import at an end-of-import atom in its
    // drawing: tags after it are not the reader's. Two corpus decks have one
    // on their first slide.
    static const std::set<std::string> kEndsEarly = {"bug60993.ppt", "table_test.ppt"};
    if (kEndsEarly.count(fs::path(deck).filename().string())) continue;
    // The loop stops after one round and serves only to reach the first slide; a deck without
    // slides passes with no check here.
    for (::Slide* first : doc.slides.Items<::Slide>()) {
      Tag* t = first ? first->FindTag("_QVSLTOPIC_", nullptr) : nullptr;
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->GetValue(), "1-1");
      break;
    }
  }
  // Refused decks are skipped silently above, so this minimum keeps the test from passing when
  // hardly any deck was saved.
  EXPECT_GT(saved, 60);
}

TEST(SaveCorpus, ApachePoiReadsTheSavedTagsAndProperties) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  std::vector<std::string> decks = CorpusDecks();
  std::string dir = Dir("poi");
  const std::vector<std::string> tool{std::string(FW_SOURCE_DIR) +
                                      "/powerpoint/tests/tools/PptTagCheck.java"};
  // Decks POI itself cannot read are left out: one Java start reads them all.
  std::vector<std::vector<std::string>> runs;
  // One argument list per deck, in the order of decks, so that originals[i] answers for decks[i]
  // below.
  for (const std::string& deck : decks) runs.push_back({deck});
  const std::vector<fw_test::JavaRun> originals = fw_test::PoiRuns(tool, "PptTagCheck", runs);
  for (const fw_test::JavaRun& r : originals) ASSERT_GE(r.rc, 0) << r.output;  // -1: no tool, or Java stopped
  // Changed copies of the first eight of the rest that save, each in a file
  // of its own, read by a second start.
  struct Copy {
    std::string source, path;
    bool shapeTagged = false;
  };
  std::vector<Copy> copies;
  for (size_t i = 0; i < decks.size() && copies.size() < 8; ++i) {
    // A result above zero means POI could not read the untouched deck, so its copy would say
    // nothing about the save.
    if (originals[i].rc != 0) continue;
    SCOPED_TRACE(decks[i]);
    // The number is that of copies kept so far: a copy whose save is refused is not kept, and the
    // next deck reuses its name.
    Copy copy{decks[i], dir + "/deck" + std::to_string(copies.size()) + ".ppt"};
    if (SaveChangedCopy(copy.source, copy.path, &copy.shapeTagged)) copies.push_back(copy);
  }
  runs.clear();
  for (const Copy& copy : copies) runs.push_back({copy.path});
  const std::vector<fw_test::JavaRun> saved = fw_test::PoiRuns(tool, "PptTagCheck", runs);
  int checked = 0;
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(copies[i].source);
    const std::string& s = saved[i].output;
    ASSERT_EQ(saved[i].rc, 0) << s;
    // The line break in the searched text pins the end of the value, so a longer one such as
    // "Course2" would not match.
    EXPECT_NE(s.find("doc _QVCNAME_=Course\n"), std::string::npos) << s;
    EXPECT_NE(s.find("slide 1 _QVSLTOPIC_=1-1\n"), std::string::npos) << s;
    // The searched text starts with a blank, so the tag may sit on whichever shape was tagged,
    // without naming it.
    if (copies[i].shapeTagged) EXPECT_NE(s.find(" _QVSOUID_=so9\n"), std::string::npos) << s;
    EXPECT_NE(s.find("prop Title=Saved title\n"), std::string::npos) << s;
    EXPECT_NE(s.find("custom _QVCID_=c42\n"), std::string::npos) << s;
    ++checked;
  }
  // At most eight copies are tried, and at least six must have been checked.
  EXPECT_GT(checked, 5);
}

TEST(SaveCorpus, LibreOfficeStillOpensASavedDeck) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  std::vector<std::string> decks = CorpusDecks();
  std::string dir = Dir("office");
  std::vector<fs::path> copies;
  std::vector<std::string> sources;
  for (size_t i = 0; i < decks.size() && copies.size() < 3; ++i) {
    std::string copy = dir + "/deck" + std::to_string(copies.size()) + ".ppt";
    if (!SaveChangedCopy(decks[i], copy)) continue;
    copies.push_back(copy);
    sources.push_back(decks[i]);
  }
  // Needs exactly three, so a corpus with too few decks that save is a failure and not a shorter
  // test.
  ASSERT_EQ(copies.size(), 3u);
  // One LibreOffice start renders the three.
  const std::vector<fs::path> pdfs = fw_test::OfficeConvert(copies, "pdf", dir + "/pdf");
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(sources[i]);
    EXPECT_FALSE(pdfs[i].empty());
    // An empty path stands for a deck that gave no PDF; asking for its size would throw, so it
    // counts as 0 and the loop goes on to the next deck.
    EXPECT_GT(pdfs[i].empty() ? 0 : fs::file_size(pdfs[i]), 0u);
  }
}

}  // namespace
