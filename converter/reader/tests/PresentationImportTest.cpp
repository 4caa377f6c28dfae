/*
 * Builds small .ppt files in memory, imports them and checks the resulting Presentation, its
 * storage and the log. Records are nested into objects, an Edit maps persist ids to those objects,
 * BuildDocument lays out the edits with their directories, and BuildFile wraps the stream for
 * ImportBytes. Persist id 1 is the document container, whose lists name slides, masters and notes
 * by persist id, so the ids in a list and in the Edit must agree. Damaged input is made by
 * patching, cutting or leaving out parts of an otherwise regular file.
 */
#include <gtest/gtest.h>

#include "converter/base/WException.h"
#include "converter/reader/tests/PptBuilder.h"
#include "converter/reader/tests/ReaderTestSupport.h"
#include "platform/base/ByteOrder.h"

using platform::base::Set32;

using namespace pptfix;

namespace {

// A document with one slide list of the given slides (persist ids 2, 3, ...)
// and the given extra records in front of the list.
Edit OneDocument(std::initializer_list<Bytes> extra, std::vector<Bytes> slides) {
  // The list holds just a reference for each slide, and the slide itself is stored as an object of
  // its own. Three slides get persist ids 2, 3 and 4 and slide ids 256, 257 and 258.
  Bytes list;
  for (size_t i = 0; i < slides.size(); ++i) {
    Bytes p = SlidePersist(uint32_t(2 + i), uint32_t(256 + i));
    list.insert(list.end(), p.begin(), p.end());
  }
  // Document takes a fixed list of records, so the extras are first joined into one run of bytes.
  // Records simply follow each other, so the reader still meets them one by one.
  Bytes body;
  for (const Bytes& r : extra) body.insert(body.end(), r.begin(), r.end());
  Edit e;
  e.objects[1] = Document({body, Rec(0x0FF0, list, 0, 0xF)});
  for (size_t i = 0; i < slides.size(); ++i) e.objects[uint32_t(2 + i)] = slides[i];
  return e;
}

// The at() call throws for an index without a slide, so a missing slide fails the test instead of
// reading past the vector.
std::u16string TitleOf(Presentation& p, int index) {
  return Items<Slide>(p.slides).at(size_t(index))->GetTitle();
}

}  // namespace

// The text type decides what counts as a title: 0 and 6 do, 1 does not, so the third slide has an
// empty one.
TEST(PresentationImport, ReadsSlidesTitlesFontsAndSettings) {
  Edit e =
      OneDocument({Cont(0x07D5, {FontEntity(u"Arial"), FontEntity(u"Times New Roman")})},
                  {SlideWithText(0, u"First"), SlideWithText(6, u"Second"), SlideWithText(1, u"body only")});
  TestLog log("import_basic");
  auto p = ImportBytes(BuildFile(BuildDocument({e})), log.get());
  ASSERT_EQ(p->slides.Count(), 3);
  EXPECT_EQ(TitleOf(*p, 0), u"First");
  EXPECT_EQ(TitleOf(*p, 1), u"Second");  // a centre title is a title too
  EXPECT_EQ(TitleOf(*p, 2), u"");
  std::vector<Font*> fonts = Items<Font>(p->fonts);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1]->GetName(), u"Times New Roman");
  // The value is the last byte that FontEntity appends after the 64-byte name field.
  EXPECT_EQ(fonts[1]->lfPitchAndFamily, 0x22);
  EXPECT_DOUBLE_EQ(p->xScale, 1.0);
  EXPECT_EQ(log->GetErrorCount(), 0) << log.Text();
  // No pictures: the character ids start at 1 + 2 (import with a folder),
  // and the SWF counter behind eight ids per font.
  EXPECT_EQ(p->charIdBase, 3u);
  // With two fonts this is 3 + 16 = 19.
  EXPECT_EQ(p->FirstExportCharacterId(), 3u + 8 * 2);
}

