// The text model (text boxes, runs, rulers, fonts, transitions, the stack)
// and the parses of the text records, over hand-made atom bodies.
#include <gtest/gtest.h>

#include "converter/reader/ParseTrace.h"
#include "converter/reader/Records.h"
#include "converter/reader/Stack.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/TextRecords.h"
#include "converter/reader/tests/PptBuilder.h"
#include "converter/reader/tests/ReaderTestSupport.h"
#include "shared/TextConversion.h"

using namespace pptfix;

namespace {

// A paragraph run as the style atom holds it: count, level, mask, fields.
Bytes Para(uint32_t count, uint16_t level, uint32_t mask, const Bytes& fields = {}) {
  Bytes b;
  // A paragraph run has ten bytes before its fields and a character run has eight. Nothing in the
  // bytes says which kind a run is, so the parser has to decide from the lengths covered so far.
  Put32(b, count), Put16(b, level), Put32(b, mask);
  b.insert(b.end(), fields.begin(), fields.end());
  return b;
}

// A character run: count, the two mask halves, fields.
Bytes Char(uint32_t count, uint16_t low, uint16_t high, const Bytes& fields = {}) {
  Bytes b;
  // The two halves stand in the order of one little-endian 32-bit mask, with the low half first.
  Put32(b, count), Put16(b, low), Put16(b, high);
  b.insert(b.end(), fields.begin(), fields.end());
  return b;
}

Bytes U16s(std::initializer_list<uint16_t> vs) {
  Bytes b;
  for (uint16_t v : vs) Put16(b, v);
  return b;
}

// The pointers still belong to the list. They dangle once the list, or the style that holds it, is
// destroyed or replaced, so tests that parse again must call this again. The cast is needed
// because Items gives const pointers.
template <class T>
std::vector<T*> Runs(const List& list) {
  std::vector<T*> out;
  for (const T* item : list.Items<T>()) out.push_back(const_cast<T*>(item));
  return out;
}

// An object that counts its destructions.
struct Counted : Object {
  // Only the address of the counter is kept, so the counter has to outlive the object.
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

}  // namespace

TEST(TextRuns, FindTheRunThatCoversAPosition) {
  SpecialTextInfo info;
  EXPECT_EQ(info.GetSpecialTextInfoElement(0), nullptr);  // no runs
  // Add takes ownership and returns the plain pointer, which the checks below compare. This run
  // has length 0 and covers no position, so position 0 belongs to the run behind it.
  auto* empty = info.Elements().Add(std::make_unique<SpecialTextInfoElement>(0, 0x409));
  auto* first = info.Elements().Add(std::make_unique<SpecialTextInfoElement>(3, 0x407));
  auto* second = info.Elements().Add(std::make_unique<SpecialTextInfoElement>(2, 0x411));
  struct {
    int64_t position;
    SpecialTextInfoElement* found;
  } rows[] = {{-1, nullptr}, {0, first}, {2, first}, {3, second}, {4, second}, {5, nullptr}};
  // Runs are laid end to end from 0: the first covers 0 to 2 and the second 3 to 4. Position 5 is
  // behind the last run and, like -1, gives null and not the nearest run.
  for (auto& r : rows) EXPECT_EQ(info.GetSpecialTextInfoElement(r.position), r.found) << r.position;
  EXPECT_NE(info.GetSpecialTextInfoElement(0), empty);

  SpecialTextStyle style;
  auto* c0 = style.CharRuns().Add(std::make_unique<CharRun>(2, 0, 0, 0, 0, 0, 0, 0, 0));
  auto* c1 = style.CharRuns().Add(std::make_unique<CharRun>(3, 0, 0, 0, 0, 0, 0, 0, 0));
  auto* p0 = style.ParaRuns().Add(std::make_unique<ParaRun>(5, 0));
  // Character and paragraph runs follow the same rule: a run of 2 covers 0 and 1, so position 2 is
  // already in the next one.
  EXPECT_EQ(style.GetCharRun(1), c0);
  EXPECT_EQ(style.GetCharRun(2), c1);
  EXPECT_EQ(style.GetCharRun(5), nullptr);
  EXPECT_EQ(style.GetParaRun(4), p0);
  EXPECT_EQ(style.GetParaRun(5), nullptr);
}

TEST(Stack, PopsLastInFirstOutAndHandsOverOwnership) {
  // Declared before the stack so that it is destroyed after it. One object is still on the stack
  // when the test ends, and its destructor writes to this counter.
  int deaths = 0;
  Stack s;
  EXPECT_EQ(s.pop(), nullptr);
  EXPECT_EQ(s.Count(), 0);
  Object* a = new Counted(&deaths);
  Object* b = new Counted(&deaths);
  Object* c = new Counted(&deaths);
  for (Object* o : {a, b, c}) s.push(std::unique_ptr<Object>(o));
  // Pushing null adds nothing: the count stays 3, so a null from pop can only mean that the stack
  // is empty.
  s.push(nullptr);
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Top(), c);
  EXPECT_EQ(s.GetFirst(), a);  // the top is the end of the list
  std::vector<std::unique_ptr<Object>> popped;
  for (int i = 0; i < 3; ++i) popped.push_back(s.pop());
  EXPECT_EQ(popped[0].get(), c);
  EXPECT_EQ(popped[1].get(), b);
  EXPECT_EQ(popped[2].get(), a);
  EXPECT_EQ(deaths, 0);  // the caller owns them now
  popped.clear();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Top(), nullptr);
  EXPECT_EQ(s.pop(), nullptr);
  s.push(std::make_unique<Counted>(&deaths));  // usable again after emptying
  EXPECT_EQ(s.Count(), 1);
}

TEST(Stack, DestroyingItDeletesWhatIsStillOnIt) {
  int deaths = 0;
  {
    Stack s;
    for (int i = 0; i < 4; ++i) s.push(std::make_unique<Counted>(&deaths));
    // The returned owner is not kept, so the object dies at the end of this statement. The other
    // three die with the stack.
    s.pop();
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 4);
}

