// The audio editor's pure pieces: status texts, the time ruler, flag
// captions, the peak view's zoom and the range scroll bar.
#include <gtest/gtest.h>

#include <cmath>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CMarkerFlagList.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/DRangeScrollBar.h"
#include "narration/MagnifyGlassDlg.h"
#include "narration/tests/NarrationTestSupport.h"

using namespace narrtest;

namespace {

TEST(EditorStatusText, TimesAndSizes) {
  EXPECT_EQ(DAudioEditorDialog::FormatStatusTime(61234), "01:01:23");
  EXPECT_EQ(DAudioEditorDialog::FormatStatusTime(0), "00:00:00");
  EXPECT_EQ(DAudioEditorDialog::FormatStatusTime(59999.6), "01:00:00");
  EXPECT_EQ(DAudioEditorDialog::FormatStatusTime(999), "00:00:99");
  const struct {
    int64_t bytes;
    const char* text;
  } sizes[] = {{1048576, "Size=1.000MB"},
               {524288, "Size=512.000KB"},
               {1047552, "Size=1023.000KB"},
               {0, "Size=0.000KB"}};
  for (auto s : sizes) EXPECT_EQ(DAudioEditorDialog::FormatSizeText(s.bytes), s.text) << s.bytes;
}

TEST(EditorRuler, FortyMillisecondsPerColumn) {
  // 3000 columns over 120 s, scrolled so that the left edge shows 57 s.
  const auto marks = ComputeRulerMarks(120000, 3000, 2 * 1425, 200);
  std::vector<std::string> labels;
  std::vector<int> majors, minors;
  for (const auto& m : marks) {
    (m.major ? majors : minors).push_back(m.x);
    if (m.major) labels.push_back(m.label);
  }
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 3),
            (std::vector<std::string>{"58.0", "1:00", "1:02"}));
  EXPECT_EQ(majors[0], 25);  // 58 s is 1000 ms = 25 columns in
  EXPECT_EQ(majors[1] - majors[0], 50);
  EXPECT_EQ(minors[1] - minors[0], 5);  // every 200 ms
  EXPECT_EQ(minors[0], 0);

  // Wide columns: the label step doubles until a second has 50 pixels.
  const auto coarse = ComputeRulerMarks(600000, 600, 0, 600);  // 1000 ms per column
  std::vector<std::string> coarseLabels;
  for (const auto& m : coarse)
    if (m.major) coarseLabels.push_back(m.label);
  ASSERT_GE(coarseLabels.size(), 3u);
  EXPECT_EQ(coarseLabels[0], "0.0");
  EXPECT_EQ(coarseLabels[1], "1:04");  // every 64 s
}

TEST(EditorCaptions, FlagsOfTwoSlides) {
  CMarkerFlagList flags;
  flags.msPerUnit = 2;  // 20 s over 10000 units
  flags.Add(0, 5, 0, 1, 1, 0, 0);
  flags.Add(1000, 4, 0, 1, 0, 1, 1);  // end of slide 1 at 2 s, manual
  flags.Add(1500, 3, 2, 1, 1, 1, 1);
  flags.Add(2000, 3, 2, 1, 1, 1, 1);
  flags.Add(2500, 3, 2, 1, 1, 1, 1);
  flags.Add(4500, 4, 0, 1, 1, 1, 1);  // end of slide 2 at 9 s, automatic
  const char* expected[] = {"Start of Slide Show", "End of Slide 1", "Animation 1",
                            "Animation 2",         "Animation 3",    "End of Slide 2, [00:07]"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(FlagCaption(flags, i), expected[i]) << i;
  EXPECT_EQ(FlagCaption(flags, 6), "");
}

TEST(EditorScrollBar, RangeCases) {
  DRangeScrollBar bar;
  bar.SetRange(0, 1000);
  bar.SetPos(500);
  EXPECT_EQ(bar.SystemPos(), 16383);
  EXPECT_EQ(bar.SystemMax(), 32767);
  const struct {
    double in, pos;
    int system;
  } cases[] = {{-5, 0, 0}, {2000, 1000, 32767}, {250, 250, 8191}};
  for (auto c : cases) {
    bar.SetPos(c.in);
    EXPECT_DOUBLE_EQ(bar.GetPos(), c.pos) << c.in;
    EXPECT_EQ(bar.SystemPos(), c.system) << c.in;
  }
  EXPECT_DOUBLE_EQ(bar.GetUpperLimit(), 1000 + 1000.0 / 32767);
  bar.SetSystemTrackPos(32767 / 2);
  EXPECT_NEAR(bar.GetTrackPos(), 500, 0.1);

  // An empty range holds the position at its one value.
  DRangeScrollBar flat;
  flat.SetRange(200, 200);
  for (double v : {-1.0, 200.0, 5000.0}) {
    flat.SetPos(v);
    EXPECT_DOUBLE_EQ(flat.GetPos(), 200);
  }
  EXPECT_DOUBLE_EQ(flat.GetUpperLimit(), 200);
  // (0, 0) keeps the stored range and stops the bar.
  bar.SetRange(0, 0);
  double lo, hi;
  bar.GetRange(lo, hi);
  EXPECT_DOUBLE_EQ(hi, 1000);
  EXPECT_EQ(bar.SystemMax(), 0);
}

class EditorViewTest : public NarrationTest {};

TEST_F(EditorViewTest, PeakRecordsColumnsAndZoomLimits) {
  // 20 s at 8 kHz: 160000 frames, 5000 peak records.
  CWaveFile sound;
  ASSERT_TRUE(sound.Create(u"", 1, 16, 8000));
  std::string bytes;
  for (int i = 0; i < 160000; ++i) Put16(bytes, uint16_t(i % 64 == 0 ? 1000 : i % 64 == 32 ? 0xFC18 : 0));
  sound.WriteData(bytes.data(), int64_t(bytes.size()));
  CMMWaveEditXCtrl control;
  control.SetClientWidth(100);
  control.SetSound(sound, true);
  CWaveView& view = control.View();
  // Every record is kept, the last one too.
  EXPECT_EQ(view.PeakClip()->length, 5000 * 4);
  EXPECT_EQ(view.GetMaxFramesPerColumn(), 2048);
  EXPECT_EQ(view.GetColumnCount(), 79);
  // Records alternate +1000 and -1000: each column spans both.
  EXPECT_EQ(view.LeftColumns()[0], 0x8000 + 1000);
  EXPECT_EQ(view.LeftColumns()[1], 0x8000 - 1000);

  std::vector<int> answers;
  for (int i = 0; i < 7; ++i) answers.push_back(view.ZoomIn());
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(view.GetFramesPerColumn(), 32);
  EXPECT_EQ(view.GetColumnCount(), 5000);
  answers.clear();
  for (int i = 0; i < 7; ++i) answers.push_back(view.ZoomOut());
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 0, 1, 2}));

  // Scrolling in whole pairs of columns; the visible range follows.
  view.ZoomIn();  // 1024 frames per column: 157 columns
  double lo, hi;
  control.GetScrollRange(lo, hi);
  EXPECT_EQ(hi, 2.0 * (157 - 100));
  control.SetScroll(13, false);
  EXPECT_EQ(view.GetScroll(), 12);
  double first, last;
  control.GetVisibleRange(first, last);
  EXPECT_EQ(first, std::floor(20000.0 * 6 / 157 + 0.5));
  EXPECT_EQ(last, std::floor(20000.0 * 106 / 157 + 0.5));

  // Selection and cursor queries.
  control.SetCursorFraction(1.5);
  EXPECT_EQ(control.GetCursorMs(), 20000);
  double s, e;
  control.SetSelection(0.75, 0.25);
  ASSERT_TRUE(control.GetSelection(s, e));
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0.25, 0.75));
  control.SetSelection(0.5, 0.5);
  EXPECT_FALSE(control.GetSelection(s, e));
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(1.0, 1.0));
}

