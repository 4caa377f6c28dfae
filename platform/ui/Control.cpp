/*
 * Keeps the state of dialog controls and plays the user's actions on them. Program-side changes
 * such as SetSelection or SetPos notify nobody, while a user action checks that the control is
 * enabled and visible, changes the state and only then calls Notify, so that the owner's handler
 * reads the new state. Lists and trees work out their rows on each call from the items, the item
 * height and the bounds, and clamp the stored scroll position when it is read. A drag starts with
 * a pointer press on a row and is announced once, when the pointer leaves the drag box.
 */
#include "platform/ui/Control.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/ui/Metrics.h"
#include "platform/ui/Window.h"

namespace platform::ui {

Control::Control(ControlKind kind, int id, std::u16string text)
    : kind_(kind), id_(id), text_(std::move(text)) {
  // Kinds not named here, such as trees, grids and sliders, get no tab stop from the constructor.
  if (kind == ControlKind::kPushButton || kind == ControlKind::kCheckBox ||
      kind == ControlKind::kRadioButton || kind == ControlKind::kEdit || kind == ControlKind::kComboBox ||
      kind == ControlKind::kListBox)
    style_ |= kWsTabStop;
}

// Several kinds share one class name: check boxes, radio buttons and push buttons all answer
// "Button", so the name alone does not tell them apart.
std::u16string Control::ClassName() const {
  switch (kind_) {
    case ControlKind::kStatic:
    case ControlKind::kIcon:
      return u"Static";
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return u"Button";
    case ControlKind::kEdit:
      return u"Edit";
    case ControlKind::kComboBox:
      return u"ComboBox";
    case ControlKind::kListBox:
      return u"ListBox";
    case ControlKind::kTree:
      return u"SysTreeView32";
    case ControlKind::kGrid:
      return u"Grid";
    case ControlKind::kSlider:
      return u"msctls_trackbar32";
    case ControlKind::kProgress:
      return u"msctls_progress32";
    case ControlKind::kTab:
      return u"SysTabControl32";
    case ControlKind::kColorPicker:
      return u"ColorPicker";
    case ControlKind::kCustom:
      return u"Custom";
  }
  return u"";
}

void Control::Enable(bool on) {
  if (on)
    style_ &= ~kWsDisabled;
  else
    style_ |= kWsDisabled;
}

void Control::Show(bool on) {
  if (on)
    style_ |= kWsVisible;
  else
    style_ &= ~kWsVisible;
}

// Without an owner the notification is dropped, and the user action that caused it still counts as
// done.
void Control::Notify(Code code, int item, int subItem) {
  if (owner_) owner_->SendCommand(id_, code, item, subItem);
}

// --- Button ---

Button::Button(ControlKind kind, int id, std::u16string text) : Control(kind, id, std::move(text)) {}

// The check state changes before the notification goes out. A check box flips between 0 and 1,
// with a nonzero state going to 0; a radio button stays at 1 when it is clicked again.
bool Button::Click() {
  if (!IsEnabled() || !IsVisible()) return false;
  if (autoCheck && Kind() == ControlKind::kCheckBox) {
    check_ = check_ ? 0 : 1;
  } else if (autoCheck && Kind() == ControlKind::kRadioButton) {
    // Only radio buttons of the same owner with the same group value are cleared. Without an owner
    // there are no siblings to find, and the button just checks itself.
    if (Owner()) {
      for (const auto& c : Owner()->Controls()) {
        auto* b = dynamic_cast<Button*>(c.get());
        if (b && b != this && b->Kind() == ControlKind::kRadioButton && b->group == group) b->SetCheck(0);
      }
    }
    check_ = 1;
  }
  Notify(Code::kClicked);
  return true;
}

// --- Edit ---

bool Edit::Type(std::u16string text) {
  // The text replaces the whole content; it is not appended.
  if (!IsEnabled() || !IsVisible() || readOnly) return false;
  if (!multiLine) {
    // A single-line field keeps what comes before the first line break, so "ab\ncd" becomes "ab".
    // This cut comes before the length limit, where a limit of 0 means none.
    auto nl = text.find_first_of(u"\r\n");
    if (nl != std::u16string::npos) text.resize(nl);
  }
  if (limit && text.size() > limit) text.resize(limit);
  SetText(std::move(text));
  Notify(Code::kChange);
  return true;
}

// --- ListControl ---

int ListControl::AddItem(std::u16string text, uint64_t data) {
  items_.push_back(Item{std::move(text), data, false, {}, -1});
  return Count() - 1;
}

int ListControl::AddSortedItem(std::u16string sortKey, std::u16string text, uint64_t data, int image) {
  // Stops at the first item whose key is greater, so equal keys keep the order of their insertion:
  // adding b to a, b, c puts it at index 2. This relies on the items already being in key order.
  int at = 0;
  while (at < Count() && !(sortKey < items_[size_t(at)].sortKey)) ++at;
  InsertItem(at, std::move(text), data);
  items_[size_t(at)].sortKey = std::move(sortKey);
  items_[size_t(at)].image = image;
  return at;
}

void ListControl::InsertItem(int index, std::u16string text, uint64_t data) {
  // An index out of range is pulled to the nearest end instead of being refused.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, Item{std::move(text), data, false, {}, -1});
  // Keeps the selection on the same item: with row 2 selected, an insertion at 2 moves it to row
  // 3. No selection (-1) is below any index and stays.
  if (sel_ >= index) ++sel_;
}

bool ListControl::DeleteItem(int index) {
  if (index < 0 || index >= Count()) return false;
  items_.erase(items_.begin() + index);
  // Deleting the selected item leaves no selection; deleting one above it shifts the index down
  // with the item.
  if (sel_ == index)
    sel_ = -1;
  else if (sel_ > index)
    --sel_;
  return true;
}

void ListControl::Clear() {
  items_.clear();
  sel_ = -1;
}

const ListControl::Item* ListControl::ItemAt(int index) const {
  return index >= 0 && index < Count() ? &items_[index] : nullptr;
}

ListControl::Item* ListControl::ItemAt(int index) {
  return index >= 0 && index < Count() ? &items_[index] : nullptr;
}

// The comparison is exact, including case, and the first of several equal texts wins.
int ListControl::FindExact(std::u16string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].text == text) return i;
  return -1;
}