TEST(TextBox, ConstructorsAndTheTextIndex) {
  TextBox plain;
  EXPECT_EQ(plain.GetTextType(), 1);
  EXPECT_EQ(plain.GetOutlineFlag(), 0);
  // The list of bullets exists from the start and is empty. The interactive and date lists are
  // null until they have an entry, so code that walks them must test for null first.
  ASSERT_NE(plain.GetBulletInfos(), nullptr);
  EXPECT_EQ(plain.GetBulletInfos()->Count(), 0);
  EXPECT_EQ(plain.GetInteractiveInfos(), nullptr);
  EXPECT_EQ(plain.GetDateTimeInfos(), nullptr);
  EXPECT_EQ(plain.GetStyle(), nullptr);

  // Outline texts are found by their index among the slide's outline texts.
  List outline;
  for (int i = 0; i < 3; ++i) {
    auto box = std::make_unique<TextBox>(u"text " + std::u16string(1, char16_t(u'0' + i)), 1, 1);
    // The text index also becomes the object's id, and the id is what FindObject looks for. The
    // cast below is valid only because this list holds nothing but text boxes.
    box->SetTextIndex(i);
    outline.Add(std::move(box));
  }
  auto* third = static_cast<TextBox*>(outline.FindObject(2));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetText(), u"text 2");
  EXPECT_EQ(third->GetId(), 2);
}

TEST(TextBox, CopyIsDeepWithTextIndexZero) {
  TextBox src(u"Title\rBody", 0, 1);
  src.SetTextIndex(2);
  auto style = std::make_unique<SpecialTextStyle>();
  // "Title\rBody" has ten characters. The count is 11 because the runs also cover the closing
  // paragraph mark.
  style->CharRuns().Add(std::make_unique<CharRun>(11, 1, 2, 3, 4, 18, 0xFE0000FF, 0, 0));
  src.SetStyle(std::move(style));
  auto info = std::make_unique<SpecialTextInfo>();
  info->Elements().Add(std::make_unique<SpecialTextInfoElement>(11, 0x407));
  src.SetSpecialInfo(std::move(info));
  auto ruler = std::make_unique<TextRuler>();
  ruler->tabStops.push_back({288, 1});
  ruler->tabCount = 1;
  src.SetRuler(std::move(ruler));
  src.AddBulletInfo(std::make_unique<BulletInfo>());
  // All sixteen bytes are 4, so the action is 4 wherever it is stored. The temporary lives only
  // until the end of this statement, so FromAtom must take its values out and keep no pointer into
  // the atom.
  auto action = InteractiveInfo::FromAtom(Bytes(16, 4).data(), 16);
  src.AddInteractiveInfo(std::move(action));

  // Each box owns its parts, so the copy needs new ones: a shared part would be deleted twice. The
  // pointer checks below cover the containers and, for runs and bullets, the entries inside them.
  TextBox copy(src);
  EXPECT_EQ(copy.GetText(), src.GetText());
  EXPECT_EQ(copy.GetTextType(), 0);
  EXPECT_EQ(copy.GetOutlineFlag(), 1);
  // The index 2 of the source is not carried over. The copy starts at 0, and so does its id, so it
  // cannot be found under the index of the source.
  EXPECT_EQ(copy.GetTextIndex(), 0);
  EXPECT_EQ(copy.GetId(), 0);
  ASSERT_NE(copy.GetStyle(), nullptr);
  EXPECT_NE(copy.GetStyle(), src.GetStyle());
  std::vector<CharRun*> runs = Runs<CharRun>(copy.GetStyle()->CharRuns());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0], src.GetStyle()->CharRuns().GetLast());
  EXPECT_EQ(runs[0]->aNewFontSize, 18);
  EXPECT_EQ(runs[0]->aNewFontColor.GetValue(), 0xFE0000FFu);
  ASSERT_NE(copy.GetSpecialInfo(), nullptr);
  EXPECT_NE(copy.GetSpecialInfo(), src.GetSpecialInfo());
  // Position 10 is the last one that a run of 11 covers.
  EXPECT_EQ(copy.GetSpecialInfo()->GetSpecialTextInfoElement(10)->GetLanguage(), 0x407);
  ASSERT_NE(copy.GetRuler(), nullptr);
  EXPECT_NE(copy.GetRuler(), src.GetRuler());
  EXPECT_EQ(copy.GetRuler()->tabStops.size(), 1u);
  ASSERT_NE(copy.GetBulletInfos(), nullptr);
  EXPECT_EQ(copy.GetBulletInfos()->Count(), 1);
  EXPECT_NE(copy.GetBulletInfos()->GetLast(), src.GetBulletInfos()->GetLast());
  ASSERT_NE(copy.GetInteractiveInfos(), nullptr);
  EXPECT_EQ(static_cast<InteractiveInfo*>(copy.GetInteractiveInfos()->GetLast())->action, 4);
  EXPECT_EQ(copy.GetDateTimeInfos(), nullptr);  // the source has none

  // Clone is the same copy.
  auto clone = src.Clone();
  EXPECT_EQ(clone->GetId(), 0);
  EXPECT_EQ(static_cast<TextBox&>(*clone).GetText(), src.GetText());
}

