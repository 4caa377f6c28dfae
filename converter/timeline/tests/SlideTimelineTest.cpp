#include "converter/timeline/SlideTimeline.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/reader/Animation.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/TimelineFrame.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWipe = 22;

struct Timeline {
  Timeline() {
    ResetInstanceCounter();
    SlidePersistRef ref;
    ref.slideId = 257;
    slide = std::make_unique<NormalSlide>(ref, 0, nullptr);
  }

  InstanceInfo* Instance(const std::string& name, int32_t depth, const std::string& file = "e.swf") {
    auto info = std::make_unique<InstanceInfo>(SwfRect(0, 0, 2000, 1000));
    info->name = name;
    info->depth = depth;
    info->elementFile = file;
    return AddInstance(*slide, std::move(info));
  }
  // A wipe (a mask effect: one placement at the instance's matrix) on the
  // shape.
  XPAnimation& Effect(int32_t shapeId, int32_t startType, int32_t delayMs, int32_t durationMs = 500,
                      int32_t cls = 1, int32_t subType = 0) {
    auto e = std::make_unique<XPAnimation>();
    e->SetShapeId(shapeId);
    e->SetStartType(startType);
    e->SetDelay(delayMs);
    e->SetDuration(durationMs);
    e->SetClass(cls);
    e->SetPresetClass(cls);
    e->SetPresetId(kWipe);
    e->SetSubType(subType);
    slide->GetEffects().push_back(std::move(e));
    return *slide->GetEffects().back();
  }
  void Generate() { GenerateTimeline(*slide, p, inputs); }

  // The frames of all parts, numbered over the slide.
  std::vector<TimelineFrame*> Frames() const {
    std::vector<TimelineFrame*> out;
    for (auto& part : slide->timeline)
      for (auto& f : part->frames) out.push_back(f.get());
    return out;
  }
  std::vector<size_t> Stops() const {
    std::vector<size_t> out;
    const auto frames = Frames();
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i]->stop) out.push_back(i);
    return out;
  }
  // The first frame that moves the instance at the depth; -1 when none.
  long FirstMove(int depth) const {
    const auto frames = Frames();
    for (size_t i = 0; i < frames.size(); ++i)
      for (auto& pl : frames[i]->placements)
        if (pl->IsMove() && pl->Depth() == depth) return long(i);
    return -1;
  }

  Presentation p;
  std::unique_ptr<NormalSlide> slide;
  TimelineInputs inputs;
};

std::string Scratch(const std::string& name) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

TEST(Timeline, ASlideWithoutEffectsIsOnePlacementFrameWithAStop) {
  Timeline t;
  t.Instance("0000000003", 5);
  t.Instance("0000000004", 7);
  t.Generate();
  ASSERT_EQ(t.slide->timeline.size(), 1u);
  const auto frames = t.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0]->stop);
  ASSERT_EQ(frames[0]->placements.size(), 2u);
  EXPECT_EQ(frames[0]->placements[1]->Name(), "h0000000004");
  EXPECT_EQ(frames[0]->definitions.size(), 2u);
}

