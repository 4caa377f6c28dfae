// The Organize Table of Contents dialog over the stand-in: what it stores,
// what it reads back, the questions and refusals around OK, and the
// editing commands on the tree and the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "course/CourseStrings.h"
#include "course/DOrganizeTocDialog.h"
#include "powerpoint/PowerPoint.h"
#include "shared/TOCItem.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using course::DOrganizeTocDialog;
using course::TocItemKind;

namespace {

// Fixture with one application and one controller per test. Tests change a dialog through its
// members, commands or mouse steps, then compare short texts for the tree and the list. Dialogs
// opened one after another share the controller, so a later one reads what an earlier one stored.
class TocTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "toc" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // An open presentation with n slides titled "S1".."Sn".
  std::shared_ptr<pp::Presentation> Titled(int n) {
    auto p = app_->Add(true);
    for (int i = 1; i <= n; ++i) {
      auto s = p->AddSlide(i, 1);
      auto t = s->AddShape(pp::kPlaceholder, u"Title");
      t->isTitle = true;
      t->text = u"S" + Utf8ToWide(std::to_string(i));
    }
    return p;
  }
  // A new dialog starts from what is stored in the presentation. Opening another after OK
  // therefore tests reading back, and opening one without an OK before it gives the earlier state
  // again.
  std::unique_ptr<DOrganizeTocDialog> Open() {
    auto d = std::make_unique<DOrganizeTocDialog>(u"Product", u"/data", &c_);
    d->Create();
    return d;
  }
  // Texts of the list rows, in order.
  static std::vector<std::u16string> Rows(DOrganizeTocDialog& d) {
    std::vector<std::u16string> out;
    for (int i = 0; i < d.List().Count(); ++i) out.push_back(d.List().ItemAt(i)->text);
    return out;
  }
  // The tree below the root as "text" and "text[child,child]".
  static std::u16string Shape(DOrganizeTocDialog& d) {
    std::u16string out;
    for (int c : d.Tree().Children(d.Root())) {
      if (!out.empty()) out += u"|";
      out += d.Tree().Get(c)->text;
      auto kids = d.Tree().Children(c);
      if (d.KindOf(c) == TocItemKind::kSection) {
        out += u"[";
        for (size_t i = 0; i < kids.size(); ++i) out += (i ? u"," : u"") + d.Tree().Get(kids[i])->text;
        out += u"]";
      }
    }
    return out;
  }
  // Sets the selection flag of all rows, so an earlier selection does not leak into the next step.
  // The texts must match the whole row, number included; one that matches no row is ignored and
  // selects nothing.
  static void SelectRows(DOrganizeTocDialog& d, std::vector<std::u16string> texts) {
    for (int i = 0; i < d.List().Count(); ++i) {
      bool on = std::find(texts.begin(), texts.end(), d.List().ItemAt(i)->text) != texts.end();
      d.List().ItemAt(i)->selected = on;
    }
  }
  // The path starts below the root, as in "A/S1". It uses the current texts, so after a rename or
  // a move an item must be looked up by its new name or place.
  int Item(DOrganizeTocDialog& d, std::u16string path) {
    return d.Tree().FindPath(RootText(d) + u"/" + path);
  }
  static std::u16string RootText(DOrganizeTocDialog& d) { return d.Tree().Get(d.Root())->text; }
  // Every text a message box showed, joined.
  std::u16string Shown() {
    std::u16string all;
    for (const auto& s : Script().snapshots)
      for (const auto& [id, text] : s.texts) all += text + u"\n";
    return all;
  }
  std::u16string Custom(const std::shared_ptr<pp::Presentation>& p, const std::u16string& name) {
    for (auto& prop : p->CustomProperties())
      if (prop.name == name) return prop.value.TextValue();
    return u"<none>";
  }

  // Builds: Intro[S2,S1] | S3 | Quiz[S5], leaving S4 unassigned.
  void BuildExample(DOrganizeTocDialog& d) {
    d.AddSection();
    ASSERT_TRUE(d.EndLabelEdit(u"Intro"));
    // The section just named is still the selection, so the slide goes into it.
    SelectRows(d, {u"2. S2"});
    d.AddSelectedSlidesToToc();
    SelectRows(d, {u"1. S1"});
    // The selected slide decides the place: S1 lands directly after S2, which puts the section out
    // of slide order on purpose for the checks on stored positions.
    d.Tree().Select(Item(d, u"Intro/S2"));
    d.AddSelectedSlidesToToc();
    d.Tree().Select(d.Root());
    SelectRows(d, {u"3. S3"});
    d.AddSelectedSlidesToToc();
    // With S3 selected the new section is added at the top level after it, not inside Intro.
    d.Tree().Select(Item(d, u"S3"));
    d.AddSection();
    ASSERT_TRUE(d.EndLabelEdit(u"Quiz"));
    SelectRows(d, {u"5. S5"});
    d.AddSelectedSlidesToToc();
    ASSERT_EQ(Shape(d), u"Intro[S2,S1]|S3|Quiz[S5]");
    ASSERT_EQ(Rows(d), std::vector<std::u16string>{u"4. S4"});
  }

