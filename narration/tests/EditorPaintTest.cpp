// The audio editor's windows as drawn and as the mouse drives them through
// the toolkit: the wave control's paint list (columns, selection, cursor,
// flags, captions, ruler, divider), the range scroll bar, and the pixels of
// the magnifier's lens.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CMarkerFlagList.h"
#include "narration/CWaveFile.h"
#include "narration/DRangeScrollBar.h"
#include "narration/MagnifyGlassDlg.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"

using namespace narrtest;
namespace ui = platform::ui;
using Op = ui::PaintOp;
using K = ui::UiStep::Kind;

namespace {

constexpr int64_t kWave = RGB(28, 240, 28);
constexpr int64_t kSelection = RGB(200, 200, 200);

std::vector<const Op*> Where(const ui::PaintList& dc, Op::Kind kind, int64_t pen, int64_t brush = -2) {
  std::vector<const Op*> out;
  for (const Op* op : dc.OfKind(kind))
    if ((pen == -2 || op->pen == pen) && (brush == -2 || op->brush == brush)) out.push_back(op);
  return out;
}

int YOf(int bottom, int height, int value) {
  return int(std::floor(bottom - value * double(height) / 65535 + 0.5));
}

// 2 s at 8 kHz: 500 peak records, 128 frames (4 records) a column, 125
// columns. Column k swings between +200k and -200k.
class EditorPaintTest : public NarrationTest {
protected:
  void Load(int channels) {
    ASSERT_TRUE(sound.Create(u"", channels, 16, 8000));
    std::string bytes;
    for (int i = 0; i < 16000; ++i) {
      const int k = i / 128;
      const int v = i % 64 == 0 ? 200 * k : i % 64 == 32 ? -200 * k : 0;
      for (int c = 0; c < channels; ++c) Put16(bytes, uint16_t(int16_t(c == 0 ? v : v / 2)));
    }
    sound.WriteData(bytes.data(), int64_t(bytes.size()));
    wave.SetFlags(&flags);
    wave.SetSound(sound, true);
    ASSERT_EQ(wave.View().GetColumnCount(), 125);
    dialog.SetWindowRect({0, 0, 700, 500});
    wave.Attach(&dialog);
    wave.Place({10, 30, 110, 270});  // 100 × 240: wave area y 20..220, ruler 220..240
    wave.notify = [this](unsigned n) {
      notices.push_back(n);
      if (n == kWaveNoticeFlagDropped)
        if (CMarkerFlag* f = flags.GetDraggedFlag()) f->dragging = false;
    };
  }
  bool Mouse(K kind, int x, int y, int keys = 0) {
    return dialog.Apply(ui::UiStep::Mouse(kind, wave.ClientToScreen({x, y}), keys));
  }
  const ui::PaintList& Paint() {
    wave.Paint();
    return wave.Painted();
  }
  // The points the wave line runs through, column by column (max, min).
  std::vector<ui::Point> WavePoints(const ui::PaintList& dc) {
    std::vector<ui::Point> to;
    for (const Op* op : Where(dc, Op::Kind::kLine, kWave)) to.push_back(op->points[1]);
    return to;
  }

  CWaveFile sound;
  CMarkerFlagList flags;
  CMMWaveEditXCtrl wave;
  ui::Dialog dialog;
  std::vector<unsigned> notices;
};

TEST_F(EditorPaintTest, ColumnsSelectionAndCursorOfAMonoSound) {
  Load(1);
  const auto& dc = Paint();
  EXPECT_EQ(wave.ChannelRect(0), (ui::Rect{0, 20, 100, 220}));
  EXPECT_TRUE(wave.ChannelRect(1).IsEmpty());
  EXPECT_TRUE(wave.IsDividerFixed());
  EXPECT_TRUE(Where(dc, Op::Kind::kFill, -2, RGB(100, 100, 100)).empty());  // no divider band
  ASSERT_EQ(Where(dc, Op::Kind::kFill, -2, RGB(5, 5, 5)).size(), 1u);

  // The line starts at the middle of the left edge and visits each of the
  // 100 visible columns' maximum and minimum.
  const auto lines = Where(dc, Op::Kind::kLine, kWave);
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines[0]->points[0], (ui::Point{0, 120}));
  const auto to = WavePoints(dc);
  for (int x : {0, 1, 50, 99}) {
    EXPECT_EQ(to[size_t(2 * x)], (ui::Point{x, YOf(220, 200, 0x8000 + 200 * x)})) << x;
    EXPECT_EQ(to[size_t(2 * x + 1)], (ui::Point{x, YOf(220, 200, 0x8000 - 200 * x)})) << x;
  }
  // Quarter and centre lines.
  EXPECT_EQ(Where(dc, Op::Kind::kLine, RGB(150, 150, 150)).size(), 2u);

