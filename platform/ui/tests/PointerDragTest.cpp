// Tree and report-list geometry, pointer routing from a dialog to its
// controls, the begin-drag notice, the capture notice and the drag image.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Clock.h"
#include "platform/ui/DragImage.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {

// A dialog that keeps every notification it hears.
class RecordingDialog : public Dialog {
public:
  std::vector<Notification> heard;
  bool OnCommand(const Notification& n) override {
    heard.push_back(n);
    return Dialog::OnCommand(n);
  }
  int Count(Code code) const {
    int n = 0;
    for (const auto& h : heard) n += h.code == code;
    return n;
  }
};

// A tree of 16-pixel rows, four rows high: A, B[B1, B2, B3], C, D, E with B
// expanded.
struct TreeFixture {
  TreeControl tree{100};
  int a, b, b1, b2, b3, c, d, e;
  TreeFixture() {
    tree.SetBounds({10, 20, 110, 84});
    a = tree.InsertItem(u"A");
    b = tree.InsertItem(u"B");
    b1 = tree.InsertItem(u"B1", b);
    b2 = tree.InsertItem(u"B2", b);
    b3 = tree.InsertItem(u"B3", b);
    c = tree.InsertItem(u"C");
    d = tree.InsertItem(u"D");
    e = tree.InsertItem(u"E");
    tree.Get(b)->expanded = true;
  }
};

TEST(TreeGeometry, RowsHitTestsAndScrolling) {
  TreeFixture f;
  TreeControl& t = f.tree;
  EXPECT_EQ(t.ShownItems(), (std::vector<int>{f.a, f.b, f.b1, f.b2, f.b3, f.c, f.d, f.e}));
  EXPECT_EQ(t.RowsPerPage(), 4);
  struct Hit {
    Point p;
    int item;
  };
  for (const Hit& h : {Hit{{5, 0}, f.a}, Hit{{99, 15}, f.a}, Hit{{0, 16}, f.b}, Hit{{50, 63}, f.b2},
                       Hit{{50, 64}, 0}, Hit{{-1, 5}, 0}, Hit{{100, 5}, 0}})
    EXPECT_EQ(t.HitTest(h.p), h.item) << h.p.x << "," << h.p.y;

  // Down by two rows; the end stops the scroll at the last full page.
  EXPECT_TRUE(t.ScrollLines(2));
  EXPECT_EQ(t.FirstVisible(), f.b1);
  EXPECT_EQ(t.HitTest({5, 0}), f.b1);
  Rect r;
  ASSERT_TRUE(t.ItemRect(f.a, r));
  EXPECT_EQ(r.top, -32) << "scrolled out above";
  EXPECT_TRUE(t.ScrollLines(100));
  EXPECT_EQ(t.TopIndex(), 4);
  EXPECT_FALSE(t.ScrollLines(1));
  EXPECT_EQ(t.HitTest({5, 63}), f.e);

  // Collapsing B shortens the tree: the position follows.
  t.Get(f.b)->expanded = false;
  EXPECT_EQ(t.TopIndex(), 1);
  EXPECT_FALSE(t.ItemRect(f.b2, r)) << "a hidden child has no row";
  // Making an item visible scrolls just far enough; a hidden one opens its
  // parent first.
  t.ScrollLines(-10);
  t.EnsureVisible(f.e);
  EXPECT_EQ(t.TopIndex(), 1);
  t.EnsureVisible(f.a);
  EXPECT_EQ(t.TopIndex(), 0);
  t.EnsureVisible(f.b3);
  EXPECT_TRUE(t.Get(f.b)->expanded);
  ASSERT_TRUE(t.ItemRect(f.b3, r));
  EXPECT_EQ(r.top, 48);

  // Sideways: only as far as the widest row reaches beyond the width.
  EXPECT_EQ(t.HorzPos(), 0);
  EXPECT_FALSE(t.ScrollColumns(-1));
  t.Get(f.c)->text = std::u16string(60, u'W');
  EXPECT_TRUE(t.ScrollColumns(1));
  EXPECT_EQ(t.HorzPos(), t.columnWidth);
  EXPECT_TRUE(t.ScrollColumns(1000));
  int far = t.HorzPos();
  EXPECT_FALSE(t.ScrollColumns(1));
  t.Get(f.c)->text = u"C";
  EXPECT_EQ(t.HorzPos(), 0) << "nothing left to scroll to";
  EXPECT_GT(far, 0);

  EXPECT_TRUE(t.SetDropHighlight(f.d));
  t.DeleteItem(f.d);
  EXPECT_EQ(t.DropHighlight(), 0) << "a deleted item is no drop target";
}

