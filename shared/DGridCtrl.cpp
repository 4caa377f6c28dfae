/*
 * Fills toolkit cells from item objects, keeps rows grouped by the window mode in their data, and
 * passes user edits on to the parent. Groups are not stored: they are runs of neighbouring rows
 * with the same mode, so they stay whole only while rows are added through AddGroupedRow.
 */
#include "shared/DGridCtrl.h"

#include "shared/DLabelThemes.h"

namespace ui = platform::ui;

void DGridItem::ApplyTo(ui::GridControl::Cell& cell) const {
  cell.text = value_;
  cell.isCheck = false;
  cell.readOnly = !editable_;
  cell.enabled = true;
}

void DGridCheckItem::ApplyTo(ui::GridControl::Cell& cell) const {
  cell.text = checked_ ? u"1" : u"0";
  cell.isCheck = true;
  cell.readOnly = false;
  cell.enabled = enabled_;
}

DGridCtrl::DGridCtrl(int id) : GridControl(id) { SetStyle(Style() | ui::kWsTabStop); }

// Walks up from the end past rows of a later mode and stops at an equal one, which keeps the order
// of adding within a group. With modes 0, 0, 1 a new row of mode 0 goes in at index 2.
int DGridCtrl::AddGroupedRow(uint64_t data) {
  int at = RowCount();
  while (at > 0 && CompareGroups(RowAt(at - 1)->data, data) > 0) --at;
  return InsertRow(at, data);
}

void DGridCtrl::SetItem(int row, int column, const DGridItem& item) {
  if (ui::GridControl::Cell* cell = CellAt(row, column)) item.ApplyTo(*cell);
}

std::u16string DGridCtrl::GroupCaption(int row) const {
  const Row* r = RowAt(row);
  return r ? GetWindowModeName(GridRowMode(r->data)) : std::u16string();
}

std::vector<DGridCtrl::Group> DGridCtrl::Groups() const {
  std::vector<Group> groups;
  for (int r = 0; r < RowCount(); ++r) {
    // The empty test comes first, so row -1 is not read for the first row.
    if (groups.empty() || CompareGroups(RowAt(r - 1)->data, RowAt(r)->data) != 0)
      groups.push_back({GroupCaption(r), r, 0});
    ++groups.back().rows;
  }
  return groups;
}

int DGridCtrl::FindRow(uint64_t data) const {
  for (int r = 0; r < RowCount(); ++r)
    if (RowAt(r)->data == data) return r;
  return -1;
}

bool DGridCtrl::UserSetCell(int row, int column, std::u16string text) {
  // An edit the toolkit refuses is not reported to the parent.
  if (!GridControl::UserSetCell(row, column, std::move(text))) return false;
  if (parent_) parent_->OnGridItemChanged(CellAt(row, column), row, column);
  return true;
}

bool DGridCtrl::StartsGroup(int row) const {
  if (!RowAt(row)) return false;
  return row == 0 || CompareGroups(RowAt(row - 1)->data, RowAt(row)->data) != 0;
}

void DGridCtrl::OnPointerMove(ui::Point p) {
  if (Tracking()) return;
  int row = -1, column = -1;
  ui::Rect cell;
  if (HitTest(p, row, column) && CellRect(row, column, cell) && ValueArea(cell).Contains(p)) {
    std::u16string text = ValueText(row, column);
    if (!text.empty()) {
      // Moving within one cell leaves its tip as it is; only a change of row or column shows a new
      // one.
      if (!Tip().shown || Tip().row != row || Tip().column != column)
        ShowTip(row, column, std::move(text), cell);
      return;
    }
  }
  HideTip();
}