TEST(TextBox, HeaderFooterCopyKeepsFieldsButNoActionsOrBullets) {
  TextBox src(u"Page *", 4, 1);
  src.SetTextIndex(3);
  src.SetStyle(std::make_unique<SpecialTextStyle>());
  src.AddBulletInfo(std::make_unique<BulletInfo>());
  src.AddInteractiveInfo(InteractiveInfo::FromAtom(Bytes(16, 3).data(), 16));
  // This copy is narrower than the copy constructor's. The outline flag goes from 1 to 0, and the
  // bullet list is null, not the empty list that a plain box has. The style is still copied into
  // an object of its own.
  auto hf = src.CreateHFTextBox();
  EXPECT_EQ(hf->GetText(), u"Page *");
  EXPECT_EQ(hf->GetTextType(), 4);
  EXPECT_EQ(hf->GetTextIndex(), 0);
  EXPECT_EQ(hf->GetOutlineFlag(), 0);
  EXPECT_EQ(hf->GetBulletInfos(), nullptr);
  EXPECT_EQ(hf->GetInteractiveInfos(), nullptr);
  EXPECT_EQ(hf->GetDateTimeInfos(), nullptr);
  ASSERT_NE(hf->GetStyle(), nullptr);
  EXPECT_NE(hf->GetStyle(), src.GetStyle());

  // The fields are added after the first header and footer copy was made, so a new copy is needed
  // to see them. Different positions show that both are kept in their order.
  for (int32_t position : {5, 9}) {
    auto d = std::make_unique<DateTimeInfo>();
    d->position = position;
    src.AddDateTimeInfo(std::move(d));
  }
  hf = src.CreateHFTextBox();
  ASSERT_NE(hf->GetDateTimeInfos(), nullptr);
  std::vector<DateTimeInfo*> fields = Runs<DateTimeInfo>(*hf->GetDateTimeInfos());
  std::vector<DateTimeInfo*> originals = Runs<DateTimeInfo>(*src.GetDateTimeInfos());
  ASSERT_EQ(fields.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(fields[i], originals[i]);
    EXPECT_EQ(fields[i]->position, originals[i]->position);
  }
}

