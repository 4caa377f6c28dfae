// The static text export on a font of fixed advances: every character is
// half an em wide (measured 10 twips per point, glyph advance 512 of 1024)
// and one em high, so positions, glyph runs and advances are known.
#include "converter/shapes/StaticTextExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ParagraphMovieNames.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfShapeRecords.h"
#include "converter/swf/SwfStream.h"
#include "converter/swf/SwfTag.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

using platform::base::Le16;

namespace {

using swfread::Bytes;
using swfread::SplitTags;
using swfread::SpriteTags;
using swfread::TagBytes;

// SWF tag codes as SplitTags reports them, used to pick tags out of an export by kind.
constexpr int kDefineShape3 = 32, kDefineText2 = 33, kDefineButton2 = 34, kPlaceObject2 = 26;
constexpr int kDefineSprite = 39, kImportAssets = 57;
// Base of the expected font ids: slot n is imported under kBase + 2 * n, so slot 0 has id 100 and
// slot 5 has id 110.
constexpr uint32_t kBase = 100;  // the presentation's first font id
constexpr int kHeight = 222;     // 10 points in twips
// The glyph service returns an advance of 512 in an em of 1024, so at height 222 one glyph moves
// the pen by 222 * 512 / 1024 = 111 twips.
constexpr int kAdvance = 111;    // half of it

// Replaces real font metrics so that expected positions don't depend on the fonts of the machine.
// Measured widths and glyph advances differ on purpose: at 10 points a character measures 100
// twips, but its glyph advances 111. An expected number therefore shows which of the two the
// export used.
class FixedAdvances : public TextMeasurer {
public:
  TextSize Measure(const FontSpec& spec, std::u16string_view text) const override {
    // Four characters at 10 points measure 4 * 10 * 10 = 400 twips wide and 10 * 20 = 200 high,
    // which are the numbers the hyperlink bar is checked against.
    return TextSize{double(text.size()) * spec.height * 10, spec.height * 20.0};
  }
  bool Covers(const FontSpec&, char16_t) const override { return true; }
};

// The fixture: a presentation with one slide, uniform 10-point styles and the fake text services.
// The services are global and keep the address of this object's measurer and a lambda capturing
// this, so a Deck must not be copied or moved, and two Decks alive at once would replace each
// other's services.
struct Deck {
  explicit Deck(int fonts = 1) : log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    p.charIdBase = kBase;
    // The counter belongs to the class and outlives a Deck, so it is reset before the fonts are
    // added; otherwise the fonts of one test could influence those of the next.
    Font::ResetFontIdCounter();
    for (int i = 0; i < fonts; ++i) p.fonts.Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
    // Levels of the nine text types get the same character and paragraph settings, without
    // bullets, so a test can choose a type without changing the expected sizes. A test that wants
    // bullets turns them on afterwards.
    for (int type = 0; type < 9; ++type)
      for (int i = 0; i < kStyleLevels; ++i) {
        CharLevel& c = p.styles.GetCharSheet(type)->Level(i);
        c.size = 10, c.color = 0xFE000000, c.flags = 0, c.font = 0;
        p.styles.GetParaSheet(type)->Level(i) = ParaLevel{};
        p.styles.GetParaSheet(type)->Level(i).bulletFlags = 0;
      }
    SlidePersistRef ref;
    // Slide id 3, together with shape id 1025 from TextShape, is what the movie name checks pass
    // to ParagraphMovieName.
    ref.slideId = 3;
    auto s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    // The raw pointer is taken before the move, because p.slides owns the slide from the next line
    // on.
    slide = s.get();
    p.slides.Add(std::move(s));
    // The glyph maker counts each request by character code, so tests can see whether a glyph was
    // reused or made again. The outline holds nothing but its end record; only the advance matters
    // to these tests.
    SetStaticTextServices(StaticTextServices{&measurer, [this](uint16_t code, FontSpec&, SwfShape* glyph) {
                                               ++glyphsMade[code];
                                               glyph->AddRecord(std::make_unique<SwfEndShapeRecord>());
                                               return int16_t(512);
                                             }});
  }
  // Clears the global services, which would otherwise keep pointing into this destroyed object and
  // be called by a later export.
  ~Deck() { SetStaticTextServices({}); }

