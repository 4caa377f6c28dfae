// The label grid of the add-in's dialogs: the toolkit's grid with its cells
// described by item objects, rows grouped by the window mode their row data
// carries, and a parent told about every change a user makes to a cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

// Row data of the label grid: window mode in bits 16-23, player control in
// bits 8-15, label index in bits 0-7.
constexpr uint32_t MakeGridRowData(int mode, int control, int label) {
  return (uint32_t(mode & 0xFF) << 16) | (uint32_t(control & 0xFF) << 8) | uint32_t(label & 0xFF);
}
constexpr int GridRowMode(uint64_t data) { return int((data >> 16) & 0xFF); }
constexpr int GridRowControl(uint64_t data) { return int((data >> 8) & 0xFF); }
constexpr int GridRowLabel(uint64_t data) { return int(data & 0xFF); }

// Told by the grid after a cell changed; the defaults do nothing.
class IDGridParent {
public:
  virtual ~IDGridParent() = default;
  virtual int OnGridItemChanged(platform::ui::GridControl::Cell* item, int row, int column) { return 0; }
  virtual int OnGridNotify(int first, int second) { return 0; }
};

// A text cell.
class DGridItem {
public:
  explicit DGridItem(std::u16string value = u"", bool editable = true)
      : value_(std::move(value)), editable_(editable) {}
  virtual ~DGridItem() = default;
  void SetFlag(int flag) { flag_ = flag; }
  int Flag() const { return flag_; }
  virtual void ApplyTo(platform::ui::GridControl::Cell& cell) const;

protected:
  std::u16string value_;
  bool editable_;
  int flag_ = 0;
};

// A check-box cell; a disabled one cannot be changed. Its value text is
// always empty: the cell holds "1" or "0".
class DGridCheckItem : public DGridItem {
public:
  explicit DGridCheckItem(bool checked, bool enabled = true)
      : DGridItem(u"", true), checked_(checked), enabled_(enabled) {}
  void ApplyTo(platform::ui::GridControl::Cell& cell) const override;
  static bool IsChecked(const platform::ui::GridControl::Cell& cell) { return cell.text == u"1"; }

private:
  bool checked_;
  bool enabled_;
  int verticalOffset_ = 1;
};

class DGridCtrl : public platform::ui::GridControl {
public:
  explicit DGridCtrl(int id);

  void SetGridParent(IDGridParent* parent) { parent_ = parent; }
  IDGridParent* GridParent() const { return parent_; }
  const std::u16string& FontName() const { return fontName_; }
  int FontPoints() const { return fontPoints_; }

  // Inserts a row after every row of its group or of an earlier group, so
  // that the rows stay grouped (normal mode first) whatever their order of
  // adding. Returns the row index.
  int AddGroupedRow(uint64_t data);
  void SetItem(int row, int column, const DGridItem& item);
  // Rows ordered by window mode: the difference of the two modes.
  static int CompareGroups(uint64_t a, uint64_t b) { return GridRowMode(a) - GridRowMode(b); }
  // The caption of the group a row belongs to.
  std::u16string GroupCaption(int row) const;
  struct Group {
    std::u16string caption;
    int firstRow = 0;
    int rows = 0;
  };
  std::vector<Group> Groups() const;
  // The first row carrying exactly this data, -1 when none does.
  int FindRow(uint64_t data) const;

  // The toolkit handles the edit first; then the parent hears of it.
  bool UserSetCell(int row, int column, std::u16string text) override;
  // The toolkit's line height and 4 pixels more.
  int RowHeight() const override { return GridControl::RowHeight() + 4; }
  // A caption line stands above the first row of each window mode.
  bool StartsGroup(int row) const override;
  // The cell tooltip: while no button is down on the grid, the pointer
  // over the value of a cell that shows text shows that text over the
  // cell; it moves only to another cell, and goes over anything else.
  void OnPointerMove(platform::ui::Point p) override;
  int Notify2(int first, int second) { return parent_ ? parent_->OnGridNotify(first, second) : 0; }

private:
  IDGridParent* parent_ = nullptr;
  std::u16string fontName_ = u"Arial Unicode MS";
  int fontPoints_ = 9;
};