TEST(TextRuler, DefaultsCopyAndLog) {
  TextRuler defaults;
  TextRuler copy(defaults);
  EXPECT_EQ(copy.tabCount, 0);
  EXPECT_TRUE(copy.tabStops.empty());
  EXPECT_EQ(copy.defaultTab, 576);
  // 0xFFFF stands for an offset that was not given. The copy must keep it as it is, since a 0
  // would be a real offset.
  for (int i = 0; i < TextRuler::kLevels; ++i) {
    EXPECT_EQ(copy.textOffsets[size_t(i)], 0xFFFF);
    EXPECT_EQ(copy.bulletOffsets[size_t(i)], 0xFFFF);
  }
  // The second argument is the level of the log. The offsets are written at level 3 and left out
  // at level 2, which the end of this test checks.
  TestLog log("text_ruler_log", 3);
  // One changed value tells the two lines of numbers apart. Index 4 is printed as level 5, because
  // the log counts levels from 1.
  copy.bulletOffsets[4] = 144;
  copy.Log(log.get());
  std::string text = log.Text();
  size_t t = text.find("Text Offsets: ");
  size_t b = text.find("Bullet Offsets: ");
  ASSERT_NE(t, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(t, b);
  EXPECT_NE(
      text.find("level 1 : 65535, level 2 : 65535, level 3 : 65535, level 4 : 65535, level 5 : 65535, "),
      std::string::npos);
  EXPECT_NE(text.find("level 1 : 65535, level 2 : 65535, level 3 : 65535, level 4 : 65535, level 5 : 144, "),
            std::string::npos);

  TestLog quiet("text_ruler_quiet", 2);
  copy.Log(quiet.get());
  EXPECT_EQ(quiet.Text().find("Text Offsets"), std::string::npos);
}

TEST(Font, NumbersFollowTheOrderFontsAreMade) {
  // The counter is shared by all fonts in the process, so without the reset the numbers would
  // depend on which tests ran before.
  Font::ResetFontIdCounter();
  std::vector<std::unique_ptr<Font>> fonts;
  for (int i = 0; i < 5; ++i) fonts.push_back(std::make_unique<Font>(u"Face", 0, 0, 0, 0));
  EXPECT_EQ(fonts[0]->aFontID, 0);
  EXPECT_EQ(fonts[4]->aFontID, 4);
  EXPECT_EQ(fonts[4]->GetId(), 4);
}

TEST(Font, FromTheAtomAndItsText) {
  Bytes atom = Utf16(u"Ar\u00EFal");
  // The X behind the zero must not get into the name.
  Put16(atom, 0), Put16(atom, 'X');  // the name ends at the first 0
  // The name fills a fixed area of 64 bytes, which is 32 UTF-16 units, and the four single-byte
  // values follow at 64 to 67. Without the padding they would be taken for part of that area.
  atom.resize(64, 0);
  atom.insert(atom.end(), {1, 2, 3, 34});
  Font::ResetFontIdCounter(7);
  Font f(atom);
  EXPECT_EQ(f.pFontNameW, u"Ar\u00EFal");
  EXPECT_EQ(f.pFontName, WideToAnsi(u"Ar\u00EFal"));
  EXPECT_EQ(f.lfCharSet, 1);
  EXPECT_EQ(f.lfClipPrecision, 2);
  EXPECT_EQ(f.lfQuality, 3);
  EXPECT_EQ(f.lfPitchAndFamily, 34);
  std::string sep = "<br>";
  for (int i = 0; i < 25; ++i) sep += "&nbsp;";
  // The expected text holds the wide name as UTF-8. The literal is split after \xAF because a hex
  // escape takes in every hex digit that follows, and the "a" of "al" is one.
  EXPECT_EQ(f.ToString(), "aFontID: 7" + sep + "pFontName: " + f.pFontName + sep +
                              "pFontNameW: Ar\xC3\xAF"
                              "al" +
                              sep + "lfCharSet: 1, lfClipPrecision: 2, lfQuality: 3, lfPitchAndFamily: 34");

  Font::ResetFontIdCounter();
  Font shortAtom(Bytes{'A', 0, 'B'});  // missing bytes count 0
  EXPECT_EQ(shortAtom.pFontNameW, u"AB");
  EXPECT_EQ(shortAtom.lfPitchAndFamily, 0);
}

TEST(Font, TheReaderNumbersTheDocumentsFontsFromZero) {
  Edit e;
  e.objects[1] =
      Document({Cont(0x07D5, {FontEntity(u"Arial"), FontEntity(u"Verdana"), FontEntity(u"Symbol")})});
  Font::ResetFontIdCounter();
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  // The fonts are numbered in the order of the collection: Arial 0, Verdana 1, Symbol 2. That
  // number is also the object id, so a font reference from a text run can be looked up with
  // FindObject.
  auto* second = static_cast<Font*>(p->fonts.FindObject(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetName(), u"Verdana");
  EXPECT_EQ(static_cast<Font*>(p->fonts.GetLast())->aFontID, 2);
}

TEST(TextToString, ExactTexts) {
  // With 0xFE in the top byte the lower three bytes are a colour with red lowest: 0xFE0080FF is
  // 255, 128, 0. Otherwise the value names a palette entry, found in the top byte for 0x03000000
  // but in the lowest byte when the top byte is 0x08.
  struct {
    uint32_t value;
    const char* text;
  } colors[] = {{0xFE0080FF, " (255,128,0)"}, {0x03000000, " (palette[3])"}, {0x08000005, " (palette[5])"}};
  for (auto& c : colors) EXPECT_EQ(PPTColor(c.value).ToString(), c.text);

  CharRun c(5, 0x0003, 1, 2, 3, 24, 0xFE0000FF, -25, 4);
  const std::string charText =
      " aCharNumber: 5, aCharUIBFlags: 0x0003, aNewFont: 1, aAsian: 2, aSymbol: 3, aNewFontSize: 24, "
      "_aNewFontColor:  (255,0,0), aScript: -25, aProgTagReference: 4";
  EXPECT_EQ(c.ToString(), charText);

  ParaRun p(7, 1);
  // The colour is the only optional field set here. The others print as 65535, the mark for a
  // value that was not given.
  p.aBulletColor = 0x08000001;
  const std::string paraText =
      " aCharNumber: 7 , aLevel: 1, aIsBullet: 65535, aBulletFlag: 65535, aBulletChar: 65535, "
      "aBulletFont: 65535, aBulletHeight: 65535, aBulletColor: 0x08000001, aLineFeed: 65535, "
      "aUpperDistance: 65535, aLowerDistance: 65535, aTextOffset: 65535, aBulletOffset: 65535, "
      "aDefaultTab: 65535";
  EXPECT_EQ(p.ToString(), paraText);

  SpecialTextStyle style;
  style.CharRuns().Add(std::make_unique<CharRun>(c));
  style.ParaRuns().Add(std::make_unique<ParaRun>(p));
  const std::string styleText = "Special Character Info: List has 1 elements [] <br>     " + charText +
                                "<br>Special Paragraph Info: List has 1 elements [] <br>     " + paraText;
  EXPECT_EQ(style.ToString(), styleText);

  TextBox box(u"Gr\u00FC\u00DFe", 6, 0);
  EXPECT_EQ(box.ToString(),
            "Printing text, type: 6, wtext: Gr\xC3\xBC\xC3\x9F"
            "e");
  box.SetStyle(std::make_unique<SpecialTextStyle>(style));
  auto info = std::make_unique<SpecialTextInfo>();
  // The id is read before the info moves into the box, since the local pointer is null afterwards.
  // The text ends with this id because the special info prints through the general form for
  // objects.
  const int32_t infoId = info->GetId();
  box.SetSpecialInfo(std::move(info));
  EXPECT_EQ(box.ToString(),
            "Printing text, type: 6, wtext: Gr\xC3\xBC\xC3\x9F"
            "e\n <br>SpecialTextStyle: " +
                styleText + "\n <br>SpecialTextInfo: Object..." + std::to_string(infoId));
}

TEST(TextBox, PrintWritesTheTextAsPageText) {
  TestLog log("text_box_print", 3);
  TextBox box(u"a<b>", 1, 0);
  box.Print(log.get());
  std::string text = log.Text();
  // The log is a page with markup, so < and > in slide text are written as entities. Otherwise the
  // text would turn into tags.
  EXPECT_NE(text.find("Printing text, type: 1, wtext: a&lt;b&gt;"), std::string::npos) << text;
  EXPECT_EQ(text.find("a<b>"), std::string::npos);
}

TEST(TextAtoms, TextAndTextLength) {
  Bytes chars = Utf16(u"Hello");
  AtomText t = TextFromCharsAtom(chars);
  EXPECT_EQ(t.text, u"Hello");
  // The length is the number of stored bytes divided by two, not the length of the text after the
  // cut. In the next case 4 + 2 + 4 + 1 bytes are 11, which gives 5 although only "Hi" is kept.
  EXPECT_EQ(t.textLength, 5u);
  t = TextFromCharsAtom(Cat({Utf16(u"Hi"), Bytes{0, 0}, Utf16(u"yo"), Bytes{7}}));  // ends at the zero
  EXPECT_EQ(t.text, u"Hi");
  EXPECT_EQ(t.textLength, 5u);  // 11 bytes

  Bytes bytes = {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'd'};
  t = TextFromBytesAtom(bytes);
  EXPECT_EQ(t.text, u"Hello word");
  // An atom of single bytes gives its byte count plus one: 10 bytes give 11, and an empty atom
  // gives 1. The style parser compares its run counts with this number, so the two kinds of text
  // atom reach it with different lengths for the same text.
  EXPECT_EQ(t.textLength, 11u);
  t = TextFromBytesAtom(Bytes{'a', 0xE9, 0, 'b'});
  EXPECT_EQ(t.text, AnsiToWide("a\xE9"));
  EXPECT_EQ(t.textLength, 5u);
  EXPECT_EQ(TextFromBytesAtom({}).textLength, 1u);
}

TEST(StyleTextProp, ExactCoverageDependsOnTheClosingParagraphMark) {
  // The paragraph runs cover the text length exactly. The bytes behind them
  // are a further paragraph run only when the text ends with a paragraph mark;
  // otherwise they are a character run (count 4, size 18).
  const Bytes tail = Char(4, 0, 0x0002, U16s({18}));
  // All three texts have length 3, since the two bytes of the last one count one more. So one tail
  // with a count of 4 is length + 1 in every row, and only the closing mark decides how it is
  // read.
  struct {
    const char* name;
    AtomText text;
    size_t paraRuns;
    size_t charRuns;
  } rows[] = {
      {"chars, closing mark", TextFromCharsAtom(Utf16(u"Ab\r")), 2, 0},
      {"chars, no closing mark", TextFromCharsAtom(Utf16(u"Abc")), 1, 1},
      {"bytes (length + 1), no closing mark", TextFromBytesAtom(Bytes{'A', 'b'}), 1, 1},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The ten bytes of the tail fit both readings. As a paragraph run they are count 4, level 0
    // and mask 0x00120002, with no bytes left for the fields that the mask names.
    auto style = ParseStyleTextProp(Cat({Para(r.text.textLength, 0, 0), tail}), r.text.textLength,
                                    r.text.text, nullptr);
    std::vector<ParaRun*> paras = Runs<ParaRun>(style->ParaRuns());
    std::vector<CharRun*> chars = Runs<CharRun>(style->CharRuns());
    ASSERT_EQ(paras.size(), r.paraRuns);
    EXPECT_EQ(paras[0]->aCharNumber, r.text.textLength);
    if (r.charRuns == 1) {
      // Only the real run: it covers text length + 1 already.
      ASSERT_EQ(chars.size(), 1u);
      EXPECT_EQ(chars[0]->aCharNumber, 4);
      EXPECT_EQ(chars[0]->aNewFontSize, 18);
    } else {
      // The tail became a paragraph run; one character run covers the text.
      EXPECT_EQ(paras[1]->aCharNumber, 4u);
      ASSERT_EQ(chars.size(), 1u);
      EXPECT_EQ(chars[0]->aCharNumber, int32_t(r.text.textLength + 1));
      EXPECT_EQ(chars[0]->aNewFontSize, 0xFFFF);
    }
  }
}

TEST(StyleTextProp, ParagraphFieldsFollowTheMaskInOrder) {
  // Alignment alone: the low two bits of its word.
  auto style =
      ParseStyleTextProp(Cat({Para(6, 2, 0x0800, U16s({0xFFFE})), Char(6, 0, 0)}), 5, u"Hello", nullptr);
  // The pointer belongs to this style and becomes invalid when the style is replaced below, so it
  // is fetched again after each parse. at() throws if the run is missing, where [] would be
  // undefined.
  ParaRun* p = Runs<ParaRun>(style->ParaRuns()).at(0);
  // 0xFFFE & 3 is 2. The higher bits of the word are dropped.
  EXPECT_EQ(p->aAlignment, 2);
  EXPECT_EQ(p->aLevel, 2);
  EXPECT_EQ(p->aBulletFlag, 0xFFFF);
  EXPECT_EQ(p->aLineFeed, 0xFFFF);
  EXPECT_EQ(p->aBulletColor, 0xFFFFFFFFu);

  // Every field: flags, char, font, height, colour, alignment and one
  // skipped indent word, line feed, before, after, then single words for
  // 0x8000, 0x10000, the 0xE0000 group and each of 0x100000..0x800000.
  const uint32_t mask = 0x0001 | 0x0080 | 0x0010 | 0x0040 | 0x0020 | 0x0800 | 0x0400 | 0x1000 | 0x2000 |
                        0x4000 | 0x8000 | 0x10000 | 0x60000 | 0x100000 | 0x800000;
  // The fields do not follow the order of their bits: the character (0x80) stands before the font
  // (0x10), and the height (0x40) before the colour (0x20). The colour takes four bytes, the
  // others two.
  Bytes fields = U16s({0x000D, 0x2022, 3, 80});
  Put32(fields, 0xFE102030);
  // The two bits in 0x60000 belong to one group and share one word, so five words are skipped at
  // the end: 0x8000, 0x10000, the group, 0x100000 and 0x800000. One word more or fewer would shift
  // the character run behind them.
  fields = Cat({fields, U16s({0x0001, 0x7777, 90, 20, 10, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777})});
  style = ParseStyleTextProp(Cat({Para(6, 0, mask, fields), Char(6, 0, 0)}), 5, u"Hello", nullptr);
  std::vector<ParaRun*> paras = Runs<ParaRun>(style->ParaRuns());
  ASSERT_EQ(paras.size(), 1u);
  p = paras[0];
  EXPECT_EQ(p->aIsBullet, 0x000D);
  EXPECT_EQ(p->aBulletFlag, 0x000D);
  EXPECT_EQ(p->aBulletChar, 0x2022);
  EXPECT_EQ(p->aBulletFont, 3);
  EXPECT_EQ(p->aBulletHeight, 80);
  EXPECT_EQ(p->aBulletColor, 0xFE102030u);
  EXPECT_EQ(p->aAlignment, 1);
  EXPECT_EQ(p->aLineFeed, 90);
  EXPECT_EQ(p->aUpperDistance, 20);
  EXPECT_EQ(p->aLowerDistance, 10);
  // The skipped words are read but not stored. If one were, 0x7777 would show up here.
  EXPECT_EQ(p->aTextOffset, 0xFFFF);
  EXPECT_EQ(p->aDefaultTab, 0xFFFF);
  // The skipped words were all taken: the character run reads right.
  std::vector<CharRun*> chars = Runs<CharRun>(style->CharRuns());
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0]->aCharNumber, 6);

  // The flag word without bit 0 is the bullet flags only.
  style = ParseStyleTextProp(Para(6, 0, 0x0002, U16s({0x0002})), 5, u"Hello", nullptr);
  p = Runs<ParaRun>(style->ParaRuns()).at(0);
  EXPECT_EQ(p->aBulletFlag, 2);
  EXPECT_EQ(p->aIsBullet, 0xFFFF);
}

