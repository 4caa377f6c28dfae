#pragma once
// The picture that follows the pointer while an item is dragged: the
// dragged tree item's or list row's picture and text, drawn with its hot
// spot under the pointer. Positions are client coordinates of the window
// that runs the drag.

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class DragImage {
public:
  DragImage() = default;
  // The image of a tree item or a list row; an empty image when there is
  // no such item.
  static DragImage OfTreeItem(const TreeControl& tree, int handle);
  static DragImage OfListRow(const ListControl& list, int row);

  bool IsEmpty() const { return empty_; }
  int SourceId() const { return sourceId_; }
  int Item() const { return item_; }  // tree handle or list row
  const std::u16string& Text() const { return text_; }
  int Picture() const { return picture_; }

  // Starts a drag with the hot spot inside the image; Enter shows it at the
  // pointer, Move follows the pointer, Show hides it while the window under
  // it is redrawn (and shows it again); End ends the drag.
  bool Begin(Point hotSpot);
  void Enter(Point client);
  void Move(Point client);
  void Show(bool on);
  void End();
  bool IsDragging() const { return dragging_; }
  bool IsShown() const { return dragging_ && shown_; }
  // Where the image is drawn: the pointer less the hot spot, the size of
  // the picture and the text.
  Rect Bounds() const;

private:
  bool empty_ = true;
  int sourceId_ = 0;
  int item_ = 0;
  std::u16string text_;
  int picture_ = -1;
  Point hotSpot_, pointer_;
  bool dragging_ = false;
  bool shown_ = false;
};

}  // namespace platform::ui
