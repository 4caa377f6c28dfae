// Grouping laid-out pieces into build paragraphs.
#include "converter/text/BuildParagraphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/reader/TextModel.h"

namespace {

struct P {
  std::u16string text;
  int32_t level;
  bool added = false;
};

// The pieces numbered for the build level; without a box given, one made
// with a paragraph run for each paragraph the pieces show.
BuildParagraphs Number(const std::vector<P>& in, int32_t level, const TextBox* given = nullptr) {
  std::vector<StaticTextItem> items(in.size());
  std::vector<const StaticTextItem*> ptrs;
  TextBox made;
  auto style = std::make_unique<SpecialTextStyle>();
  uint16_t offset = 0, runStart = 0;
  for (size_t k = 0; k < in.size(); ++k) {
    items[k].text = in[k].text, items[k].level = in[k].level, items[k].addedSpace = in[k].added;
    items[k].offset = offset;
    offset = uint16_t(offset + in[k].text.size());
    ptrs.push_back(&items[k]);
    if (in[k].text.back() == u'\r' || k + 1 == in.size()) {
      style->ParaRuns().Add(std::make_unique<ParaRun>(uint32_t(offset - runStart), uint16_t(in[k].level)));
      runStart = offset;
    }
  }
  made.SetStyle(std::move(style));
  return NumberBuildParagraphs(ptrs, given ? given : &made, level);
}

TEST(BuildParagraphs, GroupsPiecesByParagraphBelowTheBuildLevel) {
  struct Case {
    const char* name;
    std::vector<P> pieces;
    int32_t level;
    std::vector<int32_t> groups;
  };
  const Case cases[] = {
      {"three first-level paragraphs", {{u"One\r", 0}, {u"Two\r", 0}, {u"Three", 0}}, 1, {0, 1, 2}},
      {"words of a paragraph stay together", {{u"One ", 0}, {u"two\r", 0}, {u"Three", 0}}, 1, {0, 0, 1}},
      {"deeper levels go with the paragraph above",
       {{u"Top\r", 0}, {u"sub\r", 1}, {u"sub\r", 1}, {u"Next", 0}},
       1,
       {0, 0, 0, 1}},
      {"a second-level build splits them", {{u"Top\r", 0}, {u"sub\r", 1}, {u"sub", 1}}, 2, {0, 1, 2}},
      {"an empty paragraph joins the one before", {{u"One\r", 0}, {u"\r", 0}, {u"Two", 0}}, 1, {0, 0, 1}},
      {"the blank added after the text starts nothing", {{u"One\r", 0}, {u" ", 0, true}}, 1, {0, 0}},
      {"build level 0 is one object", {{u"One\r", 0}, {u"Two", 0}}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const BuildParagraphs b = Number(c.pieces, c.level);
    EXPECT_EQ(b.ofPiece, c.groups) << c.name;
    EXPECT_EQ(b.count, c.groups.back() + 1) << c.name;
    EXPECT_EQ(b.starts.size(), size_t(b.count)) << c.name;
  }
}

TEST(BuildParagraphs, RangesAndTheParagraphRunsCap) {
  // Ranges: first and last character of each group, the last end one past.
  const BuildParagraphs b = Number({{u"One\r", 0}, {u"Two\r", 0}, {u"Six", 0}}, 1);
  EXPECT_EQ(b.starts, (std::vector<int32_t>{0, 4, 8}));
  EXPECT_EQ(b.ends, (std::vector<int32_t>{3, 7, 11}));

  // The groups never outnumber what the paragraph runs and breaks allow:
  // runs of a level at or above the build level count nothing.
  TextBox box(u"A\rB\rC", 1, 0);
  auto style = std::make_unique<SpecialTextStyle>();
  style->ParaRuns().Add(std::make_unique<ParaRun>(6, 3));
  box.SetStyle(std::move(style));
  const BuildParagraphs capped = Number({{u"A\r", 3}, {u"B\r", 0}, {u"C", 1}}, 1, &box);
  EXPECT_EQ(capped.ofPiece, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(capped.count, 1);

  EXPECT_EQ(BuildLevel(true, 2), 5);
  EXPECT_EQ(BuildLevel(false, 2), 1);
  EXPECT_EQ(BuildLevel(false, 0), 0);
}

}  // namespace