TEST(PresentationImport, NewestEditWinsInAFileSavedInSteps) {
  Edit first = OneDocument({}, {SlideWithText(0, u"Old title"), SlideWithText(0, u"Untouched")});
  Edit second;
  // The later edits hold nothing but persist id 2. The document container and the second slide
  // must therefore come from the first edit, while the slide with id 2 exists three times and the
  // last one saved counts.
  second.objects[2] = SlideWithText(0, u"New title");
  Edit third;
  third.objects[2] = SlideWithText(0, u"Newest title");
  auto p = ImportBytes(BuildFile(BuildDocument({first, second, third})), nullptr);
  EXPECT_EQ(p->GetStorage()->GetEditCount(), 3);
  EXPECT_EQ(p->unknownRecords.Count(), 0);
  EXPECT_EQ(TitleOf(*p, 0), u"Newest title");
  EXPECT_EQ(TitleOf(*p, 1), u"Untouched");
}

TEST(PresentationImport, LoopingEditChainIsLoggedAndTheOlderEditsAreFoundByAScan) {
  Edit first = OneDocument({}, {SlideWithText(0, u"Old"), SlideWithText(0, u"Second")});
  Edit second;
  second.objects[2] = SlideWithText(0, u"New");
  BuiltDocument d = BuildDocument({first, second});
  // The newest edit's offsetLastEdit points at itself.
  uint32_t at = d.editOffsets[1] + 8 + 8;
  // The field lies behind the 8-byte record header and two 4-byte values. Overwriting it in place
  // keeps the other offsets valid, and it must happen before BuildFile takes the stream.
  Set32(d.stream.data() + at, d.editOffsets[1]);
  TestLog log("edit_loop");
  auto p = ImportBytes(BuildFile(d), log.get());
  EXPECT_NE(log.Text().find("loops back to offset"), std::string::npos) << log.Text();
  // The document container is in the first edit alone, which the looping chain never reaches.
  // Without the scan there would be no slide list at all.
  EXPECT_TRUE(p->GetStorage()->WasRecovered());
  ASSERT_EQ(p->slides.Count(), 2);
  EXPECT_EQ(TitleOf(*p, 0), u"New");  // the newest edit still wins
  EXPECT_EQ(TitleOf(*p, 1), u"Second");
}

TEST(PresentationImport, RecordLongerThanItsParentIsLoggedAndTheRestGoesOn) {
  // The font collection claims 200 bytes but its atom claims more.
  Bytes font = FontEntity(u"Arial");
  // Only the 8-byte header of this record goes into the collection. It claims 300 bytes, but the
  // collection's body ends right behind it: 76 bytes for Arial plus these 8 make 84.
  Bytes bad = Rec(0x0FB7, Bytes(300, 0));
  Bytes collection = Rec(0x07D5, Cat({font, Bytes(bad.begin(), bad.begin() + 8)}), 0, 0xF);
  // Verdana stands outside the collection, directly in the document. Finding it shows that reading
  // resumes at the end of the collection and not where the overlong record claims to end.
  Edit e = OneDocument({collection, FontEntity(u"Verdana")}, {SlideWithText(0, u"Title")});
  TestLog log("long_record");
  auto p = ImportBytes(BuildFile(BuildDocument({e})), log.get());
  EXPECT_NE(log.Text().find("runs past its parent"), std::string::npos) << log.Text();
  std::vector<Font*> fonts = Items<Font>(p->fonts);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0]->GetName(), u"Arial");
  EXPECT_EQ(fonts[1]->GetName(), u"Verdana");
  EXPECT_EQ(TitleOf(*p, 0), u"Title");
}