// Where each effect starts, where the player stops and how long the slide
// runs, for two wipes of 13 frames each on their own instances.
TEST(Timeline, GroupsGapsAndClicks) {
  struct Start {
    int32_t type, delayMs;
  };
  struct Row {
    const char* what;
    std::vector<Start> effects;
    std::vector<long> firstMoves;
    std::vector<size_t> stops;
    size_t frames;
  };
  const Row rows[] = {
      {"after previous, no delay", {{3, 0}, {3, 0}}, {1, 14}, {26}, 27},
      {"a delay of 20 frames after 13 leaves a gap of 7", {{3, 0}, {3, 800}}, {1, 21}, {33}, 34},
      {"a click on the part's first frame", {{1, 0}}, {1}, {0, 13}, 14},
      {"a click after an effect takes a fresh frame", {{3, 0}, {1, 0}}, {1, 15}, {14, 27}, 28},
      {"with previous plays alongside", {{3, 0}, {2, 0}}, {1, 1}, {13}, 14},
      {"with previous after a delay inside the first", {{3, 0}, {2, 200}}, {1, 6}, {18}, 19},
      {"with previous after a delay beyond the first", {{3, 0}, {2, 1000}}, {1, 26}, {38}, 39},
      {"a negative delay counts as none", {{3, 0}, {2, -4000}, {3, -4000}}, {1, 1, 14}, {26}, 27},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Timeline t;
    for (size_t i = 0; i < row.effects.size(); ++i) {
      t.Instance(PieceName(int32_t(10 + i), 0).substr(0, 10), int32_t(10 + i));
      t.Effect(int32_t(10 + i), row.effects[i].type, row.effects[i].delayMs);
    }
    t.Generate();
    for (size_t i = 0; i < row.effects.size(); ++i)
      EXPECT_EQ(t.FirstMove(int(10 + i)), row.firstMoves[i]) << i;
    EXPECT_EQ(t.Stops(), row.stops);
    EXPECT_EQ(t.Frames().size(), row.frames);
  }
}

// An on-click effect on paragraphs 2 to 4 of a text built by paragraph:
// the background piece and each paragraph play on a click of their own,
// each starting its own mask.
TEST(Timeline, OneClickPerBoundParagraph) {
  Timeline t;
  std::vector<InstanceInfo*> bound;
  for (int i = 0; i < 5; ++i) {
    InstanceInfo* piece = t.Instance(PieceName(5, i), 20 + i);
    if (i >= 2) bound.push_back(piece);
  }
  bound.insert(bound.begin(), t.Instance("0000000005_back", 19));
  XPAnimation& e = t.Effect(5, 1, 0);
  e.SetLevel(2);
  t.Generate();

  ASSERT_EQ(e.GetInstanceCount(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(e.GetInstance(i), bound[i]);
  EXPECT_EQ(e.GetOrder(), 4);
  EXPECT_EQ(t.Stops(), (std::vector<size_t>{0, 14, 28, 42, 55}));
  const auto frames = t.Frames();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.FirstMove(bound[i]->depth), long(1 + 14 * i));
    EXPECT_FALSE(bound[i]->visibleAtStart);
    const auto& masks = frames[1 + 14 * i]->masks;
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]->objectNumber, bound[i]->number);
    EXPECT_EQ(masks[0]->name, "wipe_top_entrance");
    EXPECT_EQ(masks[0]->durationFrames, 13);
  }
  EXPECT_TRUE(FindInstance(*t.slide, PieceName(5, 1))->visibleAtStart);
}

// Pieces without an element file of their own show the file before them
// and are told apart by a suffix; a picture and its pieces, a shape and its
// picture frame are bound together, in order.
TEST(Timeline, NamesPiecesAndBindsTheirEffects) {
  Timeline t;
  InstanceInfo* a0 = t.Instance("0000000007_0000", 2, "a.swf");
  InstanceInfo* a1 = t.Instance("0000000007_0001", 3, "");
  InstanceInfo* a2 = t.Instance("0000000007_0002", 4, "");
  InstanceInfo* b = t.Instance("0000000008_0000", 5, "b.swf");
  InstanceInfo* shape = t.Instance("0000000011", 6, "s.swf");
  InstanceInfo* frame = t.Instance("p000000011", 7, "f.swf");
  InstanceInfo* pic = t.Instance("p000000009", 8, "p.swf");
  InstanceInfo* picPiece = t.Instance("p000000009", 9, "");
  XPAnimation& onPicture = t.Effect(9, 3, 0);
  XPAnimation& unbound = t.Effect(99, 1, 0);
  unbound.SetOrder(77);
  XPAnimation& onShape = t.Effect(11, 3, 0);
  t.Generate();

  EXPECT_EQ(a0->name, "0000000007_0000_i000");
  EXPECT_EQ(a1->name, "0000000007_0001_i001");
  EXPECT_EQ(a2->name, "0000000007_0002_i002");
  EXPECT_EQ(a2->elementFile, "a.swf");
  EXPECT_EQ(b->name, "0000000008_0000");
  EXPECT_EQ(pic->name, "p000000009_i000");
  EXPECT_EQ(picPiece->name, "p000000009_i001");
  EXPECT_EQ(picPiece->elementFile, "p.swf");
  EXPECT_EQ(FindInstance(*t.slide, "p000000009_i001"), picPiece);

  ASSERT_EQ(onPicture.GetInstanceCount(), 2u);
  EXPECT_EQ(onPicture.GetInstance(0), pic);
  EXPECT_EQ(onPicture.GetInstance(1), picPiece);
  EXPECT_EQ(onPicture.GetOrder(), 2);
  EXPECT_EQ(unbound.GetInstanceCount(), 0u);
  EXPECT_EQ(unbound.GetOrder(), 77);
  ASSERT_EQ(onShape.GetInstanceCount(), 2u);
  EXPECT_EQ(onShape.GetInstance(0), shape);
  EXPECT_EQ(onShape.GetInstance(1), frame);
  EXPECT_EQ(onShape.GetOrder(), 4);
  // The unbound on-click effect makes no click: both steps follow on.
  EXPECT_EQ(t.Stops(), (std::vector<size_t>{52}));
}