TEST(ListGeometry, RowsHitTestsAndScrolling) {
  ListControl l(ControlKind::kListBox, 7);
  l.SetBounds({0, 0, 80, 40});  // two full rows
  for (int i = 0; i < 5; ++i) l.AddItem(u"row");
  EXPECT_EQ(l.HitTest({3, 17}), 1);
  EXPECT_EQ(l.HitTest({3, 40}), -1);
  l.EnsureVisible(4);
  EXPECT_EQ(l.TopIndex(), 3);
  EXPECT_EQ(l.HitTest({3, 0}), 3);
  l.DeleteItem(4);
  l.DeleteItem(3);
  EXPECT_EQ(l.TopIndex(), 1) << "fewer rows pull the list back";
  EXPECT_TRUE(l.ScrollLines(-5));
  EXPECT_EQ(l.TopIndex(), 0);
  l.Clear();
  EXPECT_EQ(l.HitTest({3, 3}), -1);
}

class PointerTest : public ::testing::Test {
protected:
  void SetUp() override { UseManualClock(true); }
  void TearDown() override { UseManualClock(false); }
  // A dialog with a tree and a multi-selection list side by side.
  void Make() {
    d_.SetWindowRect({100, 100, 400, 300});
    d_.Create();
    tree_ = &d_.AddTree(100);
    tree_->SetBounds({10, 20, 110, 84});
    for (int i = 0; i < 3; ++i) tree_->InsertItem(u"T");
    list_ = &d_.AddListBox(200);
    list_->multiSelect = true;
    list_->SetBounds({150, 20, 250, 84});
    for (int i = 0; i < 3; ++i) list_->AddItem(u"L");
  }
  bool Mouse(UiStep::Kind k, Point client) { return d_.Apply(UiStep::Mouse(k, d_.ClientToScreen(client))); }
  RecordingDialog d_;
  TreeControl* tree_ = nullptr;
  ListControl* list_ = nullptr;
};

TEST_F(PointerTest, APressSelectsAndAMoveBeyondTheDragBoxBeginsADrag) {
  Make();
  int second = tree_->Children(0)[1];
  ASSERT_TRUE(Mouse(UiStep::Kind::kMouseDown, {20, 20 + 16 + 4}));
  EXPECT_EQ(tree_->Selection(), second);
  Mouse(UiStep::Kind::kMouseMove, {22, 42});  // inside the 4 x 4 box
  EXPECT_EQ(d_.Count(Code::kBeginDrag), 0);
  // Outside the tree now, but the tree took the press and hears the move.
  Mouse(UiStep::Kind::kMouseMove, {140, 42});
  ASSERT_EQ(d_.Count(Code::kBeginDrag), 1);
  EXPECT_EQ(d_.heard.back().id, 100);
  EXPECT_EQ(d_.heard.back().item, second);
  EXPECT_EQ(tree_->DragPoint(), (Point{130, 22}));
  Mouse(UiStep::Kind::kMouseMove, {160, 60});
  EXPECT_EQ(d_.Count(Code::kBeginDrag), 1) << "one notice a press";
  Mouse(UiStep::Kind::kMouseUp, {160, 60});

  // A press on no item, or a click without a move, starts nothing.
  Mouse(UiStep::Kind::kMouseDown, {20, 80});
  Mouse(UiStep::Kind::kMouseMove, {60, 80});
  Mouse(UiStep::Kind::kMouseUp, {60, 80});
  EXPECT_EQ(d_.Count(Code::kBeginDrag), 1);
  tree_->Enable(false);
  Mouse(UiStep::Kind::kMouseDown, {20, 25});
  Mouse(UiStep::Kind::kMouseMove, {60, 25});
  EXPECT_EQ(d_.Count(Code::kBeginDrag), 1) << "a disabled tree takes no press";
}