  // Builds A[S1,S2] | S3 | B[S4] | S5 with every section open.
  void BuildTwoSections(DOrganizeTocDialog& d) {
    int a = d.AddSection();
    d.EndLabelEdit(u"A");
    d.Tree().Select(a);
    SelectRows(d, {u"1. S1", u"2. S2"});
    d.AddSelectedSlidesToToc();
    d.Tree().Select(d.Root());
    SelectRows(d, {u"3. S3"});
    d.AddSelectedSlidesToToc();
    int b = d.AddSection();
    d.EndLabelEdit(u"B");
    d.Tree().Select(b);
    SelectRows(d, {u"4. S4"});
    d.AddSelectedSlidesToToc();
    d.Tree().Select(d.Root());
    SelectRows(d, {u"5. S5"});
    d.AddSelectedSlidesToToc();
    // The section slides need visible rows, or AtItem would have no rectangle to point at for
    // items such as "A/S1".
    d.SendCommand(course::kCmdExpandAll, ui::Code::kMenu);
    ASSERT_EQ(Shape(d), u"A[S1,S2]|S3|B[S4]|S5");
  }
  // Client points: the middle of a tree item's row, of a list row, and a
  // point at (x, y) of the tree.
  static ui::Point AtItem(DOrganizeTocDialog& d, int item) {
    ui::Rect r;
    EXPECT_TRUE(d.Tree().ItemRect(item, r));
    ui::Rect b = d.Tree().Bounds();
    return {b.left + 40, b.top + (r.top + r.bottom) / 2};
  }
  static ui::Point AtRow(DOrganizeTocDialog& d, int row) {
    ui::Rect r;
    EXPECT_TRUE(d.List().ItemRect(row, r));
    ui::Rect b = d.List().Bounds();
    return {b.left + 40, b.top + (r.top + r.bottom) / 2};
  }
  static ui::Point InTree(DOrganizeTocDialog& d, int x, int y) {
    return {d.Tree().Bounds().left + x, d.Tree().Bounds().top + y};
  }
  // The test points are relative to the dialog, while a mouse step carries screen coordinates,
  // hence the conversion.
  static bool Mouse(DOrganizeTocDialog& d, ui::UiStep::Kind k, ui::Point client) {
    return d.Apply(ui::UiStep::Mouse(k, d.ClientToScreen(client)));
  }
  // Presses at `from`, moves beyond the drag box and on to `to`.
  static void DragTo(DOrganizeTocDialog& d, ui::Point from, ui::Point to) {
    Mouse(d, ui::UiStep::Kind::kMouseDown, from);
    Mouse(d, ui::UiStep::Kind::kMouseMove, {from.x + 6, from.y});
    Mouse(d, ui::UiStep::Kind::kMouseMove, to);
  }

  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  // Built from app_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  PPTController c_{app_};
  fs::path dir_;
};

TEST_F(TocTest, WithoutAPresentationTheDialogRefusesToOpen) {
  // Answers are queued before the call that shows the box, because the box is answered while that
  // call is still running.
  Script().Then(ui::UiStep::Click(ui::kIdOk));
  DOrganizeTocDialog d(u"", u"", &c_);
  EXPECT_EQ(d.DoModal(), ui::kIdCancel);
  EXPECT_NE(Shown().find(u"Please load a presentation first."), std::u16string::npos);
  ExpectScriptUsedUp();
}

TEST_F(TocTest, NoStructureOpensWithEverySlideUnassignedAndOkWritesNothing) {
  auto p = Titled(3);
  auto d = Open();
  EXPECT_EQ(Shape(*d), u"");
  EXPECT_EQ(d->Tree().Get(d->Root())->image, course::kPictureRoot);
  EXPECT_EQ(d->smallIcon, 17001) << "the window's icon";
  EXPECT_EQ(Rows(*d), (std::vector<std::u16string>{u"1. S1", u"2. S2", u"3. S3"}));
  // Leading zeros make text order agree with number order: "00000002" sorts before "00000010",
  // while a plain "2" would sort after "10".
  EXPECT_EQ(d->List().ItemAt(0)->sortKey, u"00000001");
  // No answer is queued here: with an empty tree OK closes without asking about the three
  // unassigned slides.
  d->SendCommand(course::kIdTocOk);
  EXPECT_TRUE(d->IsEnded());
  EXPECT_TRUE(p->CustomProperties().empty());
  for (auto& s : p->Slides()) EXPECT_EQ(s->GetTags().Count(), 0u);
  ExpectScriptUsedUp();
}