  // Scrolled by 10 columns with a selection of 0.2..0.4 and the cursor at
  // the middle of the sound.
  wave.SetScroll(20, false);
  wave.SetSelection(0.4, 0.2);
  wave.SetCursorFraction(0.5);
  const auto& s = Paint();
  EXPECT_EQ(WavePoints(s)[0], (ui::Point{0, YOf(220, 200, 0x8000 + 2000)}));
  EXPECT_EQ(WavePoints(s).size(), 2u * 100);
  const auto sel = Where(s, Op::Kind::kFill, -2, kSelection);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0]->rect, (ui::Rect{15, 20, 40, 220}));
  const auto cursor = Where(s, Op::Kind::kLine, RGB(255, 255, 255));
  ASSERT_FALSE(cursor.empty());
  EXPECT_EQ(cursor.back()->penWidth, 3);
  EXPECT_EQ(cursor.back()->points[0], (ui::Point{52, 20}));
  EXPECT_EQ(cursor.back()->points[1], (ui::Point{52, 240}));

  // The cursor's column: following the playback it waits at the centre
  // until a quarter width past it; outside it sits at the edge.
  const struct {
    double fraction;
    bool follow;
    int x;
  } cases[] = {{0.5, true, 50}, {0.7, true, 77}, {0.95, false, 99}, {0.01, false, 0}};
  for (auto c : cases) {
    wave.SetCursorFraction(c.fraction);
    wave.SetFollow(c.follow);
    EXPECT_EQ(wave.CursorColumn(), c.x) << c.fraction;
  }
}

TEST_F(EditorPaintTest, AnEmptySoundPaintsNoWaveAndNoLabels) {
  ASSERT_TRUE(sound.Create(u"", 1, 16, 8000));
  wave.SetSound(sound, true);
  wave.Place({0, 0, 100, 60});
  wave.SetCursorFraction(1);
  const auto& dc = Paint();
  EXPECT_TRUE(Where(dc, Op::Kind::kLine, kWave).empty());
  EXPECT_TRUE(dc.OfKind(Op::Kind::kText).empty());
  EXPECT_EQ(wave.CursorColumn(), 0);
  EXPECT_EQ(wave.RulerRect(), (ui::Rect{0, 40, 100, 60}));
}

