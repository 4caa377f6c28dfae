#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/Animation.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Sound.h"
#include "converter/reader/TextModel.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/SlideAnimation.h"
#include "converter/timeline/TimelineFrame.h"

namespace {

// A presentation with one slide; shapes with build effects go into its
// shape list.
struct Deck {
  Deck() {
    SlidePersistRef ref;
    ref.slideId = 256;
    auto s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    slide = s.get();
    p.slides.Add(std::move(s));
  }
  // A shape with a build of the order; automatic builds carry flag 0x4.
  Shape* Build(uint32_t id, uint16_t order, uint32_t flags = 0, uint16_t depth = Shape::kFirstDepth) {
    auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, 1);
    s->SetPropertyTable(std::make_unique<HashTable>());
    auto a = std::make_unique<Animation>();
    a->order = order;
    a->flags = flags;
    s->SetAnimation(std::move(a));
    s->SetDepth(depth);
    return slide->GetShapes().Add(std::move(s));
  }
  void Tag(const std::string& value) {
    auto t = std::make_unique<::Tag>();
    t->SetName("_qvslptmg_");  // found without regard to case
    t->SetValue(value);
    slide->GetTags().push_back(std::move(t));
  }
  Presentation p;
  NormalSlide* slide;
};

uint16_t Order(const Shape* s) { return s->GetAnimation()->order; }

// The id of a holder sprite of the frame (0 for anything else).
uint16_t DefinedId(const TimelineFrame& frame, size_t i) {
  auto* sprite = dynamic_cast<const SwfDefineSprite*>(frame.definitions.at(i).get());
  return sprite && sprite->FrameCount() == 1 ? sprite->GetCharacterID() : 0;
}

TEST(TimingTag, ParsesLeadingNumbersOfEachPiece) {
  EXPECT_EQ(ParseTimingTag("1.5|3|4.25"), (std::vector<float>{1.5f, 3.0f, 4.25f}));
  EXPECT_EQ(ParseTimingTag("||2||"), (std::vector<float>{2.0f}));
  EXPECT_EQ(ParseTimingTag("x|2.5s| 7|-3|1e400|nan"), (std::vector<float>{0, 2.5f, 7, 0, 0, 0}));
  EXPECT_TRUE(ParseTimingTag("").empty());
  EXPECT_EQ(SecondsToMs(0.3f), 300);
  EXPECT_EQ(SecondsToMs(3e9f), std::numeric_limits<int32_t>::max());
}

// On-click builds take the times in build order, not in list order; builds
// that start by themselves, hidden and background shapes and order 0 take
// none.
TEST(TimingTag, OnClickBuildsTakeTheTimesInOrder) {
  Deck d;
  Shape* third = d.Build(10, 3);
  Shape* first = d.Build(11, 1);
  Shape* automatic = d.Build(12, 2, 0x4);
  Shape* hidden = d.Build(13, 2);
  hidden->SetIsHidden();
  Shape* zero = d.Build(14, 0);
  Shape* second = d.Build(15, 2);
  d.Tag("1.5|3|4.25");
  SetShapesAnimations(*d.slide, d.p);
  struct Want {
    Shape* shape;
    uint32_t flags, delay, tagTimed;
  };
  for (const Want& w : {Want{first, 0x4, 1500, 1}, Want{second, 0x4, 3000, 1}, Want{third, 0x4, 4250, 1},
                        Want{automatic, 0x4, 0, 0}, Want{hidden, 0, 0, 0}, Want{zero, 0, 0, 0}}) {
    EXPECT_EQ(w.shape->GetAnimation()->flags, w.flags) << w.shape->GetShapeId();
    EXPECT_EQ(w.shape->GetAnimation()->delay, w.delay) << w.shape->GetShapeId();
    EXPECT_EQ(w.shape->GetAnimation()->tagTimed, w.tagTimed) << w.shape->GetShapeId();
  }
}