  // A text shape without body (no line, no fill), the text's runs given.
  std::unique_ptr<Shape> TextShape(std::u16string text, int type = 4, uint16_t flags = 0, uint16_t font = 0) {
    auto s = std::make_unique<Shape>(1025, Shape::kHasAnchorFlag, 202);
    s->SetPropertyTable(std::make_unique<HashTable>());
    s->SetBounds({0, 0, 1440, 720});
    s->SetProperty(Shape::kFillBooleansProperty, 0x100000);
    s->SetProperty(Shape::kLineBooleansProperty, 0x80000);
    s->SetProperty(133, 2);  // no wrapping
    // The runs cover one character more than the text, for the closing paragraph end: "ab" needs
    // runs of 3. The count has to be taken here, because the next line moves the text away.
    const auto n = uint32_t(text.size() + 1);
    auto box = std::make_unique<TextBox>(std::move(text), type, 0);
    auto style = std::make_unique<SpecialTextStyle>();
    style->ParaRuns().Add(std::make_unique<ParaRun>(n, 0));
    style->CharRuns().Add(
        std::make_unique<CharRun>(int32_t(n), flags, font, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF));
    box->SetStyle(std::move(style));
    s->SetTextBox(std::move(box));
    return s;
  }

  FixedAdvances measurer;
  std::map<uint16_t, int> glyphsMade;
  // Declared before p, which holds its address: members are destroyed in reverse order, so the
  // presentation goes first and its log pointer stays valid until then.
  ConversionLog log;
  Presentation p;
  NormalSlide* slide;
};

// The tags inside the text sprite of an export into a list.
std::vector<std::pair<int, Bytes>> TextSpriteTags(List& list) {
  // One list item can write several tags, so its bytes are split before sprites are looked for.
  // The last sprite counts as the text's, and a list without sprites gives an empty result, which
  // the callers either assert against or count as no text.
  std::vector<std::pair<int, Bytes>> sprites;
  for (SwfObjectItem* item : list.Items<SwfObjectItem>())
    for (auto& t : SplitTags(TagBytes(*item->GetTag())))
      if (t.first == kDefineSprite) sprites.push_back(std::move(t));
  if (sprites.empty()) return {};
  return SpriteTags(sprites.back().second);
}

std::vector<swfread::Text> Texts(const std::vector<std::pair<int, Bytes>>& tags) {
  // Keeps tag order, which the tests rely on when they take texts[0] as the first piece of the
  // line.
  std::vector<swfread::Text> out;
  for (const auto& [code, body] : tags)
    if (code == kDefineText2) out.push_back(swfread::ReadText(body));
  return out;
}

// Export name by character id of an ImportAssets body.
std::map<int, std::string> Imports(const Bytes& body) {
  // After the zero-terminated url come a 16-bit little-endian count and then, per entry, a 16-bit
  // id and a zero-terminated name. The bytes 01 00 64 00 "VandreliteFont0" 00 after the url give
  // {100: "VandreliteFont0"}. An id listed twice would keep its last name.
  std::map<int, std::string> out;
  size_t at = 0;
  while (at < body.size() && body[at]) ++at;  // the url
  ++at;
  const int count = Le16(body.data() + at);
  at += 2;
  for (int i = 0; i < count; ++i) {
    const int id = Le16(body.data() + at);
    at += 2;
    std::string name;
    while (at < body.size() && body[at]) name += char(body[at++]);
    ++at;
    out[id] = name;
  }
  return out;
}