// An exit hides its instance on its last frame and leaves it hidden; it
// does not hide the instance before it plays. "Hide when the next effect
// starts" hides it with the next step's first frame.
TEST(Timeline, ExitsAndAfterEffectsHideTheInstance) {
  Timeline t;
  InstanceInfo* leaving = t.Instance("0000000001", 11);
  InstanceInfo* hiddenAfter = t.Instance("0000000002", 12);
  InstanceInfo* hiddenNext = t.Instance("0000000003", 13);
  t.Instance("0000000004", 14);
  t.Effect(1, 3, 0, 500, 2, 2);
  t.Effect(2, 3, 0).SetAfterEffect(1);
  t.Effect(3, 3, 0).SetAfterEffect(2);
  t.Effect(4, 3, 0);
  t.Generate();

  EXPECT_TRUE(leaving->visibleAtStart);
  const auto frames = t.Frames();
  ASSERT_EQ(frames.size(), 53u);
  EXPECT_EQ(frames[1]->masks.at(0)->name, "wipe_right_exit");
  auto alphaAt = [&](size_t frame, int depth) {
    for (auto& pl : frames[frame]->placements)
      if (pl->Depth() == depth && pl->Cxform()) return pl->Cxform()->mult[3];
    return -1;
  };
  for (size_t f = 1; f < 13; ++f) EXPECT_EQ(alphaAt(f, 11), 256) << f;
  EXPECT_EQ(alphaAt(13, 11), 0);
  for (size_t f = 14; f < frames.size(); ++f) EXPECT_EQ(alphaAt(f, 11), -1) << f;
  EXPECT_EQ(alphaAt(26, 12), 0);
  // Effect 3 plays frames 27 to 39; effect 4 starts on frame 40 and hides
  // its instance there.
  for (size_t f = 28; f < 40; ++f) EXPECT_EQ(alphaAt(f, 13), -1) << f;
  EXPECT_EQ(alphaAt(40, 13), 0);
  EXPECT_FALSE(frames[40]->placements.front()->Matrix().has_value());
  EXPECT_FALSE(hiddenNext->visibleAtStart);
  EXPECT_FALSE(hiddenAfter->visibleAtStart);  // an entrance
}