TEST_F(EditorPaintTest, StereoHalvesAndTheDividerDraggedThroughTheToolkit) {
  Load(2);
  Paint();
  EXPECT_FALSE(wave.IsDividerFixed());
  EXPECT_EQ(wave.ChannelRect(0), (ui::Rect{0, 20, 100, 120}));
  EXPECT_EQ(wave.ChannelRect(1), (ui::Rect{0, 120, 100, 220}));
  const auto points = WavePoints(wave.Painted());
  ASSERT_EQ(points.size(), 400u);
  // The second channel holds half the first's swing.
  EXPECT_EQ(points[2 * 40], (ui::Point{40, YOf(120, 100, 0x8000 + 8000)}));
  EXPECT_EQ(points[200 + 2 * 40], (ui::Point{40, YOf(220, 100, 0x8000 + 4000)}));
  const auto band = Where(wave.Painted(), Op::Kind::kFill, -2, RGB(100, 100, 100));
  ASSERT_EQ(band.size(), 1u);
  EXPECT_EQ(band[0]->rect, (ui::Rect{0, 119, 100, 121}));

  // Grabbed one pixel off, dragged up to y 70: the first channel gets a
  // quarter of the wave area; the selection is untouched.
  ASSERT_TRUE(Mouse(K::kMouseDown, 50, 121));
  EXPECT_TRUE(wave.IsDraggingDivider());
  EXPECT_EQ(wave.Cursor(), ui::CursorShape::kSizeNS);
  Mouse(K::kMouseMove, 50, 70);
  Mouse(K::kMouseMove, 50, 900);  // outside: the divider stays
  Mouse(K::kMouseUp, 50, 900);
  EXPECT_FALSE(wave.IsDraggingDivider());
  EXPECT_DOUBLE_EQ(wave.DividerRatio(), 0.25);
  double s, e;
  EXPECT_FALSE(wave.GetSelection(s, e));
  Paint();
  EXPECT_EQ(wave.ChannelRect(0), (ui::Rect{0, 20, 100, 70}));
  EXPECT_EQ(wave.ChannelRect(1), (ui::Rect{0, 70, 100, 220}));
  EXPECT_EQ(wave.RulerRect(), (ui::Rect{0, 220, 100, 240}));
  // A new sound puts the divider back in the middle.
  wave.SetSound(sound, true);
  Paint();
  EXPECT_DOUBLE_EQ(wave.DividerRatio(), 0.5);
}

TEST_F(EditorPaintTest, FlagsCaptionsAndMouseSteps) {
  flags.msPerUnit = 0.2;                           // 2000 ms over 10000 units
  flags.Add(0, 5, 0, 1, 1, 0, 0);                  // column 0
  flags.Add(800, 3, 2, 1, 1, 1, 1);                // column 10
  flags.Add(2000, 4, 0, 2, 0, 1, 1);               // column 25: end of slide 1
  flags.Add(2400, 3, 2, 1, 1, 1, 1);               // 30
  flags.Add(2800, 3, 2, 1, 1, 1, 1);               // 35
  flags.Add(3200, 3, 2, 1, 1, 1, 1);               // 40: the slide's third step
  flags.Add(5000, 7, 0, 1, 1, 1, 1);               // not a marker kind: not drawn
  flags.Add(6000, 4, 1, 1, 1, 1, 1)->SetLevel(1);  // column 75, dashed, on label level 1
  Load(1);
  CMMWaveEditXCtrl::Colors colors;
  colors.animMarker = RGB(1, 2, 3);
  colors.slideMarker = RGB(4, 5, 6);
  wave.SetColors(colors);

  const auto& dc = Paint();
  // Two outlines per flag shape: six shapes (the kind 7 flag is skipped).
  const auto shapes = Where(dc, Op::Kind::kPolygon, RGB(50, 50, 50));
  ASSERT_EQ(shapes.size(), 7u);
  const auto animation = Where(dc, Op::Kind::kPolygon, RGB(220, 220, 220), kAnimationFlagColor);
  ASSERT_EQ(animation.size(), 4u);
  EXPECT_EQ(animation[3]->points, (std::vector<ui::Point>{{36, 7}, {45, 4}, {45, 15}, {40, 20}, {36, 15}}));
  const auto automatic = Where(dc, Op::Kind::kPolygon, RGB(220, 220, 220), kAutoTransitionColor);
  ASSERT_EQ(automatic.size(), 2u);  // the show's start and the end of slide 2
  EXPECT_EQ(automatic[1]->points, (std::vector<ui::Point>{{71, 0}, {80, 0}, {80, 11}, {75, 16}, {71, 11}}));
  // Lines: solid from the band to the ruler in the flag's width; dashes of
  // 5 pixels every 9 while they fit; dots of 2 every 4.
  std::map<int, std::vector<const Op*>> byColumn;
  for (const Op* op : Where(dc, Op::Kind::kLine, colors.slideMarker)) byColumn[op->points[0].x].push_back(op);
  for (const Op* op : Where(dc, Op::Kind::kLine, colors.animMarker)) byColumn[op->points[0].x].push_back(op);
  ASSERT_EQ(byColumn[25].size(), 1u);
  EXPECT_EQ(byColumn[25][0]->points, (std::vector<ui::Point>{{25, 20}, {25, 220}}));
  EXPECT_EQ(byColumn[25][0]->penWidth, 2);
  ASSERT_EQ(byColumn[75].size(), 22u);
  for (const Op* op : byColumn[75]) EXPECT_EQ(op->points[1].y - op->points[0].y, 5);
  EXPECT_EQ(byColumn[75].back()->points[1].y, 20 + 21 * 9 + 5);
  ASSERT_EQ(byColumn[40].size(), 50u);
  EXPECT_EQ(byColumn[40][1]->points, (std::vector<ui::Point>{{40, 24}, {40, 26}}));
  EXPECT_EQ(byColumn.count(50), 0u);  // the kind 7 flag

  // Hovering over the step: its caption, moved left to end inside.
  EXPECT_TRUE(Mouse(K::kMouseMove, 43, 5));
  EXPECT_EQ(wave.Caption(), "Animation 3");
  EXPECT_EQ(wave.Cursor(), ui::CursorShape::kHand);
  Paint();
  const auto texts = Where(wave.Painted(), Op::Kind::kText, -2);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back()->text, u"Animation 3");
  EXPECT_EQ(texts.back()->rect, (ui::Rect{29, 35, 100, 48}));
  Mouse(K::kMouseMove, 43, 100);
  EXPECT_EQ(wave.Caption(), "");
  EXPECT_EQ(wave.Cursor(), ui::CursorShape::kArrow);

  // Dragging that step to column 60 and dropping it.
  notices.clear();
  Mouse(K::kMouseDown, 43, 5);
  Mouse(K::kMouseMove, 60, 5);
  Mouse(K::kMouseMove, 130, 5);  // past the right edge
  Mouse(K::kMouseUp, 130, 5);
  EXPECT_EQ(notices, (std::vector<unsigned>{kWaveNoticeMoved, kWaveNoticeRightEdge, kWaveNoticeFlagDropped}));
  EXPECT_DOUBLE_EQ(flags.Get(5)->position, 4800);
  EXPECT_FALSE(flags.Get(5)->dragging);
  EXPECT_EQ(Where(Paint(), Op::Kind::kPolygon, RGB(220, 220, 220), kAnimationFlagColor)[3]->points[3],
            (ui::Point{60, 20}));

  // The right button over the end of slide 1.
  Mouse(K::kMouseRightDown, 25, 3);
  Mouse(K::kMouseRightUp, 25, 3);
  EXPECT_EQ(wave.RightClickedFlag(), flags.Get(2));
}

