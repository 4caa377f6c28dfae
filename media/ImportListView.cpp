/*
 * Keeps a three-column list on top of a control that holds one text per item. Column 0 is the
 * item's own text, while the other two columns and the icon sit in extras_ at the same index.
 * Inserting, deleting and clearing change both sides together; a row added or removed through the
 * base class alone would pull them apart.
 */
#include "media/ImportListView.h"

int ImportListView::InsertRow(int index, const std::array<std::u16string, 3>& texts, int icon) {
  if (index < 0 || index > RowCount()) index = RowCount();
  // The selection mark stays on its row.
  InsertItem(index, texts[0]);
  extras_.insert(extras_.begin() + index, Extra{texts[1], texts[2], icon});
  return index;
}

bool ImportListView::DeleteRow(int row) {
  if (!InRange(row)) return false;
  DeleteItem(row);
  extras_.erase(extras_.begin() + row);
  return true;
}

void ImportListView::DeleteAll() {
  Clear();
  extras_.clear();
}

std::u16string ImportListView::GetText(int row, int column) const {
  if (!InRange(row)) return u"";
  switch (column) {
    case 0:
      return ItemAt(row)->text;
    case 1:
      return extras_[size_t(row)].column1;
    case 2:
      return extras_[size_t(row)].column2;
    default:
      return u"";
  }
}

void ImportListView::SetText(int row, int column, const std::u16string& text) {
  if (!InRange(row)) return;
  // InRange measures extras_, so ItemAt relies on both sides having equal length.
  if (column == 0) ItemAt(row)->text = text;
  if (column == 1) extras_[size_t(row)].column1 = text;
  if (column == 2) extras_[size_t(row)].column2 = text;
}

int ImportListView::GetIcon(int row) const { return InRange(row) ? extras_[size_t(row)].icon : -1; }

void ImportListView::SetIcon(int row, int icon) {
  if (InRange(row)) extras_[size_t(row)].icon = icon;
}
