// The Organize Table of Contents dialog: a tree of sections and slides (the
// course's table of contents) and a list of the slides left out of it,
// loaded from and saved into the presentation's tags.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/DragImage.h"
#include "shared/DDialog.h"
#include "shared/PPTController.h"

namespace course {

enum class TocItemKind { kNone, kRoot, kSection, kTopLevelSlide, kSectionSlide };

// Control and command ids of the dialog.
enum : int {
  kIdTocHelp = 17000,
  kIdTocAdd = 17002,
  kIdTocRemove = 17003,
  kIdTocUp = 17004,
  kIdTocDown = 17005,
  kIdTocRename = 17006,
  kIdTocToToc = 17008,
  kIdTocToList = 17009,
  kIdTocTree = 17011,
  kIdTocOk = 17019,
  kIdTocCancel = 17020,
  kIdTocList = 17022,
  kIdTocProgress = 17054,
  kCmdAddSection = 32774,
  kCmdRemoveSection = 32775,
  kCmdRename = 32776,
  kCmdRemoveSlide = 32778,
  kCmdRemoveAllSections = 32779,
  kCmdExpandAll = 32780,
  kCmdCollapseAll = 32781,
};

// "New Section", or "New Section (n)" when n children of the root already
// hold that text.
std::u16string MakeNewSectionName(const platform::ui::TreeControl& tree, int root);

// "%d-%s" and "%d-%d-%d" of the stored values, and their parts: the
// numbers before the first and second "-" and the text after the first.
std::u16string SectionTagValue(long first, const std::u16string& text);
std::u16string SlideTopicTagValue(long entry, long position, long slideId);
long TocNumberPart(const std::u16string& value, int part);  // part 0, 1 or 2
std::u16string TocTextAfterFirstPart(const std::u16string& value);

// The modeless window that shows how far a save is.
class DTocProgressDialog : public DDialog {
public:
  DTocProgressDialog();
  bool OnInitDialog() override;
  platform::ui::RangeControl* Bar() { return bar_; }

private:
  platform::ui::RangeControl* bar_ = nullptr;
};

class DOrganizeTocDialog : public DDialog {
public:
  // Without a controller the dialog connects to the running PowerPoint.
  DOrganizeTocDialog(std::u16string productName, std::u16string dataFolder,
                     PPTController* controller = nullptr);
  ~DOrganizeTocDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  // Escape ends a drag or a label edit first; only then does it close.
  void OnCancel() override;
  // Return ends a label edit keeping its text; alone it does nothing.
  bool PreTranslateKey(int vk, int modifiers) override;

  // Model, loading and saving.
  void LoadTableOfContents();
  void FillUnassignedList();
  bool ValidateTableOfContents();
  bool ConfirmUnassignedSlides();
  void SaveTableOfContents();

  // Editing.
  int AddSection();
  bool BeginLabelEdit(int item);
  // Ends the edit: the new text, or nothing for a cancelled edit. True when
  // the text was taken.
  bool EndLabelEdit(std::optional<std::u16string> text);
  int EditedItem() const { return editing_; }
  void MoveTocItemBySibling(int item, bool up);
  void AddSelectedSlidesToToc();
  void RemoveFromToc();
  void ReturnSectionSlides(int item);
  void ReturnSlideToList(int item);
  void RemoveSelectedSection(bool askFirst);
  void RemoveAllSections();
  void ExpandAll(bool expand);
  // Drag and drop: a tree item dropped on a tree item (0: none) or on the
  // list, the list's selected rows dropped on a tree item.
  void DropTreeItemOnTree(int dragged, int target);
  void DropTreeItemOnList(int dragged);
  void DropListRowsOnTree(int target);
  // Pointer drags: a drag that begins on a tree item or on list rows holds
  // the capture, marks the tree item under the pointer as the drop target
  // and scrolls the tree every 25 ms while the pointer is near its edges;
  // the release drops through the members above, Escape or a lost capture
  // cancels.
  bool IsDragging() const { return dragging_; }
  int DropTarget() const { return dropTarget_; }
  const platform::ui::DragImage& DragImageShown() const { return dragImage_; }
  void CancelDrag();
  void OnMouseMove(platform::ui::Point client) override;
  void OnLButtonUp(platform::ui::Point client) override;
  void OnTimer(int id) override;
  void OnCaptureChanged() override;
  void GoToTocSlide(long slideId);
  void TreeDoubleClicked(int item);
  void ListDoubleClicked();
  // The popup menu of the item under the pointer (which becomes selected).
  void ShowTreeMenu(int item);
  // Swallowed keys of the tree: Left and Right while Remove is disabled.
  bool TreeKeySwallowed(bool leftOrRight) const;

  TocItemKind KindOf(int item) const;
  int Root() const;
  long DataOf(int item) const;
  bool Unchanged() const { return unchanged_; }
  platform::ui::TreeControl& Tree() { return *tree_; }
  platform::ui::ListControl& List() { return *list_; }
  PPTController& Controller() { return *controller_; }
  const std::u16string& ProductName() const { return productName_; }
  const std::u16string& DataFolder() const { return dataFolder_; }

private:
  void CreateControls();
  void OnMenu(int command, Handler handler);
  void UpdateButtons();
  std::u16string SlideName(long index);
  int InsertSlideItem(int parent, int after, const std::u16string& text, long id);
  int CopySubtree(int item, int parent, int after);
  int MoveItem(int item, int parent, int after);
  int PreviousSibling(int item) const;
  int NextSibling(int item) const;
  int LastChild(int item) const;
  bool ComesBefore(int a, int b) const;
  int Ask(int stringId, uint32_t style);
  void WriteTocName(long index, const std::u16string& text);
  void Changed() { unchanged_ = false; }
  void BeginDrag(platform::ui::Control& source, int item, platform::ui::Point inSource);
  void EndDrag();
  void TrackDropTarget();
  void AutoScroll();
  int TreeItemAt(platform::ui::Point client) const;

  std::u16string productName_, dataFolder_;
  std::unique_ptr<PPTController> ownController_;
  PPTController* controller_ = nullptr;
  platform::ui::TreeControl* tree_ = nullptr;
  platform::ui::ListControl* list_ = nullptr;
  bool unchanged_ = true;
  int editing_ = 0;
  bool dragging_ = false;
  int dragSource_ = 0;  // control id of the tree or the list
  int dragItem_ = 0;    // tree handle or list row
  int dropTarget_ = 0;
  platform::ui::Point pointer_;  // client coordinates
  platform::ui::DragImage dragImage_;
};

}  // namespace course
