/*
 * Captures a tree item or list row as a drag image with its own text and picture index, so nothing
 * points back into the control. Begin must succeed before Enter, Move or Show has any effect, and
 * it leaves the image hidden until Enter places it. End clears the drag state but keeps the
 * contents.
 */
#include "platform/ui/DragImage.h"

#include <algorithm>

#include "platform/ui/Metrics.h"

namespace platform::ui {

namespace {
constexpr int kPictureSize = 16;  // small icons
constexpr int kPictureGap = 3;
}  // namespace

DragImage DragImage::OfTreeItem(const TreeControl& tree, int handle) {
  DragImage d;
  const TreeControl::Node* n = tree.Get(handle);
  if (!n) return d;
  d.empty_ = false;
  d.sourceId_ = tree.Id();
  d.item_ = handle;
  d.text_ = n->text;
  d.picture_ = n->image;
  return d;
}

DragImage DragImage::OfListRow(const ListControl& list, int row) {
  DragImage d;
  const ListControl::Item* it = list.ItemAt(row);
  if (!it) return d;
  d.empty_ = false;
  d.sourceId_ = list.Id();
  d.item_ = row;
  d.text_ = it->text;
  d.picture_ = it->image;
  return d;
}

bool DragImage::Begin(Point hotSpot) {
  if (empty_) return false;
  hotSpot_ = hotSpot;
  dragging_ = true;
  shown_ = false;
  return true;
}

void DragImage::Enter(Point client) {
  if (!dragging_) return;
  pointer_ = client;
  shown_ = true;
}

void DragImage::Move(Point client) {
  if (dragging_) pointer_ = client;
}

void DragImage::Show(bool on) {
  if (dragging_) shown_ = on;
}

void DragImage::End() {
  dragging_ = false;
  shown_ = false;
}

// With a picture, text 30 wide and 13 high, pointer 100,50 and hot spot 5,5, the left is 95, the
// top 45, the right 95 + 16 + 3 + 30 = 144 and the bottom 45 + 16 = 61.
Rect DragImage::Bounds() const {
  Size text = MeasureText(text_, 0, kDtSingleLine);
  int left = pointer_.x - hotSpot_.x, top = pointer_.y - hotSpot_.y;
  int width = (picture_ >= 0 ? kPictureSize + kPictureGap : 0) + text.width;
  return {left, top, left + width, top + std::max(kPictureSize, text.height)};
}

}  // namespace platform::ui