TEST_F(EditorPaintTest, SelectionByMouseThroughTheToolkit) {
  Load(1);
  notices.clear();
  Mouse(K::kMouseDown, 25, 100);
  Mouse(K::kMouseMove, 50, 100);
  Mouse(K::kMouseMove, 140, 100);  // captured: past the right edge
  Mouse(K::kMouseMove, 50, 100);
  Mouse(K::kMouseUp, 50, 100);
  EXPECT_EQ(notices, (std::vector<unsigned>{kWaveNoticeMoved, kWaveNoticeRightEdge, kWaveNoticeMoved,
                                            kWaveNoticeMoved}));
  double s, e;
  ASSERT_TRUE(wave.GetSelection(s, e));
  EXPECT_DOUBLE_EQ(s, 0.2);
  EXPECT_DOUBLE_EQ(e, 0.4);
  // The cursor goes with the start the drag left: here the dragged edge.
  EXPECT_DOUBLE_EQ(wave.GetCursorFraction(), 0.4);
  EXPECT_FALSE(wave.HasCapture());

  // Shift: the drag starts at the cursor and takes up the nearer end.
  Mouse(K::kMouseDown, 90, 100, ui::kMkShift);
  Mouse(K::kMouseMove, 75, 100, ui::kMkShift);
  Mouse(K::kMouseUp, 75, 100);
  ASSERT_TRUE(wave.GetSelection(s, e));
  EXPECT_DOUBLE_EQ(s, 0.2);
  EXPECT_DOUBLE_EQ(e, 0.6);
  const auto sel = Where(Paint(), Op::Kind::kFill, -2, kSelection);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0]->rect, (ui::Rect{25, 20, 75, 220}));

  // Disabled: the mouse changes nothing.
  wave.SetDisabled(true);
  Mouse(K::kMouseDown, 5, 100);
  Mouse(K::kMouseUp, 5, 100);
  ASSERT_TRUE(wave.GetSelection(s, e));
  EXPECT_DOUBLE_EQ(s, 0.2);
}