// An index of -1 is accepted and means no selection. In a multi-select list the other rows keep
// their marks, so UserSelect clears them itself first.
bool ListControl::SetSelection(int index) {
  if (index < -1 || index >= Count()) return false;
  if (!multiSelect)
    for (auto& it : items_) it.selected = false;
  sel_ = index;
  if (index >= 0) {
    items_[index].selected = true;
    // A combo box shows the chosen item's text in its own field; choosing -1 leaves that text as
    // it was.
    if (Kind() == ControlKind::kComboBox) SetText(items_[index].text);
  }
  return true;
}

std::vector<int> ListControl::Selections() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i)
    if (items_[i].selected) out.push_back(i);
  return out;
}

bool ListControl::UserSelect(int index) {
  if (!IsEnabled() || !IsVisible() || index < 0 || index >= Count()) return false;
  // SetSelection keeps the marks in a multi-select list, but a plain click must leave just the
  // clicked row selected.
  if (multiSelect)
    for (auto& it : items_) it.selected = false;
  SetSelection(index);
  Notify(Code::kSelChange);
  return true;
}

bool ListControl::UserToggle(int index) {
  if (!IsEnabled() || !IsVisible() || !multiSelect || index < 0 || index >= Count()) return false;
  items_[index].selected = !items_[index].selected;
  sel_ = index;
  Notify(Code::kSelChange);
  return true;
}

// The owner gets kSelChange first and kDoubleClicked after it, also when the row was already
// selected.
bool ListControl::UserDoubleClick(int index) {
  if (!UserSelect(index)) return false;
  Notify(Code::kDoubleClicked);
  return true;
}

