/*
 * Checks how Object ids are drawn and how List owns, orders, searches and walks its items. The
 * tests fill lists with Probe objects, whose destructor adds to a counter in the test, so a count
 * after a scope ends or a pointer is reset shows who owned what. Ids come from one counter shared
 * by the whole process, so tests that expect exact drawn ids reset it first, while others pass ids
 * to the Probe.
 */
#include <gtest/gtest.h>

#include <vector>

#include "converter/reader/FileElement.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"

namespace {

// A model object that counts its destruction and its imports.
struct Probe : Object {
  // A negative id keeps the one the Object constructor drew, while 0 and up replaces it. The
  // deaths counter is written in the destructor, so it must outlive the probe.
  explicit Probe(int* deaths = nullptr, int32_t id = -1, std::string tag = "")
      : deaths(deaths), tag(std::move(tag)) {
    if (id >= 0) SetId(id);
  }
  ~Probe() override {
    if (deaths) ++*deaths;
  }
  GStream* Import(GStream* s, List*, ConversionLog*) override {
    ++imports;
    return s;
  }
  uint32_t GetInfoWord() const override { return 0xAB; }
  int* deaths;
  std::string tag;
  int imports = 0;
};

std::vector<int32_t> Ids(List& list) {
  std::vector<int32_t> ids;
  for (const Object* o : list.Items()) ids.push_back(o->GetId());
  return ids;
}

std::string Tags(List& list) {
  std::string s;
  for (const Probe* p : list.Items<Probe>()) s += p->tag;
  return s;
}

// The list itself draws no id: a, b and copy take 0 to 2, two items and two nodes take 3 to 6, and
// after gets 7.
TEST(ObjectTest, IdsFollowConstructionAndNodesDrawFromTheSameCounter) {
  Object::ResetIdCounter(0);
  Object a, b;
  EXPECT_EQ(a.GetId(), 0);
  EXPECT_EQ(b.GetId(), 1);
  Object copy(a);  // a copy is a new object
  EXPECT_EQ(copy.GetId(), 2);

  List list;
  list.Add(std::make_unique<Object>());  // item 3, node 4
  list.Add(std::make_unique<Object>());  // item 5, node 6
  Object after;
  EXPECT_EQ(after.GetId(), 7);
  EXPECT_EQ(Object::PeekNextId(), 8);
}

TEST(ObjectTest, BaseOperations) {
  Object::ResetIdCounter(42);
  Object o;
  EXPECT_EQ(o.ToString(), "Object...42");
  std::string text = "Shape";
  o.AppendDescription(text);
  EXPECT_EQ(text, "Shape Object...42");
  // The base class has no copy to offer and returns null, so callers of Clone must check the
  // result.
  EXPECT_EQ(o.Clone(), nullptr);
  o.SetId(7);
  EXPECT_EQ(o.GetId(), 7);
  int deaths = 0;
  o.Add(std::make_unique<Probe>(&deaths));  // nothing keeps it, nothing leaks
  EXPECT_EQ(deaths, 1);
}

TEST(ListTest, OwnsItemsAndHandsThemOutOnTake) {
  int deaths = 0;
  // Declared outside the block so that the taken item outlives the list: two deaths when the list
  // goes, the third on reset.
  std::unique_ptr<Object> kept;
  {
    List list;
    list.Add(std::make_unique<Probe>(&deaths));
    Probe* second = list.Add(std::make_unique<Probe>(&deaths));
    list.Add(std::make_unique<Probe>(&deaths));
    kept = list.Take(second);
    ASSERT_EQ(kept.get(), second);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Take(second), nullptr);  // no longer there
  }
  EXPECT_EQ(deaths, 2);
  kept.reset();
  EXPECT_EQ(deaths, 3);
}

