#pragma once
// Controls of a dialog, addressed by identifier. Each control keeps its real
// state; user actions (from a UiDriver) change it and notify the dialog.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class Dialog;

enum class ControlKind {
  kStatic,
  kIcon,
  kPushButton,
  kCheckBox,
  kRadioButton,
  kEdit,
  kComboBox,
  kListBox,
  kTree,
  kGrid,
  kSlider,
  kProgress,
  kTab,
  kColorPicker,
  kCustom,
};

class Control {
public:
  Control(ControlKind kind, int id, std::u16string text = u"");
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  int Id() const { return id_; }
  // "Button", "Edit", "Static", ... as the platform names the classes.
  std::u16string ClassName() const;

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }

  uint32_t Style() const { return style_; }
  void SetStyle(uint32_t style) { style_ = style; }
  bool IsEnabled() const { return !(style_ & kWsDisabled); }
  void Enable(bool on);
  bool IsVisible() const { return (style_ & kWsVisible) != 0; }
  void Show(bool on);

  Rect Bounds() const { return bounds_; }  // pixels, client coordinates
  void SetBounds(Rect r) { bounds_ = r; }

  uint64_t Data() const { return data_; }
  void SetData(uint64_t d) { data_ = d; }

  Dialog* Owner() const { return owner_; }
  void SetOwner(Dialog* d) { owner_ = d; }

  // A click on a control that is not a button (owner-drawn and custom
  // controls take it themselves); false when nothing took it.
  virtual bool OnUserClick() { return false; }

  // Pointer input routed by the dialog, in the control's own coordinates
  // (its top-left corner is 0,0). The control that took the press gets the
  // moves and the release, also outside itself.
  virtual void OnPointerDown(Point p) {}
  virtual void OnPointerMove(Point p) {}
  virtual void OnPointerUp(Point p) {}
  // The pointer has moved on to another place of the dialog.
  virtual void OnPointerLeave() {}

  // Client rectangle: the bounds' size at origin 0,0.
  Rect ClientRect() const { return {0, 0, bounds_.Width(), bounds_.Height()}; }

protected:
  void Notify(Code code, int item = -1, int subItem = -1);

private:
  ControlKind kind_;
  int id_;
  std::u16string text_;
  uint32_t style_ = kWsVisible | kWsChild;
  Rect bounds_;
  uint64_t data_ = 0;
  Dialog* owner_ = nullptr;
};

class StaticControl : public Control {
public:
  StaticControl(int id, std::u16string text) : Control(ControlKind::kStatic, id, std::move(text)) {}
  int icon = 0;  // resource id of a picture or icon shown, 0 for none
};

// Push button, check box or radio button.
class Button : public Control {
public:
  Button(ControlKind kind, int id, std::u16string text);
  bool IsDefault() const { return isDefault_; }
  void SetDefault(bool on) { isDefault_ = on; }
  int Check() const { return check_; }
  void SetCheck(int state) { check_ = state; }
  int group = 0;          // radio buttons of one group exclude each other
  bool autoCheck = true;  // the click changes the check state itself
  // The user's click: changes the check state and notifies the dialog.
  // Returns false when the button is disabled or hidden.
  bool Click();

private:
  bool isDefault_ = false;
  int check_ = 0;
};

class Edit : public Control {
public:
  Edit(int id, std::u16string text) : Control(ControlKind::kEdit, id, std::move(text)) {}
  bool readOnly = false;
  bool multiLine = false;
  // A password edit: it shows its password character in place of the text,
  // and nothing that reports on a dialog (drivers, logs) ever shows the text.
  bool secret = false;
  char16_t passwordChar = u'*';
  size_t limit = 0;                // 0: no limit
  bool Type(std::u16string text);  // the user's typing: replaces the text
};