bool ListControl::UserType(std::u16string text) {
  if (!IsEnabled() || !IsVisible() || !editable) return false;
  SetText(std::move(text));
  // The typed text picks the first item that matches it exactly, or -1 when there is none.
  sel_ = FindExact(Text());
  Notify(Code::kEditChange);
  return true;
}

// At least 1, even for a list lower than one row, so that the paging sums below stay meaningful.
int ListControl::RowsPerPage() const {
  return itemHeight > 0 ? std::max(1, Bounds().Height() / itemHeight) : 1;
}

// Clamped on reading because top_ goes stale when items are removed or the bounds change. With 4
// rows per page and top_ at 6, a list cut from 10 items to 5 reads as top 1.
int ListControl::TopIndex() const { return std::clamp(top_, 0, std::max(0, Count() - RowsPerPage())); }

bool ListControl::ItemRect(int index, Rect& out) const {
  if (index < 0 || index >= Count()) return false;
  // Rows above the page get a negative y and still count as found.
  int y = (index - TopIndex()) * itemHeight;
  out = {0, y, Bounds().Width(), y + itemHeight};
  return true;
}

int ListControl::HitTest(Point p) const {
  if (!ClientRect().Contains(p) || itemHeight <= 0) return -1;
  int row = TopIndex() + p.y / itemHeight;
  // The space below the last item is a miss.
  return row < Count() ? row : -1;
}

bool ListControl::ScrollLines(int lines) {
  int before = TopIndex();
  // Summed in a wider type, since a very large line count would overflow int before the clamp.
  long long want = static_cast<long long>(before) + lines;
  top_ = static_cast<int>(std::clamp<long long>(want, 0, std::max(0, Count() - RowsPerPage())));
  return top_ != before;
}

void ListControl::EnsureVisible(int index) {
  if (index < 0 || index >= Count()) return;
  int top = TopIndex();
  // Scrolls only as far as needed. With top 2 and 4 rows per page, rows 2 to 5 show; index 7
  // scrolls by 7 - 6 + 1 = 2, which makes it the last row shown.
  if (index < top)
    ScrollLines(index - top);
  else if (index >= top + RowsPerPage())
    ScrollLines(index - (top + RowsPerPage()) + 1);
}

void ListControl::OnPointerDown(Point p) {
  pressed_ = false;
  if (!IsEnabled() || !IsVisible()) return;
  int row = HitTest(p);
  if (row < 0) return;
  pressed_ = true;
  pressRow_ = row;
  pressPoint_ = p;
  // A press on a selected row of a multi-select list does not select yet, because that would drop
  // the other marks before they could be dragged together. OnPointerUp does it if no drag came of
  // the press.
  pressOnSelected_ = multiSelect && items_[size_t(row)].selected;
  if (!pressOnSelected_) UserSelect(row);
}

void ListControl::OnPointerMove(Point p) {
  if (!pressed_ || !BeyondDragBox(pressPoint_, p)) return;
  // Cleared before the notification, so that one press starts at most one drag and the later
  // release does not change the selection.
  pressed_ = false;
  dragPoint_ = p;
  // The row is looked up again because the list may have shrunk since the press.
  if (ItemAt(pressRow_)) Notify(Code::kBeginDrag, pressRow_);
}

void ListControl::OnPointerUp(Point p) {
  if (!pressed_) return;
  pressed_ = false;
  if (pressOnSelected_ && ItemAt(pressRow_)) UserSelect(pressRow_);
}

bool BeyondDragBox(Point press, Point now) {
  const Metrics& m = GetMetrics();
  // The box reaches half its size to each side of the press point: with a drag width of 4, a move
  // of 2 is still a click and a move of 3 starts a drag.
  return std::abs(now.x - press.x) > m.dragWidth / 2 || std::abs(now.y - press.y) > m.dragHeight / 2;
}

// --- TreeControl ---