// Fewer times than on-click builds: the builds after the last time stay on
// click instead of reading past the list, and paragraph times go on in
// half-second steps after the last time taken.
TEST(TimingTag, StopsWhenTheTimesRunOut) {
  Deck d;
  Shape* a = d.Build(10, 1);
  Shape* b = d.Build(11, 2);
  Shape* c = d.Build(12, 3);
  c->ResetParagraphTiming(2);
  d.Tag("2");
  SetShapesAnimations(*d.slide, d.p);
  EXPECT_EQ(a->GetAnimation()->delay, 2000u);
  EXPECT_EQ(b->GetAnimation()->flags, 0u);
  EXPECT_EQ(b->GetAnimation()->tagTimed, 0u);
  EXPECT_EQ(c->GetParagraphTime(0), 2500.0f);
  EXPECT_EQ(c->GetParagraphTime(1), 3000.0f);
}

TEST(TimingTag, ParagraphSlotsAndHalfSecondSteps) {
  for (bool reversed : {false, true}) {
    Deck d;
    Shape* s = d.Build(10, 1, reversed ? 0x1 : 0);
    s->ResetParagraphTiming(4);
    d.Tag("2");
    SetShapesAnimations(*d.slide, d.p);
    const std::vector<float> want =
        reversed ? std::vector<float>{3500, 3000, 2500, 2000} : std::vector<float>{2000, 2500, 3000, 3500};
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(s->GetParagraphTime(j), want[size_t(j)]) << reversed << j;
      EXPECT_TRUE(s->IsParagraphTimeSet(j));
    }
    // The build itself keeps its start and delay.
    EXPECT_EQ(s->GetAnimation()->flags & 0x4, 0u);
    EXPECT_EQ(s->GetAnimation()->tagTimed, 0u);
  }
}

TEST(TimingTag, MissingOrEmptyTagChangesNothing) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "|||"}) {
    Deck d;
    Shape* s = d.Build(10, 1);
    if (value) d.Tag(value);
    SetShapesAnimations(*d.slide, d.p);
    EXPECT_EQ(s->GetAnimation()->flags, 0u);
    EXPECT_EQ(s->GetAnimation()->delay, 0u);
  }
}

// Shapes sharing an order: the lowest in the display list keeps it, the
// others follow in the reverse of the order they were met; every later
// order moves up.
TEST(DelayOrder, SharedOrdersAreSpreadByDepth) {
  Deck d;
  Shape* a = d.Build(1, 1, 0, 5);
  Shape* b = d.Build(2, 1, 0, 3);
  Shape* c = d.Build(3, 1, 0, 4);
  Shape* dd = d.Build(4, 2);
  SetDelayOrder(*d.slide, d.p);
  EXPECT_EQ(Order(b), 1);
  EXPECT_EQ(Order(c), 2);
  EXPECT_EQ(Order(a), 3);
  EXPECT_EQ(Order(dd), 4);
}

TEST(DelayOrder, ParagraphBuildsTakeOneOrderEach) {
  struct Case {
    uint16_t paragraphs;
    bool background;
    uint16_t later;  // the order of the build that came after, was 3
  };
  for (const Case& c : {Case{4, true, 7}, Case{4, false, 6}, Case{1, false, 3}, Case{0, false, 3}}) {
    Deck d;
    Shape* text = d.Build(1, 2);
    text->SetTextBox(std::make_unique<TextBox>());
    text->GetAnimation()->buildType = 2;
    text->SetParagraphCount(c.paragraphs);
    text->SetBackgroundWithText(c.background);
    Shape* before = d.Build(2, 1);
    Shape* after = d.Build(3, 3);
    Shape* hidden = d.Build(4, 5);
    hidden->SetIsHidden();
    SetDelayOrder(*d.slide, d.p);
    EXPECT_EQ(Order(text), 2) << c.paragraphs;
    EXPECT_EQ(Order(before), 1) << c.paragraphs;
    EXPECT_EQ(Order(after), c.later) << c.paragraphs;
    EXPECT_EQ(Order(hidden), 5) << c.paragraphs;
  }
}

// The companion that plays a build's sound follows its shape's order.
TEST(DelayOrder, SoundCompanionTakesTheShapesOrder) {
  Deck d;
  auto sound = std::make_unique<Sound>();
  sound->refId = 7;
  sound->SetConverted(true);
  d.p.sounds.Add(std::move(sound));
  Shape* shape = d.Build(5, 3);
  shape->GetAnimation()->soundRef = 7;
  auto companion = shape->CloneForSeparateExport();
  companion->GetAnimation()->order = 1;
  Shape* c = d.slide->GetShapes().Add(std::move(companion));
  Shape* other = d.Build(6, 2);
  SetDelayOrder(*d.slide, d.p);
  EXPECT_EQ(Order(c), 3);
  EXPECT_EQ(Order(shape), 3);
  EXPECT_EQ(Order(other), 2);
}