// PowerPoint 2007 writes its table styles as a zip that claims to be a
// container: its body is no records, and is passed over without an error.
TEST(PresentationImport, ZippedTableStylesMarkedAsAContainerArePassedOver) {
  // Read as a record header, bytes 4 to 7 would give a length of 0x00060014, or 393236, in a body
  // of 22 bytes. That would be the overlong record error of the test above, so the body must be
  // recognised before it is split into records.
  Bytes zip = {'P', 'K', 3, 4, 0x14, 0, 6, 0, 8, 0, 0, 0, 0x21, 0, 0x56, 0xAE, 7, 0xC3, 0xF7, 0, 0, 0};
  Edit e = OneDocument({Rec(0x0428, zip, 0, 0xF), FontEntity(u"Verdana")}, {SlideWithText(0, u"Title")});
  TestLog log("zipped_styles");
  auto p = ImportBytes(BuildFile(BuildDocument({e})), log.get());
  EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
  std::vector<Font*> fonts = Items<Font>(p->fonts);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->GetName(), u"Verdana");
  EXPECT_EQ(TitleOf(*p, 0), u"Title");
}

// Each case must fail in the Storage constructor without throwing, leaving a failure code and text
// behind. Import then turns that state into a WException.
TEST(PresentationImport, FilesThatAreNotPresentationsEndWithAClearError) {
  BuiltDocument good = BuildDocument({OneDocument({}, {SlideWithText(0, u"T")})});
  // Pairs the sound document stream with another "Current User" stream. A docLength cuts the
  // document short, and the default of SIZE_MAX is clamped to the full length.
  auto withCurrentUser = [&](Bytes cu, size_t docLength = SIZE_MAX) {
    platform::storage::CompoundFileWriter w;
    w.AddStream(
        u"PowerPoint Document",
        Bytes(good.stream.begin(), good.stream.begin() + long(std::min(docLength, good.stream.size()))));
    w.AddStream(u"Current User", cu);
    return w.Build();
  };
  // At 11 bytes this is nearly as short as the 10 zero bytes of the damaged case, yet it starts
  // with 7 and has to be reported as the older format, not as damage.
  Bytes ppt95CurrentUser = U32s({7, 0, 0});
  ppt95CurrentUser.resize(11);
  // The text must appear both in the storage's failure text and in the reason of the exception. In
  // the last case the stream is cut where its single user edit begins, so the scan that follows
  // the bad offset has nothing to find.
  struct Case {
    const char* name;
    Bytes file;
    Storage::Failure failure;
    const char* text;
    int chainErrors = 0;  // faults of the edit chain, logged as it is walked
  } cases[] = {
      {"not a compound file", Bytes(600, 'x'), Storage::Failure::NotCompoundFile, "not an OLE compound file"},
      {"encrypted", withCurrentUser(CurrentUser(good.currentEdit, Storage::kTokenEncrypted)),
       Storage::Failure::Encrypted, "encrypted"},
      {"stream shorter than its header", withCurrentUser(Bytes(10, 0)), Storage::Failure::Damaged,
       "shorter than its header"},
      {"PowerPoint 95", withCurrentUser(ppt95CurrentUser), Storage::Failure::OlderFormat, "PowerPoint 95"},
      {"edit outside the stream, none to recover", withCurrentUser(CurrentUser(900000), good.editOffsets[0]),
       Storage::Failure::Damaged, "no readable user edit", 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLog log(std::string("bad_") + std::to_string(int(c.failure)));
    auto storage = std::make_unique<Storage>(c.file, log.get());
    // These checks come before the import because the storage is moved into it.
    EXPECT_FALSE(storage->IsPowerPoint());
    EXPECT_EQ(storage->GetFailure(), c.failure);
    EXPECT_NE(storage->GetFailureText().find(c.text), std::string::npos) << storage->GetFailureText();
    // What ends the storage is left to the import to report, once.
    EXPECT_EQ(log->GetErrorCount(), c.chainErrors);
    Presentation p;
    try {
      p.Import(std::move(storage), u"unused");
      // FAIL returns from the test function, so the remaining cases are not run after an import
      // that wrongly succeeds.
      FAIL() << "imported";
    } catch (WException& e) {
      // The message is the same for every case, and the reason tells them apart.
      EXPECT_EQ(e.GetMessage(), "File is not a PPT presentation!");
      EXPECT_NE(e.GetReason().find(c.text), std::string::npos);
    }
  }
}

// Given just a path, Import reports failure by its return value, where the call with a storage and
// a folder throws. The storage stays in place afterwards, so the cause can still be asked for.
TEST(PresentationImport, ImportWithoutFolderReturnsFalseForAMissingFile) {
  Presentation p;
  EXPECT_FALSE(p.Import(u"/nonexistent/deck.ppt"));
  EXPECT_EQ(p.GetStorage()->GetFailure(), Storage::Failure::NotFound);
}

// A persist id the directory does not list costs that slide only: it is
// left out with a warning, the slides around it import, and no error is
// counted (the deck itself is sound).
TEST(PresentationImport, SlideWhosePersistIdIsMissingIsLeftOutWithAWarning) {
  Edit e = OneDocument({}, {SlideWithText(0, u"One"), SlideWithText(0, u"Two"), SlideWithText(0, u"Three")});
  // The slide list inside object 1 was already built and still names persist id 3, so the
  // reference now leads nowhere.
  e.objects.erase(3);  // the second slide's persist entry is missing
  TestLog log("missing_persist");
  auto p = ImportBytes(BuildFile(BuildDocument({e})), log.get());
  ASSERT_EQ(p->slides.Count(), 2);
  EXPECT_EQ(TitleOf(*p, 0), u"One");
  EXPECT_EQ(TitleOf(*p, 1), u"Three");
  EXPECT_EQ(log->GetErrorCount(), 0) << log.Text();
  EXPECT_NE(log.Text().find("Warning: slide persist id 3 is not in the persist directory"), std::string::npos);
  // This count has to be checked before the lookups below, because asking for offset 3 again adds
  // a second warning. Asking for 4 adds none.
  ASSERT_EQ(log->GetWarnings().size(), 1u);
  // An object named by a persist id that is not listed: no stream, a warning.
  EXPECT_EQ(p->GetStorage()->GetDocumentOffset(3), nullptr);
  EXPECT_NE(p->GetStorage()->GetDocumentOffset(4), nullptr);
  EXPECT_EQ(log->GetErrorCount(), 0);
  EXPECT_EQ(log->GetWarnings().size(), 2u);
}

// The container type of the object decides the kind of master: 0x03F8 is a main master, and
// 0x03EE, the type that ordinary slides use too, is a title master in this list. The list is
// marked by instance 1, where slides use 0 and notes 2.
TEST(PresentationImport, MasterListSortsTitleAndMainMastersAndLeavesOutOtherRecords) {
  Bytes mainMaster = Cont(0x03F8, {SlideAtom(0, 0)});
  Bytes titleMaster = Cont(0x03EE, {SlideAtom(0, 0)});
  Edit e;
  e.objects[1] = Document({Cont(0x0FF0, {SlidePersist(2, 0x80000000), SlidePersist(3, 0x80000001)}, 1)});
  e.objects[2] = mainMaster;
  e.objects[3] = titleMaster;
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  EXPECT_EQ(p->mainMasters.Count(), 1);
  ASSERT_EQ(p->titleMasters.Count(), 1);
  EXPECT_TRUE(Items<MasterSlide>(p->titleMasters)[0]->IsTitleMaster());
  // Master ids have the top bit set, so as int32_t they are negative. The cast keeps the bits and
  // the lookup compares them in that form.
  EXPECT_NE(p->FindTitleMasterSlide(int32_t(0x80000001)), nullptr);

  e.objects[3] = Cont(0x03F0, {});  // a notes container in the master list: that master is left out
  TestLog log("bad_master");
  auto bad = ImportBytes(BuildFile(BuildDocument({e})), log.get());
  EXPECT_EQ(bad->mainMasters.Count(), 1);
  EXPECT_EQ(bad->titleMasters.Count(), 0);
  // Unlike a persist id that is not listed, which gives a warning, an object of the wrong type
  // counts as an error. The main master beside it is still imported.
  EXPECT_EQ(log->GetErrorCount(), 1);
  EXPECT_NE(log.Text().find("The Master slide with bad rh.Type"), std::string::npos);
}

TEST(PresentationImport, DocumentSettingsLanguageSoundsAndSkippedContainers) {
  // Behind the 4-byte mask stand two 16-bit values, low byte first: 0x0409 and 0x0411. The second
  // is the one expected as the language.
  Bytes txsi = Rec(0x0FA9, Cat({U32s({0x6}), Bytes{0x09, 0x04, 0x11, 0x04}}));
  // The strings share one record type and are told apart by instance: 0 is the name, and 2 is the
  // reference id, written as text and read as the number 12.
  Bytes sound = Cont(0x07E4, {Cont(0x07E6, {Rec(0x0FBA, Utf16(u"chime")), Rec(0x0FBA, Utf16(u".wav"), 1),
                                            Rec(0x0FBA, Utf16(u"12"), 2), Rec(0x07E7, Bytes{1, 2, 3})})});
  // The font inside must not reach the font list, and the one behind it must, so the container has
  // to be stepped over by its full length.
  Bytes skipped = Cont(0x2B0B, {FontEntity(u"Hidden")});
  Edit e = OneDocument({txsi, sound, skipped, FontEntity(u"Shown")}, {SlideWithText(0, u"T")});
  e.objects[1] = Document(
      {Cat({txsi, sound, skipped, FontEntity(u"Shown")}), Rec(0x0FF0, SlidePersist(2, 256), 0, 0xF)});
  // A 16:9 slide.
  Bytes& doc = e.objects[1];
  // The width is the first field of the DocumentAtom, behind the 8-byte headers of the container
  // and the atom. Two bytes are enough, as the upper half is zero for both widths. 5760 / 7680
  // gives the xScale of 0.75, and the height stays at 4320.
  doc[8 + 8] = uint8_t(7680 & 0xFF), doc[8 + 9] = uint8_t(7680 >> 8);
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  EXPECT_DOUBLE_EQ(p->xScale, 0.75);
  EXPECT_DOUBLE_EQ(p->yScale, 1.0);
  EXPECT_EQ(p->language, 0x411);
  std::vector<Sound*> sounds = Items<Sound>(p->sounds);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->name, u"chime");
  EXPECT_EQ(sounds[0]->refId, 12);
  EXPECT_EQ(sounds[0]->data, (Bytes{1, 2, 3}));
  std::vector<Font*> fonts = Items<Font>(p->fonts);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->GetName(), u"Shown");
}

