// Date and time fields on a fixed clock: the thirteen formats for three
// languages, the patterns built from other locales' items, the era
// calendar, the header/footer copy of a shape and the substitution of
// field markers in a text and its runs.
#include "converter/shapes/DateTimeFields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/StaticTextExport.h"
#include "converter/swf/SwfShapeRecords.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/testing/TestSupport.h"
#include "shared/TextConversion.h"

namespace {

// Wednesday, 6 March 2024, 15:07:09.
constexpr LocalDateTime kNow{2024, 3, 6, 3, 15, 7, 9};

// Sets the clock before each test and takes it away afterwards, so that no fixed time leaks into
// other tests of the process. The aliases DateTimeText and FieldSubstitution give the same fixture
// two suite names.
class FixedClock : public ::testing::Test {
protected:
  void SetUp() override { SetDateTimeFieldClock(kNow); }
  void TearDown() override { SetDateTimeFieldClock(std::nullopt); }
};

using DateTimeText = FixedClock;

TEST_F(DateTimeText, ThirteenFormatsForThreeLanguages) {
  // Each row is ordered by format index, 0 to 12, and the loop below relies on that and on the
  // row's length. Japanese mixes era years with Gregorian ones: 2024 is year 6 of the era that
  // began in 2019.
  const std::map<uint32_t, std::vector<std::u16string>> expected = {
      {0x0409,
       {u"3/6/2024", u"Wednesday, March 6, 2024", u"6 March 2024", u"March 6, 2024", u"6-Mar-24", u"March 24",
        u"Mar-24", u"3/6/2024 3:07 PM", u"3/6/2024 3:07:09 PM", u"15:07", u"15:07:09", u"3:07 PM",
        u"3:07:09 PM"}},
      {0x0407,
       {u"06.03.2024", u"Mittwoch, 6. März 2024", u"06/03/24", u"6. März 2024", u"6-Mär-24", u"März 24",
        u"Mär-24", u"06.03.2024 15:07", u"06.03.2024 15:07:09", u"15:07", u"15:07:09", u"3:07 PM",
        u"3:07:09 PM"}},
      {0x0411,
       {u"2024/3/6", u"2024年3月6日(水)", u"令和 6年3月6日", u"2024年3月6日", u"2024/03/06", u"令和 6年3月",
        u"令和 6/3/6", u"24/3/6 15時07分", u"24/3/6 15時07分09秒", u"15:07", u"15:07:09", u"15時07分",
        u"15時07分09秒"}},
  };
  for (const auto& [locale, texts] : expected)
    for (int i = 0; i < 13; ++i)
      EXPECT_EQ(WideToUtf8(SetDateTimeText(i, locale)), WideToUtf8(texts[size_t(i)]))
          << "locale " << locale << " index " << i;
}

TEST_F(DateTimeText, IndexesOutsideTheTableGiveNothing) {
  // 13 is the first index past the table. 0xFD to 0xFF are format bytes that header and footer
  // markers carry, so they must not be taken for a date format.
  for (int index : {13, 0xFD, 0xFE, 0xFF, -1}) EXPECT_EQ(SetDateTimeText(index, 0x0409), u"") << index;
}

TEST_F(DateTimeText, ThreadLocaleAndMissingLanguagesFallBack) {
  // Id 0 and a language the table lacks read as en-US; a country the
  // table lacks takes its language's entry.
  EXPECT_EQ(SetDateTimeText(0, 0), u"3/6/2024");
  // 0x0413 has no entry for its language, so the en-US date appears.
  EXPECT_EQ(SetDateTimeText(0, 0x0413), u"3/6/2024");
  // 0x0C07 has the same language part, the low ten bits, as 0x0407, and so takes the German entry.
  EXPECT_EQ(SetDateTimeText(0, 0x0C07), u"06.03.2024");
  // English beyond en-US takes the English day-month-year of index 2.
  EXPECT_EQ(SetDateTimeText(2, 0x0809), u"6 March 2024");
  // The short date comes from the entry of 0x0809 itself, day first and with leading zeros, and
  // not from en-US.
  EXPECT_EQ(SetDateTimeText(0, 0x0809), u"06/03/2024");
}

TEST_F(DateTimeText, LocaleItems) {
  EXPECT_EQ(CreateLocaleInfoString(0x0407, LocaleItem::kDateSeparator), u".");
  EXPECT_EQ(CreateLocaleInfoString(0x040C, LocaleItem::kLongDate), u"dddd d MMMM yyyy");
  // Items can also be asked for by number. The short day names run from Monday at 0x31 to Sunday
  // at 0x37, while LocalDateTime counts Sunday as 0 and Wednesday as 3.
  EXPECT_EQ(CreateLocaleInfoString(0x0409, 0x31), u"Mon");
  EXPECT_EQ(CreateLocaleInfoString(0x0409, 0x37), u"Sun");
  // An item number that is not known gives an empty string, not an error.
  EXPECT_EQ(CreateLocaleInfoString(0x0409, 0x9999), u"");
  // French names come from the table, not from the English fallback.
  EXPECT_EQ(WideToUtf8(SetDateTimeText(1, 0x040C)), "mercredi 6 mars 2024");
}

// The cases pin down the rebuilding: a separator "/" turns into ".", the other separators into
// "/", and an empty one stays empty. A four-letter year shrinks to two letters and a shorter one
// grows to four, so M/d/yy becomes M.d.yyyy. Day and month letters are cut at five, and a picture
// without a year keeps the separator after its month.
TEST(DateTimePatterns, ShortDateRebuiltFromTheLocale) {
  struct Case {
    const char16_t *shortDate, *separator, *pattern;
  };
  for (const Case& c : {Case{u"M/d/yy", u"/", u"M.d.yyyy"}, Case{u"dd.MM.yyyy", u".", u"dd/MM/yy"},
                        Case{u"yyyy-MM-dd", u"", u"yyMMdd"}, Case{u"d/M", u"-", u"d/M/"},
                        Case{u"ddddddd MMMMMMM y", u".", u"ddddd/MMMMM/yyyy"}, Case{u"", u"/", u""}})
    EXPECT_EQ(WideToUtf8(RebuildShortDate(c.shortDate, c.separator)), WideToUtf8(c.pattern))
        << WideToUtf8(c.shortDate);
}

// Index 1 needs a weekday and index 3 must not have one. The weekday is therefore put in front
// when the locale's picture lacks it, not doubled when it is there, and for index 3 removed
// together with the comma and blank after it.
TEST(DateTimePatterns, LongDateForms) {
  DateLocaleItems items;
  items.longDate = u"MMMM d, yyyy";
  EXPECT_EQ(BuildDateTimePatterns(1, false, true, items).date, u"dddd, MMMM d, yyyy");
  EXPECT_EQ(BuildDateTimePatterns(3, false, true, items).date, u"MMMM d, yyyy");
  items.longDate = u"dddd, MMMM d, yyyy";
  EXPECT_EQ(BuildDateTimePatterns(1, false, true, items).date, u"dddd, MMMM d, yyyy");
  EXPECT_EQ(BuildDateTimePatterns(3, false, true, items).date, u"MMMM d, yyyy");
  // Only the weekday: no rest for index 3.
  items.longDate = u"dddd";
  EXPECT_EQ(BuildDateTimePatterns(3, false, true, items).date, u"");
  // An empty date picture still counts as a date, so hasDate and not the length of the picture
  // tells whether the format has one.
  EXPECT_TRUE(BuildDateTimePatterns(3, false, true, items).hasDate);
}

TEST(DateTimePatterns, TimeSeparatorOfOneCharacterOnly) {
  DateLocaleItems items;
  // Only a separator of exactly one character is taken over. An empty one and "::" both fall back
  // to the colon.
  for (const auto& [separator, pattern] : std::map<std::u16string, std::u16string>{
           {u".", u"H.mm"}, {u"", u"H:mm"}, {u"::", u"H:mm"}, {u":", u"H:mm"}}) {
    items.timeSeparator = separator;
    const DateTimePatterns p = BuildDateTimePatterns(9, false, false, items);
    EXPECT_FALSE(p.hasDate);
    EXPECT_EQ(p.time, pattern) << WideToUtf8(separator);
  }
  // The blank before the AM/PM mark is quoted in the picture, which makes it literal text for the
  // formatter.
  items.timeSeparator = u".";
  EXPECT_EQ(BuildDateTimePatterns(12, false, false, items).time, u"h.mm.ss' 'tt");
  // With the second argument true the 24-hour picture has two hour letters, HH, where index 9
  // above has one with false.
  EXPECT_EQ(BuildDateTimePatterns(10, true, false, items).time, u"HH.mm.ss");
}

TEST(DateFormatter, PicturesQuotesAndSecondsDropped) {
  // The weekday is given by hand, 0 for Sunday, and the formatter's day name depends on it: it has
  // to match the date.
  const LocalDateTime morning{2007, 11, 4, 0, 0, 5, 3};  // Sunday, five past midnight
  // Two quotes inside a quoted part give one quote, so 'it''s' reads it's. A single y shows 2007
  // as 7, where yy gives 07.
  EXPECT_EQ(FormatDate(0x0409, 0, morning, u"ddd dd MMM yy 'it''s' y"), u"Sun 04 Nov 07 it's 7");
  // A quote that is never closed makes the rest of the picture literal.
  EXPECT_EQ(FormatDate(0x0409, 0, morning, u"'unclosed"), u"unclosed");
  // Midnight shows both hour forms: hour 0 is 12 with hh and 00 with HH. A single t gives just the
  // first letter of AM.
  EXPECT_EQ(FormatTime(0x0409, 0, morning, u"hh:mm:ss t|tt|HH"), u"12:05:03 A|AM|00");
  // The flag removes the separator in front of the seconds too, and the AM/PM mark stays.
  EXPECT_EQ(FormatTime(0x0409, DateFlags::kNoSeconds, morning, u"h:mm:ss tt"), u"12:05 AM");
  // With the long-date flag the picture passed in has no effect and the locale's own long date is
  // used.
  EXPECT_EQ(FormatDate(0x0409, DateFlags::kLongDate, morning, u"ignored"), u"Sunday, November 4, 2007");
  // A locale without era calendar shows its own format.
  EXPECT_EQ(FormatDate(0x0409, 5, morning, u""), u"11/4/2007");
}

// The pairs lie on both sides of a change of era: 30 April 2019 is still year 31 (2019 - 1988),
// and the next day is year 1. An era year starts at 1 on the era's first day even when that is
// late in December, as in 1926. A date before the first era keeps the blank that would follow the
// era's name.
TEST(DateFormatter, JapaneseErasChangeOnTheirFirstDay) {
  struct Case {
    LocalDateTime when;
    const char16_t* text;
  };
  for (const Case& c : {Case{{2019, 4, 30, 2}, u"平成 31/4/30"}, Case{{2019, 5, 1, 3}, u"令和 1/5/1"},
                        Case{{1989, 1, 7, 6}, u"昭和 64/1/7"}, Case{{1989, 1, 8, 0}, u"平成 1/1/8"},
                        Case{{1926, 12, 25, 6}, u"昭和 1/12/25"}, Case{{1900, 1, 1, 1}, u"明治 33/1/1"}})
    EXPECT_EQ(WideToUtf8(FormatDate(0x0411, 5, c.when, u"")), WideToUtf8(c.text));
  // Before the first era the year stays Gregorian.
  EXPECT_EQ(WideToUtf8(FormatDate(0x0411, 5, {1850, 1, 1, 2}, u"")), " 1850/1/1");
}

TEST(HeaderFooterShape, CopyDropsBackgroundAnimationAndNesting) {
  // The master gets a value in each place that the copy must either drop or keep, so that a
  // forgotten member shows up as a difference from the defaults.
  Shape master(7, Shape::kBackgroundFlag | Shape::kHasAnchorFlag, 1);
  master.SetBounds({10, 20, 300, 400});
  master.SetPropertyTable(std::make_unique<HashTable>());
  master.SetProperty(Shape::kFillTypeProperty, 3);
  master.SetAnimation(std::make_unique<Animation>());
  master.SetNestingDepth(3);
  master.SetDepth(9);
  master.SetPictureIndex(4);
  master.ClearDrawable();
  auto box = std::make_unique<TextBox>(u"*", 4, 1);
  auto field = std::make_unique<DateTimeInfo>();
  // These bytes mark a footer field that has not been filled yet; FieldText gives its text once
  // SetText has set one.
  field->position = 0, field->format = 0xFD, field->second = 0xFD, field->value = 0xFFFF;
  box->AddDateTimeInfo(std::move(field));
  master.SetTextBox(std::move(box));

  const std::unique_ptr<Shape> copy = master.CreateHFShape();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetShapeId(), 7u);
  // The background flag is gone and the anchor flag is kept; the bounds and the cleared drawable
  // state below are kept as well.
  EXPECT_EQ(copy->GetFlags(), Shape::kHasAnchorFlag);
  EXPECT_EQ(copy->GetBounds(), (ShapeRect{10, 20, 300, 400}));
  EXPECT_FALSE(copy->IsDrawable());
  EXPECT_EQ(copy->GetAnimation(), nullptr);
  EXPECT_EQ(copy->GetNestingDepth(), 0);
  // Depth, nesting and picture index go back to the values of a new shape, not to those of the
  // master.
  EXPECT_EQ(copy->GetDepth(), Shape::kFirstDepth);
  EXPECT_EQ(copy->GetPictureIndex(), Shape::kNoPicture);
  ASSERT_NE(copy->GetTextBox(), nullptr);
  EXPECT_EQ(copy->GetTextBox()->GetText(), u"*");
  EXPECT_EQ(copy->GetTextBox()->GetOutlineFlag(), 0);
  ASSERT_NE(copy->GetTextBox()->GetDateTimeInfos(), nullptr);
  EXPECT_EQ(copy->GetTextBox()->GetDateTimeInfos()->Count(), 1);
  // The properties are the copy's own.
  ASSERT_NE(copy->GetPropertyTable(), master.GetPropertyTable());
  // Writing 5 to the copy and still reading 3 from the master shows that the table's content is
  // separate, and not just the pointer.
  copy->SetProperty(Shape::kFillTypeProperty, 5);
  uint32_t fill = 0;
  EXPECT_TRUE(master.GetProperty(Shape::kFillTypeProperty, fill));
  EXPECT_EQ(fill, 3u);

