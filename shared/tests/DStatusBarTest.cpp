// The dialogs' status bar: panes along the bottom, the stretching one
// taking what the others leave, and the idle update asking the parent.
#include <gtest/gtest.h>

#include "shared/DStatusBar.h"

namespace {

namespace ui = platform::ui;

TEST(DStatusBarTest, PanesLayoutAndIdleUpdate) {
  DStatusBar bar;
  bar.SetIndicators({7, 3008}, 50);
  ASSERT_TRUE(bar.SetStretchPane(1));
  EXPECT_FALSE(bar.SetStretchPane(2));
  EXPECT_EQ(bar.Reposition({0, 0, 300, 200}), (ui::Rect{0, 0, 300, 180}));
  EXPECT_EQ(bar.PaneRect(0), (ui::Rect{0, 180, 50, 200}));
  EXPECT_EQ(bar.PaneRect(1), (ui::Rect{50, 180, 300 - DStatusBar::kGripWidth, 200}));
  EXPECT_EQ(bar.PaneIndex(3008), 1);
  int asked = 0;
  bar.updatePanes = [&](DStatusBar& b) {
    ++asked;
    b.SetPaneText(1, u"ready");
  };
  EXPECT_TRUE(bar.OnIdleUpdate());
  EXPECT_EQ(bar.Panes()[1].text, u"ready");
  bar.Show(false);
  EXPECT_FALSE(bar.OnIdleUpdate()) << "a hidden bar asks nobody";
  EXPECT_EQ(asked, 1);
}

}  // namespace