TEST_F(TocTest, TheExampleIsStoredExactlyAndReopensAsTheSameTree) {
  auto p = Titled(5);
  // A stored name takes precedence over the title, so the row reads "Old name" although the
  // slide's title is S3.
  p->Slides()[2]->GetTags().Set(u"_QVSLTOCNAME_", u"Old name");
  auto d = Open();
  ASSERT_EQ(Shape(*d), u"");
  ASSERT_EQ(d->List().ItemAt(2)->text, u"3. Old name");
  // Named back to its title: the stored name differs, so the title is stored.
  d->Tree().Select(d->Root());
  SelectRows(*d, {u"3. Old name"});
  d->AddSelectedSlidesToToc();
  ASSERT_TRUE(d->BeginLabelEdit(Item(*d, u"Old name")));
  // From here on the item is found under its new text; a lookup of "Old name" would no longer
  // match.
  ASSERT_TRUE(d->EndLabelEdit(u"S3"));
  d->ReturnSlideToList(Item(*d, u"S3"));
  EXPECT_EQ(d->List().ItemAt(2)->text, u"3. S3") << "a slide keeps the name the tree gave it";
  BuildExample(*d);

  // One slide of five is left out: the question says "There is"; No keeps the dialog open.
  Script().Then(ui::UiStep::Click(ui::kIdNo)).Then(ui::UiStep::Click(ui::kIdYes));
  d->SendCommand(course::kIdTocOk);
  EXPECT_FALSE(d->IsEnded());
  EXPECT_TRUE(p->CustomProperties().empty()) << "nothing before the author agrees";
  EXPECT_NE(Shown().find(u"There is 1 unassigned slide."), std::u16string::npos);
  d->SendCommand(course::kIdTocOk);
  EXPECT_TRUE(d->IsEnded());
  ExpectScriptUsedUp();

  // Takes the slide number counted from 1, while Slides() is indexed from 0; tag below does the
  // same.
  auto id = [&](int i) { return Utf8ToWide(std::to_string(p->Slides()[size_t(i - 1)]->SlideId())); };
  EXPECT_EQ(Custom(p, u"_QVCTOPICS_"), u"3");
  EXPECT_EQ(Custom(p, u"_QVCTOPNAME_1"), u"0-Intro");
  // The leading number tells the two kinds of entry apart: 0 for a section, the slide's own id for
  // a top-level slide.
  EXPECT_EQ(Custom(p, u"_QVCTOPNAME_2"), id(3) + u"-S3");
  EXPECT_EQ(Custom(p, u"_QVCTOPNAME_3"), u"0-Quiz");
  auto tag = [&](int i, const char16_t* name) { return p->Slides()[size_t(i - 1)]->GetTags().Get(name); };
  EXPECT_EQ(tag(2, u"_QVSLTOPIC_"), u"1-1-" + id(2));
  EXPECT_EQ(tag(1, u"_QVSLTOPIC_"), u"1-2-" + id(1));
  // A top-level slide is an entry of its own, the second here, and stands at position 1 in it.
  EXPECT_EQ(tag(3, u"_QVSLTOPIC_"), u"2-1-" + id(3));
  EXPECT_EQ(tag(5, u"_QVSLTOPIC_"), u"3-1-" + id(5));
  EXPECT_EQ(tag(4, u"_QVSLTOPIC_"), u"");
  EXPECT_EQ(tag(3, u"_QVSLTOCNAME_"), u"S3") << "a stored name that differs is replaced";
  EXPECT_EQ(tag(1, u"_QVSLTOCNAME_"), u"") << "a name equal to the title is not stored";

  auto again = Open();
  // S2 before S1 shows that the order is rebuilt from the stored positions and not from the order
  // of the slides.
  EXPECT_EQ(Shape(*again), u"Intro[S2,S1]|S3|Quiz[S5]");
  EXPECT_EQ(Rows(*again), std::vector<std::u16string>{u"4. S4"});
  EXPECT_EQ(GetSlideOrder(c_, true), (std::vector<long>{2, 1, 3, 5}));
}

TEST_F(TocTest, ADuplicatedSlideComesBackUnassignedAndAShorterSaveDropsOldEntries) {
  auto p = Titled(6);
  auto d = Open();
  // Five top-level entries.
  for (int i = 0; i < 5; ++i) {
    d->Tree().Select(d->Root());
    d->List().ItemAt(0)->selected = true;
    for (int r = 1; r < d->List().Count(); ++r) d->List().ItemAt(r)->selected = false;
    d->AddSelectedSlidesToToc();
  }
  Script().Then(ui::UiStep::Click(ui::kIdYes));
  d->SendCommand(course::kIdTocOk);
  ASSERT_EQ(Custom(p, u"_QVCTOPNAME_5"), Utf8ToWide(std::to_string(p->Slides()[4]->SlideId())) + u"-S5");

  // A copy of slide 2 keeps its stored entry under a new id.
  auto copy = p->AddSlide(7, 1);
  // The copied value ends in the id of slide 2, which is not the id of the new slide. That
  // mismatch sends the copy to the list, while slide 2 keeps its place in the tree.
  copy->GetTags().Set(u"_QVSLTOPIC_", p->Slides()[1]->GetTags().Get(u"_QVSLTOPIC_"));
  auto reopened = Open();
  EXPECT_EQ(Shape(*reopened), u"S1|S2|S3|S4|S5");
  // The new slide has no title shape, so its row falls back to "Slide 7".
  EXPECT_EQ(Rows(*reopened), (std::vector<std::u16string>{u"6. S6", u"7. Slide 7"}));

  // Down to two entries: entries 3 to 5 go.
  for (const char16_t* gone : {u"S3", u"S4", u"S5"}) reopened->ReturnSlideToList(Item(*reopened, gone));
  Script().Then(ui::UiStep::Click(ui::kIdYes));
  reopened->SendCommand(course::kIdTocOk);
  ExpectScriptUsedUp();
  EXPECT_EQ(Custom(p, u"_QVCTOPICS_"), u"2");
  for (const char16_t* gone : {u"_QVCTOPNAME_3", u"_QVCTOPNAME_4", u"_QVCTOPNAME_5"})
    EXPECT_EQ(Custom(p, gone), u"<none>") << WideToUtf8(gone);
  EXPECT_EQ(p->Slides()[2]->GetTags().Get(u"_QVSLTOPIC_"), u"");
}