namespace {

// A property set stream whose user-defined section holds the hyperlink blob
// (property id 45) with the given (address, location) pairs.
Bytes SummaryInfo(const std::vector<std::pair<std::u16string, std::u16string>>& links) {
  // The blob starts with its number of values, not of links: a link has four numbers and two
  // strings, so two links give 12.
  Bytes blob = U32s({uint32_t(links.size() * 6)});
  // Writes a string value: type 31, the length in characters with the closing zero, then the text.
  // An odd length gets two more bytes to reach a 4-byte boundary: "slide3" has 7 characters, 14
  // bytes, and is padded to 16.
  auto str = [&](const std::u16string& s) {
    std::u16string z = s + u'\0';
    Put32(blob, 31);
    Put32(blob, uint32_t(z.size()));
    Bytes u = Utf16(z);
    blob.insert(blob.end(), u.begin(), u.end());
    if (z.size() & 1) Put16(blob, 0);
  };
  for (auto& [address, location] : links) {
    // Each number is preceded by its own type, 3. The four numbers are the same for each link,
    // since the test looks at the strings.
    for (uint32_t v : {7u, 0u, 5u, 0u}) Put32(blob, 3), Put32(blob, v);
    str(address);
    str(location);
  }
  Bytes prop = U32s({65, uint32_t(blob.size())});
  prop.insert(prop.end(), blob.begin(), blob.end());
  // The section header is its size, the property count and one pair of id and offset, 16 bytes
  // together. Offsets count from the start of the section, so the value begins at 16.
  Bytes section2 = U32s({uint32_t(16 + prop.size()), 1, 45, 16});
  section2.insert(section2.end(), prop.begin(), prop.end());
  Bytes s;
  // The resize calls place fields at fixed offsets: the section count at 24, then two 20-byte
  // entries that end with the section's offset, at 44 and 64. The header is thus 68 bytes long.
  // The first section starts there, and since it is an empty one of 8 bytes, the second starts at
  // 76. Changing the size of the first section means changing that 76.
  Put16(s, 0xFFFE), Put16(s, 0), Put32(s, 0);
  s.resize(24, 0);
  Put32(s, 2);
  s.resize(44, 0);
  Put32(s, 68);
  s.resize(64, 0);
  Put32(s, 76);
  Bytes section1 = U32s({8, 0});
  s.insert(s.end(), section1.begin(), section1.end());
  s.insert(s.end(), section2.begin(), section2.end());
  return s;
}

}  // namespace