TEST(StaticTextExport, TwoCharactersGiveOneTextWithOneRunInTheSharedFont) {
  Deck d;
  auto shape = d.TextShape(u"ab");
  List list;
  StaticTextExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
  const auto tags = TextSpriteTags(list);
  ASSERT_FALSE(tags.empty());
  // The import has to come first, since the text tags after it refer to the font ids it brings in.
  ASSERT_EQ(tags[0].first, kImportAssets);
  EXPECT_EQ(Imports(tags[0].second), (std::map<int, std::string>{{int(kBase), "VandreliteFont0"}}));
  // Building the string from a bare pointer stops at the zero byte, which leaves just the url at
  // the head of the body.
  const std::string url(reinterpret_cast<const char*>(tags[0].second.data()));
  EXPECT_EQ(url, "fonts/" + d.p.fontMovieName + ".swf");
  const auto texts = Texts(tags);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].fontId, int(kBase));
  EXPECT_EQ(texts[0].height, kHeight);
  EXPECT_EQ(texts[0].runs, std::vector<int>{2});
  EXPECT_EQ(texts[0].advances, (std::vector<int>{kAdvance, kAdvance}));
  // Placed at the text area's corner: the left margin, and the top margin
  // plus one line of 120 % less the piece's height.
  for (const auto& [code, body] : tags)
    if (code == kPlaceObject2) {
      const auto place = swfread::ReadPlace(body);
      EXPECT_EQ(place.id, texts[0].id);
      EXPECT_EQ(place.matrix.tx, 160);
      EXPECT_EQ(place.matrix.ty, 80 + kHeight - 200);
    }
  auto* fonts = dynamic_cast<SharedFonts*>(d.p.sharedFonts.get());
  ASSERT_NE(fonts, nullptr);
  EXPECT_TRUE(fonts->Slot(0)->used);
  // Only "a" and "b" have become glyphs; the closing paragraph end covered by the runs adds none.
  EXPECT_EQ(fonts->Slot(0)->font->GlyphCount(), 2u);
}

TEST(StaticTextExport, StylesOfAFontAreImportedUnderTheirSlotNames) {
  struct Case {
    uint16_t flags, font;
    int slot;
    const char* name;
  };
  // The slot is font * 4, plus 1 for bold and 2 for italic: font 3 with flags 3 gives 15, font 2
  // bold gives 9, font 1 italic gives 6. Ids go up by two per slot, so slot 15 is imported as 100
  // + 30 = 130.
  for (const Case& c : {Case{0, 0, 0, "VandreliteFont0"}, Case{3, 3, 15, "VandreliteFont3BI"},
                        Case{1, 2, 9, "VandreliteFont2B"}, Case{2, 1, 6, "VandreliteFont1I"}}) {
    Deck d(4);
    auto shape = d.TextShape(u"x", 4, c.flags, c.font);
    List list;
    StaticTextExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
    const auto tags = TextSpriteTags(list);
    ASSERT_FALSE(tags.empty()) << c.name;
    const int id = int(kBase) + 2 * c.slot;
    EXPECT_EQ(Imports(tags[0].second), (std::map<int, std::string>{{id, c.name}}));
    ASSERT_EQ(Texts(tags).size(), 1u);
    EXPECT_EQ(Texts(tags)[0].fontId, id) << c.name;
  }
}

TEST(StaticTextExport, LongTextsKeepGlyphRecordsAndPiecesWithin127) {
  Deck d;
  // One word of 300 characters: one text, records of 127, 127 and 46
  // glyphs, each after the first moved on by the advances before it.
  auto word = d.TextShape(std::u16string(300, u'a'));
  List list;
  StaticTextExport2SWF(*word, &d.p, d.slide, &list, nullptr, 0);
  auto texts = Texts(TextSpriteTags(list));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].runs, (std::vector<int>{127, 127, 46}));
  // The first record starts at the text's origin and has no offset, so three records give two
  // entries: 127 * 111 = 14097 and 254 * 111 = 28194.
  EXPECT_EQ(texts[0].xOffsets, (std::vector<int>{127 * kAdvance, 254 * kAdvance}));
  EXPECT_EQ(d.glyphsMade[u'a'], 1);  // one glyph, made once

  // Words of one style on one line join, but never past 127 characters.
  std::u16string words;
  for (int i = 0; i < 100; ++i) words += u"ab ";
  auto line = d.TextShape(words);
  List second;
  StaticTextExport2SWF(*line, &d.p, d.slide, &second, nullptr, 0);
  texts = Texts(TextSpriteTags(second));
  size_t glyphs = 0;
  // Exact break points are left open; what must hold is that no piece passes 127 glyphs and none
  // gets lost. If three-character words join up to 126, the 300 characters make three texts, so
  // the bound of four leaves room for one more.
  for (const auto& t : texts) {
    int n = 0;
    for (int r : t.runs) n += r;
    EXPECT_LE(n, 127);
    glyphs += size_t(n);
  }
  EXPECT_EQ(glyphs, 300u);
  EXPECT_LE(texts.size(), 4u);
  EXPECT_EQ(d.glyphsMade[u'a'], 1);  // the second shape found the glyph in the slot
  EXPECT_EQ(d.glyphsMade[u' '], 1);
}