TEST_F(TocTest, AnEmptySectionBlocksOk) {
  auto p = Titled(2);
  auto d = Open();
  d->AddSection();
  d->EndLabelEdit(u"Empty");
  // Both slides are unassigned too, yet one answer is enough: the empty section stops OK without
  // the question about unassigned slides.
  Script().Then(ui::UiStep::Click(ui::kIdOk));
  d->SendCommand(course::kIdTocOk);
  EXPECT_FALSE(d->IsEnded());
  EXPECT_NE(
      Shown().find(u"Section 'Empty' doesn't have any slides assigned to it. Please add at least one slide "
                   u"to this section or remove it."),
      std::u16string::npos);
  EXPECT_TRUE(p->CustomProperties().empty());
  ExpectScriptUsedUp();
}

// One of ten slides is placed, which leaves 9 and calls for the plural wording; the case of a
// single slide is tested with the stored example.
TEST_F(TocTest, ManyUnassignedSlidesAreCountedInTheQuestion) {
  Titled(10);
  auto d = Open();
  d->Tree().Select(d->Root());
  SelectRows(*d, {u"1. S1"});
  d->AddSelectedSlidesToToc();
  Script().Then(ui::UiStep::Click(ui::kIdNo));
  d->SendCommand(course::kIdTocOk);
  EXPECT_NE(Shown().find(u"There are 9 unassigned slides. They will not appear"), std::u16string::npos);
  EXPECT_FALSE(d->IsEnded());
  ExpectScriptUsedUp();
}

TEST_F(TocTest, NewSectionNamesCountTheSectionsHoldingTheText) {
  Titled(1);
  auto d = Open();
  const std::u16string expected[] = {u"New Section", u"New Section (1)", u"New Section (2)",
                                     u"New Section (3)"};
  // The number is the count of sections already holding the text. Before the third pass these are
  // "New Section" and "New Section (1)", so the count is 2 and the name is "New Section (2)".
  for (const auto& name : expected) {
    d->Tree().Select(d->Root());
    int h = d->AddSection();
    EXPECT_EQ(d->Tree().Get(h)->text, name);
    EXPECT_EQ(d->EditedItem(), h) << "editing starts on the new section";
    // Ending the edit without a text keeps the generated name, which the next pass then counts.
    d->EndLabelEdit(std::nullopt);
  }
  EXPECT_FALSE(d->Unchanged());
}

TEST_F(TocTest, RenameRules) {
  Titled(2);
  auto d = Open();
  EXPECT_FALSE(d->BeginLabelEdit(d->Root())) << "the root cannot be renamed";
  int a = d->AddSection();
  d->EndLabelEdit(u"A");
  int b = d->AddSection();
  d->EndLabelEdit(u"B");

  // One answer for the whole test up to its end: the duplicate name shows a box, while the other
  // edits must pass without one.
  Script().Then(ui::UiStep::Click(ui::kIdOk));
  d->BeginLabelEdit(b);
  EXPECT_FALSE(d->EndLabelEdit(u"A"));
  EXPECT_EQ(d->Tree().Get(b)->text, u"B");
  EXPECT_NE(Shown().find(u"A section with the same name already exists."), std::u16string::npos);
  d->BeginLabelEdit(a);
  // The check for duplicates leaves out the item being edited; otherwise confirming an unchanged
  // name would be refused.
  EXPECT_TRUE(d->EndLabelEdit(u"A")) << "its own name";
  d->BeginLabelEdit(a);
  // No text means the edit was cancelled: the call returns false and the name stays.
  EXPECT_FALSE(d->EndLabelEdit(std::nullopt));
  EXPECT_EQ(d->Tree().Get(a)->text, u"A");

  d->Tree().Select(a);
  SelectRows(*d, {u"2. S2"});
  d->AddSelectedSlidesToToc();
  int slide = Item(*d, u"A/S2");
  // An empty text and "No title" both bring back the slide's title. Renaming to "Mine" first makes
  // the return to S2 visible, since the item would otherwise show S2 all along.
  for (const char16_t* blank : {u"", u"No title"}) {
    d->BeginLabelEdit(slide);
    d->EndLabelEdit(u"Mine");
    d->BeginLabelEdit(slide);
    d->EndLabelEdit(blank);
    EXPECT_EQ(d->Tree().Get(slide)->text, u"S2") << "the title comes back";
  }
  ExpectScriptUsedUp();
}

TEST_F(TocTest, MovesBySiblingCarryChildrenAndStopAtTheEnds) {
  Titled(3);
  auto d = Open();
  int a = d->AddSection();
  d->EndLabelEdit(u"A");
  SelectRows(*d, {u"1. S1", u"2. S2"});
  d->Tree().Select(a);
  d->AddSelectedSlidesToToc();
  d->Tree().Select(d->Root());
  SelectRows(*d, {u"3. S3"});
  d->AddSelectedSlidesToToc();
  ASSERT_EQ(Shape(*d), u"A[S1,S2]|S3");

  d->MoveTocItemBySibling(Item(*d, u"A"), true);
  EXPECT_EQ(Shape(*d), u"A[S1,S2]|S3") << "the first child does not move up";
  d->MoveTocItemBySibling(Item(*d, u"A"), false);
  // The section trades places with its next sibling and takes S1 and S2 along.
  EXPECT_EQ(Shape(*d), u"S3|A[S1,S2]");
  // The selection follows the moved section, so repeated moves act on the same item.
  EXPECT_EQ(d->KindOf(d->Tree().Selection()), TocItemKind::kSection);
  d->MoveTocItemBySibling(Item(*d, u"A/S2"), true);
  EXPECT_EQ(Shape(*d), u"S3|A[S2,S1]");
  // The root has no siblings to pass, so the request changes nothing.
  d->MoveTocItemBySibling(d->Root(), false);
  EXPECT_EQ(Shape(*d), u"S3|A[S2,S1]");
}