TEST(StyleTextProp, CharacterFieldsFollowTheMaskInOrder) {
  // The bits are written in the order their words are stored, which is not by value: the words for
  // 0x0010 to 0x0080 come before those for 0x0002, 0x0004 and 0x0008.
  const uint16_t high =
      0x0001 | 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0002 | 0x0004 | 0x0008 | 0x0100 | 0x8000;
  Bytes fields = U16s({0x0003, 5, 0x7777, 6, 0x7777, 7, 20});
  Put32(fields, 0xFE112233);
  // -30 is stored as 0xFFE2. The script value has to be read as a signed word, or it would come
  // out as 65506.
  fields = Cat({fields, U16s({uint16_t(-30), 0x7777, 0x7777})});
  TestLog log("style_text_prop_trace", 5);  // debug lines and the parse trace
  auto style = ParseStyleTextProp(Cat({Para(6, 0, 0), Char(2, 0x0C03, high, fields), Char(4, 0, 0)}), 5,
                                  u"Hello", log.get());
  std::vector<CharRun*> chars = Runs<CharRun>(style->CharRuns());
  // The counts 2 and 4 cover the five characters and the closing mark exactly, so no further run
  // is added.
  ASSERT_EQ(chars.size(), 2u);
  const CharRun& c = *chars[0];
  EXPECT_EQ(c.aCharNumber, 2);
  EXPECT_EQ(c.aCharUIBFlags, 3);
  EXPECT_EQ(c.aNewFont, 5);
  EXPECT_EQ(c.aAsian, 6);
  EXPECT_EQ(c.aSymbol, 7);
  EXPECT_EQ(c.aNewFontSize, 20);
  EXPECT_EQ(c.aNewFontColor.GetValue(), 0xFE112233u);
  EXPECT_EQ(c.aScript, -30);
  EXPECT_EQ(c.aProgTagReference, 3);  // 0x0C03 >> 10
  EXPECT_EQ(c.aCharUIBMask, 3);       // bold and italic given, not the higher mask bits
  EXPECT_TRUE(c.aCharUIBRead);
  EXPECT_EQ(chars[1]->aCharNumber, 4);
  EXPECT_EQ(chars[1]->aNewFont, 0xFFFF);
  EXPECT_EQ(chars[1]->aCharUIBFlags, 0);  // no low mask, no style word
  EXPECT_EQ(chars[1]->aCharUIBMask, 0);

  std::string text = log.Text();
  EXPECT_NE(text.find("Asian = 6"), std::string::npos);
  EXPECT_NE(text.find("Adding SpecialParaFormat -  aCharNumber: 6 , aLevel: 0"), std::string::npos);
  EXPECT_NE(text.find("Adding SpecialCharFormat -  aCharNumber: 2, aCharUIBFlags: 0x0003"),
            std::string::npos);
}