TEST(DelayOrder, OrdersStopAtTheLastOne) {
  Deck d;
  Shape* a = d.Build(1, 65534);
  Shape* b = d.Build(2, 65534);
  Shape* top = d.Build(3, 65535);
  SetDelayOrder(*d.slide, d.p);
  EXPECT_EQ(Order(top), 65535);
  EXPECT_EQ(Order(a) + Order(b), 65534 + 65535);
  ShiftOrders(*d.slide, 0, 100);
  EXPECT_EQ(Order(top), 65535);
}

// Pieces 0000 and 0001 of shape 9 hold paragraphs at characters 0-1 and
// 2-4.
struct PieceDeck : Deck {
  PieceDeck() {
    for (int piece = 0; piece < 2; ++piece) {
      auto info = std::make_unique<InstanceInfo>(SwfRect(0, 0, 100, 100));
      info->name = PieceName(9, piece);
      info->firstChar = piece == 0 ? 0 : 2;
      info->lastChar = piece == 0 ? 1 : 4;
      pieces[piece] = AddInstance(*slide, std::move(info));
    }
  }
  XPAnimation* Effect(int32_t shape, int32_t textIndex) {
    auto e = std::make_unique<XPAnimation>();
    e->SetShapeId(shape);
    e->SetTextIndex(textIndex);
    e->SetLevel(-7);
    slide->GetEffects().push_back(std::move(e));
    return slide->GetEffects().back().get();
  }
  InstanceInfo* pieces[2];
};

TEST(BindEffects, ParagraphEffectsFindTheirPiece) {
  PieceDeck d;
  struct Case {
    int32_t shape, textIndex;
    int piece;  // -1: unbound
    int32_t level;
  };
  const std::vector<Case> cases = {
      {9, 1, 0, 0},   {9, 2, 0, 0},    {9, 3, 1, 1},
      {9, 5, 1, 1},   {9, 10, 1, 2},  // past the last paragraph: the last piece, level = pieces found
      {9, 0, -1, -7}, {9, -3, -1, -7}, {8, 3, -1, -7},  // a shape without pieces
  };
  std::vector<XPAnimation*> effects;
  for (const Case& c : cases) effects.push_back(d.Effect(c.shape, c.textIndex));
  EXPECT_FALSE(d.pieces[0]->animated);
  BindEffectsToInstances(*d.slide, d.p);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    if (c.piece < 0) {
      EXPECT_EQ(effects[i]->GetInstanceCount(), 0u) << i;
    } else {
      ASSERT_EQ(effects[i]->GetInstanceCount(), 1u) << i;
      EXPECT_EQ(effects[i]->GetInstance(0), d.pieces[c.piece]) << i;
    }
    EXPECT_EQ(effects[i]->GetLevel(), c.level) << i;
  }
  EXPECT_TRUE(d.pieces[0]->animated);
  EXPECT_TRUE(d.pieces[1]->animated);
}

// A piece without a paragraph range is passed over.
TEST(BindEffects, PieceWithoutRangeIsPassedOver) {
  PieceDeck d;
  d.pieces[0]->firstChar = -1;
  XPAnimation* e = d.Effect(9, 1);
  BindEffectsToInstances(*d.slide, d.p);
  ASSERT_EQ(e->GetInstanceCount(), 1u);
  EXPECT_EQ(e->GetInstance(0), d.pieces[1]);
  EXPECT_EQ(e->GetLevel(), 2);
}

TEST(InstanceRecords, DefaultsNumbersAndRanges) {
  ResetInstanceCounter();
  InstanceInfo a(SwfRect(1, 2, 3, 4));
  EXPECT_EQ(a.number, 0);
  EXPECT_EQ(a.depth, 1);
  EXPECT_EQ(a.width, 826.0);
  EXPECT_EQ(a.height, 620.0);
  EXPECT_EQ(a.alpha, 100.0);
  EXPECT_TRUE(a.visibleAtStart);
  EXPECT_EQ(a.bounds, SwfRect(1, 2, 3, 4));
  EXPECT_FALSE(a.HasRange());
  a.firstChar = 0;
  EXPECT_FALSE(a.HasRange());
  a.lastChar = 0;
  EXPECT_TRUE(a.HasRange());
  InstanceInfo b(SwfRect{});
  b.range = true;
  EXPECT_TRUE(b.HasRange());
  EXPECT_EQ(b.number, 1);
  // An interactive object gives its number back: the holder's next record
  // has the same number.
  InteractiveObjectInfo object;
  InstanceInfo c(SwfRect{});
  EXPECT_EQ(c.number, 1);
}