// List box or combo box: items with data, one selection (or several in a
// multi-selection list box); a combo box may have an edit part.
class ListControl : public Control {
public:
  ListControl(ControlKind kind, int id) : Control(kind, id) {}
  struct Item {
    std::u16string text;
    uint64_t data = 0;
    bool selected = false;
    // A report list's hidden first column, which orders a sorted list, and
    // the row's picture (-1: none).
    std::u16string sortKey;
    int image = -1;
  };
  int AddItem(std::u16string text, uint64_t data = 0);
  // Adds a row at its place by sortKey (ascending; after equal keys) and
  // returns its index.
  int AddSortedItem(std::u16string sortKey, std::u16string text, uint64_t data = 0, int image = -1);
  void InsertItem(int index, std::u16string text, uint64_t data = 0);
  bool DeleteItem(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const Item* ItemAt(int index) const;
  Item* ItemAt(int index);
  int FindExact(std::u16string_view text) const;
  int Selection() const { return sel_; }
  bool SetSelection(int index);  // -1 clears
  std::vector<int> Selections() const;
  bool multiSelect = false;
  bool editable = false;       // combo box with an edit part
  bool UserSelect(int index);  // the user's choice, notifies
  bool UserToggle(int index);  // multi-selection click
  bool UserDoubleClick(int index);
  bool UserType(std::u16string text);  // editable combo

  // Geometry of a report list: rows of itemHeight pixels from the top of
  // the client area, scrolled by whole rows.
  int itemHeight = 16;
  int RowsPerPage() const;
  int TopIndex() const;  // the first row shown
  // The row's rectangle in client coordinates (above or below the client
  // area when scrolled out of view); false for a row that does not exist.
  bool ItemRect(int index, Rect& out) const;
  int HitTest(Point p) const;   // the row under a client point, -1 for none
  bool ScrollLines(int lines);  // false when the list did not move
  void EnsureVisible(int index);

  // A press on a row selects it (a selected row of a multi-selection list
  // keeps the selection, so that all of it can be dragged; a release without
  // a drag then selects that row alone). A move beyond the drag box
  // notifies kBeginDrag with the row.
  void OnPointerDown(Point p) override;
  void OnPointerMove(Point p) override;
  void OnPointerUp(Point p) override;
  Point DragPoint() const { return dragPoint_; }  // where the drag began

private:
  std::vector<Item> items_;
  int sel_ = -1;
  int top_ = 0;
  int pressRow_ = -1;
  bool pressed_ = false;
  bool pressOnSelected_ = false;
  Point pressPoint_, dragPoint_;
};

class TreeControl : public Control {
public:
  explicit TreeControl(int id) : Control(ControlKind::kTree, id) {}
  struct Node {
    int handle = 0;
    int parent = 0;  // 0: root level
    std::u16string text;
    uint64_t data = 0;
    bool expanded = false;
    int check = 0;
    int image = 0;  // the item's picture
    std::vector<int> children;
  };
  // Inserts after `after` among the parent's children (0: at the end,
  // kTreeFirst: before the first).
  static constexpr int kTreeFirst = -1;
  int InsertItem(std::u16string text, int parent = 0, int after = 0, uint64_t data = 0);
  bool DeleteItem(int handle);  // with its children
  void Clear();
  const Node* Get(int handle) const;
  Node* Get(int handle);
  std::vector<int> Children(int parent) const;  // parent 0: roots
  int Selection() const { return sel_; }
  bool Select(int handle);
  // Finds an item by its texts from the root, separated by "/".
  int FindPath(std::u16string_view path) const;
  bool checkBoxes = false;
  bool UserSelect(int handle);
  bool UserCheck(int handle, int state);
  int Count() const { return static_cast<int>(nodes_.size()); }

  // Geometry: the items shown (top-level items and the children of
  // expanded items, in display order) are rows of itemHeight pixels,
  // scrolled by whole rows; children are indented by indent pixels and the
  // tree scrolls sideways by columns of columnWidth pixels.
  int itemHeight = 16;
  int indent = 19;
  int columnWidth = 8;
  std::vector<int> ShownItems() const;
  int RowsPerPage() const;
  int TopIndex() const;      // row index of the first item shown
  int FirstVisible() const;  // its handle, 0 when the tree is empty
  int HorzPos() const;       // pixels scrolled sideways
  // The row of an item in client coordinates (outside the client area when
  // scrolled out of view); false when the item is not shown (collapsed).
  bool ItemRect(int handle, Rect& out) const;
  int HitTest(Point p) const;   // the item on the row under a client point, 0 for none
  bool ScrollLines(int lines);  // false when the tree did not move
  bool ScrollColumns(int columns);
  // Expands the item's ancestors and scrolls until its row is shown.
  void EnsureVisible(int handle);
  // The item shown as the target of a drop (0: none).
  int DropHighlight() const { return dropHighlight_; }
  bool SetDropHighlight(int handle);