// Tree-to-tree drops: D on T, by the kinds of both.
TEST_F(TocTest, TheMoveTable) {
  Titled(6);
  // Dragged and target are paths below the root; an empty target stands for the root itself.
  struct Case {
    const char16_t *dragged, *target, *after;
  };
  // Start: A[S1,S2] | S3 | B[S4] | S5
  const Case cases[] = {
      {u"A", u"", u"A[S1,S2]|S3|B[S4]|S5"},         // section on the root: nothing
      {u"A", u"B", u"S3|B[S4]|A[S1,S2]|S5"},        // came before: directly below
      {u"B", u"A", u"B[S4]|A[S1,S2]|S3|S5"},        // came after: directly before
      {u"A", u"S5", u"S3|B[S4]|S5|A[S1,S2]"},       // next to a top-level slide
      {u"A", u"B/S4", u"A[S1,S2]|S3|B[S4]|S5"},     // section on a section slide: nothing
      {u"S3", u"", u"A[S1,S2]|S3|B[S4]|S5"},        // top-level slide on the root: nothing
      {u"S3", u"A", u"A[S1,S2,S3]|B[S4]|S5"},       // last slide of the section
      {u"S5", u"S3", u"A[S1,S2]|S5|S3|B[S4]"},      // next to a top-level slide
      {u"S3", u"B/S4", u"A[S1,S2]|B[S3,S4]|S5"},    // directly before, in its section
      {u"A/S1", u"", u"A[S2]|S3|B[S4]|S5|S1"},      // last child of the root
      {u"A/S1", u"B", u"A[S2]|S3|B[S4,S1]|S5"},     // last slide of the section
      {u"A/S1", u"S3", u"A[S1,S2]|S3|B[S4]|S5"},    // section slide on a top-level slide: nothing
      {u"A/S1", u"A/S2", u"A[S2,S1]|S3|B[S4]|S5"},  // next to it
      {u"A/S2", u"A/S1", u"A[S2,S1]|S3|B[S4]|S5"},  // came after: before it
      {u"A/S1", u"B/S4", u"A[S2]|S3|B[S4,S1]|S5"},  // into the other section, below
  };
  // No case sends OK, so nothing is stored and each new dialog starts with an empty tree. Cases
  // cannot affect each other.
  for (const Case& c : cases) {
    auto d = Open();
    int a = d->AddSection();
    d->EndLabelEdit(u"A");
    d->Tree().Select(a);
    SelectRows(*d, {u"1. S1", u"2. S2"});
    d->AddSelectedSlidesToToc();
    d->Tree().Select(d->Root());
    SelectRows(*d, {u"3. S3"});
    d->AddSelectedSlidesToToc();
    int b = d->AddSection();
    d->EndLabelEdit(u"B");
    d->Tree().Select(b);
    SelectRows(*d, {u"4. S4"});
    d->AddSelectedSlidesToToc();
    d->Tree().Select(d->Root());
    SelectRows(*d, {u"5. S5"});
    d->AddSelectedSlidesToToc();
    ASSERT_EQ(Shape(*d), u"A[S1,S2]|S3|B[S4]|S5");
    int target = *c.target ? Item(*d, c.target) : d->Root();
    d->DropTreeItemOnTree(Item(*d, c.dragged), target);
    EXPECT_EQ(Shape(*d), c.after) << WideToUtf8(c.dragged) << " on " << WideToUtf8(c.target);
    // The text comparison does not show the kind of a moved slide. A top-level slide dropped into
    // a section must have become a section slide, so the kinds are checked after each drop.
    for (int top : d->Tree().Children(d->Root()))
      for (int kid : d->Tree().Children(top)) EXPECT_EQ(d->KindOf(kid), TocItemKind::kSectionSlide);
  }
}

TEST_F(TocTest, DropsFromAndToTheList) {
  Titled(5);
  auto d = Open();
  int s = d->AddSection();
  d->EndLabelEdit(u"Empty");
  SelectRows(*d, {u"2. S2", u"4. S4", u"5. S5"});
  // The section is the drop target, so the three selected rows become its children and leave the
  // list.
  d->DropListRowsOnTree(s);
  EXPECT_EQ(Shape(*d), u"Empty[S2,S4,S5]") << "list order";
  EXPECT_EQ(Rows(*d), (std::vector<std::u16string>{u"1. S1", u"3. S3"}));

  d->DropTreeItemOnList(Item(*d, u"Empty/S4"));
  EXPECT_EQ(Rows(*d), (std::vector<std::u16string>{u"1. S1", u"3. S3", u"4. S4"})) << "sorted by slide index";
  // The slide that came back is the selected row: S4 stands third, at index 2, after S1 and S3.
  EXPECT_EQ(d->List().Selections(), std::vector<int>{2});

  // Nothing selected in the list: the author is told.
  for (int i = 0; i < d->List().Count(); ++i) d->List().ItemAt(i)->selected = false;
  Script().Then(ui::UiStep::Click(ui::kIdOk));
  d->DropListRowsOnTree(s);
  EXPECT_NE(Shown().find(u"Please select one or more slides in the Slides list first."),
            std::u16string::npos);

  // A section dropped on the list gives back its slides after a Yes.
  Script().Then(ui::UiStep::Click(ui::kIdYes));
  d->DropTreeItemOnList(Item(*d, u"Empty"));
  // The section itself stays in the tree without slides; all five slides are in the list again.
  EXPECT_EQ(Shape(*d), u"Empty[]");
  EXPECT_EQ(d->List().Count(), 5);
  ExpectScriptUsedUp();
}