TEST(StyleTextProp, ShortCharacterRunsGetOneMoreRun) {
  // Runs covering 4 of 10 characters: a copy of the last covers the other
  // six and the closing mark.
  auto style =
      ParseStyleTextProp(Cat({Para(11, 0, 0), Char(4, 0, 0x0002, U16s({12}))}), 10, u"0123456789", nullptr);
  std::vector<CharRun*> chars = Runs<CharRun>(style->CharRuns());
  ASSERT_EQ(chars.size(), 2u);
  // Ten characters and the closing mark are 11, and 11 - 4 leaves 7. The new run repeats the size
  // 12 of the run before it.
  EXPECT_EQ(chars[1]->aCharNumber, 7);
  EXPECT_EQ(chars[1]->aNewFontSize, 12);

  // No character runs at all: one run with nothing given covers everything.
  style = ParseStyleTextProp(Para(11, 0, 0), 10, u"0123456789", nullptr);
  chars = Runs<CharRun>(style->CharRuns());
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0]->aCharNumber, 11);
  EXPECT_EQ(chars[0]->aNewFontSize, 0xFFFF);
  EXPECT_EQ(chars[0]->aNewFontColor.GetValue(), 0xFFFFFFFFu);
  EXPECT_EQ(chars[0]->aProgTagReference, 0);
}

TEST(StyleTextProp, ReadsPastTheEndLeaveValuesUnset) {
  // The body ends with the mask: the line feed it promises is not there.
  auto style = ParseStyleTextProp(Para(8, 2, 0x1000), 7, u"1234567", nullptr);
  std::vector<ParaRun*> paras = Runs<ParaRun>(style->ParaRuns());
  ASSERT_EQ(paras.size(), 1u);
  EXPECT_EQ(paras[0]->aLevel, 2);
  // A read past the end leaves the field as not given. The run and the values read before that
  // point are kept.
  EXPECT_EQ(paras[0]->aLineFeed, 0xFFFF);

  // A lone byte behind the last character run ends the runs.
  style = ParseStyleTextProp(Cat({Para(8, 0, 0), Char(8, 0, 0), Bytes{0x55}}), 7, u"1234567", nullptr);
  EXPECT_EQ(style->CharRuns().Count(), 1);

  // Too few bytes for a paragraph run: everything is character runs.
  style = ParseStyleTextProp(Char(8, 0, 0), 7, u"1234567", nullptr);
  // Char(8, 0, 0) is eight bytes long, two fewer than a paragraph run needs before its fields.
  EXPECT_EQ(style->ParaRuns().Count(), 0);
  EXPECT_EQ(Runs<CharRun>(style->CharRuns()).at(0)->aCharNumber, 8);

  // An empty body gives no paragraph run at all, so code that uses the style cannot count on a
  // first one. A character run is there in all cases tested here.
  style = ParseStyleTextProp({}, 3, u"abc", nullptr);
  EXPECT_EQ(style->ParaRuns().Count(), 0);
  EXPECT_EQ(style->CharRuns().Count(), 1);  // the covering run
}

namespace {

Bytes InfoRun(uint32_t count, uint32_t mask, std::initializer_list<uint16_t> values) {
  Bytes b = U32s({count, mask});
  for (uint16_t v : values) Put16(b, v);
  return b;
}

}  // namespace