// Past 16000 frames the timeline goes on in a new part that opens on a
// fresh placement frame; what has entered shows there at its place.
TEST(Timeline, ALongTimelineGoesOnInANewPart) {
  Timeline t;
  InstanceInfo* entering = t.Instance("0000000001", 11);
  t.Instance("0000000002", 12);
  t.Effect(1, 3, 0, 700000);
  t.Generate();

  ASSERT_EQ(t.slide->timeline.size(), 2u);
  EXPECT_EQ(t.slide->timeline[0]->frames.size(), 16000u);
  EXPECT_EQ(t.slide->timeline[1]->frames.size(), 17501u - 16000u);
  const TimelineFrame& opening = *t.slide->timeline[1]->frames[0];
  ASSERT_EQ(opening.definitions.size(), 2u);
  ASSERT_EQ(opening.placements.size(), 2u);
  const SwfPlaceObject2& holder = *opening.placements[0];
  EXPECT_EQ(holder.Name(), "h0000000001");
  EXPECT_FALSE(holder.IsMove());
  ASSERT_TRUE(holder.Matrix().has_value());
  EXPECT_EQ(holder.Matrix()->translateX, entering->currentMatrix->translateX);
  EXPECT_FALSE(holder.Cxform().has_value());
  EXPECT_FALSE(entering->visibleAtStart);  // as the lesson file has it
  EXPECT_EQ(t.Stops(), (std::vector<size_t>{17500}));
}

// The slide runs as long as its narration: a first part of 16000 frames
// and a last one of the last movie's length.
TEST(Timeline, NarrationSetsTheLength) {
  const std::string folder = Scratch("timeline-narration");
  SwfMovie movie;
  for (int i = 0; i < 500; ++i) movie.AddTag(std::make_unique<SwfShowFrame>());
  ASSERT_TRUE(movie.Save(folder + "/sound_003_001.swf", 100, 100));
  struct Row {
    uint32_t parts;
    size_t frames;
  };
  for (const Row& row : {Row{2, 16500}, Row{1, 1}}) {
    SCOPED_TRACE(row.parts);
    Timeline t;
    t.p.SetExportFolder(fs::path(folder).u16string());
    t.slide->narrationName = "sound_003";
    t.slide->narrationParts = row.parts;  // one part: sound_003.swf is missing and counts one frame
    t.Generate();
    EXPECT_EQ(t.Frames().size(), row.frames);
    EXPECT_EQ(t.Stops(), (std::vector<size_t>{row.frames - 1}));
  }
}

// A slide that moves on after 3 seconds runs to frame 74 and never stops.
TEST(Timeline, ATimedTransitionRunsToItsTimeWithoutAStop) {
  for (int32_t ms : {3000, 0}) {
    SCOPED_TRACE(ms);
    Timeline t;
    auto transition = std::make_unique<SlideTransition>(std::span<const uint8_t>());
    transition->transitionType = SlideTransition::kAdvanceAfterTime;
    transition->time = ms;
    t.slide->SetTransition(std::move(transition));
    t.Generate();
    EXPECT_EQ(t.Frames().size(), ms ? 75u : 1u);
    EXPECT_TRUE(t.Stops().empty());
  }
}

// A slide without effects of its own plays the old-style builds the lesson
// pass bound to its instances; the recorded fill colours are used and then
// cleared.
TEST(Timeline, OldStyleBuildsBecomeEffects) {
  Timeline t;
  InstanceInfo* info = t.Instance("0000000004", 9);
  Animation build;
  build.SetId(4);
  build.effect = 12, build.direction = 0, build.order = 3, build.tagTimed = 1;
  build.boundInstance = info;
  t.inputs.exportedBuilds = {&build};
  std::vector<uint32_t> asked;
  int cleared = 0;
  t.inputs.fillColour = [&](uint32_t id) -> std::optional<uint32_t> {
    asked.push_back(id);
    return std::nullopt;
  };
  t.inputs.clearFillColours = [&] { ++cleared; };
  t.Generate();

  ASSERT_EQ(t.slide->GetEffects().size(), 1u);
  const XPAnimation& e = *t.slide->GetEffects()[0];
  EXPECT_EQ(e.GetType(), 258);
  EXPECT_EQ(e.GetDuration(), 500);
  EXPECT_EQ(e.GetStartType(), XPAnimation::kWithPrevious);
  EXPECT_EQ(e.GetOrder(), 3);
  ASSERT_EQ(e.GetInstanceCount(), 1u);
  EXPECT_EQ(t.FirstMove(9), 1);
  EXPECT_FALSE(info->visibleAtStart);
  EXPECT_EQ(asked, (std::vector<uint32_t>{4}));
  EXPECT_EQ(cleared, 1);
}