std::vector<int>& TreeControl::SiblingsOf(int parent) {
  // Parent 0 stands for the top level. Another parent must exist, as the result of Get is used
  // without a test; callers check it first.
  if (parent == 0) return roots_;
  return Get(parent)->children;
}

int TreeControl::InsertItem(std::u16string text, int parent, int after, uint64_t data) {
  if (parent != 0 && !Get(parent)) return 0;
  Node n;
  // Clear does not reset the counter, so a handle kept from before it does not name a newer item.
  n.handle = nextHandle_++;
  n.parent = parent;
  n.text = std::move(text);
  n.data = data;
  nodes_.push_back(std::move(n));
  int h = nodes_.back().handle;
  // Fetched only after the node is stored, because adding to nodes_ can move the nodes and the
  // child lists inside them.
  auto& sibs = SiblingsOf(parent);
  if (after == kTreeFirst) {
    sibs.insert(sibs.begin(), h);
    return h;
  }
  auto pos = std::find(sibs.begin(), sibs.end(), after);
  // An `after` that is not among the siblings appends the item at the end.
  sibs.insert(pos == sibs.end() ? sibs.end() : pos + 1, h);
  return h;
}

bool TreeControl::DeleteItem(int handle) {
  Node* n = Get(handle);
  if (!n) return false;
  // Copied because each recursive call removes its handle from this node's own child list.
  std::vector<int> kids = n->children;
  for (int k : kids) DeleteItem(k);
  // Looked up again, since erasing the children shifts the nodes and the earlier pointer may name
  // another one.
  n = Get(handle);
  auto& sibs = SiblingsOf(n->parent);
  sibs.erase(std::remove(sibs.begin(), sibs.end(), handle), sibs.end());
  if (sel_ == handle) sel_ = 0;
  if (dropHighlight_ == handle) dropHighlight_ = 0;
  nodes_.erase(
      std::remove_if(nodes_.begin(), nodes_.end(), [&](const Node& x) { return x.handle == handle; }),
      nodes_.end());
  return true;
}

void TreeControl::Clear() {
  nodes_.clear();
  roots_.clear();
  sel_ = 0;
  dropHighlight_ = 0;
  top_ = hpos_ = 0;
}

const TreeControl::Node* TreeControl::Get(int handle) const {
  for (const auto& n : nodes_)
    if (n.handle == handle) return &n;
  return nullptr;
}

TreeControl::Node* TreeControl::Get(int handle) {
  return const_cast<Node*>(static_cast<const TreeControl*>(this)->Get(handle));
}

// Returns a copy, so a caller may insert or delete items while it walks the result.
std::vector<int> TreeControl::Children(int parent) const {
  if (parent == 0) return roots_;
  const Node* n = Get(parent);
  return n ? n->children : std::vector<int>{};
}

bool TreeControl::Select(int handle) {
  if (handle != 0 && !Get(handle)) return false;
  sel_ = handle;
  return true;
}

// Walks down one level per part: "a/b" finds the top-level item a, then its child b. The first
// sibling with the exact text wins, a trailing slash is ignored, and 0 stands for both an empty
// path and a missing part.
int TreeControl::FindPath(std::u16string_view path) const {
  int current = 0;
  while (!path.empty()) {
    size_t slash = path.find(u'/');
    std::u16string_view part = path.substr(0, slash);
    int found = 0;
    for (int h : Children(current))
      if (Get(h)->text == part) {
        found = h;
        break;
      }
    if (!found) return 0;
    current = found;
    path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
  }
  return current;
}

bool TreeControl::UserSelect(int handle) {
  if (!IsEnabled() || !IsVisible() || !Get(handle)) return false;
  sel_ = handle;
  Notify(Code::kSelChange, handle);
  return true;
}

