// The course's table of contents, built from the topic properties and the
// slides' topic tags, and the course order of the slides derived from it.
#pragma once

#include <map>
#include <string>
#include <vector>

class PPTController;

class TOCItem {
public:
  TOCItem() = default;
  explicit TOCItem(std::u16string name) : name_(std::move(name)) {}
  TOCItem(std::u16string name, long slideIndex, long slideId)
      : name_(std::move(name)), slideIndex_(slideIndex), slideId_(slideId) {}

  const std::u16string& GetName() const { return name_; }
  long GetSlideIndex() const { return slideIndex_; }
  long GetSlideId() const { return slideId_; }
  bool GetFlag() const { return flag_; }
  void SetFlag() { flag_ = true; }
  // The flag of a topic that is no heading of its own (a hidden section).
  void SetHidden(bool hidden) { flag_ = hidden; }
  size_t GetChildCount() const { return children_.size(); }
  // The child under a key, or null.
  const TOCItem* GetChild(long key) const;
  TOCItem* GetChild(long key);
  // Puts a child under a key, replacing the one there.
  void InsertChild(long key, TOCItem child) { children_[key] = std::move(child); }
  void SetChild(long key, const TOCItem& child) { children_[key] = child; }
  const TOCItem* FindChild(long key) const { return GetChild(key); }
  // Children in ascending key order.
  const std::map<long, TOCItem>& Children() const { return children_; }
  // From this node, while the node is flagged and has exactly one child,
  // step to the child; the slide index of the node reached.
  long GetFirstSlideIndex() const;

private:
  std::u16string name_;
  long slideIndex_ = 0, slideId_ = 0;
  std::map<long, TOCItem> children_;
  bool flag_ = false;
};

// The pieces of a text between separators: two separators in a row give an
// empty piece, a separator at the end no empty last piece, the empty text
// no piece.
std::vector<std::u16string> SplitText(const std::u16string& text, char16_t separator);
// The item at a 0-based index, empty outside the list.
std::u16string GetListItem(const std::vector<std::u16string>& list, long index);

TOCItem BuildTOC(PPTController& controller);
// Slide indexes in course order: every topic in ascending key order and in
// each the slides in ascending key order (keys that skip numbers, as hidden
// slides and unused positions leave, are followed, not dropped); all
// slides in presentation order when the tree places none. The order is
// remembered until a call with refresh set.
std::vector<long> GetSlideOrder(PPTController& controller, bool refresh);
// The 1-based place of a slide in the course order, or -1.
long GetSlidePosition(PPTController& controller, long slideIndex, bool refresh);
// Forgets the remembered order.
void ClearSlideOrderCache();

// The slide index at a 1-based position of the course order; -1 outside it.
long GetSlideAtOrderPosition(PPTController& controller, bool refresh, long position);
long GetSlideOrderCount(PPTController& controller, bool refresh);

// The add-in core's names for the same tree and the same remembered order
// (sections are the topics above).
inline TOCItem BuildTocTree(PPTController& controller) { return BuildTOC(controller); }
inline std::vector<long> GetTocSlideOrder(PPTController& controller, bool rebuild) {
  return GetSlideOrder(controller, rebuild);
}
inline long GetTocPosition(PPTController& controller, long slideIndex, bool rebuild) {
  return GetSlidePosition(controller, slideIndex, rebuild);
}
// The number of sections (_QVCTOPICS_); 0 below 1 or for a non-number.
long GetSectionCount(PPTController& controller);
// The slide's table-of-contents name, else its title.
std::u16string GetSlideTocName(PPTController& controller, long slideIndex);
inline std::u16string ElementOrEmpty(const std::vector<std::u16string>& list, long index) {
  return GetListItem(list, index);
}