TEST(StaticTextExport, HyperlinkRangeGetsAnUnderlinedButton) {
  Deck d;
  auto link = std::make_unique<Hyperlink>();
  // The same 7 is given to the InteractiveInfo below, which is how the text range finds this link.
  link->SetLinkId(7);
  d.p.hyperlinks.Add(std::move(link));
  auto shape = d.TextShape(u"click here");
  auto action = std::make_unique<InteractiveInfo>(0, 7, 0, 0);
  action->action = InteractiveInfo::kHyperlink;
  // The range is half open: characters 6 to 9 are "here", and 10 is the end of the text. Both
  // parts have the same style, so only the link can split the line into runs of 6 and 4.
  action->firstChar = 6, action->lastChar = 10;
  shape->GetTextBox()->AddInteractiveInfo(std::move(action));
  List list;
  StaticTextExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
  const auto tags = TextSpriteTags(list);
  const auto texts = Texts(tags);
  ASSERT_EQ(texts.size(), 2u);  // "click " and "here"
  EXPECT_EQ(texts[0].runs, std::vector<int>{6});
  EXPECT_EQ(texts[1].runs, std::vector<int>{4});
  int buttons = 0, bars = 0;
  std::vector<int> depths;
  for (const auto& [code, body] : tags) {
    if (code == kDefineButton2) ++buttons;
    if (code == kPlaceObject2) depths.push_back(swfread::ReadPlace(body).depth);
    if (code == kDefineShape3) {
      const auto s = swfread::ReadShape(body, true);
      if (s.fills.size() == 1 && s.fills[0].r == 255 && s.fills[0].g == 255) {  // the bar, white
        ++bars;
        // Asserted rather than expected, so that the record lookups below run only on a shape with
        // its four edges. The bar is as wide as the measured 4 * 100 twips, not the 444 of the
        // glyph advances, and 200 / 15 = 13 twips high.
        ASSERT_EQ(s.Edges(), 4);
        EXPECT_EQ(s.records[1].x, 400);  // "here" as measured
        EXPECT_EQ(s.records[2].y, 200 / 15);
      }
    }
  }
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(bars, 1);
  // Something in the sprite must be placed at depth 0x3FFF (16383), far above the depths counted
  // up from the bottom.
  EXPECT_NE(std::find(depths.begin(), depths.end(), 0x3FFF), depths.end());
}

TEST(StaticTextExport, CharacterShadowIsDrawnGreyFirst) {
  Deck d;
  auto shape = d.TextShape(u"s", 4, 0x10);
  List list;
  StaticTextExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
  std::vector<Bytes> places;
  for (const auto& [code, body] : TextSpriteTags(list))
    if (code == kPlaceObject2) places.push_back(body);
  ASSERT_EQ(places.size(), 2u);
  // Bit 8 of the first PlaceObject2 byte says that a colour transform follows. The shadow is the
  // same text recoloured by it, while the text itself is placed without one.
  EXPECT_TRUE(places[0][0] & 8);  // a colour transform
  EXPECT_FALSE(places[1][0] & 8);
  const auto grey = swfread::ReadPlace(places[0]), own = swfread::ReadPlace(places[1]);
  // The shadow lies 222 / 20 = 11 twips to the right and below. Its lower depth keeps it behind
  // the text.
  EXPECT_EQ(grey.matrix.tx - own.matrix.tx, kHeight / 20);
  EXPECT_EQ(grey.matrix.ty - own.matrix.ty, kHeight / 20);
  EXPECT_LT(grey.depth, own.depth);
}