TEST_F(EditorViewTest, StereoEightBitPeaks) {
  CWaveFile sound;
  ASSERT_TRUE(sound.Create(u"", 2, 8, 8000));
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes += i == 0 ? std::string("\xFF\x00", 2) : std::string("\x80\x80", 2);
  sound.WriteData(bytes.data(), int64_t(bytes.size()));
  auto peaks = BuildPeakClip(sound);
  ASSERT_TRUE(peaks);
  ASSERT_EQ(peaks->length, 8);
  std::string p(8, '\0');
  peaks->Read(p.data(), 0, 8);
  // 0xFF widens to 0x7F00, 0x00 to -0x8000, 0x80 to 0.
  EXPECT_EQ(p, std::string("\x00\x7F\x00\x80\x00\x00\x00\x00", 8));
}

}  // namespace

namespace {

TEST(EditorMagnifier, LensGeometryAndClicks) {
  MagnifyGlassDlg glass;
  glass.Show(1024, 768);
  EXPECT_FALSE(glass.OnMouseMove(100, 100));  // nothing before the first click
  auto first = glass.OnLeftButtonDown(500, 400);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lens, (LensRect{375, 275, 624, 524}));
  EXPECT_EQ(first->destination, first->lens);
  EXPECT_EQ(std::make_pair(first->sourceX, first->sourceY), std::make_pair(500 - 41, 400 - 41));
  EXPECT_EQ(first->sourceWidth, 249 / 3);
  EXPECT_FALSE(first->restore);

  // Near the bottom right corner the lens is cut and the source shrinks.
  auto edge = glass.OnMouseMove(1000, 700);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->destination, (LensRect{875, 575, 1023, 767}));
  EXPECT_EQ(edge->sourceWidth, 148 / 3);
  EXPECT_EQ(edge->sourceHeight, 192 / 3);
  ASSERT_TRUE(edge->restore);
  EXPECT_EQ(*edge->restore, first->lens);
  EXPECT_FALSE(glass.OnMouseMove(1000, 700));  // the same point draws nothing

  // A click on the shown lens takes a fresh snapshot in the same window.
  EXPECT_TRUE(glass.OnLeftButtonDown(10, 10));
  EXPECT_EQ(glass.SnapshotCount(), 2);
  EXPECT_TRUE(glass.IsOpen());
  glass.OnRightButtonUp();
  EXPECT_FALSE(glass.IsOpen());

  MagnifyGlassDlg early;  // a right click before any left click just closes
  early.Show(800, 600);
  early.OnRightButtonUp();
  EXPECT_FALSE(early.IsOpen());
  EXPECT_EQ(early.SnapshotCount(), 0);
}

}  // namespace