  // A shape without a text box or a property table must be copied without creating either.
  Shape bare;
  EXPECT_EQ(bare.CreateHFShape()->GetTextBox(), nullptr);
  EXPECT_EQ(bare.CreateHFShape()->GetPropertyTable(), nullptr);
}

// A text "ab*cd*ef*" with a slide number, a filled footer and a date
// field, three character runs of three, one paragraph and two language
// runs (German 6, Japanese 3).
std::unique_ptr<TextBox> FieldBox() {
  auto box = std::make_unique<TextBox>(u"ab*cd*ef*", 4, 0);
  auto style = std::make_unique<SpecialTextStyle>();
  // Three runs of three cover the nine characters, and each run ends in a marker: "ab*", "cd*",
  // "ef*". Every marker therefore makes a different run grow.
  for (int i = 0; i < 3; ++i)
    style->CharRuns().Add(std::make_unique<CharRun>(3, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF));
  style->ParaRuns().Add(std::make_unique<ParaRun>(9u, 0));
  box->SetStyle(std::move(style));
  auto info = std::make_unique<SpecialTextInfo>();
  // The first run covers the markers at 2 and 5, the second the one at 8, so the date field is the
  // only one in the Japanese run.
  info->Elements().Add(std::make_unique<SpecialTextInfoElement>(6, 0x0407));
  info->Elements().Add(std::make_unique<SpecialTextInfoElement>(3, 0x0411));
  box->SetSpecialInfo(std::move(info));
  // Adds a field in the raw form a document has it: the position of its marker, the two format
  // bytes, the value and a text that may be empty.
  auto add = [&](int32_t position, uint8_t format, uint8_t second, uint16_t value, std::u16string text) {
    auto f = std::make_unique<DateTimeInfo>();
    f->position = position, f->format = format, f->second = second, f->value = value;
    f->SetText(text);
    box->AddDateTimeInfo(std::move(f));
  };
  add(2, 0xFF, 0xFF, 0xFFFE, u"");
  add(5, 0xFD, 0xFD, 0xFFFF, u"Footer");
  add(8, 11, 0, 0, u"");
  add(40, 0, 0, 0, u"");  // beyond the text: left out
  add(-3, 0, 0, 0, u"");
  return box;
}

