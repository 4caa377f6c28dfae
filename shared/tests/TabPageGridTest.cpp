// The tab page's command routing and the label grid: grouping by window
// mode, the parent told of changes, disabled check boxes.
#include <gtest/gtest.h>

#include <vector>

#include "shared/DGridCtrl.h"
#include "shared/DTabPage.h"
#include "shared/tests/UiTestSupport.h"

namespace {

namespace ui = platform::ui;

class TabPageGridTest : public uitest::UiTest {};

TEST_F(TabPageGridTest, PageCommandsReachThePageThenTheHost) {
  ui::Dialog host(u"Host");
  DTabPage page(7, &host);
  host.AddChild(&page);
  page.AddButton(42, u"&Go");
  std::vector<std::string> order;
  page.On(42, ui::Code::kClicked, [&](const ui::Notification&) { order.push_back("page"); });
  host.On(42, ui::Code::kClicked, [&](const ui::Notification& n) {
    order.push_back("host");
    EXPECT_EQ(n.code, ui::Code::kClicked);
  });
  page.Create();
  ASSERT_TRUE(page.Get<ui::Button>(42)->Click());
  EXPECT_EQ(order, (std::vector<std::string>{"page", "host"}));
  // Without a handler of its own the command still reaches the host.
  page.AddButton(43, u"&Other");
  host.On(43, ui::Code::kClicked, [&](const ui::Notification&) { order.push_back("host 43"); });
  page.Get<ui::Button>(43)->Click();
  EXPECT_EQ(order.back(), "host 43");
}

struct Recorder : IDGridParent {
  std::vector<std::pair<int, int>> changes;
  int OnGridItemChanged(ui::GridControl::Cell*, int row, int column) override {
    changes.emplace_back(row, column);
    return 0;
  }
};

TEST_F(TabPageGridTest, RowsGroupByModeAndChangesReachTheParent) {
  ui::Dialog owner(u"Owner");
  auto& grid = owner.Add(std::make_unique<DGridCtrl>(5));
  grid.columns = {u"Visible", u"Description", u"Custom Label Text"};
  // Added out of order: maximized rows still follow the normal ones, each
  // group in the order of adding.
  for (auto [mode, control] : std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {1, 1}, {0, 3}}) {
    int row = grid.AddGroupedRow(MakeGridRowData(mode, control, 0));
    grid.SetItem(row, 2, DGridItem(u"text", true));
  }
  std::vector<int> modes, controls;
  for (int r = 0; r < grid.RowCount(); ++r) {
    modes.push_back(GridRowMode(grid.RowAt(r)->data));
    controls.push_back(GridRowControl(grid.RowAt(r)->data));
  }
  EXPECT_EQ(modes, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(controls, (std::vector<int>{0, 3, 0, 1}));
  auto groups = grid.Groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].caption, u"Normal (slide navigation mode)");
  EXPECT_EQ(groups[1].caption, u"Maximized (view mode)");
  EXPECT_EQ(groups[1].firstRow, 2);

  // Without a parent the grid edits as the toolkit's grid does.
  EXPECT_TRUE(grid.UserSetCell(0, 2, u"plain"));
  EXPECT_EQ(grid.CellAt(0, 2)->text, u"plain");

  Recorder parent;
  grid.SetGridParent(&parent);
  int ownerHeard = 0;
  owner.On(5, ui::Code::kItemChanged, [&](const ui::Notification&) { ++ownerHeard; });
  grid.SetItem(1, 0, DGridCheckItem(true, false));
  grid.SetItem(2, 0, DGridCheckItem(false, true));
  grid.SetItem(3, 1, DGridItem(u"read-only", false));
  EXPECT_FALSE(grid.UserSetCell(1, 0, u"0"));  // disabled check box
  EXPECT_EQ(grid.CellAt(1, 0)->text, u"1");
  EXPECT_FALSE(grid.UserSetCell(3, 1, u"x"));
  EXPECT_TRUE(grid.UserSetCell(2, 0, u"1"));
  EXPECT_TRUE(DGridCheckItem::IsChecked(*grid.CellAt(2, 0)));
  EXPECT_EQ(parent.changes, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(ownerHeard, 1);
  EXPECT_EQ(grid.FindRow(MakeGridRowData(1, 1, 0)), 3);
  EXPECT_EQ(grid.FindRow(MakeGridRowData(1, 3, 0)), -1);
}

}  // namespace