std::vector<std::pair<const TreeControl::Node*, int>> TreeControl::ShownWithDepth() const {
  // An index by handle, so that the walk need not search nodes_ for each row.
  std::unordered_map<int, const Node*> byHandle;
  for (const Node& n : nodes_) byHandle[n.handle] = &n;
  std::vector<std::pair<const Node*, int>> out;
  std::vector<std::pair<int, int>> stack;
  // Pushed in reverse so that the first sibling is popped first. With an expanded A holding B and
  // C, followed by D, the rows come out as A, B, C, D with depths 0, 1, 1, 0.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back({*it, 0});
  while (!stack.empty()) {
    auto [h, depth] = stack.back();
    stack.pop_back();
    auto found = byHandle.find(h);
    if (found == byHandle.end()) continue;
    const Node* n = found->second;
    out.push_back({n, depth});
    // Children of a collapsed node are not pushed, so their whole branch takes no rows.
    if (n->expanded)
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back({*it, depth + 1});
  }
  return out;
}

std::vector<int> TreeControl::ShownItems() const {
  std::vector<int> out;
  for (const auto& row : ShownWithDepth()) out.push_back(row.first->handle);
  return out;
}

int TreeControl::RowsPerPage() const {
  return itemHeight > 0 ? std::max(1, Bounds().Height() / itemHeight) : 1;
}

int TreeControl::TopIndex() const {
  int shown = static_cast<int>(ShownItems().size());
  return std::clamp(top_, 0, std::max(0, shown - RowsPerPage()));
}

int TreeControl::FirstVisible() const {
  std::vector<int> shown = ShownItems();
  int top = std::clamp(top_, 0, std::max(0, static_cast<int>(shown.size()) - RowsPerPage()));
  return shown.empty() ? 0 : shown[size_t(top)];
}

// The widest row: indent, picture and text.
int TreeControl::ContentWidth() const {
  int widest = 0;
  for (const auto& [node, depth] : ShownWithDepth()) {
    Size text = MeasureText(node->text, 0, kDtSingleLine);
    // A top-level row already has one indent. At depth 1 with an indent of 20 and a text 40 wide,
    // the row takes 2 * 20 + 16 + 3 + 40 = 99.
    widest = std::max(widest, (depth + 1) * indent + 16 + 3 + text.width);
  }
  return widest;
}

int TreeControl::HorzPos() const {
  return std::clamp(hpos_, 0, std::max(0, ContentWidth() - Bounds().Width()));
}

bool TreeControl::ItemRect(int handle, Rect& out) const {
  std::vector<int> shown = ShownItems();
  auto it = std::find(shown.begin(), shown.end(), handle);
  // An item under a collapsed parent has no row and therefore no rectangle; one merely scrolled
  // out of view does have one.
  if (it == shown.end()) return false;
  int y = (static_cast<int>(it - shown.begin()) - TopIndex()) * itemHeight;
  out = {-HorzPos(), y, Bounds().Width(), y + itemHeight};
  return true;
}

int TreeControl::HitTest(Point p) const {
  if (!ClientRect().Contains(p) || itemHeight <= 0) return 0;
  std::vector<int> shown = ShownItems();
  size_t row = static_cast<size_t>(TopIndex() + p.y / itemHeight);
  return row < shown.size() ? shown[row] : 0;
}

bool TreeControl::ScrollLines(int lines) {
  int before = TopIndex();
  int shown = static_cast<int>(ShownItems().size());
  long long want = static_cast<long long>(before) + lines;
  top_ = static_cast<int>(std::clamp<long long>(want, 0, std::max(0, shown - RowsPerPage())));
  return top_ != before;
}

bool TreeControl::ScrollColumns(int columns) {
  int before = HorzPos();
  // The horizontal position is in pixels, so the columns are converted first, in a wider type that
  // does not overflow.
  long long want = static_cast<long long>(before) + static_cast<long long>(columns) * columnWidth;
  hpos_ = static_cast<int>(std::clamp<long long>(want, 0, std::max(0, ContentWidth() - Bounds().Width())));
  return hpos_ != before;
}