TEST(InstanceRecords, MapKeepsNameOrderAndRenames) {
  Deck d;
  for (const char* name : {"0000000002_0000", "0000000001_0000", "0000000002_0000"}) {
    auto info = std::make_unique<InstanceInfo>(SwfRect{});
    info->name = name;
    info->depth = int32_t(d.slide->instances.size());
    AddInstance(*d.slide, std::move(info));
  }
  std::vector<int32_t> depths;
  for (auto& e : d.slide->instances) depths.push_back(e.second->depth);
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 0, 2}));
  InstanceInfo* first = FindInstance(*d.slide, "0000000002_0000");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->depth, 0);
  RenameInstance(*d.slide, first, "0000000002_0000_i000");
  EXPECT_EQ(FindInstance(*d.slide, "0000000002_0000")->depth, 2);
  EXPECT_EQ(FindInstance(*d.slide, "0000000002_0000_i000"), first);
  EXPECT_EQ(d.slide->instances.size(), 3u);
}

// The placement frame: one holder sprite and one first placement per
// instance, in name order.
TEST(PlacementFrame, PlacesEveryInstanceInAHolder) {
  Deck d;
  auto visible = std::make_unique<InstanceInfo>(SwfRect(0, 0, 2000, 1000));
  visible->name = "b";
  visible->depth = 70000;  // placed as a 16-bit depth
  visible->x = 10.5;
  visible->y = -3.0;
  visible->width = 100;
  visible->height = 50;
  visible->cxform = std::make_unique<SwfCxform>(true, false, 256, 256, 256, 256, 5, 6, 7, 0);
  InstanceInfo* v = AddInstance(*d.slide, std::move(visible));
  auto hidden = std::make_unique<InstanceInfo>(SwfRect(0, 0, 10, 10));
  hidden->name = "a";
  hidden->depth = 3;
  hidden->visibleAtStart = false;
  InstanceInfo* h = AddInstance(*d.slide, std::move(hidden));
  // Media that start by themselves and are not plain Flash objects start
  // with the frame.
  struct M {
    int32_t kind;
    bool second, start, listed;
  };
  std::vector<InteractiveObjectInfo*> listed;
  for (const M& m : {M{0, false, true, false}, M{0, true, true, true}, M{1, false, true, true},
                     M{3, false, false, false}, M{2, false, true, true}}) {
    auto o = std::make_unique<InteractiveObjectInfo>();
    o->kind = m.kind;
    o->secondKind = m.second;
    o->start = m.start;
    InteractiveObjectInfo* raw = AddMedia(*d.slide, std::move(o), nullptr);
    if (m.listed) listed.push_back(raw);
  }

  auto frame = BuildPlacementFrame(*d.slide, d.p);
  ASSERT_EQ(frame->placements.size(), 2u);
  ASSERT_EQ(frame->definitions.size(), 2u);
  EXPECT_EQ(frame->objects, listed);
  EXPECT_FALSE(frame->stop);

  const SwfPlaceObject2& ph = *frame->placements[0];
  EXPECT_EQ(ph.Name(), std::optional<std::string>("ha"));
  EXPECT_EQ(ph.Depth(), 3);
  EXPECT_TRUE(ph.HasCharacter());
  EXPECT_FALSE(ph.IsMove());
  EXPECT_EQ(ph.CharacterId(), DefinedId(*frame, 0));
  ASSERT_TRUE(ph.Matrix());
  EXPECT_EQ(ph.Matrix()->translateX, kOffStage);
  EXPECT_EQ(ph.Matrix()->translateY, kOffStage);
  ASSERT_TRUE(ph.Cxform());
  EXPECT_EQ(ph.Cxform()->mult[3], 0);
  // The hidden instance's own matrices are still computed.
  ASSERT_TRUE(h->currentMatrix);

  const SwfPlaceObject2& pv = *frame->placements[1];
  EXPECT_EQ(pv.Name(), std::optional<std::string>("hb"));
  EXPECT_EQ(pv.Depth(), uint16_t(70000));
  EXPECT_EQ(pv.CharacterId(), DefinedId(*frame, 1));
  EXPECT_NE(pv.CharacterId(), ph.CharacterId());
  ASSERT_TRUE(pv.Matrix() && pv.Cxform());
  EXPECT_EQ(pv.Matrix()->translateX, 210);
  EXPECT_EQ(pv.Matrix()->translateY, -60);
  EXPECT_EQ(pv.Cxform()->add[0], 5);
  ASSERT_TRUE(v->startMatrix && v->currentMatrix);
  EXPECT_NE(v->startMatrix.get(), v->currentMatrix.get());
  EXPECT_EQ(v->currentMatrix->translateX, 210);

  // A later part places the instance where the timeline left it.
  v->currentMatrix->translateX = 999;
  auto next = BuildPlacementFrame(*d.slide, d.p);
  EXPECT_EQ(next->placements[1]->Matrix()->translateX, 999);
  EXPECT_EQ(v->startMatrix->translateX, 210);
}