TEST_F(EditorPaintTest, RulerLabelsAtFortyMillisecondsPerColumn) {
  // 70 s at 6400 Hz: 256 frames a column are 40 ms.
  ASSERT_TRUE(sound.Create(u"", 1, 16, 6400));
  const std::string silence(70 * 6400 * 2, '\0');
  sound.WriteData(silence.data(), int64_t(silence.size()));
  wave.SetSound(sound, true);
  wave.Place({0, 0, 200, 100});
  while (wave.View().GetFramesPerColumn() > 256) ASSERT_NE(wave.ZoomIn(), 2);
  ASSERT_EQ(wave.View().GetColumnCount(), 1750);
  wave.SetScroll(2 * 1425, false);  // 57 s at the left edge
  wave.Paint();
  const ui::Rect ruler = wave.RulerRect();
  EXPECT_EQ(ruler, (ui::Rect{0, 80, 200, 100}));
  std::vector<std::u16string> labels;
  std::vector<int> lefts;
  for (const Op* op : Where(wave.Painted(), Op::Kind::kText, RGB(255, 255, 255))) {
    labels.push_back(op->text);
    lefts.push_back(op->rect.left);
    EXPECT_EQ(op->rect.top, 80 + 20 / 3);
  }
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(std::vector<std::u16string>(labels.begin(), labels.begin() + 3),
            (std::vector<std::u16string>{u"58.0", u"1:00", u"1:02"}));
  EXPECT_EQ(std::vector<int>(lefts.begin(), lefts.begin() + 3), (std::vector<int>{27, 77, 127}));
  // Major ticks reach half the ruler, minor ones (every 200 ms) a third.
  int major = 0, minor = 0;
  for (const Op* op : Where(wave.Painted(), Op::Kind::kLine, RGB(0, 0, 0))) {
    const int len = op->points[1].y - op->points[0].y;
    EXPECT_TRUE(len == 10 || len == 6) << len;
    ++(len == 10 ? major : minor);
  }
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 40 - 4);
}

TEST(EditorScrollBarWindow, ClicksAndThumbDrag) {
  ui::Dialog dialog;
  dialog.SetWindowRect({0, 0, 600, 400});
  DRangeScrollBar bar;
  bar.Attach(&dialog);
  bar.SetBounds({0, 300, 400, 317});
  std::vector<std::pair<int, int>> codes;
  // The owner as the editor handles the bar: the thumb codes take the
  // tracked position.
  bar.onScroll = [&](int code, int pos) {
    codes.emplace_back(code, pos);
    if (code == DRangeScrollBar::kThumbPosition) bar.SetPos(bar.GetTrackPos());
  };
  auto mouse = [&](K kind, int x) { dialog.Apply(ui::UiStep::Mouse(kind, bar.ClientToScreen({x, 8}))); };
  auto click = [&](int x) {
    mouse(K::kMouseDown, x);
    mouse(K::kMouseUp, x);
  };

  bar.SetRange(0, 1000);
  bar.SetPos(500);
  EXPECT_EQ(bar.ThumbRect(), (ui::Rect{191, 0, 208, 17}));
  const struct {
    int x;
    int code;
  } clicks[] = {{5, DRangeScrollBar::kLineLeft},
                {395, DRangeScrollBar::kLineRight},
                {100, DRangeScrollBar::kPageLeft},
                {300, DRangeScrollBar::kPageRight}};
  for (auto c : clicks) {
    codes.clear();
    click(c.x);
    EXPECT_EQ(codes,
              (std::vector<std::pair<int, int>>{{c.code, 16383}, {DRangeScrollBar::kEndScroll, 16383}}))
        << c.x;
  }

  // The thumb grabbed 8 pixels in and moved 100 pixels right, then past
  // the end.
  codes.clear();
  mouse(K::kMouseDown, 199);
  mouse(K::kMouseMove, 299);
  EXPECT_NEAR(bar.GetTrackPos(), 274.0 * 32767 / 349 / 32767 * 1000, 0.05);
  EXPECT_EQ(bar.ThumbRect().left, 291);
  EXPECT_DOUBLE_EQ(bar.GetPos(), 500);  // only tracked so far
  mouse(K::kMouseMove, 1000);
  mouse(K::kMouseUp, 1000);
  EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{DRangeScrollBar::kThumbTrack, 25725},
                                                     {DRangeScrollBar::kThumbTrack, 32767},
                                                     {DRangeScrollBar::kThumbPosition, 32767},
                                                     {DRangeScrollBar::kEndScroll, 32767}}));
  EXPECT_DOUBLE_EQ(bar.GetPos(), 1000);
  bar.Paint();
  const auto rects = bar.Painted().OfKind(Op::Kind::kRectangle);
  ASSERT_EQ(rects.size(), 3u);  // two arrow buttons and the thumb
  EXPECT_EQ(rects[2]->rect, (ui::Rect{366, 0, 383, 17}));

  // A bar without a range has no thumb and takes no clicks.
  bar.SetRange(0, 0);
  codes.clear();
  click(5);
  click(200);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(bar.ThumbRect().IsEmpty());
}

