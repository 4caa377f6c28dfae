// The course order as the core asks for it (sections, slide placements,
// stale ids, hidden sections and slides, the remembered order), over
// presentations built in the stand-in.
#include <gtest/gtest.h>

#include <algorithm>

#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/PresentationTagTable.h"
#include "shared/TOCItem.h"

namespace pp = platform::powerpoint;

namespace {

// One slide's place tag, written as section number, position and slide id. In "2-1-%id" the slide
// takes position 1 of section 2.
struct Placement {
  int slide;            // 1-based
  const char16_t* tag;  // _QVSLTOPIC_; "%id" stands for the slide's own id
};

// One row of the table below. sectionCount and sections become presentation tags, placements
// become slide tags, and order lists the expected 1-based slide numbers. An empty sectionCount or
// section text means that the tag is not written at all.
struct OrderCase {
  const char* what;
  const char16_t* sectionCount;
  std::vector<const char16_t*> sections;  // values of _QVCTOPNAME_1...
  std::vector<Placement> placements;
  std::vector<int> hiddenSlides;
  std::vector<long> order;
};

TEST(TocOrder, TheCoresNamesGiveTheCourseOrder) {
  // Five slides, ids 256 to 260 in presentation order.
  const OrderCase cases[] = {
      {"no sections", u"", {}, {}, {}, {1, 2, 3, 4, 5}},
      {"hidden slides without sections drop no later slide", u"0", {}, {}, {2, 4}, {1, 3, 5}},
      {"placements in section order",
       u"2",
       {u"0-Intro", u"0-Main"},
       {{1, u"1-2-%id"}, {3, u"2-1-%id"}, {4, u"1-1-%id"}},
       {},
       {4, 1, 3}},
      {"a stale id leaves the slide out", u"1", {u"0-Only"}, {{1, u"1-1-%id"}, {2, u"1-2-256"}}, {}, {1}},
      {"a section without its value leaves its slides out",
       u"2",
       {u"0-One"},
       {{1, u"1-1-%id"}, {2, u"2-1-%id"}},
       {},
       {1}},
      {"a hidden section still lists its slides",
       u"1",
       {u"1-Quiet"},
       {{5, u"1-1-%id"}, {2, u"1-2-%id"}},
       {},
       {5, 2}},
      {"nothing placed falls back to every slide", u"2", {u"0-A", u"0-B"}, {}, {3}, {1, 2, 3, 4, 5}},
      {"positions that skip numbers keep every slide",
       u"3",
       {u"0-A", u"", u"0-C"},
       {{2, u"3-7-%id"}, {1, u"1-4-%id"}, {3, u"3-2-%id"}},
       {},
       {1, 3, 2}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new application and presentation for each row keeps the tags of one case out of the next.
    auto app = std::make_shared<pp::Application>();
    auto p = app->Add(true);
    for (int i = 1; i <= 5; ++i) p->AddSlide(i, 1);
    PPTController controller(app);
    if (*c.sectionCount) controller.SetPresentationTag(1, c.sectionCount);
    for (size_t n = 0; n < c.sections.size(); ++n)
      if (*c.sections[n]) controller.SetCustomProperty(MakeTopicNameTag(long(n + 1)), c.sections[n]);
    for (const Placement& pl : c.placements) {
      std::u16string tag = pl.tag;
      // With ids from 256 on, "1-1-%id" on slide 4 becomes "1-1-259". The literal "1-2-256" on
      // slide 2 stays as written and is stale, because that slide's id is 257.
      size_t at = tag.find(u"%id");
      if (at != std::u16string::npos) {
        std::string id = std::to_string(p->Slides()[size_t(pl.slide - 1)]->SlideId());
        tag.replace(at, 3, std::u16string(id.begin(), id.end()));
      }
      controller.SetSlideTag(pl.slide, 14, tag);
    }
    // Hiding takes slides 2 and 4 out in the row with section count 0, while the row with two
    // empty sections hides slide 3 and still expects all five.
    for (int h : c.hiddenSlides) p->Slides()[size_t(h - 1)]->hidden = true;
    // Passing true forces a rebuild, so an order remembered from the previous row can't answer.
    // The position calls below pass false and read this new order.
    EXPECT_EQ(GetTocSlideOrder(controller, true), c.order);
    for (long s = 1; s <= 5; ++s) {
      auto it = std::find(c.order.begin(), c.order.end(), s);
      // Positions count from 1, and a slide outside the order gives -1: with {4, 1, 3}, slide 1 is
      // at 2 and slide 2 at -1.
      EXPECT_EQ(GetTocPosition(controller, s, false),
                it == c.order.end() ? -1 : long(it - c.order.begin()) + 1)
          << "slide " << s;
    }
  }
}

TEST(TocOrder, SectionsTreeAndTheRememberedOrder) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(true);
  for (int i = 1; i <= 3; ++i) p->AddSlide(i, 1);
  PPTController controller(app);
  // Empty text, text that is no number, zero and a negative number all count as no sections.
  const std::pair<const char16_t*, long> counts[] = {{u"", 0}, {u"x", 0}, {u"0", 0}, {u"-2", 0}, {u"3", 3}};
  for (const auto& [text, n] : counts) {
    controller.SetPresentationTag(1, text);
    EXPECT_EQ(GetSectionCount(controller), n);
  }
  controller.SetPresentationTag(1, u"1");
  // The name ends at the next dash, so this value gives "Intro", and its leading 1 sets the flag.
  controller.SetCustomProperty(MakeTopicNameTag(1), u"1-Intro-duction");
  controller.SetSlideTag(2, 14, u"1-1-" + std::u16string(u"257"));
  controller.SetSlideTag(2, 15, u"Welcome");
  TOCItem root = BuildTocTree(controller);
  const TOCItem* section = root.FindChild(1);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetName(), u"Intro");
  EXPECT_TRUE(section->GetFlag());
  ASSERT_NE(section->FindChild(1), nullptr);
  EXPECT_EQ(section->FindChild(1)->GetName(), u"Welcome");
  // Slide 1 has no tag 15, so its name falls back to its number.
  EXPECT_EQ(GetSlideTocName(controller, 1), u"Slide 1");
  // The empty piece between the two dashes keeps its place as element 1. Element 3 lies after the
  // last dash and reads as empty whether or not the split yields a piece there.
  EXPECT_EQ(ElementOrEmpty(SplitText(u"a--b-", u'-'), 1), u"");
  EXPECT_EQ(ElementOrEmpty(SplitText(u"a--b-", u'-'), 3), u"");

  // The first answer stands until a rebuild is asked for.
  EXPECT_EQ(GetTocSlideOrder(controller, true), (std::vector<long>{2}));
  // This placement comes after the order was built, so the calls with false still miss slide 3 and
  // the rebuild puts it second.
  controller.SetSlideTag(3, 14, u"1-2-258");
  EXPECT_EQ(GetTocSlideOrder(controller, false), (std::vector<long>{2}));
  EXPECT_EQ(GetTocPosition(controller, 3, false), -1);
  EXPECT_EQ(GetTocPosition(controller, 3, true), 2);

  // A hidden section with one slide stands for that slide.
  TOCItem hidden(u"h");
  hidden.SetHidden(true);
  hidden.SetChild(1, TOCItem(u"s", 3, 258));
  EXPECT_EQ(hidden.GetFirstSlideIndex(), 3);
  // Once the section is no longer hidden, the same child doesn't count for it and the answer is 0.
  hidden.SetHidden(false);
  EXPECT_EQ(hidden.GetFirstSlideIndex(), 0);
}

}  // namespace