// Reads the lengths of character, paragraph and language runs alike, so one helper serves all
// three lists; an object of another type adds nothing.
std::vector<int64_t> Counts(const List& runs) {
  std::vector<int64_t> out;
  for (const Object* o : runs.Items()) {
    if (auto* c = dynamic_cast<const CharRun*>(o)) out.push_back(c->aCharNumber);
    if (auto* p = dynamic_cast<const ParaRun*>(o)) out.push_back(p->aCharNumber);
    if (auto* e = dynamic_cast<const SpecialTextInfoElement*>(o)) out.push_back(e->GetCount());
  }
  return out;
}

using FieldSubstitution = FixedClock;

TEST_F(FieldSubstitution, MarkersGiveWayAndTheirRunsGrow) {
  const auto box = FieldBox();
  const auto done = SubstituteFields(*box, 3, 0x0409);
  ASSERT_TRUE(done);
  // The time is written in Japanese although the default passed in is 0x0409, because the language
  // run at position 8 decides.
  EXPECT_EQ(WideToUtf8(done->GetText()), "ab3cdFooteref15時07分");
  // A run grows by the length of the inserted text less its marker. "3" replaces one character, so
  // the first run stays at 3; "Footer" and the time have six characters each, so 3 becomes 3 - 1 +
  // 6 = 8.
  EXPECT_EQ(Counts(done->GetStyle()->CharRuns()), (std::vector<int64_t>{3, 8, 8}));
  // The paragraph run takes all the growth: 9 + 0 + 5 + 5 = 19. The language runs become 6 + 5 =
  // 11 and 3 + 5 = 8.
  EXPECT_EQ(Counts(done->GetStyle()->ParaRuns()), (std::vector<int64_t>{19}));
  EXPECT_EQ(Counts(done->GetSpecialInfo()->Elements()), (std::vector<int64_t>{11, 8}));
  // The original keeps its text and runs.
  EXPECT_EQ(box->GetText(), u"ab*cd*ef*");
  EXPECT_EQ(Counts(box->GetStyle()->CharRuns()), (std::vector<int64_t>{3, 3, 3}));
  // Null means that there was nothing to replace, so a caller has to go on with the original box.
  EXPECT_EQ(SubstituteFields(TextBox(u"plain", 1, 0), 1, 0x0409), nullptr);
}