TEST(StaticTextExport, MastersExportOnlyOtherText) {
  // Text types 0 and 1 must leave no text on a master, while type 4 is still exported; the shape
  // and the call are otherwise the same.
  for (int type : {0, 1, 4}) {
    Deck d;
    SlidePersistRef ref;
    ref.slideId = int32_t(0x80000001);
    MasterSlide master(ref, false, nullptr);
    auto shape = d.TextShape(u"m", type);
    List list;
    StaticTextExport2SWF(*shape, &d.p, &master, &list, nullptr, 0);
    EXPECT_EQ(Texts(TextSpriteTags(list)).size(), type == 4 ? 1u : 0u) << type;
  }
}

TEST(StaticTextExport, WithoutListTheShapeWritesItsTextMovie) {
  Deck d;
  auto shape = d.TextShape(u"file");
  const std::string name = GenerateFileName(*shape, &d.p, d.slide, 1);
  // Tests share slide and shape ids and so file names; a movie left in the scratch folder would
  // let the existence check pass without any export.
  std::filesystem::remove(name);
  StaticTextExport2SWF(*shape, &d.p, d.slide, nullptr, nullptr, 0);
  ASSERT_TRUE(std::filesystem::exists(name));
  // The movie's tags start at byte 21, so a larger file holds more than its header.
  EXPECT_GT(std::filesystem::file_size(name), 21u);
}

// A table-of-contents entry is as wide as its text and a margin, and
// tells the player its text rectangle.
TEST(StaticTextExport, TopicMovieTakesTheSizeOfItsText) {
  Deck d;
  auto shape = d.TextShape(u"toc!");
  const std::string name = GenerateFileName(*shape, &d.p, d.slide, 2);
  std::filesystem::remove(name);
  // The last argument of 1 asks for the topic movie, whose file name GenerateFileName gives for
  // kind 2 instead of kind 1.
  StaticTextExport2SWF(*shape, &d.p, d.slide, nullptr, nullptr, 1);
  std::ifstream in(name, std::ios::binary);
  ASSERT_TRUE(in) << name;
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a byte vector.
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(file.size(), 21u);
  // The frame rectangle follows the 8 bytes of signature, version and length: 5 bits of field
  // width, then signed xmin, xmax, ymin and ymax of that width. The two reads below must stay in
  // this order.
  swfread::BitReader r(file, 8);
  const int bits = int(r.UB(5));
  const int xmin = r.SB(bits), xmax = r.SB(bits);
  // From the left margin across four glyph advances, and 80 twips more.
  EXPECT_EQ(xmax - xmin, 160 + 4 * kAdvance + 80);
  int actions = 0;
  for (const auto& [code, body] : SplitTags(file, 21))
    if (code == 12) ++actions;
  EXPECT_EQ(actions, 1);
}

}  // namespace

