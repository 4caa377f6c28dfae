/*
 * Builds a two-level tree, topics under the root and slides under topics, from what the controller
 * reports, and flattens it into a list of slide indexes. The position, count and lookup functions
 * all go through that list, which is kept in one static vector for the whole process. It is not
 * tied to a controller, so after a change of slides or presentation a call with refresh set, or
 * ClearSlideOrderCache, has to come first.
 */
#include "shared/TOCItem.h"

#include <cstdlib>

#include "shared/PPTController.h"
#include "shared/PresentationTagTable.h"

namespace {

// Leading decimal digits, as a standard text-to-long conversion reads them.
long ToLong(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    // Stops before narrowing, which could otherwise turn a wide character into a digit. Text
    // without leading digits gives 0.
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtol(a.c_str(), nullptr, 10);
}

std::vector<long>& RememberedOrder() {
  static std::vector<long> order;
  return order;
}

}  // namespace

const TOCItem* TOCItem::GetChild(long key) const {
  auto it = children_.find(key);
  return it == children_.end() ? nullptr : &it->second;
}

TOCItem* TOCItem::GetChild(long key) {
  auto it = children_.find(key);
  return it == children_.end() ? nullptr : &it->second;
}

long TOCItem::GetFirstSlideIndex() const {
  // A flagged topic with a single slide thus answers with that slide's index; an unflagged topic
  // answers with its own, which is 0 in the trees built here.
  const TOCItem* node = this;
  while (node->flag_ && node->children_.size() == 1) node = &node->children_.begin()->second;
  return node->slideIndex_;
}

std::vector<std::u16string> SplitText(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t at = text.find(separator, start);
    if (at == std::u16string::npos) at = text.size();
    pieces.push_back(text.substr(start, at - start));
    // After the last piece this lies beyond the end and stops the loop, which is why a closing
    // separator adds no piece.
    start = at + 1;
  }
  return pieces;
}

std::u16string GetListItem(const std::vector<std::u16string>& list, long index) {
  return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : std::u16string();
}

TOCItem BuildTOC(PPTController& controller) {
  TOCItem root(controller.GetCourseTitle());
  long n = controller.GetSlideCount(), topics = controller.GetTopicCount();
  // Without topics each visible slide becomes a flagged topic holding just itself. The topic's key
  // is the slide index, so hidden slides leave gaps in the keys.
  if (topics < 1) {
    for (long i = 1; i <= n; ++i) {
      if (controller.IsSlideHidden(i)) continue;
      std::u16string name = controller.GetSlideTocName(i);
      TOCItem topic(name);
      topic.SetFlag();
      topic.InsertChild(1, TOCItem(name, i, controller.GetSlideID(i)));
      root.InsertChild(i, std::move(topic));
    }
    return root;
  }
  // Topics must be in the root before the slides are read, because each slide looks its topic up
  // there. An empty property leaves its number unused, and slides that name it are left out.
  for (long m = 1; m <= topics; ++m) {
    std::u16string value = controller.GetCustomProperty(MakeTopicNameTag(m));
    if (value.empty()) continue;
    std::vector<std::u16string> pieces = SplitText(value, u'-');
    TOCItem topic(GetListItem(pieces, 1));
    // "1-Intro" gives a flagged topic named "Intro", "0-Intro" an unflagged one.
    if (ToLong(GetListItem(pieces, 0)) != 0) topic.SetFlag();
    root.InsertChild(m, std::move(topic));
  }
  for (long o = 1; o <= n; ++o) {
    // A tag "2-3-260" puts the slide at position 3 of topic 2, provided its own id is 260. If two
    // slides claim the same position, the later one replaces the earlier.
    std::vector<std::u16string> pieces = SplitText(controller.GetSlideTag(o, 14), u'-');
    long topicNumber = ToLong(GetListItem(pieces, 0)), position = ToLong(GetListItem(pieces, 1));
    long storedId = ToLong(GetListItem(pieces, 2)), id = controller.GetSlideID(o);
    TOCItem* topic = root.GetChild(topicNumber);
    // A slide copied from another keeps the other's tag: its stored id is
    // not its own, and it stays out of the tree.
    if (storedId == id && topic) topic->InsertChild(position, TOCItem(controller.GetSlideTocName(o), o, id));
  }
  return root;
}

std::vector<long> GetSlideOrder(PPTController& controller, bool refresh) {
  std::vector<long>& order = RememberedOrder();
  if (refresh) order.clear();
  // An empty list counts as not remembered, so a presentation without slides is read again on
  // every call.
  if (!order.empty()) return order;
  TOCItem root = BuildTOC(controller);
  // Keys count from 1; a position that reads as 0 or below was never a place.
  for (const auto& [key, topic] : root.Children()) {
    if (key < 1) continue;
    for (const auto& [position, item] : topic.Children())
      if (position >= 1) order.push_back(item.GetFirstSlideIndex());
  }
  // This fallback takes hidden slides too, and it is remembered like an order from the tree.
  if (order.empty())
    for (long i = 1, n = controller.GetSlideCount(); i <= n; ++i) order.push_back(i);
  return order;
}

long GetSlidePosition(PPTController& controller, long slideIndex, bool refresh) {
  std::vector<long> order = GetSlideOrder(controller, refresh);
  // For the order 5, 2, 7 slide 2 is at position 2. GetSlideAtOrderPosition is the inverse.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == slideIndex) return long(i + 1);
  return -1;
}

void ClearSlideOrderCache() { RememberedOrder().clear(); }

long GetSlideAtOrderPosition(PPTController& controller, bool refresh, long position) {
  std::vector<long> order = GetSlideOrder(controller, refresh);
  // The test for values below 1 comes first, so the cast never sees a negative number.
  if (position < 1 || size_t(position) > order.size()) return -1;
  return order[size_t(position - 1)];
}

long GetSlideOrderCount(PPTController& controller, bool refresh) {
  return long(GetSlideOrder(controller, refresh).size());
}

long GetSectionCount(PPTController& controller) { return controller.GetTopicCount(); }

std::u16string GetSlideTocName(PPTController& controller, long slideIndex) {
  return controller.GetSlideTocName(slideIndex);
}