TEST_F(FieldSubstitution, LanguageOfTheRunElseTheDefault) {
  DateTimeInfo field;
  field.position = 0, field.format = 11;
  TextBox plain(u"*", 4, 0);
  // Without language runs the default language decides: the same field reads differently for
  // 0x0409 and 0x0411.
  EXPECT_EQ(FieldText(field, plain, 1, 0x0409), u"3:07 PM");
  EXPECT_EQ(WideToUtf8(FieldText(field, plain, 1, 0x0411)), "15時07分");
  // A run without a language, and a run that ends before the field.
  auto info = std::make_unique<SpecialTextInfo>();
  info->Elements().Add(std::make_unique<SpecialTextInfoElement>(1, SpecialTextInfoElement::kNoLanguage));
  plain.SetSpecialInfo(std::move(info));
  EXPECT_EQ(FieldText(field, plain, 1, 0x0407), u"3:07 PM");
  // The only run is one character long, so position 4 lies behind it and the default language
  // applies.
  field.position = 4;
  EXPECT_EQ(FieldText(field, plain, 1, 0x0409), u"3:07 PM");
  // The header/footer markers of a field never filled give nothing; a
  // filled footer reads its text whatever its bytes.
  field.format = 0xFE, field.second = 0xFE, field.value = 0xFFFF;
  EXPECT_EQ(FieldText(field, plain, 1, 0x0409), u"");
  field.format = 0xFF, field.second = 0xFF, field.value = 0xFFFE;
  // The slide number marker shows the number passed in as the third argument.
  EXPECT_EQ(FieldText(field, plain, 3, 0x0409), u"3");
  field.SetText(u"Confidential");
  EXPECT_EQ(FieldText(field, plain, 3, 0x0409), u"Confidential");
}

