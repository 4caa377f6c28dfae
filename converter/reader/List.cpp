/*
 * Keeps model objects in a singly linked chain in which each node owns its successor, while last_
 * and cursor_ are plain pointers into that chain. Append, Prepend and InsertSorted bring nodes in
 * and Take removes them. Each change raises changes_, which ListIndex compares to tell whether its
 * map still matches the list. Lookup walks, imports and insertions share the one cursor, so an
 * insertion between two GetNext calls changes where the walk goes on.
 */
#include "converter/reader/List.h"

#include <cstdio>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"

ListNode::ListNode(std::unique_ptr<Object> item) : item_(item.release()), owns_(true) {}

std::unique_ptr<ListNode> ListNode::Borrowing(Object* item) {
  auto node = std::make_unique<ListNode>();
  node->item_ = item;
  node->owns_ = false;
  return node;
}

// Item, ownership and chain keep their defaults, so two nodes never own the same item.
ListNode::ListNode(const ListNode& other) : Object(other) {}

ListNode::~ListNode() {
  if (owns_) delete item_;
  // Unlink the chain node by node instead of recursing through it.
  std::unique_ptr<ListNode> rest = std::move(next_);
  while (rest) rest = std::move(rest->next_);
}

void ListNode::Add(std::unique_ptr<Object> object) {
  if (item_) item_->Add(std::move(object));
}

GStream* ListNode::Import(GStream* stream, List* unknown) {
  return item_ ? item_->Import(stream, unknown, nullptr) : stream;
}

// The move empties the old node's next_ before that node is deleted, so each pass destroys just
// one node.
List::~List() {
  while (first_) first_ = std::move(first_->next_);
  last_ = cursor_ = nullptr;
}

void List::AddToCursor(std::unique_ptr<Object> object) {
  Guarded("List::Add", [&] {
    if (cursor_ && cursor_->item_) cursor_->item_->Add(std::move(object));
  });
}

GStream* List::Import(GStream* stream, List* unknown, ConversionLog* log) {
  return Guarded("List::Import", [&]() -> GStream* {
    if (log && log->IsLevelOn(2)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Importing the list of %d items.", count_);
      log->Debug(buf, 2);
    }
    GStream* result = nullptr;
    for (ListNode* n = first_.get(); n; n = n->next_.get()) {
      // Set before the item's Import, so that an AddToCursor made during it reaches this item.
      cursor_ = n;
      // Each item gets the same incoming stream, not the previous item's result. A last node
      // without an item makes the whole result null.
      result = n->item_ ? n->item_->Import(stream, unknown, log) : nullptr;
    }
    return result;
  });
}

void List::Append(std::unique_ptr<ListNode> node) {
  ListNode* raw = node.get();
  if (last_)
    last_->next_ = std::move(node);
  else
    first_ = std::move(node);
  last_ = cursor_ = raw;
  ++count_;
  ++changes_;
}

void List::Prepend(std::unique_ptr<ListNode> node) {
  ListNode* raw = node.get();
  node->next_ = std::move(first_);
  first_ = std::move(node);
  // In an empty list the new node is also the last one; otherwise the tail stays as it is.
  if (!last_) last_ = raw;
  cursor_ = raw;
  ++count_;
  ++changes_;
}

void List::InsertSorted(std::unique_ptr<ListNode> node) {
  Guarded("List::AddSorted", [&] {
    // Ids are read without a null check here, so the new node and the listed ones must all carry
    // an item.
    const int32_t k = node->item_->GetId();
    if (!first_) return Append(std::move(node));
    if (k < first_->item_->GetId()) return Prepend(std::move(node));
    // With ids 3, 5, 9 a new 5 stops the walk at 3 and lands before the old 5. A new 3 is not
    // smaller than the first id, so it lands behind the old 3.
    ListNode* cur = first_.get();
    while (cur->next_ && cur->next_->item_->GetId() < k) cur = cur->next_.get();
    if (!cur->next_) return Append(std::move(node));
    ListNode* raw = node.get();
    node->next_ = std::move(cur->next_);
    cur->next_ = std::move(node);
    cursor_ = raw;
    ++count_;
    ++changes_;
  });
}

void List::AddList(List& other) {
  Guarded("List::AddList", [&] {
    if (&other == this) return;
    // The count bounds the loop because GetNext wraps to the first item at the end instead of
    // returning null.
    int32_t n = other.Count();
    Object* item = other.GetFirst();
    for (int32_t i = 0; i < n; ++i) {
      Append(ListNode::Borrowing(item));
      item = other.GetNext();
    }
  });
}

std::unique_ptr<Object> List::Take(Object* item) {
  ListNode* prev = nullptr;
  for (ListNode* n = first_.get(); n; prev = n, n = n->next_.get()) {
    if (n->item_ != item) continue;
    if (!n->owns_) return nullptr;
    // The owning pointer to the node is either the predecessor's next_ or first_. The rest of the
    // chain is moved into it before the node dies, or the followers would die too.
    std::unique_ptr<ListNode>& link = prev ? prev->next_ : first_;
    std::unique_ptr<ListNode> node = std::move(link);
    link = std::move(node->next_);
    if (last_ == n) last_ = prev;
    // Stepping back lets the next GetNext continue with the item after the one taken.
    if (cursor_ == n) cursor_ = prev;
    --count_;
    ++changes_;
    // The caller owns the item from here on, so the node's destructor must not delete it.
    node->owns_ = false;
    node->item_ = nullptr;
    return std::unique_ptr<Object>(item);
  }
  return nullptr;
}

Object* List::GetFirst() {
  cursor_ = first_.get();
  return cursor_ ? cursor_->item_ : nullptr;
}

Object* List::GetNext() {
  if (!first_) return nullptr;
  if (count_ == 1) return first_->item_;
  cursor_ = (cursor_ && cursor_->next_) ? cursor_->next_.get() : first_.get();
  return cursor_->item_;
}

Object* List::GetLast() const { return last_ ? last_->item_ : nullptr; }

Object* List::FindObject(int32_t id) const {
  return Guarded("List::FindObject", [&]() -> Object* {
    for (ListNode* n = first_.get(); n; n = n->next_.get())
      if (n->item_ && n->item_->GetId() == id) return n->item_;
    return nullptr;
  });
}

std::string List::ToString(bool withItems) const {
  std::string s = "List has " + std::to_string(count_) + " elements [";
  if (withItems) {
    for (ListNode* n = first_.get(); n; n = n->next_.get()) {
      if (n != first_.get()) s += ", ";
      char buf[32];
      uint32_t info = n->item_ ? n->item_->GetInfoWord() : 0;
      std::snprintf(buf, sizeof buf, "(0x%08x)", info);
      s += std::to_string(n->item_ ? n->item_->GetId() : 0) + buf;
    }
  }
  return s + "] ";
}

Object* ListIndex::Find(const List& list, int32_t id) const {
  if (list_ != &list || changes_ != list.GetChangeCount()) {
    items_.clear();
    // emplace leaves an existing entry alone, so of two items with id 7 the earlier one is found,
    // as in FindObject.
    for (const ListNode* n = list.first_.get(); n; n = n->GetNext())
      if (Object* item = n->GetItem()) items_.emplace(item->GetId(), item);
    list_ = &list;
    changes_ = list.GetChangeCount();
  }
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}