TEST(PresentationImport, HyperlinksFromTheSummaryInformationTakeTheDocumentsIds) {
  // Links and ids are matched by position: the first link takes 7, the second 9, and nothing is
  // left for 11.
  Bytes objList =
      Cont(0x0409, {Cont(0x0FD7, {Rec(0x0FD3, U32s({7}))}), Cont(0x0FD7, {Rec(0x0FD3, U32s({9}))}),
                    Cont(0x0FD7, {Rec(0x0FD3, U32s({11}))})});
  Edit e = OneDocument({objList}, {SlideWithText(0, u"T")});
  BuiltDocument d = BuildDocument({e});
  // The octal escape ends after three digits. A hexadecimal \x05 would swallow the D that follows.
  Bytes file = BuildFile(d, {{u"\005DocumentSummaryInformation",
                              SummaryInfo({{u"http://example.org/", u""}, {u"", u"slide3"}})}});
  auto p = ImportBytes(file, nullptr);
  std::vector<Hyperlink*> links = Items<Hyperlink>(p->hyperlinks);
  ASSERT_EQ(links.size(), 2u);  // the third id has no hyperlink and is dropped
  EXPECT_EQ(links[0]->address, u"http://example.org/");
  EXPECT_EQ(links[0]->GetLinkId(), 7);
  EXPECT_EQ(links[1]->location, u"slide3");
  EXPECT_EQ(links[1]->GetLinkId(), 9);
  // The lookup goes by the id from the document, not by one drawn from the object counter.
  EXPECT_EQ(p->hyperlinks.FindObject(9), links[1]);
}