namespace {

Bytes ReadMovie(const std::string& path) {
  // A file that cannot be opened gives an empty result rather than an error, so callers check that
  // it exists first.
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tags of the one sprite a paragraph movie holds.
std::vector<std::pair<int, Bytes>> MovieSpriteTags(const Bytes& file) {
  for (auto& [code, body] : SplitTags(file, 21))
    if (code == kDefineSprite) return SpriteTags(body);
  return {};
}

// "Alpha\rBeta\rGamma" in three level-0 paragraphs, the second one bold in
// font 1, animated by first-level paragraphs.
std::unique_ptr<Shape> ThreeParagraphs(Deck& d, uint8_t buildType) {
  auto s = d.TextShape(u"Alpha\rBeta\rGamma");
  auto style = std::make_unique<SpecialTextStyle>();
  // Each run includes the break that ends its paragraph: "Alpha" and its break are 6, "Beta" and
  // its break 5, "Gamma" and the closing end 6. That makes 17, one more than the 16 characters of
  // the text, as in TextShape. The new style replaces the single run set there.
  for (uint32_t n : {6u, 5u, 6u}) style->ParaRuns().Add(std::make_unique<ParaRun>(n, 0));
  const std::pair<int32_t, uint16_t> runs[] = {{6, 0}, {5, 1}, {6, 0}};
  for (const auto& [n, font] : runs)
    style->CharRuns().Add(std::make_unique<CharRun>(n, uint16_t(font ? 1 : 0), font, 0xFFFF, 0xFFFF, 0xFFFF,
                                                    0xFFFFFFFF, 0, 0xFFFF));
  s->GetTextBox()->SetStyle(std::move(style));
  auto a = std::make_unique<Animation>();
  a->buildType = buildType;
  a->order = 1;
  s->SetAnimation(std::move(a));
  return s;
}

}  // namespace

TEST(StaticTextExport, ParagraphBuildWritesABackMovieAndOneMovieWithItsOwnFontsPerParagraph) {
  // Two fonts are needed, because the middle paragraph uses font 1.
  Deck d(2);
  auto shape = ThreeParagraphs(d, 2);
  const auto folder = fw_test::ScratchFolder();
  const std::string back = (folder / ParagraphBackgroundMovieName(3, 1025)).string();
  std::vector<std::string> movies;
  // Four names for three paragraphs: the fourth must not appear, which shows that the export stops
  // at the last paragraph.
  for (int n = 0; n < 4; ++n) movies.push_back((folder / ParagraphMovieName(3, 1025, n)).string());
  std::filesystem::remove(back);
  for (const auto& m : movies) std::filesystem::remove(m);
  const std::string single = GenerateFileName(*shape, &d.p, d.slide, 1);
  std::filesystem::remove(single);

  StaticTextExport2SWF(*shape, &d.p, d.slide, nullptr, nullptr, 0);
  EXPECT_TRUE(std::filesystem::exists(back));
  EXPECT_FALSE(std::filesystem::exists(single));
  EXPECT_FALSE(std::filesystem::exists(movies[3]));
  EXPECT_EQ(shape->GetParagraphCount(), 3);
  EXPECT_EQ(shape->ParagraphRects().size(), 3u);
  // Starts count the breaks, so they are the sums of the run lengths before each paragraph: 0, 6
  // and 6 + 5 = 11.
  EXPECT_EQ(shape->ParagraphStarts(), (std::vector<int32_t>{0, 6, 11}));

  // Regular font 0 in the first and last, bold font 1 in the middle one.
  const std::map<int, std::string> regular{{int(kBase), "VandreliteFont0"}};
  const std::map<int, std::string> bold{{int(kBase) + 2 * 5, "VandreliteFont1B"}};
  const std::map<int, std::string> expected[] = {regular, bold, regular};
  const std::u16string words[] = {u"Alpha", u"Beta", u"Gamma"};
  std::vector<int> tops;
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(std::filesystem::exists(movies[size_t(n)])) << n;
    const auto tags = MovieSpriteTags(ReadMovie(movies[size_t(n)]));
    ASSERT_FALSE(tags.empty()) << n;
    ASSERT_EQ(tags[0].first, kImportAssets) << n;
    EXPECT_EQ(Imports(tags[0].second), expected[n]) << n;
    size_t glyphs = 0;
    for (const auto& t : Texts(tags)) {
      EXPECT_EQ(t.fontId, expected[n].begin()->first) << n;
      for (int r : t.runs) glyphs += size_t(r);
    }
    // Only the paragraph's own word (a closing break draws no glyph of
    // another paragraph's).
    EXPECT_GE(glyphs, words[n].size()) << n;
    EXPECT_LE(glyphs, words[n].size() + 1) << n;
    tops.push_back(shape->ParagraphRects()[size_t(n)].ymin);
  }
  EXPECT_LT(tops[0], tops[1]);
  EXPECT_LT(tops[1], tops[2]);
}

