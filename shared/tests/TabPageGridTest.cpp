// The tab page's command routing (commands, and the events of a Flash
// player on the page) and the label grid: grouping by window mode, the
// parent told of changes, disabled check boxes, the line geometry and the
// cell tooltips.
#include <gtest/gtest.h>

#include <vector>

#include "platform/flash/FlashPlayer.h"
#include "shared/DGridCtrl.h"
#include "shared/DTabPage.h"
#include "shared/ShockwaveFlash.h"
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

// A player's events on a page reach the hosting window's routing as event
// notices of the player's control, with their arguments; the page's own
// handlers of them are passed by, as the page hands every such event on.
// A player on a window of its own notifies that window; a destroyed player
// notifies nobody.
TEST_F(TabPageGridTest, EventsOfAPlayerOnAPageReachTheHost) {
  platform::flash::RegisterPlayerForProcess();
  ui::Dialog host(u"Host");
  DTabPage page(7, &host);
  host.AddChild(&page);
  std::vector<std::string> heard;
  auto record = [&](const char* who) {
    return [&heard, who](const ui::ControlEvent& e) {
      std::string line = std::string(who) + " " + std::to_string(e.id) + ":" + std::to_string(e.eventId);
      for (const auto& a : e.args) line += " " + ui::ToUtf8(a);
      heard.push_back(line);
    };
  };
  host.OnEvent(265, platform::flash::kEventFSCommand, record("host"));
  page.OnEvent(265, platform::flash::kEventFSCommand, record("page"));
  page.Create();
  CShockwaveFlash flash;
  ASSERT_TRUE(flash.Create(page, 265));
  auto* player = dynamic_cast<platform::flash::Player*>(flash.Object().get());
  ASSERT_NE(player, nullptr);
  player->SendFSCommand(u"MsgBox", u"hello");
  EXPECT_EQ(heard, (std::vector<std::string>{"host 265:150 MsgBox hello"}));
  // An ordinary command still takes the page's routing first.
  EXPECT_FALSE(page.OnCmdMsg(265, int(ui::Code::kClicked), nullptr));

  ui::Dialog alone(u"Alone");
  alone.OnEvent(3, platform::flash::kEventFSCommand, record("alone"));
  CShockwaveFlash own;
  ASSERT_TRUE(own.Create(alone, 3));
  dynamic_cast<platform::flash::Player&>(*own.Object()).SendFSCommand(u"next", u"");
  EXPECT_EQ(heard.back(), "alone 3:150 next ");

  auto kept = flash.Object();
  flash.DestroyWindow();
  dynamic_cast<platform::flash::Player&>(*kept).SendFSCommand(u"late", u"");
  EXPECT_EQ(heard.size(), 2u);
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

// Lines of the label grid: the header, a caption above each window mode,
// the rows, all of the toolkit's height and 4 pixels. A pointer resting on
// a cell that shows text shows it over the cell; a check cell, the header,
// a caption, a press on the grid and leaving the grid show none.
TEST_F(TabPageGridTest, CellTooltipsShowTheTextUnderThePointer) {
  ui::Dialog owner(u"Owner");
  owner.SetWindowRect({0, 0, 400, 300});
  auto& grid = owner.Add(std::make_unique<DGridCtrl>(5));
  auto& other = owner.AddButton(6, u"Other");
  grid.SetBounds({10, 10, 310, 210});
  other.SetBounds({10, 250, 100, 270});
  grid.columns = {u"Visible", u"Description", u"Custom Label Text"};
  grid.columnWidths = {60, 120};
  ui::GridControl plain(9);
  const int line = plain.RowHeight() + 4;
  EXPECT_EQ(grid.RowHeight(), line);
  for (auto [mode, control] : std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {0, 1}}) {
    int row = grid.AddGroupedRow(MakeGridRowData(mode, control, 0));
    grid.SetItem(row, 0, DGridCheckItem(true));
    grid.SetItem(row, 1, DGridItem(u"Control " + ui::FromUtf8(std::to_string(mode * 10 + control)), false));
    grid.SetItem(row, 2, DGridItem(u"", true));
  }
  ui::Rect cell;
  ASSERT_TRUE(grid.CellRect(2, 1, cell));
  // Header, "Normal" caption, two rows, "Maximized" caption, then row 2.
  EXPECT_EQ(cell, (ui::Rect{60, 5 * line, 180, 6 * line}));
  ASSERT_TRUE(grid.CellRect(0, 2, cell));
  EXPECT_EQ(cell, (ui::Rect{180, line * 2, 300, line * 3})) << "the last column takes the width left";

  owner.Create();
  auto move = [&](ui::Point inGrid) {
    const ui::Point screen = owner.ClientToScreen({inGrid.x + 10, inGrid.y + 10});
    EXPECT_TRUE(owner.Apply(ui::UiStep::Mouse(ui::UiStep::Kind::kMouseMove, screen)));
  };
  move({100, 2 * line + 3});  // row 0, the description
  EXPECT_TRUE(grid.Tip().shown);
  EXPECT_EQ(grid.Tip().text, u"Control 0");
  EXPECT_EQ(grid.Tip().rect, (ui::Rect{60, 2 * line, 180, 3 * line}));
  move({150, 3 * line - 3});  // the same cell: the tip stays where it is
  EXPECT_EQ(grid.Tip().rect, (ui::Rect{60, 2 * line, 180, 3 * line}));
  move({100, 5 * line + 5});
  EXPECT_EQ(grid.Tip().text, u"Control 10");
  EXPECT_EQ(grid.Tip().row, 2);
  for (ui::Point nothing : {ui::Point{20, 2 * line + 3},   // a check box
                            ui::Point{250, 2 * line + 3},  // an empty label
                            ui::Point{100, 4 * line + 3},  // the caption of maximized rows
                            ui::Point{100, 3},             // the header
                            ui::Point{100, 2 * line}}) {   // the grid line above a value
    move({100, 5 * line + 5});
    ASSERT_TRUE(grid.Tip().shown);
    move(nothing);
    EXPECT_FALSE(grid.Tip().shown) << nothing.x << "," << nothing.y;
  }
  move({100, 5 * line + 5});
  const ui::Point press = owner.ClientToScreen({110, 5 * line + 15});
  EXPECT_TRUE(owner.Apply(ui::UiStep::Mouse(ui::UiStep::Kind::kMouseDown, press)));
  move({100, 2 * line + 3});
  EXPECT_EQ(grid.Tip().text, u"Control 10") << "no new tip while the button is down";
  EXPECT_TRUE(owner.Apply(ui::UiStep::Mouse(ui::UiStep::Kind::kMouseUp, press)));
  EXPECT_TRUE(owner.Apply(ui::UiStep::Mouse(ui::UiStep::Kind::kMouseMove, owner.ClientToScreen({50, 260}))));
  EXPECT_FALSE(grid.Tip().shown) << "left for another control";
}

}  // namespace