TEST(SpecialInfo, LanguageRules) {
  // The language word comes first and the alternative second. 0x411 wins in either place.
  // Otherwise a language that is not 0 is taken, and the alternative is used only when the
  // language is given as 0. If the mask has no language bit, the alternative does not count and
  // the result stays 0xFFFF.
  struct {
    const char* name;
    uint32_t mask;
    std::initializer_list<uint16_t> values;
    uint16_t language;
  } rows[] = {
      {"language 0, alternative", 0x6, {0, 0x409}, 0x409},
      {"Japanese alternative wins", 0x6, {0x407, 0x411}, 0x411},
      {"Japanese language", 0x6, {0x411, 0x407}, 0x411},
      {"language only", 0x2, {0x407}, 0x407},
      {"alternative without a language", 0x4, {0x409}, 0xFFFF},
      {"spelling word only", 0x1, {0x1234}, 0xFFFF},
      {"both 0", 0x6, {0, 0}, 0xFFFF},
      {"no language given", 0x0, {}, 0xFFFF},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto info = ParseSpecialInfo(InfoRun(6, r.mask, r.values), 5, nullptr);
    ASSERT_EQ(info->Elements().Count(), 1);
    auto* e = static_cast<SpecialTextInfoElement*>(info->Elements().GetLast());
    EXPECT_EQ(e->GetCount(), 6);
    EXPECT_EQ(e->GetLanguage(), r.language);
  }
}

TEST(SpecialInfo, RunsMasksAndUnknownBits) {
  // Unknown bits take a word each and are logged; a run whose mask is cut
  // off uses the one before; the runs stop once they cover the text.
  TestLog log("special_info", 1);
  // After the second count only two bytes are left, too few for a mask, so the mask of the first
  // run applies again and they are read as language 0x409. The counts 2 and 3 then cover all five
  // characters, which ends the loop.
  Bytes body = Cat({InfoRun(2, 0x2 | 0x10 | 0x8000, {0x407, 0x7777, 0x7777}), U32s({3}), U16s({0x409})});
  auto info = ParseSpecialInfo(body, 5, log.get());
  std::vector<SpecialTextInfoElement*> runs = Runs<SpecialTextInfoElement>(info->Elements());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->GetLanguage(), 0x407);
  EXPECT_EQ(runs[1]->GetCount(), 3);
  EXPECT_EQ(runs[1]->GetLanguage(), 0x409);
  std::string text = log.Text();
  size_t first = text.find("Unknown Bits in TextSpecInfoAtom []");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("Unknown Bits in TextSpecInfoAtom []", first + 1), std::string::npos);

  // Bytes enough for runs that cover more than the text: only those needed.
  info = ParseSpecialInfo(Cat({InfoRun(6, 0, {}), InfoRun(6, 0, {})}), 5, nullptr);
  EXPECT_EQ(info->Elements().Count(), 1);
  // Two bytes and a mask that reads nothing: no endless run.
  info = ParseSpecialInfo(Cat({InfoRun(1, 0, {}), Bytes{1, 2}}), 5, nullptr);
  EXPECT_EQ(info->Elements().Count(), 1);
  // An empty body gives no run at all. No covering run is added here, unlike for the character
  // runs of a style.
  EXPECT_EQ(ParseSpecialInfo({}, 5, nullptr)->Elements().Count(), 0);
}

TEST(TextRulerAtom, MaskBitsChooseTheFields) {
  // Bits 0, 3 and 8: default tab, level 1 text and bullet offsets only.
  Bytes body = U32s({0x109});
  // Fields whose bits are not set take no space, so the three words follow each other directly.
  body = Cat({body, U16s({288, 100, 50})});
  auto r = ParseTextRuler(body);
  EXPECT_EQ(r->mask, 0x109u);
  EXPECT_EQ(r->defaultTab, 288);
  EXPECT_EQ(r->textOffsets[0], 100);
  EXPECT_EQ(r->bulletOffsets[0], 50);
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(r->textOffsets[i], 0xFFFF);
    EXPECT_EQ(r->bulletOffsets[i], 0xFFFF);
  }
  EXPECT_EQ(r->tabCount, 0);

  // Tab stops, then the offsets level by level: text, bullet, text, bullet.
  body = Cat({U32s({0x4 | 0x8 | 0x10 | 0x100 | 0x200}), U16s({2, 100, 0, 300, 1, 11, 12, 21, 22})});
  r = ParseTextRuler(body);
  EXPECT_EQ(r->defaultTab, 576);
  ASSERT_EQ(r->tabCount, 2);
  ASSERT_EQ(r->tabStops.size(), 2u);
  EXPECT_EQ(r->tabStops[1].position, 300.0);
  EXPECT_EQ(r->tabStops[1].type, 1);
  EXPECT_EQ(r->textOffsets[0], 11);
  EXPECT_EQ(r->bulletOffsets[0], 12);
  EXPECT_EQ(r->textOffsets[1], 21);
  EXPECT_EQ(r->bulletOffsets[1], 22);

  // A tab count beyond the body keeps the stops the body holds.
  r = ParseTextRuler(Cat({U32s({0x4}), U16s({60000, 100, 0})}));
  // The stored count of 60000 is replaced by the number of stops found, so tabCount can be used as
  // the limit when walking tabStops.
  EXPECT_EQ(r->tabCount, 1);
  EXPECT_EQ(r->tabStops.size(), 1u);
}

TEST(FieldAtoms, EntriesAndWrongLengths) {
  // The date and time atom has eight bytes: the position, two single bytes and one word. The other
  // field atoms here have the position only.
  Bytes dateTime = U32s({7});
  dateTime.insert(dateTime.end(), {3, 4});
  Put16(dateTime, 0x1234);
  // For atoms that hold only a position, the other fields get fixed marks, a different set for
  // each type. All kinds share one structure, and the marks keep them apart.
  struct {
    uint16_t type;
    Bytes body;
    uint8_t format, second;
    uint16_t value;
  } rows[] = {
      {rt::kSlideNumberMCAtom, U32s({7}), 0xFF, 0xFF, 0xFFFE},
      {rt::kDateTimeMCAtom, dateTime, 3, 4, 0x1234},
      {rt::kGenericDateMCAtom, U32s({7}), 0xFE, 0xFE, 0xFFFF},
      {rt::kFooterMCAtom, U32s({7}), 0xFD, 0xFD, 0xFFFF},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.type);
    auto f = ParseFieldAtom(r.type, r.body);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->position, 7);
    EXPECT_EQ(f->format, r.format);
    EXPECT_EQ(f->second, r.second);
    EXPECT_EQ(f->value, r.value);
    EXPECT_EQ(f->GetText(), u"");
  }
  // The length has to be exactly right for the type: too short, too long and empty all give null,
  // and so does a type that is no field. The caller has to test the result before using it.
  EXPECT_EQ(ParseFieldAtom(rt::kDateTimeMCAtom, U32s({7})), nullptr);
  EXPECT_EQ(ParseFieldAtom(rt::kSlideNumberMCAtom, dateTime), nullptr);
  EXPECT_EQ(ParseFieldAtom(rt::kFooterMCAtom, {}), nullptr);
  EXPECT_EQ(ParseFieldAtom(rt::kTextHeaderAtom, U32s({7})), nullptr);
}

