// The segment control: progress fill with its partial segment, the busy
// block's runs, and its mode rules.
#include <gtest/gtest.h>

#include "narration/BusyProgressCtrl.h"

namespace ui = platform::ui;
using B = BusyProgressCtrl;

namespace {

// On, off and partial segments of the last paint.
struct Painted {
  int on = 0, off = 0;
  std::vector<ui::Rect> partial;
};

Painted Look(BusyProgressCtrl& c) {
  c.Paint();
  Painted p;
  for (const auto* op : c.Painted().OfKind(ui::PaintOp::Kind::kRectangle))
    (op->brush == int64_t(c.onFill) ? p.on : p.off)++;
  const auto fills = c.Painted().OfKind(ui::PaintOp::Kind::kFill);
  for (size_t i = 1; i < fills.size(); ++i) p.partial.push_back(fills[i]->rect);  // 0 is the background
  return p;
}

TEST(SegmentControl, ProgressFillsInProportionWithAPartialSegment) {
  B c(1167, 10, 0);
  c.SetBounds({0, 0, 200, 12});
  c.SetOrientation(1);  // horizontal: 20 pixels a segment
  c.gap = 0;
  c.SendMessage(B::kSetMode, 2);
  c.SendMessage(B::kSetRange, 0, 256);
  c.RecalcLayout();
  struct Row {
    int position, on;
    int partialWidth;  // 0: none
  };
  for (const Row& r : {Row{0, 0, 0}, Row{128, 5, 0}, Row{140, 5, 9}, Row{256, 10, 0}}) {
    c.SendMessage(B::kSetPosition, r.position);
    const Painted p = Look(c);
    EXPECT_EQ(p.on, r.on) << r.position;
    EXPECT_EQ(p.on + p.off, 10);
    if (r.partialWidth) {
      ASSERT_EQ(p.partial.size(), 1u) << r.position;
      EXPECT_EQ(p.partial[0], (ui::Rect{101, 1, 101 + r.partialWidth, 11}));  // inside the sixth
    } else {
      EXPECT_TRUE(p.partial.empty()) << r.position;
    }
  }
}

TEST(SegmentControl, VerticalSegmentsRunFromTheBottom) {
  B c(1167, 10, 0);
  c.SetBounds({0, 0, 12, 100});
  c.gap = 0;
  c.SendMessage(B::kSetMode, 2);
  c.SendMessage(B::kSetRange, 0, 256);
  c.RecalcLayout();
  c.SendMessage(B::kSetPosition, 26);  // one segment and a bit
  c.Paint();
  const auto rects = c.Painted().OfKind(ui::PaintOp::Kind::kRectangle);
  ASSERT_EQ(rects.size(), 10u);
  EXPECT_EQ(rects[0]->rect, (ui::Rect{0, 90, 12, 100}));
  EXPECT_EQ(rects[0]->brush, int64_t(c.onFill));
  EXPECT_EQ(rects[9]->rect, (ui::Rect{0, 0, 12, 10}));
}

TEST(SegmentControl, BusyBlockRunsBackAndForthOrWraps) {
  B c(1, 10, 0);
  std::vector<int> seen;
  for (int i = 0; i < 20; ++i) {
    seen.push_back(c.position);
    c.SendMessage(B::kStep);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1}));
  c.SendMessage(B::kResetBusy);
  c.SendMessage(B::kSetDirection, 2);
  seen.clear();
  for (int i = 0; i < 12; ++i) {
    seen.push_back(c.position);
    c.SendMessage(B::kStep);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
}

TEST(SegmentControl, ModeRules) {
  B c(1, 10, 0);
  c.SendMessage(B::kStart);
  EXPECT_TRUE(c.IsAnimating());
  c.SendMessage(B::kSetMode, 2);  // stops the animation first
  EXPECT_FALSE(c.IsAnimating());
  EXPECT_EQ(c.mode, 2);
  c.SendMessage(B::kSetBlockKind, 2);  // ignored in progress mode
  EXPECT_EQ(c.blockKind, 1);
  c.SendMessage(B::kStart);  // ignored without the busy bit
  EXPECT_FALSE(c.IsAnimating());
  c.SendMessage(B::kSetMode, 3);
  c.SendMessage(B::kSetMode, 1);  // a mode outside 1 and 2 stays
  EXPECT_EQ(c.mode, 3);
}

}  // namespace