class FixedAdvances : public TextMeasurer {
public:
  // The width depends only on the number of characters and the height, 10 units each, so the
  // layout is the same whatever fonts are installed.
  TextSize Measure(const FontSpec& spec, std::u16string_view text) const override {
    return TextSize{double(text.size()) * spec.height * 10, spec.height * 20.0};
  }
  bool Covers(const FontSpec&, char16_t) const override { return true; }
};

TEST_F(FieldSubstitution, StaticTextShowsTheSlideNumberAndTheDate) {
  ConversionLog log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
  p.language = 0x0409;
  Font::ResetFontIdCounter();
  p.fonts.Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
  // Every text type and level gets the same plain style without bullets, so that only the
  // characters of the text itself reach the glyph source.
  for (int type = 0; type < 9; ++type)
    for (int i = 0; i < kStyleLevels; ++i) {
      CharLevel& c = p.styles.GetCharSheet(type)->Level(i);
      c.size = 10, c.color = 0xFE000000, c.flags = 0, c.font = 0;
      p.styles.GetParaSheet(type)->Level(i) = ParaLevel{};
      p.styles.GetParaSheet(type)->Level(i).bulletFlags = 0;
    }
  NormalSlide* third = nullptr;
  for (int i = 0; i < 3; ++i) {
    SlidePersistRef ref;
    ref.slideId = 256 + i;
    // After the loop the pointer is left on the last slide added, at position 2, which shows as
    // number 3. The presentation owns the slides.
    third = p.slides.Add(std::make_unique<NormalSlide>(ref, i, nullptr));
  }
  FixedAdvances measurer;
  std::u16string drawn;
  // Notes each character whose glyph is asked for and hands back an empty outline with a fixed
  // advance. Repeated characters are not asked for again: the second hyphen of "6-Mar-24" is
  // missing from the expected text.
  SetStaticTextServices(StaticTextServices{&measurer, [&](uint16_t code, FontSpec&, SwfShape* glyph) {
                                             drawn += char16_t(code);
                                             glyph->AddRecord(std::make_unique<SwfEndShapeRecord>());
                                             return int16_t(512);
                                           }});
  Shape shape(1025, Shape::kHasAnchorFlag, 202);
  shape.SetPropertyTable(std::make_unique<HashTable>());
  shape.SetBounds({0, 0, 1440, 720});
  shape.SetProperty(Shape::kFillBooleansProperty, 0x100000);
  shape.SetProperty(Shape::kLineBooleansProperty, 0x80000);
  shape.SetProperty(133, 2);  // no wrapping
  // The markers are at positions 1 and 3, between two characters that must come through unchanged.
  auto box = std::make_unique<TextBox>(u"#*@*", 4, 0);
  auto style = std::make_unique<SpecialTextStyle>();
  style->ParaRuns().Add(std::make_unique<ParaRun>(5u, 0));
  style->CharRuns().Add(std::make_unique<CharRun>(5, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF));
  box->SetStyle(std::move(style));
  auto number = std::make_unique<DateTimeInfo>();
  number->position = 1, number->format = 0xFF, number->second = 0xFF, number->value = 0xFFFE;
  box->AddDateTimeInfo(std::move(number));
  auto date = std::make_unique<DateTimeInfo>();
  date->position = 3, date->format = 4;
  box->AddDateTimeInfo(std::move(date));
  shape.SetTextBox(std::move(box));

  List list;
  StaticTextExport2SWF(shape, &p, third, &list, nullptr, 0);
  // The services hold a pointer to the local measurer and a lambda that refers to a local string.
  // They are process-wide, so they have to be reset before this test returns.
  SetStaticTextServices({});
  // Every character's glyph is made once, in the order of the text.
  EXPECT_EQ(WideToUtf8(drawn), "#3@6-Mar24");
  // The fields were replaced in a copy; the shape's own text keeps its markers and can be shown on
  // another slide.
  EXPECT_EQ(shape.GetTextBox()->GetText(), u"#*@*");
}

}  // namespace