// The rotation is turned about the centre of the size, with width and
// height exchanged for a quarter turn.
TEST(PlacementFrame, RotationAboutTheTurnedCentre) {
  auto matrixOf = [](double rotation, bool flipH, bool flipV) {
    InstanceInfo info(SwfRect{});
    info.width = 200;
    info.height = 100;
    info.rotation = rotation;
    info.flipH = flipH;
    info.flipV = flipV;
    return InstancePlacementMatrix(info);
  };
  auto expected = [](float r, double w, double h) {
    SwfMatrix m =
        ConcatMatrix(SwfMatrix::Scale(1, 1), SwfMatrix::Translation(int32_t(-w / 2), int32_t(-h / 2)));
    m = ConcatMatrix(m, SwfMatrix::Rotation(-r));
    m = ConcatMatrix(m, SwfMatrix::Translation(int32_t(w / 2), int32_t(h / 2)));
    return ConcatMatrix(m, SwfMatrix::Translation(0, 0));
  };
  struct Case {
    double rotation;
    bool flipH, flipV;
    float r;
    bool swapped;
  };
  for (const Case& c :
       {Case{-90, false, false, 270, true}, Case{45, true, false, 45, false},
        Case{45, false, false, 45, true}, Case{45, true, true, 45, true}, Case{135, false, true, 135, true},
        Case{30, false, false, 30, false}, Case{720 + 100, false, false, 100, true},
        Case{1e300, false, false, 0, false}, Case{std::nan(""), false, false, 0, false}}) {
    const SwfMatrix got = matrixOf(c.rotation, c.flipH, c.flipV);
    const SwfMatrix want = c.swapped ? expected(c.r, 100, 200) : expected(c.r, 200, 100);
    EXPECT_EQ(got.translateX, want.translateX) << c.rotation;
    EXPECT_EQ(got.translateY, want.translateY) << c.rotation;
    EXPECT_EQ(got.rotateSkew0, want.rotateSkew0) << c.rotation;
    EXPECT_EQ(got.scaleX, want.scaleX) << c.rotation;
  }
}

// A video's display scale multiplies the instance's scale; other objects
// leave it alone. A position far off the stage is held to 32 bits.
TEST(PlacementFrame, VideoScaleAndHugePositions) {
  InstanceInfo info(SwfRect{});
  info.xScale = 2.0;
  info.yScale = 0.5;
  InteractiveObjectInfo video;
  video.kind = InteractiveObjectInfo::kVideo;
  video.scale = 1.5;
  info.child = &video;
  SwfMatrix m = InstancePlacementMatrix(info);
  EXPECT_EQ(m.scaleX, 3 * 65536);
  EXPECT_EQ(m.scaleY, 49152);
  video.kind = InteractiveObjectInfo::kSound;
  EXPECT_EQ(InstancePlacementMatrix(info).scaleX, 2 * 65536);
  InstanceInfo far(SwfRect{});
  far.x = 1e12;
  far.width = 1e300;
  EXPECT_EQ(InstancePlacementMatrix(far).translateX, SwfMatrix::kMaxTerm);
}

}  // namespace