void TreeControl::EnsureVisible(int handle) {
  const Node* n = Get(handle);
  if (!n) return;
  // The ancestors are expanded before the rows are listed; otherwise an item in a collapsed branch
  // would have no row to scroll to. The item itself is not expanded.
  for (Node* a = Get(n->parent); a; a = Get(a->parent)) a->expanded = true;
  std::vector<int> shown = ShownItems();
  int row = static_cast<int>(std::find(shown.begin(), shown.end(), handle) - shown.begin());
  int top = TopIndex();
  if (row < top)
    ScrollLines(row - top);
  else if (row >= top + RowsPerPage())
    ScrollLines(row - (top + RowsPerPage()) + 1);
}

bool TreeControl::SetDropHighlight(int handle) {
  // Handle 0 takes the highlight away.
  if (handle != 0 && !Get(handle)) return false;
  dropHighlight_ = handle;
  return true;
}

void TreeControl::OnPointerDown(Point p) {
  pressed_ = false;
  if (!IsEnabled() || !IsVisible()) return;
  int item = HitTest(p);
  if (!item) return;
  pressed_ = true;
  pressItem_ = item;
  pressPoint_ = p;
  // A press on the item already selected sends no kSelChange, but it can still start a drag.
  if (sel_ != item) UserSelect(item);
}

void TreeControl::OnPointerMove(Point p) {
  if (!pressed_ || !BeyondDragBox(pressPoint_, p)) return;
  pressed_ = false;
  dragPoint_ = p;
  // The item may have been deleted since the press, in which case no drag is announced.
  if (Get(pressItem_)) Notify(Code::kBeginDrag, pressItem_);
}

void TreeControl::OnPointerUp(Point) { pressed_ = false; }

bool TreeControl::UserCheck(int handle, int state) {
  Node* n = Get(handle);
  if (!IsEnabled() || !IsVisible() || !checkBoxes || !n) return false;
  n->check = state;
  Notify(Code::kItemCheck, handle);
  return true;
}

// --- GridControl ---

int GridControl::AddRow(uint64_t data) {
  Row r;
  r.data = data;
  // A row gets its cells from the columns present at this moment; columns added later do not widen
  // it, and CellAt returns null for them.
  r.cells.resize(columns.size());
  rows_.push_back(std::move(r));
  return RowCount() - 1;
}

int GridControl::InsertRow(int index, uint64_t data) {
  // An index outside the rows, negative ones included, appends the row, so the returned index can
  // differ from the one asked for.
  if (index < 0 || index >= RowCount()) return AddRow(data);
  Row r;
  r.data = data;
  r.cells.resize(columns.size());
  rows_.insert(rows_.begin() + index, std::move(r));
  return index;
}

GridControl::Row* GridControl::RowAt(int r) { return r >= 0 && r < RowCount() ? &rows_[r] : nullptr; }
const GridControl::Row* GridControl::RowAt(int r) const {
  return r >= 0 && r < RowCount() ? &rows_[r] : nullptr;
}

GridControl::Cell* GridControl::CellAt(int r, int c) {
  Row* row = RowAt(r);
  return row && c >= 0 && c < int(row->cells.size()) ? &row->cells[c] : nullptr;
}

const GridControl::Cell* GridControl::CellAt(int r, int c) const {
  const Row* row = RowAt(r);
  return row && c >= 0 && c < int(row->cells.size()) ? &row->cells[c] : nullptr;
}

bool GridControl::UserSetCell(int row, int col, std::u16string text) {
  Cell* cell = CellAt(row, col);
  if (!IsEnabled() || !IsVisible() || !cell || cell->readOnly || !cell->enabled) return false;
  // A check cell keeps its state as text and takes only "0" or "1".
  if (cell->isCheck && text != u"0" && text != u"1") return false;
  cell->text = std::move(text);
  Notify(Code::kItemChanged, row, col);
  return true;
}

int GridControl::RowHeight() const { return MessageFont().LineHeight() + 4; }

int GridControl::LineOfRow(int row) const {
  int line = 1 + row;  // below the header
  for (int r = 0; r <= row; ++r)
    if (StartsGroup(r)) ++line;
  return line;
}