TEST_F(TocTest, TheRootIsLockedAndDoubleClicksShowSlides) {
  Titled(3);
  app_->currentSlide = 1;
  auto d = Open();
  d->Tree().Select(d->Root());
  // The buttons follow the selection-change notification, which the test sends itself after
  // selecting in code.
  d->SendCommand(course::kIdTocTree, ui::Code::kSelChange);
  EXPECT_FALSE(d->Find(course::kIdTocRemove)->IsEnabled());
  EXPECT_FALSE(d->Find(course::kIdTocRename)->IsEnabled());
  EXPECT_TRUE(d->TreeKeySwallowed(true)) << "Left and Right do not fold the root";
  d->SendCommand(course::kIdTocUp);
  d->SendCommand(course::kIdTocRemove);
  // Children of 0 are the items at the very top. One is left, so neither Up nor Remove touched the
  // root.
  EXPECT_EQ(d->Tree().Children(0).size(), 1u);

  int s = d->AddSection();
  d->EndLabelEdit(u"A");
  d->SendCommand(course::kIdTocTree, ui::Code::kSelChange);
  EXPECT_TRUE(d->Find(course::kIdTocRemove)->IsEnabled());
  // S3 goes into the section and S2 to the top level, which leaves S1 as the single list row. The
  // three kinds of double click below therefore lead to different slides.
  SelectRows(*d, {u"3. S3"});
  d->AddSelectedSlidesToToc();
  d->Tree().Select(d->Root());
  SelectRows(*d, {u"2. S2"});
  d->AddSelectedSlidesToToc();

  d->TreeDoubleClicked(Item(*d, u"S2"));
  EXPECT_EQ(app_->currentSlide, 1) << "a top-level slide does not change the view";
  d->TreeDoubleClicked(d->Root());
  EXPECT_EQ(app_->currentSlide, 1);
  d->TreeDoubleClicked(Item(*d, u"A/S3"));
  EXPECT_EQ(app_->currentSlide, 3);
  d->ListDoubleClicked();  // row "1. S1" is selected
  EXPECT_EQ(app_->currentSlide, 1);
  // The first slide of A is S3, so the view goes from slide 1 to slide 3.
  d->TreeDoubleClicked(s);
  EXPECT_EQ(app_->currentSlide, 3) << "a section shows its first slide";
}

TEST_F(TocTest, PopupMenusOfferTheCommandsOfTheItem) {
  Titled(2);
  auto d = Open();
  int s = d->AddSection();
  d->EndLabelEdit(u"A");
  // The first menu is dismissed; from the second, Remove section and Yes.
  ui::UiStep remove = ui::UiStep::Make(ui::UiStep::Kind::kChooseMenu);
  remove.value = course::kCmdRemoveSection;
  Script()
      .Then(ui::UiStep::Make(ui::UiStep::Kind::kChooseMenu))
      .Then(remove)
      .Then(ui::UiStep::Click(ui::kIdYes));
  d->ShowTreeMenu(s);
  EXPECT_EQ(d->Tree().Get(s)->text, u"A");
  d->ShowTreeMenu(s);
  // The handle no longer leads to an item, so the section is really gone and not just renamed or
  // moved.
  EXPECT_EQ(d->Tree().Get(s), nullptr);
  ExpectScriptUsedUp();
}

}  // namespace

#include <dlfcn.h>