TEST(EditorMagnifierWindow, LensPixelsCutAtTheScreenEdge) {
  // Every screen pixel names its place.
  ui::PixelImage screen(1024, 768);
  auto at = [](int x, int y) { return uint32_t(y * 4096 + x); };
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) screen.Set(x, y, at(x, y));
  ui::SetScreenImage(screen);
  ui::Dialog dialog;
  dialog.SetWindowRect({100, 100, 400, 300});
  MagnifyGlassDlg glass;
  glass.Show(1024, 768);
  EXPECT_EQ(glass.Cursor(), ui::CursorShape::kResource);
  auto mouse = [&](K kind, int x, int y) { return dialog.Apply(ui::UiStep::Mouse(kind, {x, y})); };

  // The first click near the bottom right corner: the lens is cut at the
  // screen's last column and row, its source shrinks with it.
  ASSERT_TRUE(mouse(K::kMouseDown, 1000, 700));
  mouse(K::kMouseUp, 1000, 700);
  ASSERT_TRUE(glass.IsCaptured());
  EXPECT_EQ(glass.Cursor(), ui::CursorShape::kNone);
  const ui::PixelImage& shown = glass.Shown();
  ASSERT_EQ(shown.width, 1024);
  EXPECT_EQ(shown.At(1000, 700), at(1000, 700));  // the centre stays in place
  EXPECT_EQ(shown.At(1022, 700), at(1007, 700));  // 147 of 148 pixels into a 49-pixel source
  EXPECT_EQ(shown.At(1000, 766), at(1000, 722));
  EXPECT_EQ(shown.At(1023, 700), at(1023, 700));  // the last column is not drawn over
  EXPECT_EQ(shown.At(876, 576), at(876, 576));    // a corner outside the round lens

  // Moved into the middle: the old lens is restored from the snapshot and
  // the new one magnifies three times.
  mouse(K::kMouseMove, 500, 400);
  EXPECT_EQ(glass.Shown().At(1022, 700), at(1022, 700));
  EXPECT_EQ(glass.Shown().At(500, 400), at(500, 400));
  EXPECT_EQ(glass.Shown().At(512, 400), at(504, 400));
  EXPECT_EQ(glass.Shown().At(500, 388), at(500, 396));

  // The right button closes the window: no picture, no more mouse.
  mouse(K::kMouseRightDown, 500, 400);
  mouse(K::kMouseRightUp, 500, 400);
  EXPECT_FALSE(glass.IsOpen());
  EXPECT_EQ(glass.Shown().width, 0);
  EXPECT_FALSE(mouse(K::kMouseRightUp, 500, 400));
  ui::ResetScreenImage();
}

}  // namespace