bool GridControl::CellRect(int row, int col, Rect& out) const {
  if (!CellAt(row, col)) return false;
  const int width = Bounds().Width();
  const int n = static_cast<int>(columns.size());
  // Columns without a positive width share what the fixed ones leave. A width of 200 with column
  // widths {50, 0, 0} gives shares of 75 and edges at 50, 125 and 200. When the fixed columns take
  // all the room, the share is 0.
  int fixed = 0, open = 0;
  for (int c = 0; c < n; ++c) {
    if (c < static_cast<int>(columnWidths.size()) && columnWidths[size_t(c)] > 0)
      fixed += columnWidths[size_t(c)];
    else
      ++open;
  }
  const int share = open ? std::max(0, width - fixed) / open : 0;
  int left = 0, right = 0;
  for (int c = 0; c <= col; ++c) {
    const int w = c < static_cast<int>(columnWidths.size()) && columnWidths[size_t(c)] > 0
                      ? columnWidths[size_t(c)]
                      : share;
    left = right;
    right = left + w;
  }
  const int top = LineOfRow(row) * RowHeight();
  out = {left, top, right, top + RowHeight()};
  return true;
}

bool GridControl::HitTest(Point p, int& row, int& col) const {
  for (int r = 0; r < RowCount(); ++r) {
    const Row* rr = RowAt(r);
    for (int c = 0; c < static_cast<int>(rr->cells.size()); ++c) {
      Rect cell;
      // Asks CellRect for each cell, so hits always agree with the layout; the header and the
      // group headings belong to no cell and give -1 for both.
      if (CellRect(r, c, cell) && cell.Contains(p)) {
        row = r;
        col = c;
        return true;
      }
    }
  }
  row = col = -1;
  return false;
}

// A check cell gives an empty text, as does a missing one, so its "0" or "1" is not shown as a
// value.
std::u16string GridControl::ValueText(int row, int col) const {
  const Cell* cell = CellAt(row, col);
  return cell && !cell->isCheck ? cell->text : std::u16string();
}

void GridControl::ShowTip(int row, int column, std::u16string text, Rect rect) {
  tip_.shown = true;
  tip_.text = std::move(text);
  tip_.rect = rect;
  tip_.row = row;
  tip_.column = column;
}

// --- RangeControl ---

void RangeControl::SetRange(int lo, int hi) {
  // The bounds may come in either order: SetRange(10, 0) gives 0 to 10. std::clamp needs them
  // ordered, and a position of 15 then becomes 10 without a notification.
  min_ = std::min(lo, hi);
  max_ = std::max(lo, hi);
  pos_ = std::clamp(pos_, min_, max_);
}

void RangeControl::SetPos(int pos) { pos_ = std::clamp(pos, min_, max_); }

bool RangeControl::UserSetPos(int pos) {
  // A progress bar shares this class but refuses the user's hand. For a slider, a position out of
  // range is clamped and still reported.
  if (Kind() != ControlKind::kSlider || !IsEnabled() || !IsVisible()) return false;
  SetPos(pos);
  Notify(Code::kPosChange);
  return true;
}

// --- TabControl ---

int TabControl::AddTab(std::u16string text) {
  tabs.push_back(std::move(text));
  // The first tab added becomes the selected one.
  if (sel_ < 0) sel_ = 0;
  return static_cast<int>(tabs.size()) - 1;
}

bool TabControl::SetSelection(int index) {
  // Unlike a list, a tab control does not accept -1 here.
  if (index < 0 || index >= int(tabs.size())) return false;
  sel_ = index;
  return true;
}

bool TabControl::UserSelect(int index) {
  if (!IsEnabled() || !IsVisible() || !SetSelection(index)) return false;
  Notify(Code::kSelChange, index);
  return true;
}

// --- ColorPicker ---

bool ColorPicker::UserPick(uint32_t color) {
  if (!IsEnabled() || !IsVisible()) return false;
  SetColor(color);
  // A pick is reported with the same code as a button click, after the color is stored.
  Notify(Code::kClicked);
  return true;
}

}  // namespace platform::ui