namespace {

// The header/footer placeholders of real presentations, copied and filled
// the way a slide shows them: footers read their text, slide numbers the
// slide's place, current dates the fixed clock's date.
TEST_F(FieldSubstitution, CorpusPlaceholdersReadTheirTexts) {
  namespace fs = std::filesystem;
  FW_NEED_CORPUS();
  const fs::path dir = fw_test::CorpusFolder();
  // Count the checks really made, since the loops below skip a lot and could otherwise pass
  // without testing a single field.
  int footers = 0, numbers = 0, dates = 0;
  for (const char* name : {"headers_footers.ppt", "45537_Footer.ppt", "datetime.ppt"}) {
    SCOPED_TRACE(name);
    Presentation p;
    ASSERT_TRUE(p.Import(Utf8ToWide((dir / name).string()),
                         Utf8ToWide((fs::path(FW_TEST_BINARY_DIR) / "datecorpus").string())));
    for (NormalSlide* slide : p.slides.Items<NormalSlide>()) {
      // A slide's master id can name a title master instead, so the second search follows when the
      // first finds nothing.
      const MasterSlide* master = p.FindMasterSlide(int32_t(slide->GetMasterId()));
      if (!master) master = p.FindTitleMasterSlide(int32_t(slide->GetMasterId()));
      if (!master) continue;
      // The slide's own header and footer settings win; those of the presentation apply only when
      // it has none.
      const HeaderFooter& hf =
          slide->GetOwnHeaderFooter() ? *slide->GetOwnHeaderFooter() : p.slideHeaderFooter;
      for (const Shape* shape : master->GetShapes().Items<Shape>()) {
        if (!shape || !shape->GetTextBox() || !shape->GetTextBox()->GetDateTimeInfos()) continue;
        // The fields are filled in on a copy because the master's shape serves other slides too.
        const auto copy = shape->CreateHFShape();
        for (DateTimeInfo* f : copy->GetTextBox()->GetDateTimeInfos()->Items<DateTimeInfo>()) {
          if (f->format == 0xFD && f->second == 0xFD) f->SetText(hf.GetFooter());
          // Both low flag bits must be set for the field to become a current date. It then gets a
          // real format index in place of the marker byte, and the value 0xFFFE by which the check
          // below recognises it.
          if (f->format == 0xFE && f->second == 0xFE && (hf.GetFlags() & 0x3) == 0x3)
            f->format = uint8_t(hf.GetFormatId()), f->value = 0xFFFE;
        }
        // Positions count from 0, slide numbers from 1.
        const int32_t number = slide->GetPosition() + 1;
        const auto done = SubstituteFields(*copy->GetTextBox(), number, p.language);
        ASSERT_TRUE(done);
        const std::u16string& text = done->GetText();
        for (const DateTimeInfo* f : copy->GetTextBox()->GetDateTimeInfos()->Items<DateTimeInfo>()) {
          if (f->format == 0xFD && !hf.GetFooter().empty()) {
            EXPECT_NE(text.find(hf.GetFooter()), std::u16string::npos) << WideToUtf8(text);
            ++footers;
          } else if (f->format == 0xFF && f->value == 0xFFFE) {
            EXPECT_NE(text.find(Utf8ToWide(std::to_string(number))), std::u16string::npos)
                << WideToUtf8(text);
            ++numbers;
          } else if (f->value == 0xFFFE && f->format <= 8) {  // formats with a date
            // The full year appears in formats such as 0 and 1, whereas format 4 would show only
            // "24" in English. A new document in the list has to use a format with a four-digit
            // year.
            EXPECT_NE(text.find(u"2024"), std::u16string::npos) << WideToUtf8(text);
            ++dates;
          }
        }
      }
    }
  }
  EXPECT_GT(dates, 0);
  EXPECT_GT(footers, 0);
  EXPECT_GT(numbers, 0);
}

}  // namespace