  // A press on an item selects it; a move beyond the drag box notifies
  // kBeginDrag with the item.
  void OnPointerDown(Point p) override;
  void OnPointerMove(Point p) override;
  void OnPointerUp(Point p) override;
  Point DragPoint() const { return dragPoint_; }  // where the drag began

private:
  std::vector<int>& SiblingsOf(int parent);
  std::vector<std::pair<const Node*, int>> ShownWithDepth() const;  // item, depth
  int ContentWidth() const;
  std::vector<Node> nodes_;
  std::vector<int> roots_;
  int nextHandle_ = 1;
  int sel_ = 0;
  int top_ = 0;
  int hpos_ = 0;
  int dropHighlight_ = 0;
  int pressItem_ = 0;
  bool pressed_ = false;
  Point pressPoint_, dragPoint_;
};

// True when the pointer has left the drag box around the press point.
bool BeyondDragBox(Point press, Point now);

class GridControl : public Control {
public:
  explicit GridControl(int id) : Control(ControlKind::kGrid, id) {}
  struct Cell {
    std::u16string text;
    bool isCheck = false;
    bool readOnly = false;
    bool enabled = true;
  };
  struct Row {
    std::vector<Cell> cells;
    uint64_t data = 0;
  };
  std::vector<std::u16string> columns;
  int AddRow(uint64_t data = 0);  // a row with one empty cell per column
  // The same row inserted before row index (at the end when out of range).
  int InsertRow(int index, uint64_t data = 0);
  void Clear() { rows_.clear(); }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  Row* RowAt(int r);
  const Row* RowAt(int r) const;
  Cell* CellAt(int r, int c);
  const Cell* CellAt(int r, int c) const;
  // The user's edit of a cell: check cells take "0" or "1". Read-only or
  // disabled cells refuse.
  virtual bool UserSetCell(int row, int col, std::u16string text);

  // Geometry, in client coordinates: a header line, then one line a row,
  // with a caption line above each row that starts a group; every line is
  // RowHeight() pixels high. Columns are columnWidths[c] pixels wide (the
  // width left shared by the columns without one).
  std::vector<int> columnWidths;
  // The height of a line: the grid font's line height with room above and
  // below.
  virtual int RowHeight() const;
  // Whether a caption line of a group stands above the row.
  virtual bool StartsGroup(int row) const { return false; }
  bool CellRect(int row, int col, Rect& out) const;
  // The cell under a client point; false over the header, a group caption
  // or outside the cells.
  bool HitTest(Point p, int& row, int& col) const;
  // The part of a cell that shows its value (inside the grid lines).
  static Rect ValueArea(const Rect& cell) {
    return {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
  }
  // The text a cell shows: a check cell shows none.
  std::u16string ValueText(int row, int col) const;

  // The grid's tooltip: hidden, or a text over a cell's rectangle.
  struct Tooltip {
    bool shown = false;
    std::u16string text;
    Rect rect;
    int row = -1, column = -1;
  };
  const Tooltip& Tip() const { return tip_; }
  void ShowTip(int row, int column, std::u16string text, Rect rect);
  void HideTip() { tip_ = Tooltip{}; }
  // A button is down on the grid (the mouse is tracked).
  bool Tracking() const { return tracking_; }
  void OnPointerDown(Point p) override { tracking_ = true; }
  void OnPointerUp(Point p) override { tracking_ = false; }
  void OnPointerLeave() override { HideTip(); }

private:
  int LineOfRow(int row) const;
  std::vector<Row> rows_;
  Tooltip tip_;
  bool tracking_ = false;
};

// Slider or progress bar.
class RangeControl : public Control {
public:
  RangeControl(ControlKind kind, int id) : Control(kind, id) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Pos() const { return pos_; }
  void SetRange(int lo, int hi);
  void SetPos(int pos);      // clamped to the range
  bool UserSetPos(int pos);  // sliders only

private:
  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
};

class TabControl : public Control {
public:
  explicit TabControl(int id) : Control(ControlKind::kTab, id) {}
  std::vector<std::u16string> tabs;
  int AddTab(std::u16string text);
  int Selection() const { return sel_; }
  bool SetSelection(int index);
  bool UserSelect(int index);

private:
  int sel_ = -1;
};

// A colour button: shows a colour and lets the user pick another from a
// palette or the full colour dialog (the driver answers with the colour).
class ColorPicker : public Control {
public:
  explicit ColorPicker(int id) : Control(ControlKind::kColorPicker, id) {}
  // 0x00BBGGRR, as the platform's colour values.
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t c) { color_ = c & 0xFFFFFF; }
  bool customButton = false;  // the "Custom" button opening the full dialog
  int columns = 0;
  // The user's pick: changes the colour and notifies the dialog (clicked).
  bool UserPick(uint32_t color);

private:
  uint32_t color_ = 0;
};

}  // namespace platform::ui