// The list that lends its items must outlive the borrowing one, which holds plain pointers to
// them. Destroying the view raises deaths to 1, and destroying the owner adds its two items.
TEST(ListTest, AddListBorrowsTheOtherListsItems) {
  int deaths = 0;
  auto owner = std::make_unique<List>();
  owner->Add(std::make_unique<Probe>(&deaths, 1));
  owner->Add(std::make_unique<Probe>(&deaths, 2));
  {
    List view;
    view.Add(std::make_unique<Probe>(&deaths, 0));
    view.AddList(*owner);
    EXPECT_EQ(Ids(view), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(view.Take(view.FindObject(1)), nullptr);  // borrowed, not the view's to give
  }
  EXPECT_EQ(deaths, 1);  // only the view's own item
  owner.reset();
  EXPECT_EQ(deaths, 3);
}

TEST(ListTest, ItemsWalkNestsAndLeavesTheCursor) {
  List list;
  Object* a = list.Add(std::make_unique<Probe>());
  Object* b = list.Add(std::make_unique<Probe>());
  // Add left the cursor on b. Moving it to a first lets the check below notice a walk that moves
  // it, and the nested loops likewise need a separate position each.
  list.GetFirst();
  std::vector<std::pair<Object*, Object*>> pairs;
  for (Object* x : list.Items())
    for (Object* y : list.Items()) pairs.emplace_back(x, y);
  EXPECT_EQ(pairs, (std::vector<std::pair<Object*, Object*>>{{a, a}, {a, b}, {b, a}, {b, b}}));
  EXPECT_EQ(list.GetCursorItem(), a);
  const List& view = list;
  int n = 0;
  for (const Object* x : view.Items()) n += x != nullptr;
  EXPECT_EQ(n, 2);
  List empty;
  EXPECT_FALSE(empty.Items().begin() != empty.Items().end());
}

TEST(ListTest, CursorWalk) {
  List empty;
  EXPECT_EQ(empty.GetFirst(), nullptr);
  EXPECT_EQ(empty.GetNext(), nullptr);
  EXPECT_EQ(empty.GetLast(), nullptr);
  EXPECT_EQ(empty.FindObject(0), nullptr);

  List one;
  Object* only = one.Add(std::make_unique<Probe>());
  EXPECT_EQ(one.GetFirst(), only);
  EXPECT_EQ(one.GetNext(), only);
  EXPECT_EQ(one.GetNext(), only);

  List three;
  Object* a = three.Add(std::make_unique<Probe>());
  Object* b = three.Add(std::make_unique<Probe>());
  Object* c = three.Add(std::make_unique<Probe>());
  EXPECT_EQ(three.GetCursorItem(), c);  // Add moves the cursor
  EXPECT_EQ(three.GetFirst(), a);
  EXPECT_EQ(three.GetNext(), b);
  EXPECT_EQ(three.GetNext(), c);
  EXPECT_EQ(three.GetNext(), a);  // wraps to the first
  // GetLast returns c without moving the cursor, which stays on a from the wrapped GetNext; the
  // check after FindObject relies on both calls leaving it alone.
  EXPECT_EQ(three.GetLast(), c);
  EXPECT_EQ(three.FindObject(b->GetId()), b);
  EXPECT_EQ(three.GetCursorItem(), a);  // FindObject leaves the cursor
  Object* front = three.AddFirst(std::make_unique<Probe>());
  EXPECT_EQ(three.GetCursorItem(), front);
  EXPECT_EQ(three.GetFirst(), front);
}

TEST(ListTest, AddSortedOrdersByIdAndPlacesEqualIdsAsSpecified) {
  List list;
  for (int id : {5, 3, 9, 4}) list.AddSorted(std::make_unique<Probe>(nullptr, id));
  EXPECT_EQ(list.GetCursorItem()->GetId(), 4);  // the cursor ends on the new node
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 4, 5, 9}));

  // The tags record where equal ids land, which the ids alone can't show. With 3a, 5b, 5c the
  // first node holds 3, so c stops in front of b and the order is "acb".
  struct Case {
    std::vector<std::pair<int, std::string>> adds;
    std::string order;
  };
  const Case cases[] = {
      // An equal id goes after the first node when that node holds it...
      {{{5, "a"}, {5, "b"}}, "ab"},
      {{{5, "a"}, {7, "b"}, {5, "c"}}, "acb"},
      // ...and before the equal items otherwise.
      {{{3, "a"}, {5, "b"}, {5, "c"}}, "acb"},
      {{{3, "a"}, {5, "b"}, {1, "c"}, {9, "d"}}, "cabd"},
  };
  for (const Case& c : cases) {
    List l;
    for (const auto& [id, tag] : c.adds) l.AddSorted(std::make_unique<Probe>(nullptr, id, tag));
    EXPECT_EQ(Tags(l), c.order);
  }
}