TEST(StaticTextExport, BuildAsOneObjectWritesOneParagraphMovie) {
  Deck d(2);
  auto shape = ThreeParagraphs(d, 1);
  shape->GetAnimation()->flags = 0x4000;  // the background builds apart
  const auto folder = fw_test::ScratchFolder();
  const std::string first = (folder / ParagraphMovieName(3, 1025, 0)).string(),
                    second = (folder / ParagraphMovieName(3, 1025, 1)).string();
  std::filesystem::remove(first);
  std::filesystem::remove(second);
  StaticTextExport2SWF(*shape, &d.p, d.slide, nullptr, nullptr, 0);
  ASSERT_TRUE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(shape->GetParagraphCount(), 1);
  const auto tags = MovieSpriteTags(ReadMovie(first));
  ASSERT_FALSE(tags.empty());
  // The whole text goes into one movie, so it imports both the regular and the bold font, where
  // the movies of a paragraph build import one each.
  EXPECT_EQ(Imports(tags[0].second).size(), 2u);
}

namespace {

// A bullet-picture entry as the reader files it: instance 0, the entity's
// picture type and spare byte, then an OfficeArt DIB record of 2 x 2 pixels.
std::unique_ptr<BulletPicture> DibBulletPicture(bool damaged) {
  std::vector<uint8_t> body(17, 0);  // id and tag byte
  // The header gives 2 x 2 pixels at 24 bits. A row of 6 bytes is padded to 8, so the two rows
  // need the 16 bytes added below, and the body comes to 17 + 40 + 16 = 73 bytes.
  std::vector<uint8_t> header = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  header.resize(40, 0);
  body.insert(body.end(), header.begin(), header.end());
  body.insert(body.end(), 16, 0x20);
  const auto n = uint32_t(body.size());
  // Two bytes for picture type and spare come first, then the 8-byte record header, whose length
  // field counts only the body: 73, low byte first.
  std::vector<uint8_t> bytes = {0, 0, 0x80, 0x7A, 0x1F, 0xF0, uint8_t(n), uint8_t(n >> 8), 0, 0};
  bytes.insert(bytes.end(), body.begin(), body.end());
  // Seven bytes leave 5 of the 8 header bytes after the two leading ones, so not even the record's
  // length can be read.
  if (damaged) bytes.resize(7);  // shorter than its record header
  return std::make_unique<BulletPicture>(0, 0, std::move(bytes));
}

struct BulletCounts {
  int bitmaps = 0, shapes = 0, texts = 0;
};

BulletCounts CountInSprite(const std::vector<std::pair<int, Bytes>>& tags) {
  BulletCounts c;
  for (const auto& [code, body] : tags) {
    // The codes are those of the SWF bitmap definitions, lossless and JPEG, each with and without
    // alpha. Counting them together keeps the test independent of the format the export picks.
    c.bitmaps += code == 20 || code == 21 || code == 35 || code == 36;
    c.shapes += code == kDefineShape3;
    c.texts += code == kDefineText2;
  }
  return c;
}

}  // namespace