// In the slide list, texts belong to the last SlidePersist before them, and each TextHeader begins
// a new text. The text index starts again at 0 with the next slide.
TEST(PresentationImport, OutlineTextGoesToTheSlideItFollows) {
  Bytes list = Cat({SlidePersist(2, 256), TextHeader(0), TextChars(u"Outline title"), TextHeader(1),
                    TextChars(u"Body"), SlidePersist(3, 257), TextHeader(0), TextChars(u"Second")});
  Edit e;
  e.objects[1] = Document({Rec(0x0FF0, list, 0, 0xF)});
  // The slides have no drawing, so their titles can come from nowhere but the outline.
  Bytes emptySlide = Cont(0x03EE, {SlideAtom(1, 0)});
  e.objects[2] = emptySlide;
  e.objects[3] = emptySlide;
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  std::vector<Slide*> slides = Items<Slide>(p->slides);
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[0]->GetTitle(), u"Outline title");
  ASSERT_EQ(slides[0]->GetTexts().size(), 2u);
  EXPECT_EQ(slides[0]->GetTexts()[1]->GetTextIndex(), 1);
  EXPECT_EQ(slides[1]->GetTitle(), u"Second");
  EXPECT_EQ(slides[1]->GetTexts()[0]->GetTextIndex(), 0);
}

