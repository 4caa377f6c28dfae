#pragma once
// The model's one container: a singly linked list of objects with one
// built-in cursor. The list owns its items: destroying it destroys them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "converter/reader/Object.h"

// A node of a List. It draws an id like every Object. It owns its item
// unless the item was borrowed from another list (List::AddList), and owns
// the rest of its chain: deleting a node on its own deletes the nodes after
// it (one at a time, so a long chain cannot exhaust the stack).
class ListNode : public Object {
public:
  ListNode() = default;
  ListNode(std::unique_ptr<Object> item);
  // A node that only points to an item owned elsewhere.
  static std::unique_ptr<ListNode> Borrowing(Object* item);
  ListNode(const ListNode& other);  // a node without item or chain
  ~ListNode() override;

  Object* GetItem() const { return item_; }
  bool OwnsItem() const { return owns_; }
  ListNode* GetNext() const { return next_.get(); }

  // Forwards to the item.
  void Add(std::unique_ptr<Object> object) override;
  using Object::Import;
  // The item's Import without a log.
  GStream* Import(GStream* stream, List* unknown);

private:
  friend class List;
  Object* item_ = nullptr;
  bool owns_ = false;
  std::unique_ptr<ListNode> next_;
};

// A walk over the items of a List in order, as T (the caller knows the
// items' type). It leaves the list's cursor alone, so walks may nest and a
// const list can be walked.
template <class T>
class ListItems {
public:
  class Iterator {
  public:
    explicit Iterator(const ListNode* node) : node_(node) {}
    T* operator*() const { return static_cast<T*>(node_->GetItem()); }
    Iterator& operator++() {
      node_ = node_->GetNext();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return node_ != other.node_; }

  private:
    const ListNode* node_;
  };

  explicit ListItems(const ListNode* first) : first_(first) {}
  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return Iterator(nullptr); }

private:
  const ListNode* first_;
};

class List {
public:
  List() = default;
  virtual ~List();
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  // Forwards the object to the Add of the item under the cursor; without a
  // cursor the object is destroyed.
  virtual void AddToCursor(std::unique_ptr<Object> object);
  // Imports every item in order (the cursor walks along); returns the last
  // item's result, null for an empty list.
  virtual GStream* Import(GStream* stream, List* unknown, ConversionLog* log);

  int32_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  // Rises with every node added or taken out.
  uint64_t GetChangeCount() const { return changes_; }

  // Appends; the cursor moves to the new node. Returns the item.
  template <class T>
  T* Add(std::unique_ptr<T> item) {
    T* p = item.get();
    Append(std::make_unique<ListNode>(std::move(item)));
    return p;
  }
  // Inserts in front; the cursor moves to the new node.
  template <class T>
  T* AddFirst(std::unique_ptr<T> item) {
    T* p = item.get();
    Prepend(std::make_unique<ListNode>(std::move(item)));
    return p;
  }
  // Inserts in ascending GetId order: in front only when the id is smaller
  // than the first item's, otherwise before the first later node whose id is
  // equal or greater, or at the end. The cursor moves to the new node.
  template <class T>
  T* AddSorted(std::unique_ptr<T> item) {
    T* p = item.get();
    InsertSorted(std::make_unique<ListNode>(std::move(item)));
    return p;
  }
  // Appends unless an item with the same GetId is present; then the new item
  // is destroyed and null is returned.
  template <class T>
  T* AddNoDuplicates(std::unique_ptr<T> item) {
    if (FindObject(item->GetId())) return nullptr;
    return Add(std::move(item));
  }
  // Appends every item of the other list in its order (its cursor moves).
  // The items stay owned by the other list, which must outlive this one or
  // be emptied of them first.
  void AddList(List& other);
  // Appends an item owned elsewhere, which must outlive the list or be
  // taken out first; the cursor moves to it.
  void AddBorrowed(Object* item) { Append(ListNode::Borrowing(item)); }
  // Takes the item out of the list and hands it back; null when the item is
  // not in the list or is only borrowed.
  std::unique_ptr<Object> Take(Object* item);

  // Every item in order as T, without moving the cursor:
  //   for (Slide* s : slides.Items<Slide>()) ...
  template <class T = Object>
  ListItems<T> Items() {
    return ListItems<T>(first_.get());
  }
  template <class T = Object>
  ListItems<const T> Items() const {
    return ListItems<const T>(first_.get());
  }

  // The cursor moves to the first node; null when empty.
  Object* GetFirst();
  // Empty: null. One item: that item, cursor unchanged. Otherwise the cursor
  // moves to the next node, from the last back to the first.
  Object* GetNext();
  Object* GetLast() const;
  Object* GetCursorItem() const { return cursor_ ? cursor_->item_ : nullptr; }
  // The first item whose GetId is the id; the cursor is not moved.
  Object* FindObject(int32_t id) const;

  // "List has <n> elements [" + (with items: "<id>(0x<info word>)" joined by
  // ", ") + "] "
  std::string ToString(bool withItems) const;

private:
  friend class ListIndex;
  void Append(std::unique_ptr<ListNode> node);
  void Prepend(std::unique_ptr<ListNode> node);
  void InsertSorted(std::unique_ptr<ListNode> node);

  int32_t count_ = 0;
  std::unique_ptr<ListNode> first_;
  ListNode* last_ = nullptr;
  ListNode* cursor_ = nullptr;
  uint64_t changes_ = 0;
};

// The items of a list by GetId, for a list that is searched once per item of
// another (the sounds and media entries of the presentation, per shape):
// the item FindObject would give (the first of an id) without walking the
// list each time. Built on the first search and again after the list has
// changed; the items' ids must not change while they are listed.
class ListIndex {
public:
  Object* Find(const List& list, int32_t id) const;

private:
  mutable const List* list_ = nullptr;
  mutable uint64_t changes_ = 0;
  mutable std::unordered_map<int32_t, Object*> items_;
};