// Ownership passes in even when the add is refused: the second probe with id 4 is destroyed inside
// the call, so a null result means the object is gone.
TEST(ListTest, AddNoDuplicatesDestroysTheDuplicate) {
  int deaths = 0;
  List list;
  EXPECT_NE(list.AddNoDuplicates(std::make_unique<Probe>(&deaths, 4)), nullptr);
  EXPECT_EQ(list.AddNoDuplicates(std::make_unique<Probe>(&deaths, 4)), nullptr);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_NE(list.AddNoDuplicates(std::make_unique<Probe>(&deaths, 5)), nullptr);
  EXPECT_EQ(list.Count(), 2);
}

TEST(ListTest, FindObjectUsesTheClassesOwnId) {
  List files;
  files.Add(std::make_unique<FileElement>("a.swf", "/out/a.swf", 100));
  files.Add(std::make_unique<FileElement>("b.swf", "/out/b.swf", 200));
  auto* found = static_cast<FileElement*>(files.FindObject(200));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "b.swf");
  // GetDuplicate returns a pointer that is null until a name is set, and Clone carries the name
  // over with the path and id.
  EXPECT_EQ(found->GetDuplicate(), nullptr);
  found->SetDuplicate("a.swf");
  auto copy = found->Clone();
  auto* c = static_cast<FileElement*>(copy.get());
  EXPECT_EQ(c->GetPath(), "/out/b.swf");
  EXPECT_EQ(c->GetId(), 200);
  ASSERT_NE(c->GetDuplicate(), nullptr);
  EXPECT_EQ(*c->GetDuplicate(), "a.swf");
}

// Without items the brackets stay but are empty. With them each entry is the id and the info word
// as eight hex digits, so 0xAB prints as 0x000000ab.
TEST(ListTest, ToStringWithAndWithoutItems) {
  List list;
  EXPECT_EQ(list.ToString(true), "List has 0 elements [] ");
  list.Add(std::make_unique<Probe>(nullptr, 12));
  list.Add(std::make_unique<Probe>(nullptr, 34));
  EXPECT_EQ(list.ToString(false), "List has 2 elements [] ");
  EXPECT_EQ(list.ToString(true), "List has 2 elements [12(0x000000ab), 34(0x000000ab)] ");
}

TEST(ListTest, ImportWalksEveryItemWithTheCursor) {
  List list;
  Probe* a = list.Add(std::make_unique<Probe>());
  Probe* b = list.Add(std::make_unique<Probe>());
  list.GetFirst();
  auto* stream = reinterpret_cast<GStream*>(&list);  // only passed through
  EXPECT_EQ(list.Import(stream, nullptr, nullptr), stream);
  EXPECT_EQ(a->imports, 1);
  EXPECT_EQ(b->imports, 1);
  EXPECT_EQ(list.GetCursorItem(), b);
  List empty;
  // An empty list returns null, not the stream it was given.
  EXPECT_EQ(empty.Import(stream, nullptr, nullptr), nullptr);
}

// If each node's destructor destroyed the next one, 300000 nodes would need as many nested calls
// and could exhaust the stack.
TEST(ListTest, LongListsAreDestroyedWithoutDeepRecursion) {
  int deaths = 0;
  {
    List list;
    for (int i = 0; i < 300000; ++i) list.Add(std::make_unique<Probe>(&deaths));
  }
  EXPECT_EQ(deaths, 300000);
}

}  // namespace