namespace {

// Pointer drags through the toolkit's mouse steps land where the drop
// members put the items.
TEST_F(TocTest, PointerDragsDropWhereTheDropMembersPutThem) {
  // Six slides, one more than BuildTwoSections places, so S6 stays in the list as the row that
  // "#0" drags.
  Titled(6);
  struct Case {
    const char16_t *dragged, *target, *shape;  // "#n": list row n; target "list": the list
    std::vector<std::u16string> rows;
  };
  const std::vector<std::u16string> s6{u"6. S6"};
  const Case cases[] = {
      {u"S3", u"B/S4", u"A[S1,S2]|B[S3,S4]|S5", s6},                   // before, in its section
      {u"A/S1", u"A/S2", u"A[S2,S1]|S3|B[S4]|S5", s6},                 // came before: below
      {u"S5", u"A", u"A[S1,S2,S5]|S3|B[S4]", s6},                      // last slide of the section
      {u"A/S2", u"", u"A[S1]|S3|B[S4]|S5|S2", s6},                     // on the root
      {u"#0", u"B", u"A[S1,S2]|S3|B[S4,S6]|S5", {}},                   // a list row
      {u"A/S2", u"list", u"A[S1]|S3|B[S4]|S5", {u"2. S2", u"6. S6"}},  // back to the list
      {u"A", u"A/S1", u"A[S1,S2]|S3|B[S4]|S5", s6},                    // its own child: refused
      {u"S5", u"S5", u"A[S1,S2]|S3|B[S4]|S5", s6},                     // itself: nothing
      {u"#0", u"list", u"A[S1,S2]|S3|B[S4]|S5", s6},                   // list on list: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.dragged) + " on " + WideToUtf8(c.target));
    auto d = Open();
    BuildTwoSections(*d);
    bool fromList = c.dragged[0] == u'#';
    // The digit after "#" is the row index, so "#0" gives 0. The format holds a single digit,
    // enough for rows 0 to 9.
    ui::Point from = fromList ? AtRow(*d, c.dragged[1] - u'0') : AtItem(*d, Item(*d, c.dragged));
    std::u16string target = c.target;
    // 0 stands for no tree item, the value expected while the pointer is over the list.
    int targetItem = target == u"list" ? 0 : target.empty() ? d->Root() : Item(*d, target);
    ui::Point to = target == u"list" ? AtRow(*d, 0) : AtItem(*d, targetItem);
    DragTo(*d, from, to);

    ASSERT_TRUE(d->IsDragging());
    EXPECT_TRUE(d->HasCapture());
    EXPECT_TRUE(d->HasTimer(17100));
    // The target is reported even where the drop will be refused, as with A over its own child
    // A/S1; the refusal comes when the button is released.
    EXPECT_EQ(d->DropTarget(), targetItem);
    EXPECT_EQ(d->Tree().DropHighlight(), targetItem);
    ASSERT_TRUE(d->DragImageShown().IsShown());
    // The pointer sits 8 pixels inside the image on both axes: with the pointer at x = 140 the
    // image starts at 132.
    EXPECT_EQ(d->DragImageShown().Bounds().left, to.x - 8) << "hot spot at (8, 8)";
    EXPECT_EQ(d->DragImageShown().Bounds().top, to.y - 8);

    Mouse(*d, ui::UiStep::Kind::kMouseUp, to);
    // Releasing the button must undo the whole drag state, in the refused cases as well as in the
    // successful ones.
    EXPECT_FALSE(d->IsDragging());
    EXPECT_FALSE(d->HasCapture());
    EXPECT_FALSE(d->HasTimer(17100));
    EXPECT_FALSE(d->DragImageShown().IsShown());
    EXPECT_EQ(d->Tree().DropHighlight(), 0);
    EXPECT_EQ(Shape(*d), c.shape);
    EXPECT_EQ(Rows(*d), c.rows);
  }
}

TEST_F(TocTest, DraggingNearTheTreeEdgesScrollsEachTickUntilThePointerLeavesTheMargin) {
  Titled(40);
  auto d = Open();
  for (int i = 0; i < d->List().Count(); ++i) d->List().ItemAt(i)->selected = true;
  d->AddSelectedSlidesToToc();
  ui::TreeControl& t = d->Tree();
  // Scrolled far up first, so the row counts below start from a top index of 0 whatever the
  // filling of the tree did to it.
  t.ScrollLines(-100);
  int height = t.Bounds().Height();
  // The root and 40 slides make 41 rows. The last possible top row leaves one full page: with 10
  // rows per page it is 41 - 10 = 31.
  int maxTop = 41 - t.RowsPerPage();
  ASSERT_GT(maxTop, 4);

  // The lower margin begins at exactly height - 25, so this is its outermost point; one pixel
  // higher no longer scrolls.
  DragTo(*d, AtItem(*d, Item(*d, u"S1")), InTree(*d, 40, height - 25));
  ASSERT_TRUE(d->IsDragging());
  EXPECT_EQ(t.TopIndex(), 0);
  // The tick is 25 ms long. After 24 ms nothing has moved, 1 ms more brings the first row, and
  // another 50 ms bring two, which makes 3.
  ui::AdvanceClock(24);
  EXPECT_EQ(t.TopIndex(), 0);
  ui::AdvanceClock(1);
  EXPECT_EQ(t.TopIndex(), 1) << "a row each 25 ms";
  ui::AdvanceClock(50);
  EXPECT_EQ(t.TopIndex(), 3);
  EXPECT_EQ(d->DropTarget(), t.HitTest({40, height - 25})) << "the target follows the rows";

  // Just above the 25-pixel margin: no more scrolling.
  Mouse(*d, ui::UiStep::Kind::kMouseMove, InTree(*d, 40, height - 26));
  ui::AdvanceClock(200);
  EXPECT_EQ(t.TopIndex(), 3);
  // Within 10 pixels of the top: up, one row a tick.
  Mouse(*d, ui::UiStep::Kind::kMouseMove, InTree(*d, 40, 9));
  // Two ticks take the top row from 3 back to 1. At y = 10 the pointer is already outside the
  // upper margin, so the same wait below changes nothing.
  ui::AdvanceClock(50);
  EXPECT_EQ(t.TopIndex(), 1);
  Mouse(*d, ui::UiStep::Kind::kMouseMove, InTree(*d, 40, 10));
  ui::AdvanceClock(50);
  EXPECT_EQ(t.TopIndex(), 1);
  // Below the tree the scrolling goes on to the end and stops there.
  Mouse(*d, ui::UiStep::Kind::kMouseMove, InTree(*d, 40, height + 3));
  // Sixty ticks are more than the 40 rows that could be left to scroll, so the index must stop at
  // maxTop.
  ui::AdvanceClock(25 * 60);
  EXPECT_EQ(t.TopIndex(), maxTop);
  EXPECT_EQ(d->DropTarget(), 0) << "no item under the pointer";

  Mouse(*d, ui::UiStep::Kind::kMouseUp, InTree(*d, 40, height + 3));
  EXPECT_FALSE(d->HasTimer(17100));
  // Four more tick lengths without movement show that the scrolling ended with the release.
  ui::AdvanceClock(100);
  EXPECT_EQ(t.TopIndex(), maxTop);
  EXPECT_EQ(t.Children(d->Root()).size(), 40u) << "dropped outside the tree: nothing moves";
  EXPECT_EQ(t.Get(t.Children(d->Root()).front())->text, u"S1");
}

TEST_F(TocTest, EscapeAndCaptureLossCancelDragsTheRootStaysAndKeysEndLabelEdits) {
  Titled(6);
  auto d = Open();
  BuildTwoSections(*d);
  // The points are taken once and used for several drags. This holds because the cancelled drags
  // leave the rows where they are.
  ui::Point s3 = AtItem(*d, Item(*d, u"S3")), b = AtItem(*d, Item(*d, u"B"));

  DragTo(*d, s3, b);
  ASSERT_TRUE(d->IsDragging());
  EXPECT_TRUE(d->Apply(ui::UiStep::Escape()));
  EXPECT_FALSE(d->IsDragging());
  EXPECT_FALSE(d->IsEnded()) << "Escape ends the drag, not the dialog";
  EXPECT_FALSE(d->HasCapture());
  EXPECT_FALSE(d->HasTimer(17100));
  EXPECT_EQ(d->Tree().DropHighlight(), 0);
  // The button is released after the drag was cancelled, over a valid target; this late release
  // must not drop S3 on B.
  Mouse(*d, ui::UiStep::Kind::kMouseUp, b);
  EXPECT_EQ(Shape(*d), u"A[S1,S2]|S3|B[S4]|S5");

  DragTo(*d, s3, b);
  ASSERT_TRUE(d->IsDragging());
  ui::Window other;
  // Taking the capture for another window takes it from the dialog, which must end the drag just
  // as Escape does.
  other.SetCapture();
  EXPECT_FALSE(d->IsDragging()) << "the capture went elsewhere";
  EXPECT_FALSE(d->HasTimer(17100));
  // The capture is given back before the remaining mouse steps go to the dialog.
  other.ReleaseCapture();
  Mouse(*d, ui::UiStep::Kind::kMouseUp, b);
  EXPECT_EQ(Shape(*d), u"A[S1,S2]|S3|B[S4]|S5");

  DragTo(*d, AtItem(*d, d->Root()), b);
  EXPECT_FALSE(d->IsDragging()) << "the root is locked";
  Mouse(*d, ui::UiStep::Kind::kMouseUp, b);
  EXPECT_EQ(Shape(*d), u"A[S1,S2]|S3|B[S4]|S5");

  // Return and Escape while a label is edited end the edit and keep the
  // dialog; Return alone does nothing either.
  d->AddSection();
  // AddSection leaves the new label in edit mode, so the first Return belongs to the label. The
  // second finds no edit and must still be consumed without closing the dialog.
  ASSERT_NE(d->EditedItem(), 0);
  EXPECT_TRUE(d->Apply(ui::UiStep::Key(ui::kVkReturn)));
  EXPECT_EQ(d->EditedItem(), 0);
  EXPECT_TRUE(d->Apply(ui::UiStep::Key(ui::kVkReturn)));
  EXPECT_FALSE(d->IsEnded());
  EXPECT_EQ(Shape(*d), u"A[S1,S2]|S3|B[S4]|S5|New Section[]");
  d->BeginLabelEdit(Item(*d, u"S3"));
  d->Apply(ui::UiStep::Key(ui::kVkEscape));
  EXPECT_EQ(d->EditedItem(), 0);
  EXPECT_FALSE(d->IsEnded());
  // With neither a drag nor a label edit running, Escape closes the dialog.
  d->Apply(ui::UiStep::Escape());
  EXPECT_TRUE(d->IsEnded());
}

TEST(CourseModule, ExportsBothEntryPointsAndNothingOfItsLibrary) {
  // RTLD_NOW resolves undefined functions while loading, so a missing one fails here and not at a
  // later call. RTLD_LOCAL keeps the module's symbols out of later global lookups.
  void* module = dlopen(FW_COURSE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  // The entry points are looked up by their plain names, so they must be exported with C linkage;
  // a mangled C++ name would not be found.
  EXPECT_NE(dlsym(module, "StartCourseProperties"), nullptr);
  EXPECT_NE(dlsym(module, "StartCourseBuilder"), nullptr);
  // This is the mangled name of course::MakeNewSectionName(const platform::ui::TreeControl&, int),
  // taken as a sample of the internal functions that must stay hidden.
  EXPECT_EQ(dlsym(module, "_ZN6course18MakeNewSectionNameERKN8platform2ui11TreeControlEi"), nullptr);
  dlclose(module);
}

}  // namespace