TEST(PresentationImport, PresentationNameAndCharacterIdBase) {
  // Both kinds of slash end the folder part, and just the last ".ppt" is cut, so "a.ppt.b.ppt"
  // keeps its first one. "deck.pps" and "DECK.PPT" stay whole.
  struct {
    const char16_t* path;
    const char16_t* name;
  } names[] = {{u"/a/b/deck.ppt", u"deck"},
               {u"deck.pps", u"deck.pps"},
               {u"DECK.PPT", u"DECK.PPT"},
               {u"c:\\x\\a.ppt.b.ppt", u"a.ppt.b"}};
  for (auto& n : names) {
    Presentation p;
    p.Import(n.path);
    EXPECT_EQ(p.GetPresentationName(), n.name);
  }
}

TEST(PresentationImport, NotesTextTimingTreeAndBuildEffectsOfSlides) {
  // A slide whose shape has an AnimationInfoAtom and whose tags hold a
  // timing tree with one effect; a notes page with a title and a body.
  Bytes animInfo = Cont(0x1014, {Rec(0x0FF1, Bytes(28, 0))});
  // Shape id 1025 is repeated in the timing tree below, and this match is what ties the effect to
  // the shape.
  Bytes shape =
      Cont(0xF004, {Rec(0xF00A, U32s({1025, 0x200}), 1, 2),
                    Cont(0xF00D, {TextHeader(0), TextChars(u"Animated")}), Cont(0xF011, {animInfo})});
  // The effect's preset id is the 10 behind the first byte, stored in four bytes with the lowest
  // first.
  Bytes variant = {2, 10, 0, 0, 0};
  Bytes tree = Cont(0xF144, {Cont(0xF13D, {Rec(0xF142, variant, 9)}),
                             Cont(0xF13C, {Rec(0x2AFB, U32s({0, 0, 1025, 0, 0}))})});
  Bytes tags = Cont(0x1388, {Cont(0x138A, {Rec(0x138B, tree)})});
  Bytes unknownContainer = Cont(0x7ABC, {Rec(0x7ABD, Bytes(3, 0))});
  Bytes slide = Cont(0x03EE, {SlideAtom(1, 0), Cont(0x040C, {Cont(0xF002, {Cont(0xF003, {shape})})}), tags,
                              unknownContainer, unknownContainer});
  auto textShape = [](uint32_t type, const std::u16string& text) {
    return Cont(0xF004, {Rec(0xF00A, U32s({1100 + type, 0x200}), 1, 2),
                         Cont(0xF00D, {TextHeader(type), TextChars(text)})});
  };
  Bytes notesPage =
      Cont(0x03F0,
           {Rec(0x03F1, U32s({256, 0})),
            Cont(0x040C, {Cont(0xF002, {Cont(0xF003, {textShape(0, u"Slide title"), textShape(2, u"Speaker "),
                                                      textShape(2, u"notes")})})})});
  Edit e;
  e.objects[1] =
      Document({Rec(0x0FF0, SlidePersist(2, 256), 0, 0xF), Rec(0x0FF0, SlidePersist(3, 300), 2, 0xF)});
  e.objects[2] = slide;
  e.objects[3] = notesPage;
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  std::vector<Slide*> slides = Items<Slide>(p->slides);
  ASSERT_EQ(slides.size(), 1u);
  std::vector<Shape*> shapes = Items<Shape>(slides[0]->GetShapes());
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_NE(shapes[0]->GetAnimation(), nullptr);
  EXPECT_EQ(shapes[0]->GetAnimation()->buildType, 2);  // the effect on a text range builds by paragraph
  ASSERT_EQ(slides[0]->GetEffects().size(), 1u);
  EXPECT_EQ(slides[0]->GetEffects()[0]->GetPresetId(), 10);
  EXPECT_EQ(slides[0]->GetEffects()[0]->GetShapeId(), 1025);
  ASSERT_EQ(p->unknownRecords.Count(), 1);  // an unknown container, once per type
  // An unknown record is kept with its record type as its id, which is how the second container of
  // the same type can be recognised.
  EXPECT_EQ(p->unknownRecords.GetFirst()->GetId(), 0x7ABC);
  std::vector<Notes*> notes = Items<Notes>(p->notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->GetSlideRef(), 256);
  // The title, type 0, is left out. The two texts of type 2 are joined in order with nothing
  // between them, so the space comes from "Speaker ".
  EXPECT_EQ(notes[0]->GetXMLText(), u"Speaker notes");
}