// Old-style builds play by their orders, whatever order their records
// come in: each on-click build waits for a click of its own.
TEST(Timeline, OldStyleBuildsPlayByTheirOrders) {
  Timeline t;
  Animation builds[3];
  const uint16_t orders[3] = {2, 1, 3};  // the records by shape id; the second builds first
  std::vector<InstanceInfo*> infos;
  for (int i = 0; i < 3; ++i) {
    infos.push_back(t.Instance("000000000" + std::to_string(i + 4), 9 + i));
    builds[i].SetId(uint32_t(i + 4));
    builds[i].effect = 12, builds[i].order = orders[i];
    builds[i].boundInstance = infos.back();
    t.inputs.exportedBuilds.push_back(&builds[i]);
  }
  t.Generate();
  const std::vector<size_t> stops = t.Stops();
  ASSERT_EQ(stops.size(), 4u) << "a stop before each build and at the end";
  EXPECT_LT(t.FirstMove(10), t.FirstMove(9));
  EXPECT_LT(t.FirstMove(9), t.FirstMove(11));
  for (int depth : {9, 10, 11}) EXPECT_GT(t.FirstMove(depth), long(stops[0]));
  EXPECT_GT(t.FirstMove(9), long(stops[1])) << "the order-2 build waits for the second click";
}

// Delays and durations from the file cannot make the timeline endless.
TEST(Timeline, HugeTimesAreCut) {
  Timeline t;
  t.Instance("0000000001", 11);
  t.Instance("0000000002", 12);
  t.Effect(1, 3, INT32_MAX, INT32_MAX);
  t.Effect(2, 1, INT32_MAX, -5);
  ConversionLog log(Scratch("timeline-cut") + "/log.txt", 1, 0, 9, 9);
  t.p.SetLog(&log);
  t.Generate();
  ASSERT_EQ(log.GetWarnings().size(), 1u);  // once, however often the cut is met
  EXPECT_NE(log.GetWarnings()[0].find("is cut at 256000 frames"), std::string::npos) << log.GetWarnings()[0];
  EXPECT_EQ(int64_t(t.Frames().size()), kMaxTimelineFrames);
  EXPECT_EQ(t.slide->timeline.size(), size_t(kMaxTimelineFrames / 16000));
  EXPECT_EQ(t.Stops().back(), size_t(kMaxTimelineFrames - 1));
}

// Masks last the effect's frame count: 13 frames for half a second, the
// bounce's own count for the bounce.
TEST(Timeline, MasksLastTheEffectsFrames) {
  struct Row {
    int32_t cls, preset, subType, ms;
    const char* name;
    int32_t frames;
  };
  const Row rows[] = {
      {1, 21, 8, 500, "wheel_8spoke_entrance", 13}, {2, 22, 2, 1000, "wipe_right_exit", 25},
      {1, 26, 0, 1000, "wipe_bottom_entrance", 9},  // floor(1 / 0.29 x 2.5 + 0.5)
      {2, 26, 0, 1000, "wipe_bottom_exit", 50},     {1, 9, 0, -20, "dissolve_in", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Timeline t;
    InstanceInfo* info = t.Instance("0000000001", 11);
    XPAnimation& e = t.Effect(1, 3, 0, row.ms, row.cls, row.subType);
    e.SetPresetId(row.preset);
    t.Generate();
    const auto frames = t.Frames();
    ASSERT_GE(frames.size(), size_t(row.frames) + 1);
    ASSERT_EQ(frames[1]->masks.size(), 1u);
    EXPECT_EQ(frames[1]->masks[0]->name, row.name);
    EXPECT_EQ(frames[1]->masks[0]->durationFrames, row.frames);
    EXPECT_EQ(frames[1]->masks[0]->objectNumber, info->number);
  }
}

}  // namespace