TEST_F(PointerTest, AListDragKeepsTheSelectionAndAClickSelectsOneRow) {
  Make();
  list_->ItemAt(0)->selected = true;
  list_->ItemAt(2)->selected = true;
  Mouse(UiStep::Kind::kMouseDown, {160, 20 + 32 + 2});  // row 2, selected
  Mouse(UiStep::Kind::kMouseMove, {160, 70});
  ASSERT_EQ(d_.Count(Code::kBeginDrag), 1);
  EXPECT_EQ(d_.heard.back().item, 2);
  EXPECT_EQ(list_->Selections(), (std::vector<int>{0, 2}));
  Mouse(UiStep::Kind::kMouseUp, {160, 70});
  EXPECT_EQ(list_->Selections(), (std::vector<int>{0, 2})) << "the drag keeps every selected row";

  Mouse(UiStep::Kind::kMouseDown, {160, 22});  // row 0, selected: a click
  Mouse(UiStep::Kind::kMouseUp, {160, 22});
  EXPECT_EQ(list_->Selections(), (std::vector<int>{0}));
  Mouse(UiStep::Kind::kMouseDown, {160, 38});  // row 1, not selected
  EXPECT_EQ(list_->Selections(), (std::vector<int>{1}));
  Mouse(UiStep::Kind::kMouseUp, {160, 38});
}

// A window that counts the captures it lost.
class CaptureHolder : public Window {
public:
  int lost = 0;
  void OnCaptureChanged() override { ++lost; }
};

TEST(Capture, TheHolderHearsWhenItLosesTheCapture) {
  CaptureHolder a, b;
  a.SetCapture();
  a.SetCapture();
  EXPECT_EQ(a.lost, 0) << "taking it again loses nothing";
  b.SetCapture();
  EXPECT_EQ(a.lost, 1);
  a.ReleaseCapture();  // not held: nothing happens
  EXPECT_EQ(a.lost, 1);
  EXPECT_TRUE(b.HasCapture());
  b.ReleaseCapture();
  EXPECT_EQ(b.lost, 1);
  EXPECT_EQ(CaptureWindow(), nullptr);
}

TEST(DragImages, FollowThePointerWithTheHotSpotAndHideWhenAsked) {
  TreeFixture f;
  f.tree.Get(f.b1)->image = 2;
  DragImage none = DragImage::OfTreeItem(f.tree, 999);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_FALSE(none.Begin({8, 8}));

  DragImage img = DragImage::OfTreeItem(f.tree, f.b1);
  EXPECT_EQ(img.SourceId(), 100);
  EXPECT_EQ(img.Text(), u"B1");
  EXPECT_EQ(img.Picture(), 2);
  EXPECT_FALSE(img.IsShown());
  ASSERT_TRUE(img.Begin({8, 8}));
  img.Enter({50, 60});
  EXPECT_TRUE(img.IsShown());
  EXPECT_EQ(img.Bounds().left, 42);
  EXPECT_EQ(img.Bounds().top, 52);
  img.Show(false);
  img.Move({70, 90});
  EXPECT_FALSE(img.IsShown());
  img.Show(true);
  EXPECT_EQ(img.Bounds().left, 62);
  EXPECT_EQ(img.Bounds().top, 82);
  img.End();
  EXPECT_FALSE(img.IsShown());
  img.Show(true);
  EXPECT_FALSE(img.IsShown()) << "an ended drag shows nothing";

  ListControl l(ControlKind::kListBox, 7);
  l.AddItem(u"row");
  EXPECT_EQ(DragImage::OfListRow(l, 0).Text(), u"row");
  EXPECT_TRUE(DragImage::OfListRow(l, 1).IsEmpty());
}

}  // namespace
