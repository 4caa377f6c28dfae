// The file-list page's list: a report-style list of rows with three text
// columns and a small icon each, one selected row at most. It is a list
// control underneath (column 0 is the item's text), so that the user's
// selection and double click reach it as they reach any list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

class ImportListView : public platform::ui::ListControl {
public:
  struct Column {
    std::u16string header;
    int width = 0;  // pixels
  };
  explicit ImportListView(int id) : ListControl(platform::ui::ControlKind::kListBox, id) {}

  std::vector<Column> columns;
  // Icons of the small image list (resource ids), by position.
  std::vector<int> imageList;
  bool fullRowSelect = false;
  std::u16string fontName;
  int fontPoints = 0;

  int RowCount() const { return Count(); }
  // Inserts before index (at the end when out of range); returns the row.
  int InsertRow(int index, const std::array<std::u16string, 3>& texts, int icon);
  bool DeleteRow(int row);
  void DeleteAll();
  std::u16string GetText(int row, int column) const;
  void SetText(int row, int column, const std::u16string& text);
  int GetIcon(int row) const;  // position in the image list, -1 for none
  void SetIcon(int row, int icon);
  // The selection mark (-1 for none): selecting a row moves the mark there.
  int SelectionMark() const { return Selection(); }
  void Select(int row) { SetSelection(row); }
  // The row that was last scrolled into view.
  int visibleRow = -1;
  void EnsureVisible(int row) { visibleRow = row; }

private:
  struct Extra {
    std::u16string column1, column2;
    int icon = -1;
  };
  bool InRange(int row) const { return row >= 0 && row < int(extras_.size()); }
  std::vector<Extra> extras_;
};
