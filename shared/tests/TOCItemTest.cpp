// The table of contents and the course order over presentations built in
// the stand-in.
#include <gtest/gtest.h>

#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/PresentationTagTable.h"
#include "shared/TOCItem.h"

namespace pp = platform::powerpoint;

namespace {

// Gives each test a presentation of four slides. app_ must stay declared before c_, which is
// constructed from it; the presentation is added later, in SetUp.
class TocTest : public ::testing::Test {
protected:
  void SetUp() override {
    p_ = app_->Add(true);
    for (int i = 1; i <= 4; ++i) p_->AddSlide(i, 1);  // ids 256..259
  }
  // Stores the names under tags numbered from 1, then their count as presentation tag 1. The count
  // is written as one digit, so this helper serves up to nine topics.
  void Topics(std::initializer_list<const char16_t*> names) {
    long n = 0;
    for (const char16_t* name : names) c_.SetCustomProperty(MakeTopicNameTag(++n), name);
    c_.SetPresentationTag(1, std::u16string(1, char16_t(u'0' + n)));
  }
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p_;
  PPTController c_{app_};
};

TEST(SplitText, Pieces) {
  using V = std::vector<std::u16string>;
  // A separator ends a piece, so a trailing one adds no empty piece, while two in a row leave one
  // between them.
  EXPECT_EQ(SplitText(u"a--b-", u'-'), (V{u"a", u"", u"b"}));
  EXPECT_EQ(SplitText(u"", u'-'), V{});
  EXPECT_EQ(SplitText(u"-", u'-'), V{u""});
  EXPECT_EQ(SplitText(u"1-Intro-duction", u'-'), (V{u"1", u"Intro", u"duction"}));
  EXPECT_EQ(GetListItem(V{u"a"}, 1), u"");
  EXPECT_EQ(GetListItem(V{u"a"}, -1), u"");
}

TEST_F(TocTest, WithoutTopicsEachVisibleSlideIsAFlaggedTopicAndHiddenSlidesLeaveNoHole) {
  TOCItem root = BuildTOC(c_);
  ASSERT_EQ(root.GetChildCount(), 4u);
  const TOCItem* t2 = root.GetChild(2);
  ASSERT_NE(t2, nullptr);
  EXPECT_TRUE(t2->GetFlag());
  EXPECT_EQ(t2->GetName(), u"Slide 2");
  EXPECT_EQ(t2->GetFirstSlideIndex(), 2);
  EXPECT_EQ(t2->GetChild(1)->GetSlideId(), 257);
  EXPECT_EQ(GetSlideOrder(c_, true), (std::vector<long>{1, 2, 3, 4}));

  p_->Slides()[1]->hidden = true;
  // Keys 1, 3, 4: the walk follows the keys there are, so slide 4 stays.
  EXPECT_EQ(GetSlideOrder(c_, true), (std::vector<long>{1, 3, 4}));
  // Passing false uses the order built just above, {1, 3, 4}: slide 4 is third and the hidden
  // slide 2 has no position.
  EXPECT_EQ(GetSlidePosition(c_, 4, false), 3);
  EXPECT_EQ(GetSlidePosition(c_, 2, false), -1);
}

TEST_F(TocTest, TopicsPlaceSlidesByTheirTagsAndSkipCopiedSlides) {
  // The first piece is the flag and the second the name; "duction" is dropped.
  Topics({u"1-Intro-duction", u"0-Main"});
  // The tag holds topic, position and slide id, so slide 1 goes to topic 1, position 1.
  c_.SetSlideTag(1, 14, u"1-1-256");
  c_.SetSlideTag(2, 14, u"2-3-257");  // position 2 of the topic is unused
  c_.SetSlideTag(3, 14, u"2-1-258");
  c_.SetSlideTag(4, 14, u"2-2-256");  // copied from slide 1: the id is not its own
  TOCItem root = BuildTOC(c_);
  ASSERT_NE(root.GetChild(1), nullptr);
  EXPECT_EQ(root.GetChild(1)->GetName(), u"Intro");
  EXPECT_TRUE(root.GetChild(1)->GetFlag());
  EXPECT_FALSE(root.GetChild(2)->GetFlag());
  // Children are found by key, not by index: topic 2 has keys 1 and 3, and slide 4, whose own id
  // is 259, does not fill key 2.
  EXPECT_EQ(root.GetChild(2)->GetChild(2), nullptr);
  EXPECT_EQ(GetSlideOrder(c_, true), (std::vector<long>{1, 3, 2}));
  EXPECT_EQ(GetSlidePosition(c_, 2, false), 3);
}

TEST_F(TocTest, TopicsWithoutSlidesFallBackToPresentationOrder) {
  Topics({u"1-A", u"1-B"});
  EXPECT_EQ(BuildTOC(c_).GetChildCount(), 2u);
  // No slide has a topic tag, so both topics are empty and the order takes all slides instead.
  EXPECT_EQ(GetSlideOrder(c_, true), (std::vector<long>{1, 2, 3, 4}));
}

TEST_F(TocTest, TheOrderIsRememberedUntilARefresh) {
  EXPECT_EQ(GetSlideOrder(c_, true).size(), 4u);
  p_->AddSlide(5, 1);
  EXPECT_EQ(GetSlideOrder(c_, false).size(), 4u);
  EXPECT_EQ(GetSlideOrder(c_, true).size(), 5u);
}

TEST_F(TocTest, ANonNumericOrZeroPositionPlacesNothingInTheOrder) {
  Topics({u"1-A"});
  c_.SetSlideTag(1, 14, u"1-x-256");  // position reads as 0
  c_.SetSlideTag(2, 14, u"1-1-257");
  // Slides 3 and 4 have no tag. One placed slide is enough to keep the fallback to presentation
  // order away.
  EXPECT_EQ(GetSlideOrder(c_, true), (std::vector<long>{2}));
}

}  // namespace