TEST(StaticTextExport, PictureBulletsDrawTheirBitmapOnceAndFallBackToTheCharacter) {
  for (bool damaged : {false, true}) {
    Deck d;
    d.p.bulletPictures.Add(DibBulletPicture(damaged));
    BulletInfo info;
    // Refers to the entry made with instance 0 by DibBulletPicture. The level keeps only the
    // address of info, so info has to stay alive through the export.
    info.pictureRef = 0;
    // Sheet 4 is the text type TextShape uses by default; bullets set on another type would not
    // reach this shape.
    ParaLevel& level = d.p.styles.GetParaSheet(4)->Level(0);
    level.bulletOn = 1, level.bulletFlags = 1, level.bulletInfo = &info;
    auto shape = d.TextShape(u"One\rTwo");
    List list;
    StaticTextExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
    const auto tags = TextSpriteTags(list);
    const BulletCounts c = CountInSprite(tags);
    if (damaged) {
      // Nothing loads: both paragraphs show the bullet character.
      EXPECT_EQ(c.bitmaps, 0);
      EXPECT_EQ(c.shapes, 0);
      EXPECT_EQ(c.texts, 4);
      continue;
    }
    EXPECT_EQ(c.bitmaps, 1);  // one bitmap for both bullets
    EXPECT_EQ(c.shapes, 2);
    EXPECT_EQ(c.texts, 2);  // the two words, no bullet glyphs
    // Each picture sits at the start of its line, as high as an "M" of the
    // text's size at 100 %: 10 points x 50/9 master units, in twips.
    std::vector<swfread::Shape> pictures;
    // Keyed by character id, so that each picture shape can be matched with the place tag that
    // puts it on the line.
    std::map<int, swfread::Place> places;
    for (const auto& [code, body] : tags) {
      if (code == kDefineShape3) pictures.push_back(swfread::ReadShape(body, true));
      if (code == kPlaceObject2) {
        const auto place = swfread::ReadPlace(body);
        places[place.id] = place;
      }
    }
    ASSERT_EQ(pictures.size(), 2u);
    // 10 * 50 / 9 is cut to 55 master units, and 55 * 25 / 9 = 152.8 is cut to 152 twips. Both
    // roundings go down, so computing it in one step would give 154.
    const int side = int(55 * (25.0 / 9));
    for (const auto& picture : pictures) {
      std::vector<std::pair<int, int>> edges;
      for (const auto& r : picture.records)
        if (r.kind == 'l') edges.emplace_back(r.x, r.y);
      // A closed square drawn right, down, left and up, each edge 152 twips long.
      EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{side, 0}, {0, side}, {-side, 0}, {0, -side}}));
      ASSERT_EQ(picture.fills.size(), 1u);
      EXPECT_EQ(picture.fills[0].type, 0x41);
      // The 2-pixel bitmap stretched over the side.
      EXPECT_NEAR(picture.fills[0].matrix.sx / 65536.0, side / 2.0, 0.01);
      ASSERT_TRUE(places.count(picture.id));
      EXPECT_EQ(places[picture.id].matrix.tx, 160);
    }
    EXPECT_LT(places[pictures[0].id].matrix.ty, places[pictures[1].id].matrix.ty);
    // The next shape loads the picture again for its own movie.
    for (const BulletPicture* b : d.p.bulletPictures.Items<BulletPicture>()) EXPECT_FALSE(b->loaded);
  }
}

// In the installed fonts a paragraph end has no glyph of its own: it is
// drawn and measured as a blank, not as the face's missing-glyph box.
TEST(StaticTextExport, ParagraphEndsDrawAsBlanksInTheInstalledFonts) {
  Deck d;
  // Must follow the Deck, whose constructor installs the fake services. Clearing them makes the
  // export use the installed fonts, so this test compares glyphs with each other and expects no
  // fixed sizes.
  SetStaticTextServices({});
  auto shape = d.TextShape(u"a b\rc");
  List list;
  StaticTextExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
  FontSlot* slot = dynamic_cast<SharedFonts&>(*d.p.sharedFonts).Slot(0);
  ASSERT_NE(slot, nullptr);
  const CCodeTable::Entry *blank = nullptr, *end = nullptr, *letter = nullptr;
  for (const auto& e : slot->glyphs.Entries()) {
    if (e.code == u' ') blank = &e;
    if (e.code == u'\r') end = &e;
    if (e.code == u'a') letter = &e;
  }
  ASSERT_TRUE(blank && end && letter);
  // Glyphs are compared by their written bytes, since two separate shape objects can hold the same
  // outline.
  auto outline = [](const CCodeTable::Entry& e) {
    SwfStream s;
    e.glyph->Write(s);
    return s.ToBytes();
  };
  EXPECT_EQ(end->advance, blank->advance);
  EXPECT_EQ(outline(*end), outline(*blank));
  // Guards the check above: if the fonts gave no outlines at all, the paragraph end would equal
  // the blank without proving anything.
  EXPECT_NE(outline(*letter), outline(*blank));
}
