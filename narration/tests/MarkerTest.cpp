/*
 * Checks how narration markers pass through three layers: a collection of times in ms for each
 * slide, an editor that turns them into flags on a scale of 10000 units for the whole sound, and
 * the list that moves and stacks those flags. The editor tests share a silent sound of 12000 ms
 * and one set of markers. There a refresh makes flags from the markers, and a store carries flags
 * back into them. The list tests set positions and levels by hand and need neither sound nor
 * editor.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/tests/NarrationTestSupport.h"
#include "shared/tests/UiTestSupport.h"

namespace {

class MarkerCollectionTest : public uitest::UiTest {};

TEST_F(MarkerCollectionTest, VectorsMarkersAndMisuse) {
  CMarkerCollection markers(3);
  // Asking for 5 vectors after the constructor made 3 leaves the count at 3. This and the size of
  // 0 below leave two dialog snapshots.
  markers.createVectorArray(5);
  CMarkerCollection none(0);
  EXPECT_EQ(Script().snapshots.size(), 2u);
  EXPECT_EQ(markers.GetVectorCount(), 3);
  EXPECT_EQ(none.GetVectorCount(), 0);

  markers.AddMarker(1, kMarkerSlideStart, 0, 0);
  markers.AddMarker(1, kMarkerAnimation, 1500, 1);
  // 0x101 is 257; cut to one byte it leaves 1, so the upper bits of a flag do not survive.
  markers.AddMarker(1, kMarkerSlideLength, 9000, 0x101);
  EXPECT_EQ(markers.GetCount(1), 3);
  EXPECT_EQ(markers.GetCount(0), 0);
  EXPECT_EQ(markers.GetLastMarker(1)->GetFlag(), 1);  // the low byte
  EXPECT_EQ(markers.GetLastMarker(2), nullptr);
  EXPECT_THROW(markers.GetMarker(1, 3), std::out_of_range);
  EXPECT_THROW(markers.GetMarker(7, 0), std::out_of_range);

  // A slide whose first marker is not at 0 measures from it.
  markers.AddMarker(2, kMarkerSlideStart, 200, 0);
  markers.AddMarker(2, kMarkerAnimation, 700, 0);
  EXPECT_DOUBLE_EQ(markers.GetMarker(2, 1).GetDistance(), 500);

  // The clone must hold markers of its own, since the source's slide 1 is cleared right after.
  auto copy = markers.Clone();
  markers.ClearSlide(1);
  EXPECT_EQ(copy->GetCount(1), 3);
  EXPECT_EQ(copy->animationStep, 1);
  EXPECT_DOUBLE_EQ(copy->GetMarker(1, 2).GetTime(), 9000);
}

// Three slides: 0-4000 with clicks at 1000 and 2500, 4000-10000, 10000-12000
// with a click at 500; slide 2 advances by itself.
class EditorMarkerTest : public narrtest::NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    ASSERT_TRUE(sound.Create(u"", 1, 16, 8000));
    ASSERT_TRUE(sound.InsertSilence(-1, 12000));
    editor.SetSound(&sound);
    editor.SetSlideCount(3);
    editor.SetScale(12000);
    CMarkerCollection& m = editor.Markers();
    const struct {
      int slide, kind;
      double time;
      int flag;
    } rows[] = {{1, 5, 0, 0},    {1, 3, 1000, 1}, {1, 3, 2500, 1}, {1, 6, 4000, 0}, {2, 5, 0, 0},
                {2, 6, 6000, 1}, {3, 5, 0, 0},    {3, 3, 500, 1},  {3, 6, 2000, 0}};
    // Times count from the start of the marker's own slide: the click at 500 on slide 3 stands at
    // 4000 + 6000 + 500 = 10500 ms of the sound.
    for (auto r : rows) m.AddMarker(r.slide, int16_t(r.kind), r.time, r.flag);
  }
  std::vector<double> Positions() {
    std::vector<double> p;
    for (int i = 0; i < editor.Flags().GetCount(); ++i) p.push_back(editor.Flags().Get(i)->position);
    return p;
  }
  // Declared before the editor, which is given its address: members are destroyed in reverse
  // order, so the sound outlives the editor.
  CWaveFile sound;
  DAudioEditorDialog editor;
};

TEST_F(EditorMarkerTest, FlagsFromMarkersAndBack) {
  editor.RefreshMarkerFlags();
  const double u = 10000.0 / 12000;
  // Nine markers give seven flags, because the starts of slides 2 and 3 fall on the preceding
  // slide ends and get no flag of their own. At 10000 / 12000 units per ms, 1000 ms becomes 833.33
  // units.
  const std::vector<double> expected = {0, 1000 * u, 2500 * u, 4000 * u, 10000 * u, 10500 * u, 12000 * u};
  ASSERT_EQ(Positions().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(Positions()[i], expected[i], 1e-9) << i;
  const CMarkerFlagList& flags = editor.Flags();
  EXPECT_EQ(flags.Get(0)->kind, kMarkerSlideStart);
  EXPECT_EQ(flags.Get(1)->lineStyle, 2);
  EXPECT_EQ(flags.Get(3)->kind, kMarkerSlideEnd);
  EXPECT_EQ(flags.Get(4)->autoTransition, 1);
  EXPECT_EQ(flags.Get(4)->color, kAutoTransitionColor);
  EXPECT_EQ(flags.Get(3)->color, kManualTransitionColor);
  EXPECT_EQ(flags.Get(6)->hasAudio, 0);
  // An entry runs from the flag before a slide's end to that end, not over the whole slide. Slide
  // 1 has its last click at 2500, so 1500 ms give about 1250 units; slide 2 has no click and gets
  // its full 6000 ms, about 5000.
  EXPECT_EQ(editor.SlideLengthList(),
            (std::vector<int>{int(4000 * u - 2500 * u), int(6000 * u), int(1500 * u)}));

  editor.StoreMarkerFlags();
  const CMarkerCollection& m = editor.Markers();
  ASSERT_EQ(m.GetCount(1), 4);
  EXPECT_NEAR(m.GetMarker(1, 1).GetTime(), 1000, 0.2);
  EXPECT_NEAR(m.GetMarker(1, 2).GetTime(), 2500, 0.2);
  EXPECT_NEAR(m.GetMarker(1, 3).GetTime(), 4000, 0.2);
  EXPECT_EQ(m.GetMarker(2, 1).GetKind(), kMarkerSlideLength);
  EXPECT_NEAR(m.GetMarker(2, 1).GetTime(), 6000, 0.2);
  EXPECT_EQ(m.GetMarker(2, 1).GetFlag(), 1);
  EXPECT_NEAR(m.GetMarker(3, 1).GetTime(), 500, 0.2);

  const std::vector<double> before = Positions();
  editor.BuildMarkerFlags();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(Positions()[i], before[i], 0.01);
}

TEST_F(EditorMarkerTest, SlideEndsBeyondTheLastSlideAreIgnored) {
  editor.RefreshMarkerFlags();
  // One slide end too many, with a click after it.
  editor.Flags().Add(10500, kMarkerSlideEnd, 0, 1, 1, 1, 1);
  editor.Flags().Add(10600, kMarkerAnimation, 2, 1, 1, 1, 1);
  editor.StoreMarkerFlags();
  ASSERT_EQ(editor.Markers().GetCount(3), 3);  // start, click, end
  EXPECT_NEAR(editor.Markers().GetMarker(3, 2).GetTime(), 2000, 0.2);
  editor.ComputeSlideDurations();
  EXPECT_NEAR(editor.GetTotalMs(), 12000, 0.2);
  EXPECT_EQ(editor.SlideDurations().size(), 4u);
}

TEST_F(EditorMarkerTest, CursorLookups) {
  editor.RefreshMarkerFlags();
  long s, a, c;
  editor.SetCursorFraction(1500.0 / 12000);
  editor.LocateCursor(s, a, c);
  // At 1500 ms the click at 1000 has passed and the one at 2500 has not, which puts the cursor in
  // step 2; two clicks make 3 steps.
  EXPECT_EQ((std::vector<long>{s, a, c}), (std::vector<long>{1, 2, 3}));
  editor.SetCursorFraction(5000.0 / 12000);
  editor.LocateCursor(s, a, c);
  EXPECT_EQ((std::vector<long>{s, a, c}), (std::vector<long>{2, 1, 1}));
  EXPECT_NEAR(editor.GetSlideStartMs(), 4000, 0.2);
  EXPECT_NEAR(editor.GetSlideEndMs(), 10000, 0.2);
  editor.SetCursorFraction(1.0);
  editor.LocateCursor(s, a, c);
  EXPECT_EQ((std::vector<long>{s, a, c}), (std::vector<long>{3, 1, 1}));  // no controller: no animations

  // Slides and clicks count from 1, flag indexes from 0. A click number past the slide's last
  // gives null, not the slide end that follows.
  EXPECT_EQ(editor.FindAnimationFlag(1, 2), editor.Flags().Get(2));
  EXPECT_EQ(editor.FindAnimationFlag(3, 1), editor.Flags().Get(5));
  EXPECT_EQ(editor.FindAnimationFlag(2, 1), nullptr);
  EXPECT_EQ(editor.FindAnimationFlag(1, 3), nullptr);
}

TEST_F(EditorMarkerTest, RescaleKeepsTimes) {
  CWaveFile longer;
  ASSERT_TRUE(longer.Create(u"", 1, 16, 8000));
  longer.InsertSilence(-1, 20000);
  editor.SetSound(&longer);
  editor.SetScale(20000);
  editor.Flags().Clear();
  // At 20000 ms a unit is 2 ms, so 5000 units mean 10000 ms. Once the sound is cut to 10000 ms a
  // unit is 1 ms, and the flag has to move to 10000 units to keep its time.
  CMarkerFlag* flag = editor.Flags().Add(5000, kMarkerSlideEnd, 0, 1, 1, 1, 1);
  longer.DeleteRange(10000, -1);
  editor.RescaleMarkers();
  EXPECT_DOUBLE_EQ(flag->position, 10000);
  EXPECT_DOUBLE_EQ(editor.MsPerUnit(), 1.0);
}

TEST_F(EditorMarkerTest, LabelLevelsOfCloseFlags) {
  const struct {
    std::vector<double> positions;
    std::vector<int> levels;
  } rows[] = {
      {{100, 102}, {0, 1}},
      {{100, 101, 102}, {0, 1, 2}},
      {{100, 200, 300}, {0, 0, 0}},
      {{100, 101, 102, 103, 104}, {0, 0, 0, 1, 2}},
  };
  for (const auto& r : rows) {
    editor.Flags().Clear();
    // Starting from level 2 shows that arranging sets the levels afresh: flags 100 units apart
    // must come down to 0.
    for (double p : r.positions) editor.Flags().Add(p, kMarkerAnimation, 2, 1, 1, 1, 1)->SetLevel(2);
    editor.ArrangeMarkerLabels();
    std::vector<int> levels;
    for (int i = 0; i < editor.Flags().GetCount(); ++i) levels.push_back(editor.Flags().Get(i)->GetLevel());
    EXPECT_EQ(levels, r.levels) << r.positions.size();
  }
}

TEST_F(EditorMarkerTest, DroppedFlagIsSnappedAndRecorded) {
  editor.RefreshMarkerFlags();
  CMarkerFlag* flag = editor.Flags().Get(1);
  // The drop reports the saved position as the origin of the move, so it has to be set before the
  // flag is moved.
  flag->savedPosition = flag->position;
  flag->dragging = true;
  flag->position = 1234.5678;
  double from = -5, to = -5;
  editor.recordMove = [&](CMarkerFlag&, double a, double b) { from = a, to = b; };
  editor.OnMarkerDropped();
  EXPECT_FALSE(flag->dragging);
  // One frame at 8000 Hz is 0.125 ms, or 0.125 * 10000 / 12000 = 0.104 units, just under the
  // bound.
  EXPECT_NEAR(to, 1234.5678, 0.105);  // within one frame (0.125 ms)
  EXPECT_NE(to, 1234.5678);
  EXPECT_NEAR(to, editor.UnitsToSnappedUnits(to), 1e-9);
  EXPECT_NEAR(from, 1000 * 10000.0 / 12000, 1e-9);
}

// ---- the flag list's own operations ----

struct ListFixture {
  CMarkerFlagList list;
  std::vector<CMarkerFlag*> f;
  // Both vectors need the same length, as the levels are read by the index of the position.
  ListFixture(std::vector<double> positions, std::vector<int> levels) {
    for (size_t i = 0; i < positions.size(); ++i) {
      f.push_back(list.Add(positions[i], kMarkerAnimation, 2, 1, 1, 1, 1));
      f.back()->SetLevel(levels[i]);
    }
  }
  std::vector<int> Levels() const {
    std::vector<int> v;
    for (auto* x : f) v.push_back(x->GetLevel());
    return v;
  }
};

TEST(MarkerFlagList, MoveFlagStacksAndNeverPassesNeighbours) {
  // The dragged flag is held between its neighbours: -50 becomes 0 and 2500 becomes 2000. Close to
  // its predecessor it goes one level above it, so 1 gives 2, but 2 stays 2. Close to its follower
  // it keeps its level and flags behind it rise where needed. Well clear of the follower, the next
  // two drop by one, unless the follower is already at 0.
  const struct {
    const char* name;
    std::vector<int> levels;
    double x;
    double position;
    std::vector<int> after;
  } rows[] = {
      // Flag 1 of 0, 1000, 2000, 3000, 4000 is dragged.
      {"before its predecessor", {1, 0, 0, 0, 0}, -50, 0, {1, 2, 0, 0, 0}},
      {"beyond its follower", {0, 0, 0, 0, 0}, 2500, 2000, {0, 0, 1, 0, 0}},
      {"near the follower raises the stack", {0, 0, 1, 1, 0}, 1980, 1980, {0, 0, 1, 2, 0}},
      {"away lowers two", {0, 0, 2, 1, 0}, 1031, 1031, {0, 0, 1, 0, 0}},
      {"away stops at level 0", {0, 0, 0, 2, 0}, 1031, 1031, {0, 0, 0, 2, 0}},
      {"levels never pass 2", {2, 0, 0, 0, 0}, 10, 10, {2, 2, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ListFixture l({0, 1000, 2000, 3000, 4000}, r.levels);
    l.f[1]->dragging = true;
    l.list.MoveFlag(l.f[1], r.x);
    EXPECT_DOUBLE_EQ(l.f[1]->position, r.position);
    EXPECT_EQ(l.Levels(), r.after);
    EXPECT_TRUE(l.list.changed);
  }
}

TEST(MarkerFlagList, FollowerThatIsLastIsLoweredAndSilentFlagsStay) {
  ListFixture l({0, 1000, 2000}, {0, 0, 1});
  l.f[1]->dragging = true;
  l.list.MoveFlag(l.f[1], 1500);
  EXPECT_EQ(l.Levels(), (std::vector<int>{0, 0, 0}));

  ListFixture s({0, 1000}, {0, 0});
  // A flag without audio cannot be moved, and the attempt must not mark the list as changed.
  s.f[1]->hasAudio = 0;
  s.list.MoveFlag(s.f[1], 500);
  EXPECT_DOUBLE_EQ(s.f[1]->position, 1000);
  EXPECT_FALSE(s.list.changed);
  EXPECT_EQ(s.list.GetDraggedFlag(), nullptr);
}

TEST(MarkerFlagList, CountsSlideFlagsOnTheBoundsAndCopies) {
  CMarkerFlagList list;
  list.msPerUnit = 2;
  list.Add(100, kMarkerSlideEnd, 0, 1, 1, 1, 1);
  list.Add(150, kMarkerAnimation, 2, 1, 1, 1, 1);
  list.Add(200, kMarkerSlideEnd, 0, 1, 0, 1, 1);
  list.Add(300, kMarkerSlideEnd, 0, 1, 0, 1, 1);
  // The bounds are in ms and both are included: at 2 ms a unit the slide ends lie at 200, 400 and
  // 600 ms. The animation at 300 ms is inside both ranges and is not counted.
  EXPECT_EQ(list.CountSlideFlags(200, 400), 2);
  EXPECT_EQ(list.CountSlideFlags(201, 399), 0);
  {
    // As the editor scales a 4500 ms sound: a flag at 3500 ms lies on the
    // bound although 3500 ms to units and back gives a little more.
    CMarkerFlagList scaled;
    scaled.msPerUnit = 4500 * 0.0001;
    scaled.unitsPerMs = 10000 / 4500.0;
    scaled.Add(3500 * scaled.unitsPerMs, kMarkerSlideEnd, 0, 1, 1, 1, 1);
    EXPECT_EQ(scaled.CountSlideFlags(1000, 3500), 1);
    // A flag on a bound shared by two ranges counts in both. The allowance for rounding has to
    // stay below 0.1 ms, or the range ending at 3499.9 would take the flag in too.
    EXPECT_EQ(scaled.CountSlideFlags(3500, 4000), 1);
    EXPECT_EQ(scaled.CountSlideFlags(1000, 3499.9), 0);
  }
  const auto& copies = list.CopyFlags();
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_EQ(copies[2]->color, kManualTransitionColor);
  EXPECT_EQ(copies[2]->savedPosition, -1.0);
  EXPECT_EQ(list.GetFlagArray()[1]->kind, kMarkerAnimation);
}

}  // namespace