TEST(TextAtoms, TraceTexts) {
  struct {
    uint16_t type;
    const char* text;
  } rows[] = {
      {rt::kTextHeaderAtom, ">S_TextHeaderAtom : 4, textType : 6"},
      {rt::kTextBytesAtom, ">S_TextBytesAtom : 4"},
      {rt::kStyleTextPropAtom, ">S_StyleTextPropAtom : 4, txtLength : 12"},
      {rt::kMasterTextPropAtom, ">S_BaseTextPropAtom : 4"},
      {rt::kTextMasterStyleAtom, ">S_TxMasterStyleAtom : 4, txType: 2"},
      {rt::kTextSpecialInfoAtom, ">S_TextSpecInfoAtom : 4, txtLength : 12"},
      {rt::kDateTimeMCAtom, ">S_DateTimeMCAtom : 4"},
      {rt::kSlideAtom, ""},
  };
  // The arguments after the type are the atom's length, its instance, the text type and the text
  // length. Each atom prints only those that apply to it: the master style shows the instance 2 as
  // txType, the header shows the text type 6. A type that is not traced gives an empty text.
  for (auto& r : rows) EXPECT_EQ(TextAtomTrace(r.type, 4, 2, 6, 12), r.text);
  EXPECT_EQ(printMinuses(4), "----");
  EXPECT_EQ(printMinuses(0), "");
  // A negative count has to be caught before a string is made from it, since as an unsigned size
  // it would be enormous.
  EXPECT_EQ(printMinuses(-2), "");
}

TEST(SlideTransition, FromTheAtom) {
  // The third word is stored as the bytes 03 FF 04 04. The lowest is the direction, 3. The next is
  // the effect type, read as signed, so 0xFF is -1. The upper half holds the flags, among them the
  // one for a hidden slide.
  Bytes atom = U32s({3000, 5, 0x04040000 | 0xFF03, 2});
  SlideTransition t(atom);
  EXPECT_EQ(t.time, 3000);
  EXPECT_EQ(t.soundRef, 5u);
  EXPECT_EQ(t.speed, 2u);
  EXPECT_EQ(t.GetEffectDirection(), 3);
  EXPECT_EQ(t.GetEffectType(), -1);
  EXPECT_TRUE(t.IsHidden());
  // Only the low half of the time is there: 0x2710 is 10000. Missing bytes count as 0, so the
  // other fields are 0 and the slide is not hidden.
  SlideTransition cut(Bytes{0x10, 0x27});
  EXPECT_EQ(cut.time, 10000);
  EXPECT_EQ(cut.transitionType, 0u);
  EXPECT_FALSE(cut.IsHidden());
}

TEST(TextRecords, OutlineTextsAreParsedTheSameWay) {
  // An outline text of the document's slide list with style, language and
  // ruler atoms: the same parses fill it.
  Bytes style = Cat({Para(3, 0, 0), Char(4, 0, 0x0002, U16s({18}))});
  // The atoms behind a SlidePersist belong to the slide it names, and the style, language and
  // ruler atoms belong to the text before them. The first argument, 2, is the number of the
  // slide's object, which is filled in below.
  Bytes list = Cat({SlidePersist(2, 256), TextHeader(1), TextChars(u"Abc"), Rec(0x0FA1, style),
                    Rec(0x0FAA, InfoRun(4, 0x2, {0x407})), Rec(0x0FA6, Cat({U32s({0x1}), U16s({300})}))});
  Edit e;
  e.objects[1] = Document({Rec(0x0FF0, list, 0, 0xF)});
  e.objects[2] = Cont(0x03EE, {SlideAtom(1, 0)});
  auto p = ImportBytes(BuildFile(BuildDocument({e})), nullptr);
  std::vector<Slide*> slides = Items<Slide>(p->slides);
  ASSERT_EQ(slides.size(), 1u);
  // The slide container holds nothing but its SlideAtom, so the one box found here can only come
  // from the outline text in the document's list.
  std::vector<TextBox*> boxes = Items<TextBox>(slides[0]->GetObjects());
  ASSERT_EQ(boxes.size(), 1u);
  const TextBox& box = *boxes[0];
  EXPECT_EQ(box.GetOutlineFlag(), 1);
  EXPECT_EQ(box.GetTextIndex(), 0);
  ASSERT_NE(box.GetStyle(), nullptr);
  // Exact coverage without a closing mark: the bytes behind are the
  // character run.
  EXPECT_EQ(box.GetStyle()->ParaRuns().Count(), 1);
  // Position 3 is the closing mark behind "Abc". The character run has a count of 4, so it covers
  // the mark too.
  ASSERT_NE(box.GetStyle()->GetCharRun(3), nullptr);
  EXPECT_EQ(box.GetStyle()->GetCharRun(3)->aNewFontSize, 18);
  ASSERT_NE(box.GetSpecialInfo(), nullptr);
  EXPECT_EQ(box.GetSpecialInfo()->GetSpecialTextInfoElement(0)->GetLanguage(), 0x407);
  ASSERT_NE(box.GetRuler(), nullptr);
  EXPECT_EQ(box.GetRuler()->defaultTab, 300);
}