TEST(PresentationImport, OutlineTextTakesItsBulletInformationAndActions) {
  // After the mask come the 16-bit values 1, 2 and 5, which are expected back as hasAutoNumber,
  // scheme and startNumber.
  Bytes prop9 = Cat({U32s({0x03000000}), Bytes{1, 0, 2, 0, 5, 0}, U32s({0, 0})});
  // The values 256 and 1 name the slide id and the text type, so the bullet goes to the body text
  // of that slide and not to its title.
  Bytes blob = Cont(0x0FAE, {Rec(0x0FAF, U32s({256, 1}), 0), Rec(0x0FAC, prop9)});
  Bytes tags = Cont(0x1388, {Cont(0x138A, {Rec(0x0FBA, Utf16(u"___PPT9")), Rec(0x138B, blob)})});
  Bytes action = Cat({U32s({0, 7}), Bytes{4, 0, 0, 0, 8, 0, 0, 0}});
  // The range record follows the action's container instead of lying in it, and gives that action
  // its first and last character, 2 and 5. Both apply to the text in front of them, so the order
  // in the list matters.
  Bytes list = Cat({SlidePersist(2, 256), TextHeader(1), TextChars(u"Linked body"),
                    Cont(0x0FF2, {Rec(0x0FF3, action)}), Rec(0x0FDF, U32s({2, 5})), TextHeader(0),
                    TextChars(u"Plain title")});
  Edit e;
  e.objects[1] = Document({tags, Rec(0x0FF0, list, 0, 0xF)});
  e.objects[2] = Cont(0x03EE, {SlideAtom(1, 0)});
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  ASSERT_EQ(p->bulletInfos.Count(), 1);
  std::vector<Slide*> slides = Items<Slide>(p->slides);
  ASSERT_EQ(slides.size(), 1u);
  std::vector<TextBox*> boxes = Items<TextBox>(slides[0]->GetObjects());
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_NE(boxes[0]->GetBulletInfos(), nullptr);
  std::vector<BulletInfo*> bullets = Items<BulletInfo>(*boxes[0]->GetBulletInfos());
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0]->hasAutoNumber, 1);
  EXPECT_EQ(bullets[0]->scheme, 2);
  EXPECT_EQ(bullets[0]->startNumber, 5);
  ASSERT_NE(boxes[0]->GetInteractiveInfos(), nullptr);
  std::vector<InteractiveInfo*> actions = Items<InteractiveInfo>(*boxes[0]->GetInteractiveInfos());
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->hyperlinkRef, 7u);
  EXPECT_EQ(actions[0]->firstChar, 2);
  EXPECT_EQ(actions[0]->lastChar, 5);
  // The text without matches has an empty bullet list but a null action list, so callers must
  // check the second for null.
  ASSERT_NE(boxes[1]->GetBulletInfos(), nullptr);
  EXPECT_EQ(boxes[1]->GetBulletInfos()->Count(), 0);
  EXPECT_EQ(boxes[1]->GetInteractiveInfos(), nullptr);
  // The title is found by text type, not by position: here it is the second text of the slide.
  EXPECT_EQ(slides[0]->GetTitle(), u"Plain title");
}
