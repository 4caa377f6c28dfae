/*
 * Lets the user arrange slides into sections in a tree, beside a list of the slides not yet
 * placed. Each tree item carries a number: the slide id, 0 for a section or -1 for the root, and
 * KindOf tells the kinds apart by depth and that number. Loading builds the tree from presentation
 * and slide tags, then fills the list with what is left. Buttons, menu commands and drops share
 * the same few moves, which work mostly on the selection. Edits stay in the tree until OnOK checks
 * them and SaveTableOfContents replaces the old tags with newly numbered ones.
 */
#include "course/DOrganizeTocDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "course/CourseStrings.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/PopupMenu.h"
#include "shared/AppHelpers.h"
#include "shared/DButton.h"
#include "shared/PresentationTagTable.h"

using platform::ui::TreeControl;
namespace ui = platform::ui;

namespace course {

namespace {

// The first two belong to the presentation: the number of top-level entries, and the stem to which
// an entry's number is added. The other two belong to a slide: its place in the table, and its
// name there when that differs from the title.
constexpr int kTopicsTag = 1, kTopicNameTag = 2, kSlideTopicTag = 14, kTocNameTag = 15;
constexpr char16_t kNewSection[] = u"New Section";
// A slide text equal to this counts as no name: it isn't saved, and typing it brings the slide's
// title back.
constexpr char16_t kNoTitle[] = u"No title";

// Dragging: the timer that scrolls the tree, and how near its top and bottom
// edges the pointer makes it scroll.
constexpr int kDragTimer = 17100;
// Each tick scrolls by one row at most, which makes up to 40 rows a second.
constexpr int kDragTimerMs = 25;
constexpr int kScrollTopMargin = 10;
constexpr int kScrollBottomMargin = 25;
constexpr ui::Point kDragHotSpot{8, 8};

// The template's layout in dialog units: x, y, width, height.
ui::Rect Du(int x, int y, int cx, int cy) {
  // Both edges are converted as positions, so controls that meet in dialog units also meet in
  // pixels. A width converted by itself could round differently.
  return {ui::DialogUnitsToPixelsX(x), ui::DialogUnitsToPixelsY(y), ui::DialogUnitsToPixelsX(x + cx),
          ui::DialogUnitsToPixelsY(y + cy)};
}

std::u16string Num(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// A decimal number that stops at the first non-digit (a sign allowed).
long LeadingNumber(const std::u16string& text, size_t from = 0) {
  size_t i = from;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    // Capping after each digit keeps v from overflowing, however many digits the text has.
    if (v > 0x7fffffff) v = 0x7fffffff;
  }
  return long(negative ? -v : v);
}

// Serves as a sort key: as plain text "10" would come before "9", but "00000009" comes before
// "00000010".
std::u16string Padded8(long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08ld", n);
  return std::u16string(buf, buf + std::strlen(buf));
}

// Widened with its sign, so the root's -1 survives the trip through the unsigned field and DataOf
// gets it back.
uint64_t Data(long v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

std::u16string TopicNameTag(long k) { return PresentationTagName(kTopicNameTag) + Num(k); }

}  // namespace

// The number is the count of root children whose text contains the default name, slides included.
// With none the name is "New Section", with one it is "New Section (1)".
std::u16string MakeNewSectionName(const TreeControl& tree, int root) {
  unsigned n = 0;
  for (int child : tree.Children(root))
    if (tree.Get(child)->text.find(kNewSection) != std::u16string::npos) ++n;
  return n == 0 ? std::u16string(kNewSection) : std::u16string(kNewSection) + u" (" + Num(n) + u")";
}

// A section has first 0, as in "0-Intro". A slide at the top level has its id there, as in
// "258-Summary".
std::u16string SectionTagValue(long first, const std::u16string& text) { return Num(first) + u"-" + text; }

// Entry 2, position 1 and slide id 259 give "2-1-259". TocNumberPart reads the same three parts
// back as 0, 1 and 2.
std::u16string SlideTopicTagValue(long entry, long position, long slideId) {
  return Num(entry) + u"-" + Num(position) + u"-" + Num(slideId);
}

// Parts count from 0, so part 2 of "2-1-259" is 259. A part that is missing or has no digits gives
// 0, which callers can't tell from a stored 0.
long TocNumberPart(const std::u16string& value, int part) {
  size_t from = 0;
  for (int i = 0; i < part; ++i) {
    size_t dash = value.find(u'-', from);
    if (dash == std::u16string::npos) return 0;
    from = dash + 1;
  }
  return LeadingNumber(value, from);
}

// Cuts at the first dash only, so a section name may contain dashes itself: "0-A-B" gives "A-B".
std::u16string TocTextAfterFirstPart(const std::u16string& value) {
  size_t dash = value.find(u'-');
  return dash == std::u16string::npos ? std::u16string() : value.substr(dash + 1);
}

// ---- progress window

DTocProgressDialog::DTocProgressDialog() : DDialog(17041, nullptr) { SetText(u"Organize Table of Contents"); }

bool DTocProgressDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  // The check keeps a second initialization from adding another bar.
  if (!bar_) bar_ = &AddProgress(kIdTocProgress, 0, 100);
  return true;
}

// ---- dialog

DOrganizeTocDialog::DOrganizeTocDialog(std::u16string productName, std::u16string dataFolder,
                                       PPTController* controller)
    : DDialog(17001, nullptr), productName_(std::move(productName)), dataFolder_(std::move(dataFolder)) {
  SetText(u"Organize Table of Contents");
  smallIcon = 17001;
  if (controller) {
    // A controller passed in is borrowed and must outlive the dialog. Without one the dialog makes
    // and owns its own, and controller_ points to whichever is in use.
    controller_ = controller;
  } else {
    ownController_ = std::make_unique<PPTController>();
    controller_ = ownController_.get();
  }
  CreateControls();
}

DOrganizeTocDialog::~DOrganizeTocDialog() = default;

// Registers the handler under both notification codes, so a command works whether it arrives as a
// menu choice or as a click.
void DOrganizeTocDialog::OnMenu(int command, Handler handler) {
  On(command, ui::Code::kMenu, handler);
  On(command, ui::Code::kClicked, handler);
}

void DOrganizeTocDialog::CreateControls() {
  const ui::Metrics& m = ui::GetMetrics();
  ui::Rect client = Du(0, 0, 446, 223);
  // The template gives the client area, but the window rectangle includes the frame on both sides
  // and the caption. Without them the bottom row of buttons would be cut off.
  int width = client.Width() + 2 * m.frameWidth,
      height = client.Height() + m.captionHeight + 2 * m.frameHeight;
  SetWindowRect({0, 0, width, height});
  CenterOver({0, 0, m.screenWidth, m.screenHeight});

  tree_ = &AddTree(kIdTocTree);
  tree_->SetBounds(Du(7, 16, 200, 178));
  list_ = &AddListBox(kIdTocList);
  list_->multiSelect = true;
  list_->SetBounds(Du(239, 16, 200, 178));
  // tip is a number in the string table, and icon is 0 for a button that shows text instead.
  struct B {
    int id, tip, icon;
    const char16_t* text;
    ui::Rect at;
  };
  const B buttons[] = {{kIdTocToToc, 19, 17030, u"", Du(212, 60, 22, 16)},
                       {kIdTocToList, 20, 17031, u"", Du(212, 80, 22, 16)},
                       {kIdTocUp, 15, 17028, u"", Du(212, 120, 22, 16)},
                       {kIdTocDown, 16, 17029, u"", Du(212, 140, 22, 16)},
                       {kIdTocAdd, 13, 0, u"&Add", Du(7, 202, 50, 14)},
                       {kIdTocRename, 26, 0, u"Re&name", Du(61, 202, 50, 14)},
                       {kIdTocRemove, 14, 0, u"&Remove", Du(115, 202, 50, 14)},
                       {kIdTocHelp, 24, 0, u"&Help", Du(169, 202, 50, 14)},
                       {kIdTocOk, 21, 0, u"OK", Du(335, 202, 50, 14)},
                       {kIdTocCancel, 23, 0, u"Cancel", Du(389, 202, 50, 14)}};
  for (const B& b : buttons) {
    auto& button = Add(std::make_unique<DButton>(b.id, b.text));
    button.SetBounds(b.at);
    if (b.icon) button.SetIcons(b.icon, 0, 0, false);
    SetButtonTooltipFromResource(button, b.tip, Strings());
    if (b.id == kIdTocOk) button.SetDefault(true);
  }
  // Stays off until UpdateButtons finds a section selected.
  Find(kIdTocRemove)->Enable(false);

  On(kIdTocOk, ui::Code::kClicked, [this](const ui::Notification&) { OnOK(); });
  On(kIdTocCancel, ui::Code::kClicked, [this](const ui::Notification&) { EndDialog(ui::kIdCancel); });
  On(kIdTocAdd, ui::Code::kClicked, [this](const ui::Notification&) { AddSection(); });
  OnMenu(kCmdAddSection, [this](const ui::Notification&) { AddSection(); });
  auto rename = [this](const ui::Notification&) { BeginLabelEdit(tree_->Selection()); };
  On(kIdTocRename, ui::Code::kClicked, rename);
  OnMenu(kCmdRename, rename);
  // The button acts on sections alone. The menu command passes on whatever is selected, and
  // RemoveSelectedSection itself turns the root away.
  On(kIdTocRemove, ui::Code::kClicked, [this](const ui::Notification&) {
    if (KindOf(tree_->Selection()) == TocItemKind::kSection) RemoveSelectedSection(true);
  });
  OnMenu(kCmdRemoveSection, [this](const ui::Notification&) {
    if (tree_->Selection()) RemoveSelectedSection(true);
  });
  OnMenu(kCmdRemoveAllSections, [this](const ui::Notification&) { RemoveAllSections(); });
  OnMenu(kCmdRemoveSlide, [this](const ui::Notification&) { ReturnSlideToList(tree_->Selection()); });
  On(kIdTocToToc, ui::Code::kClicked, [this](const ui::Notification&) { AddSelectedSlidesToToc(); });
  On(kIdTocToList, ui::Code::kClicked, [this](const ui::Notification&) { RemoveFromToc(); });
  On(kIdTocUp, ui::Code::kClicked,
     [this](const ui::Notification&) { MoveTocItemBySibling(tree_->Selection(), true); });
  On(kIdTocDown, ui::Code::kClicked,
     [this](const ui::Notification&) { MoveTocItemBySibling(tree_->Selection(), false); });
  OnMenu(kCmdExpandAll, [this](const ui::Notification&) { ExpandAll(true); });
  OnMenu(kCmdCollapseAll, [this](const ui::Notification&) { ExpandAll(false); });
  On(kIdTocHelp, ui::Code::kClicked, [](const ui::Notification&) { OpenHelpTopicByIndex(20); });
  On(kIdTocTree, ui::Code::kSelChange, [this](const ui::Notification&) { UpdateButtons(); });
  // A notification that names no item falls back to the selection.
  On(kIdTocTree, ui::Code::kDoubleClicked,
     [this](const ui::Notification& n) { TreeDoubleClicked(n.item > 0 ? n.item : tree_->Selection()); });
  On(kIdTocList, ui::Code::kDoubleClicked, [this](const ui::Notification&) { ListDoubleClicked(); });
  On(kIdTocTree, ui::Code::kBeginDrag,
     [this](const ui::Notification& n) { BeginDrag(*tree_, n.item, tree_->DragPoint()); });
  On(kIdTocList, ui::Code::kBeginDrag,
     [this](const ui::Notification& n) { BeginDrag(*list_, n.item, list_->DragPoint()); });
}

bool DOrganizeTocDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  long count = 0;
  // A failing automation call counts as no open presentation, so the user gets the message and the
  // dialog closes.
  try {
    count = controller_->GetPresentationCount();
  } catch (const platform::com::ComError&) {
    count = 0;
  }
  if (count == 0) {
    CourseMessage(this, String(25), ui::kMbOk | ui::kMbIconAsterisk);
    EndDialog(ui::kIdCancel);
    return true;
  }
  // The tree must be loaded first, because the list is made of the slides that the tree doesn't
  // hold.
  LoadTableOfContents();
  FillUnassignedList();
  return true;
}

int DOrganizeTocDialog::Root() const {
  auto roots = tree_->Children(0);
  return roots.empty() ? 0 : roots.front();
}

// An unknown item gives 0, the same as a section, so KindOf looks for the node before it trusts
// this number.
long DOrganizeTocDialog::DataOf(int item) const {
  const TreeControl::Node* n = tree_->Get(item);
  return n ? long(static_cast<int64_t>(n->data)) : 0;
}

TocItemKind DOrganizeTocDialog::KindOf(int item) const {
  const TreeControl::Node* n = tree_->Get(item);
  if (!n) return TocItemKind::kNone;
  if (n->parent == 0) return TocItemKind::kRoot;
  // Directly under the root the data decides: 0 is a section, while an id such as 257 is a slide
  // without one. Anything deeper is a slide in a section.
  if (n->parent == Root()) return DataOf(item) == 0 ? TocItemKind::kSection : TocItemKind::kTopLevelSlide;
  return TocItemKind::kSectionSlide;
}

// The name stored for the table wins over the slide's own title.
std::u16string DOrganizeTocDialog::SlideName(long index) {
  std::u16string name = controller_->GetSlideTag(index, kTocNameTag);
  return name.empty() ? controller_->GetSlideTitle(index) : name;
}

// An after of 0 puts the slide last under its parent, so inserting in order keeps the order.
int DOrganizeTocDialog::InsertSlideItem(int parent, int after, const std::u16string& text, long id) {
  int h = tree_->InsertItem(text, parent, after, Data(id));
  tree_->Get(h)->image = kPictureSlide;
  return h;
}

void DOrganizeTocDialog::LoadTableOfContents() {
  tree_->Clear();
  std::u16string rootText;
  try {
    rootText = controller_->GetPresentationPathNoExt();
  } catch (const platform::com::ComError&) {}
  // The root goes in even when the path couldn't be read, since the other methods start from it.
  // Its -1 matches neither a section nor a slide id.
  int root = tree_->InsertItem(rootText, 0, 0, Data(-1));
  tree_->Get(root)->image = kPictureRoot;
  tree_->Get(root)->expanded = true;
  tree_->Select(root);

  std::u16string countText = controller_->GetPresentationTag(kTopicsTag);
  // Without a stored count the tree is just the root, and the list then receives all the slides.
  if (countText.empty()) return;
  long n = LeadingNumber(countText);
  long slides = controller_->GetSlideCount();
  // Each slide's stored entry, read once.
  std::vector<std::u16string> topics(size_t(std::max(0L, slides)));
  for (long s = 1; s <= slides; ++s) topics[size_t(s - 1)] = controller_->GetSlideTag(s, kSlideTopicTag);
  for (long i = 1; i <= n; ++i) {
    std::u16string v = controller_->GetPresentationTagByName(TopicNameTag(i));
    // A missing number is skipped, but i still advances, because the slide tags refer to entries
    // by that number.
    if (v.empty()) continue;
    // The first part decides what the entry is: 0 as in "0-Intro" opens a section, a positive
    // number is the id of a slide at the top level.
    long first = TocNumberPart(v, 0);
    if (first == 0) {
      int section = tree_->InsertItem(TocTextAfterFirstPart(v), root, 0, 0);
      tree_->Get(section)->image = kPictureSection;
      struct Found {
        long position, index, id;
      };
      std::vector<Found> found;
      for (long s = 1; s <= slides; ++s) {
        const std::u16string& t = topics[size_t(s - 1)];
        if (t.empty() || TocNumberPart(t, 0) != i) continue;
        long id = controller_->GetSlideID(s), stored = TocNumberPart(t, 2);
        // The id stored in the tag must be the slide's own. A tag that came along with a copied
        // slide names another id and is ignored, while a tag without an id, such as "2-1", is
        // accepted.
        if (stored == id || stored == 0) found.push_back({TocNumberPart(t, 1), s, id});
      }
      // Stored positions may have gaps or repeat. Slides with equal positions stay in presentation
      // order because the sort is stable.
      std::stable_sort(found.begin(), found.end(),
                       [](const Found& a, const Found& b) { return a.position < b.position; });
      for (const Found& f : found) InsertSlideItem(section, 0, SlideName(f.index), f.id);
    } else if (first > 0) {
      long index = controller_->GetSlideIndexByID(first);
      // The slide of this entry is no longer in the presentation.
      if (index < 1) continue;
      // The slide must point back to this entry. If its tag names another one, it belongs there
      // and would otherwise appear twice.
      if (TocNumberPart(controller_->GetSlideTag(index, kSlideTopicTag), 0) != i) continue;
      InsertSlideItem(root, 0, SlideName(index), first);
    }
  }
}

void DOrganizeTocDialog::FillUnassignedList() {
  list_->Clear();
  // Holds the data of all tree items, gathered with a stack and sorted for the search below. The
  // root's -1 and the sections' 0 are in it too, but match no slide id.
  std::vector<long> inTree;
  std::vector<int> stack{Root()};
  while (!stack.empty()) {
    int h = stack.back();
    stack.pop_back();
    inTree.push_back(DataOf(h));
    for (int c : tree_->Children(h)) stack.push_back(c);
  }
  std::sort(inTree.begin(), inTree.end());
  long slides = controller_->GetSlideCount();
  for (long s = 1; s <= slides; ++s) {
    long id = controller_->GetSlideID(s);
    if (std::binary_search(inTree.begin(), inTree.end(), id)) continue;
    // The padded number keeps rows in slide order. AddSelectedSlidesToToc later cuts the label "3.
    // Goals" at its first blank, so the number must be followed by a blank and contain none.
    list_->AddSortedItem(Padded8(s), Num(s) + u". " + SlideName(s), Data(id), kPictureSlide);
  }
  for (int i = 0; i < list_->Count(); ++i) list_->ItemAt(i)->selected = i == 0;
  list_->SetSelection(list_->Count() > 0 ? 0 : -1);
  list_->EnsureVisible(0);
}

int DOrganizeTocDialog::Ask(int stringId, uint32_t style) {
  // The button is in the low 16 bits of the answer, so the rest is masked off before a comparison
  // with kIdYes.
  return int(CourseMessage(this, String(stringId), style) & 0xFFFF);
}

// Stops at the first section without slides and names it. The question about unassigned slides
// comes only when every section has at least one.
bool DOrganizeTocDialog::ValidateTableOfContents() {
  for (int child : tree_->Children(Root())) {
    if (KindOf(child) != TocItemKind::kSection || !tree_->Children(child).empty()) continue;
    std::u16string text = u"Section '" + tree_->Get(child)->text +
                          u"' doesn't have any slides assigned to it. Please add at least one slide to this "
                          u"section or remove it.";
    CourseMessage(this, text, ui::kMbOk | ui::kMbIconAsterisk);
    return false;
  }
  return ConfirmUnassignedSlides();
}

bool DOrganizeTocDialog::ConfirmUnassignedSlides() {
  long u = list_->Count();
  // No question is asked when nothing is left over, nor when the list holds as many slides as the
  // presentation, meaning that none has been placed.
  if (u == 0 || u == controller_->GetSlideCount()) return true;
  std::u16string text = u == 1 ? u"There is 1 unassigned slide. It will not appear in the published "
                                 u"presentation.\n\nContinue anyway?"
                               : u"There are " + Num(u) +
                                     u" unassigned slides. They will not appear in the published "
                                     u"presentation.\n\nContinue anyway?";
  return (CourseMessage(this, text, ui::kMbYesNo | ui::kMbIconAsterisk) & 0xFFFF) == ui::kIdYes;
}

void DOrganizeTocDialog::OnOK() {
  // With no edits the stored tags are left alone, and only the question about unassigned slides is
  // asked.
  if (unchanged_) {
    if (ConfirmUnassignedSlides()) EndDialog(ui::kIdOk);
    return;
  }
  if (!ValidateTableOfContents()) return;
  SaveTableOfContents();
  EndDialog(ui::kIdOk);
}

void DOrganizeTocDialog::WriteTocName(long index, const std::u16string& text) {
  // With no usable text the slide's stored name stays as it is.
  if (text.empty() || text == kNoTitle) return;
  std::u16string title = controller_->GetSlideTitle(index);
  if (text != title) {
    controller_->SetSlideTag(index, kTocNameTag, text);
    return;
  }
  // Back at the title, an older stored name must be overwritten or SlideName would go on returning
  // it: with title "Goals" and stored "Aims", the tag becomes "Goals". If nothing is stored,
  // nothing is written.
  std::u16string stored = controller_->GetSlideTag(index, kTocNameTag);
  if (!stored.empty() && stored != text) controller_->SetSlideTag(index, kTocNameTag, text);
}

void DOrganizeTocDialog::SaveTableOfContents() {
  // Must be read before the count is deleted in the next step, since it tells how many name tags
  // there are to remove.
  long oldCount = LeadingNumber(controller_->GetPresentationTag(kTopicsTag));
  controller_->DeleteCustomPropertyByTag(kTopicsTag);
  for (long k = 1; k <= oldCount; ++k) controller_->DeleteCustomProperty(TopicNameTag(k));
  long slides = controller_->GetSlideCount();
  for (long s = 1; s <= slides; ++s) {
    // A failed delete on one slide doesn't keep the others from being cleared.
    try {
      controller_->DeleteSlideTag(s, kSlideTopicTag);
    } catch (const platform::com::ComError&) {}
  }

  DTocProgressDialog progress;
  progress.Create();
  ui::RangeControl* bar = progress.Bar();
  // The upper end is at least 1, so the range holds even for a tree without items.
  bar->SetRange(1, std::max(1, tree_->Count()));
  bar->SetPos(1);

  long k = 1;
  for (int t : tree_->Children(Root())) {
    TocItemKind kind = KindOf(t);
    // A slide at the top level is handled as a list of one, itself, so the loop below writes its
    // tag like those of slides in a section.
    std::vector<int> items = kind == TocItemKind::kSection ? tree_->Children(t) : std::vector<int>{t};
    if (kind == TocItemKind::kTopLevelSlide || (kind == TocItemKind::kSection && !items.empty())) {
      // DataOf gives 0 for a section and the id for a slide, which is just the first part that
      // loading looks at.
      controller_->SetPresentationTagByName(TopicNameTag(k), SectionTagValue(DataOf(t), tree_->Get(t)->text));
      long p = 1;
      for (int item : items) {
        // The first slide of an entry shares its step with the entry: a section with three slides
        // moves the bar twice here and once after the loop.
        if (p > 1) bar->SetPos(bar->Pos() + 1);
        long id = DataOf(item);
        long index = controller_->GetSlideIndexByID(id);
        // A slide that has since left the presentation gets no tag but still uses up its position.
        // Loading only compares positions, so the gap does no harm.
        if (index >= 1) {
          controller_->SetSlideTag(index, kSlideTopicTag, SlideTopicTagValue(k, p, id));
          WriteTocName(index, tree_->Get(item)->text);
        }
        ++p;
      }
    }
    bar->SetPos(bar->Pos() + 1);
    // Counts on even for an entry that wasn't written; loading skips a number without a value.
    ++k;
  }
  // k has gone one past the last entry. The count is written after the entries it covers, and
  // until then a load would show only the root.
  controller_->SetPresentationTag(kTopicsTag, Num(k - 1));
  FillUnassignedList();
  progress.Destroy();
}

// ---- editing

void DOrganizeTocDialog::UpdateButtons() {
  TocItemKind kind = KindOf(tree_->Selection());
  // The root shows the presentation's path and can't be renamed.
  Find(kIdTocRename)->Enable(kind != TocItemKind::kRoot && kind != TocItemKind::kNone);
  Find(kIdTocRemove)->Enable(kind == TocItemKind::kSection);
}

bool DOrganizeTocDialog::TreeKeySwallowed(bool leftOrRight) const {
  // The state of the Remove button tells whether a section is selected, so left and right arrows
  // pass only then. This relies on UpdateButtons having run since the last change of selection.
  return leftOrRight && !Find(kIdTocRemove)->IsEnabled();
}

// The new section goes directly below the selected top-level entry, or below the section of a
// selected slide. With the root or nothing selected it goes last.
int DOrganizeTocDialog::AddSection() {
  int root = Root();
  int sel = tree_->Selection();
  int after = 0;
  switch (KindOf(sel)) {
    case TocItemKind::kSectionSlide:
      after = tree_->Get(sel)->parent;
      break;
    case TocItemKind::kSection:
    case TocItemKind::kTopLevelSlide:
      after = sel;
      break;
    default:
      after = 0;
      break;
  }
  int h = tree_->InsertItem(MakeNewSectionName(*tree_, root), root, after, 0);
  tree_->Get(h)->image = kPictureSection;
  tree_->EnsureVisible(h);
  tree_->Select(h);
  UpdateButtons();
  Changed();
  // The section is already in the tree when the edit begins, so cancelling the edit leaves it
  // there under its default name.
  BeginLabelEdit(h);
  return h;
}

bool DOrganizeTocDialog::BeginLabelEdit(int item) {
  TocItemKind kind = KindOf(item);
  if (kind == TocItemKind::kRoot || kind == TocItemKind::kNone) return false;
  // Only notes which item is being edited. The text changes when EndLabelEdit is called.
  editing_ = item;
  return true;
}

// No text means that the edit was cancelled. The result is true only if the edit was accepted, and
// Changed() is called only then.
bool DOrganizeTocDialog::EndLabelEdit(std::optional<std::u16string> text) {
  int item = editing_;
  // Cleared before the checks, so a refused or cancelled edit is over as well.
  editing_ = 0;
  if (!text || !tree_->Get(item)) return false;
  if (KindOf(item) == TocItemKind::kSection) {
    // Two sections can't have exactly the same text; a difference in case is enough. Slides are
    // not compared, with each other or with sections.
    for (int other : tree_->Children(Root()))
      if (other != item && KindOf(other) == TocItemKind::kSection && tree_->Get(other)->text == *text) {
        CourseMessage(this, String(5), ui::kMbOk | ui::kMbIconAsterisk);
        return false;
      }
    tree_->Get(item)->text = *text;
  } else {
    // Clearing a slide's name brings its title back instead of leaving a blank line in the tree.
    if (text->empty() || *text == kNoTitle) {
      long index = controller_->GetSlideIndexByID(DataOf(item));
      tree_->Get(item)->text = controller_->GetSlideTitle(index);
    } else {
      tree_->Get(item)->text = *text;
    }
  }
  Changed();
  return true;
}

int DOrganizeTocDialog::PreviousSibling(int item) const {
  const TreeControl::Node* n = tree_->Get(item);
  if (!n) return 0;
  auto sibs = tree_->Children(n->parent);
  auto it = std::find(sibs.begin(), sibs.end(), item);
  // 0 stands for no sibling on that side, and also for an item that isn't found.
  return it == sibs.begin() || it == sibs.end() ? 0 : *(it - 1);
}

int DOrganizeTocDialog::NextSibling(int item) const {
  const TreeControl::Node* n = tree_->Get(item);
  if (!n) return 0;
  auto sibs = tree_->Children(n->parent);
  auto it = std::find(sibs.begin(), sibs.end(), item);
  // Mirrors PreviousSibling: the last item gives 0.
  return it == sibs.end() || it + 1 == sibs.end() ? 0 : *(it + 1);
}

int DOrganizeTocDialog::LastChild(int item) const {
  auto kids = tree_->Children(item);
  return kids.empty() ? 0 : kids.back();
}

// Copies an item with its children under parent, after `after`.
int DOrganizeTocDialog::CopySubtree(int item, int parent, int after) {
  // Copied by value, so the loop over the children doesn't depend on the tree's own node while new
  // items are being inserted.
  TreeControl::Node copy = *tree_->Get(item);
  int h = tree_->InsertItem(copy.text, parent, after, copy.data);
  TreeControl::Node* n = tree_->Get(h);
  n->image = copy.image;
  n->expanded = copy.expanded;
  // Passing 0 appends each child, which keeps their order.
  for (int child : copy.children) CopySubtree(child, h, 0);
  return h;
}

// Moves by copying the whole branch and deleting the original. The item therefore gets a new
// handle: the old one is dead afterwards, and callers that go on must use the returned one. The
// copy has to come first, since it reads from the original.
int DOrganizeTocDialog::MoveItem(int item, int parent, int after) {
  int h = CopySubtree(item, parent, after);
  tree_->DeleteItem(item);
  // A slide placed at the top level or in a section takes that picture.
  tree_->Get(h)->image = DataOf(h) == 0 ? kPictureSection : kPictureSlide;
  tree_->EnsureVisible(h);
  tree_->Select(h);
  UpdateButtons();
  Changed();
  return h;
}

void DOrganizeTocDialog::MoveTocItemBySibling(int item, bool up) {
  if (KindOf(item) == TocItemKind::kRoot || KindOf(item) == TocItemKind::kNone) return;
  int parent = tree_->Get(item)->parent;
  if (up) {
    int prev = PreviousSibling(item);
    if (!prev) return;
    int before = PreviousSibling(prev);
    // Moving up means landing behind the sibling two places above. In A B C, moving C up inserts
    // it after A and gives A C B. When there is no such sibling, kTreeFirst is needed, as 0 would
    // put the item last.
    MoveItem(item, parent, before ? before : TreeControl::kTreeFirst);
  } else {
    int next = NextSibling(item);
    if (!next) return;
    // Moves stay among siblings, so a slide never leaves its section this way.
    MoveItem(item, parent, next);
  }
}

void DOrganizeTocDialog::AddSelectedSlidesToToc() {
  std::vector<int> rows = list_->Selections();
  if (rows.empty()) {
    CourseMessage(this, String(2), ui::kMbOk | ui::kMbIconAsterisk);
    return;
  }
  int c = tree_->Selection();
  TocItemKind kind = KindOf(c);
  if (kind == TocItemKind::kNone) return;
  int parent = 0, after = 0;
  switch (kind) {
    case TocItemKind::kRoot:
      // With the root selected, the slides are added last at the top level.
      parent = c, after = 0;
      break;
    case TocItemKind::kTopLevelSlide:
    case TocItemKind::kSectionSlide:
      // With a slide selected, the new ones follow directly below it, in the same section or at
      // the top level.
      parent = tree_->Get(c)->parent, after = c;
      break;
    case TocItemKind::kSection:
      parent = c, after = 0;
      break;
    default:
      return;
  }
  int last = 0;
  for (int r : rows) {
    const ui::ListControl::Item* row = list_->ItemAt(r);
    // Drops the number in front: "12. Goals" enters the tree as "Goals".
    size_t blank = row->text.find(u' ');
    std::u16string text = blank == std::u16string::npos ? row->text : row->text.substr(blank + 1);
    last = InsertSlideItem(parent, after, text, long(static_cast<int64_t>(row->data)));
    tree_->EnsureVisible(last);
    // Each further row goes behind the one just inserted, which keeps the order of the list. With
    // 0 each insert already goes last.
    if (after) after = last;
  }
  // At the top level the selection moves on to the last new slide. Inside a section it stays, so
  // the next slides go to the same place.
  if (kind == TocItemKind::kRoot || kind == TocItemKind::kTopLevelSlide) tree_->Select(last);
  Changed();
  // Deletes from the back, because removing a row shifts the numbers of those after it.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list_->DeleteItem(*it);
  for (int i = 0; i < list_->Count(); ++i) list_->ItemAt(i)->selected = i == 0;
  list_->SetSelection(list_->Count() > 0 ? 0 : -1);
  UpdateButtons();
}

void DOrganizeTocDialog::ReturnSlideToList(int item) {
  TocItemKind kind = KindOf(item);
  if (kind != TocItemKind::kTopLevelSlide && kind != TocItemKind::kSectionSlide) return;
  long id = DataOf(item);
  long index = controller_->GetSlideIndexByID(id);
  // A slide that is no longer in the presentation gets no row and just leaves the tree.
  if (index >= 1) {
    // The key puts the row back in slide order. The label takes the tree's text, so a name edited
    // here goes along if the slide is placed again.
    int row = list_->AddSortedItem(Padded8(index), Num(index) + u". " + tree_->Get(item)->text, Data(id),
                                   kPictureSlide);
    for (int i = 0; i < list_->Count(); ++i) list_->ItemAt(i)->selected = i == row;
    list_->SetSelection(row);
    list_->EnsureVisible(row);
  }
  // Deleted only now, since the row above still needed the item's text.
  tree_->DeleteItem(item);
  UpdateButtons();
  Changed();
}

// Takes any top-level entry: a section gives up its slides but stays in the tree, while a slide
// without a section goes itself.
void DOrganizeTocDialog::ReturnSectionSlides(int item) {
  switch (KindOf(item)) {
    case TocItemKind::kSection:
      // Each call deletes the child it is given, so the loop needs a list of children that doesn't
      // shrink with the tree.
      for (int child : tree_->Children(item)) ReturnSlideToList(child);
      break;
    case TocItemKind::kTopLevelSlide:
      ReturnSlideToList(item);
      break;
    default:
      break;
  }
}

void DOrganizeTocDialog::RemoveFromToc() {
  int c = tree_->Selection();
  // With nothing selected the command applies to the whole table, as if the root were selected.
  if (!c) c = Root();
  switch (KindOf(c)) {
    case TocItemKind::kRoot:
      // After a yes the slides all leave the tree, but the sections stay behind empty.
      if (Ask(6, ui::kMbYesNo | ui::kMbIconQuestion) == ui::kIdYes)
        for (int child : tree_->Children(c)) ReturnSectionSlides(child);
      break;
    case TocItemKind::kSection:
      // An empty section has nothing to give back, so no question is asked.
      if (!tree_->Children(c).empty() && Ask(7, ui::kMbYesNo | ui::kMbIconQuestion) == ui::kIdYes)
        ReturnSectionSlides(c);
      break;
    case TocItemKind::kTopLevelSlide:
    case TocItemKind::kSectionSlide:
      ReturnSlideToList(c);
      break;
    default:
      break;
  }
}

void DOrganizeTocDialog::RemoveSelectedSection(bool askFirst) {
  int item = tree_->Selection();
  if (!item || KindOf(item) == TocItemKind::kRoot) return;
  if (askFirst && Ask(12, ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes) return;
  // The slides go to the list before the section is deleted, because deleting it takes its
  // children along.
  ReturnSectionSlides(item);
  // A slide at the top level has already been deleted by the call above, so the item may be gone.
  if (tree_->Get(item)) tree_->DeleteItem(item);
  UpdateButtons();
  Changed();
}

void DOrganizeTocDialog::RemoveAllSections() {
  int root = Root();
  if (tree_->Children(root).empty()) return;
  if (Ask(11, ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes) return;
  for (int child : tree_->Children(root)) {
    ReturnSectionSlides(child);
    // Sections are still there at this point, whereas slides at the top level have been removed by
    // the call above.
    if (tree_->Get(child)) tree_->DeleteItem(child);
  }
  // The selected item may have been among those deleted, so the selection returns to the root.
  tree_->Select(root);
  UpdateButtons();
  Changed();
}

void DOrganizeTocDialog::ExpandAll(bool expand) {
  // Expansion is display only, so Changed() isn't called and nothing of it is saved.
  for (int child : tree_->Children(Root())) tree_->Get(child)->expanded = expand;
}

// In tree order, after climbing to where the two items' ancestors are
// siblings.
bool DOrganizeTocDialog::ComesBefore(int a, int b) const {
  // Lists an item's ancestors from the root down, ending with the item itself.
  auto path = [this](int h) {
    std::vector<int> p;
    for (; h; h = tree_->Get(h)->parent) p.insert(p.begin(), h);
    return p;
  };
  std::vector<int> pa = path(a), pb = path(b);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  // One item contains the other, and the container comes first. For the same item twice the answer
  // is false.
  if (i == pa.size() || i == pb.size()) return pa.size() < pb.size();
  // The paths part at i, and the order of those two siblings decides. For a in S1 and b in S2 the
  // sections S1 and S2 are compared.
  auto sibs = tree_->Children(i == 0 ? 0 : pa[i - 1]);
  return std::find(sibs.begin(), sibs.end(), pa[i]) < std::find(sibs.begin(), sibs.end(), pb[i]);
}

void DOrganizeTocDialog::DropTreeItemOnTree(int dragged, int target) {
  // The target becomes the selection even if the drop is then refused.
  tree_->Select(target);
  UpdateButtons();
  TocItemKind d = KindOf(dragged), t = KindOf(target);
  if (d == TocItemKind::kNone || d == TocItemKind::kRoot || t == TocItemKind::kNone) return;
  // Nothing lands on itself or inside its own children.
  for (int a = target; a; a = tree_->Get(a)->parent)
    if (a == dragged) return;
  // Next to the target: before it when the dragged item came after it,
  // directly below it otherwise.
  auto nextTo = [&](int parent) {
    // In A B C D, dropping A on C inserts it after C and gives B C A D. Dropping D on B inserts it
    // after A and gives A D B C.
    if (ComesBefore(dragged, target)) {
      MoveItem(dragged, parent, target);
    } else {
      int prev = PreviousSibling(target);
      MoveItem(dragged, parent, prev ? prev : TreeControl::kTreeFirst);
    }
  };
  int root = Root();
  switch (d) {
    case TocItemKind::kSection:
      // Sections stay at the top level, so a drop on the root or on a slide inside a section moves
      // nothing.
      if (t == TocItemKind::kSection || t == TocItemKind::kTopLevelSlide) nextTo(root);
      break;
    case TocItemKind::kTopLevelSlide:
      if (t == TocItemKind::kSection) {
        // Dropped on a section, the slide becomes its last one.
        MoveItem(dragged, target, 0);
      } else if (t == TocItemKind::kTopLevelSlide) {
        nextTo(root);
      } else if (t == TocItemKind::kSectionSlide) {
        int prev = PreviousSibling(target);
        // Coming from outside the section, the slide takes the target's place and pushes it down.
        MoveItem(dragged, tree_->Get(target)->parent, prev ? prev : TreeControl::kTreeFirst);
      }
      break;
    case TocItemKind::kSectionSlide:
      if (t == TocItemKind::kRoot) {
        MoveItem(dragged, root, 0);
      } else if (t == TocItemKind::kSection) {
        // The slide is already the last of this section, which is where the drop would put it.
        if (tree_->Get(dragged)->parent == target && LastChild(target) == dragged) break;
        MoveItem(dragged, target, 0);
      } else if (t == TocItemKind::kSectionSlide) {
        // Works within a section and across sections, since ComesBefore compares items from
        // different branches too.
        nextTo(tree_->Get(target)->parent);
      }
      break;
    default:
      break;
  }
  Changed();
}

void DOrganizeTocDialog::DropTreeItemOnList(int dragged) {
  if (!tree_->Get(dragged)) return;
  // RemoveFromToc works on the selection, so the dragged item has to be selected first. A dragged
  // section is emptied, with the same question as for the button.
  tree_->Select(dragged);
  RemoveFromToc();
}

void DOrganizeTocDialog::DropListRowsOnTree(int target) {
  // AddSelectedSlidesToToc takes the place from the tree's selection and the slides from the
  // list's.
  tree_->Select(target);
  UpdateButtons();
  AddSelectedSlidesToToc();
}

void DOrganizeTocDialog::GoToTocSlide(long slideId) {
  // Sections carry 0 and the root -1, so neither leads to a slide.
  if (slideId <= 0) return;
  long index = controller_->GetSlideIndexByID(slideId);
  if (index < 1) return;
  try {
    using platform::com::Variant;
    // GotoSlide takes the slide's index, not its id. The call fails when the current view can't go
    // to a slide, and then the double click has no effect.
    platform::com::Call(platform::com::Call(controller_->GetActiveWindow(), u"View").ToObject(), u"GotoSlide",
                        {Variant::I4(int32_t(index))});
  } catch (const platform::com::ComError&) {}
}

void DOrganizeTocDialog::TreeDoubleClicked(int item) {
  switch (KindOf(item)) {
    case TocItemKind::kSection: {
      auto kids = tree_->Children(item);
      // A section leads to its first slide, and an empty one to nothing.
      if (!kids.empty()) GoToTocSlide(DataOf(kids.front()));
      break;
    }
    case TocItemKind::kSectionSlide:
      GoToTocSlide(DataOf(item));
      break;
    default:
      break;
  }
}

void DOrganizeTocDialog::ListDoubleClicked() {
  std::vector<int> rows = list_->Selections();
  if (rows.empty()) return;
  // With several rows selected, the first one counts.
  GoToTocSlide(long(static_cast<int64_t>(list_->ItemAt(rows.front())->data)));
}

void DOrganizeTocDialog::ShowTreeMenu(int item) {
  // The menu's commands act on the selection, so the item clicked must be selected before the menu
  // opens.
  tree_->Select(item);
  UpdateButtons();
  ui::PopupMenu menu;
  switch (KindOf(item)) {
    case TocItemKind::kSection:
      menu.AddItem(kCmdAddSection, u"&Add section");
      menu.AddItem(kCmdRename, u"Re&name section");
      menu.AddItem(kCmdRemoveSection, u"&Remove section");
      break;
    case TocItemKind::kTopLevelSlide:
    case TocItemKind::kSectionSlide:
      menu.AddItem(kCmdRename, u"Re&name slide");
      menu.AddItem(kCmdRemoveSlide, u"&Remove slide");
      break;
    default:
      menu.AddItem(kCmdAddSection, u"&Add section");
      menu.AddItem(kCmdRemoveAllSections, u"&Remove all sections");
      break;
  }
  menu.AddSeparator();
  menu.AddItem(kCmdExpandAll, u"&Expand all sections");
  menu.AddItem(kCmdCollapseAll, u"&Collapse all sections");
  menu.Track(this, 0, 0, true);
}

// ---- pointer drags

void DOrganizeTocDialog::OnCancel() {
  // Cancelling ends one thing at a time: a running drag first, then a label edit, and the dialog
  // itself only when neither is going on.
  if (dragging_) {
    CancelDrag();
    return;
  }
  if (editing_) {
    EndLabelEdit(std::nullopt);
    return;
  }
  DDialog::OnCancel();
}

bool DOrganizeTocDialog::PreTranslateKey(int vk, int modifiers) {
  if (vk != ui::kVkReturn) return DDialog::PreTranslateKey(vk, modifiers);
  // Return accepts the edit with the text that the item has at that moment. Because true is
  // returned in either case, Return doesn't go on to the default OK button.
  if (editing_ && tree_->Get(editing_)) EndLabelEdit(tree_->Get(editing_)->text);
  return true;
}

int DOrganizeTocDialog::TreeItemAt(ui::Point client) const {
  ui::Rect b = tree_->Bounds();
  // The point is in dialog coordinates and is shifted to the tree's own. Outside the tree the
  // answer is 0, for no item.
  if (!b.Contains(client)) return 0;
  return tree_->HitTest({client.x - b.left, client.y - b.top});
}

void DOrganizeTocDialog::BeginDrag(ui::Control& source, int item, ui::Point inSource) {
  if (dragging_ || !IsCreated()) return;
  if (&source == tree_) {
    // The root stays where it is.
    TocItemKind kind = KindOf(item);
    if (kind == TocItemKind::kRoot || kind == TocItemKind::kNone) return;
    dragImage_ = ui::DragImage::OfTreeItem(*tree_, item);
  } else {
    // A drop moves all the selected rows, not just the one under the pointer, so there must be a
    // selection.
    if (!list_->ItemAt(item) || list_->Selections().empty()) return;
    dragImage_ = ui::DragImage::OfListRow(*list_, item);
  }
  // The drag state is set only after the image has started, so a refusal leaves nothing to undo.
  if (!dragImage_.Begin(kDragHotSpot)) return;
  dragging_ = true;
  dragSource_ = source.Id();
  dragItem_ = item;
  // From the source control's coordinates to the dialog's, which the moves and the release use
  // too.
  pointer_ = {inSource.x + source.Bounds().left, inSource.y + source.Bounds().top};
  // With the pointer captured, moves and the release arrive here even when they happen outside the
  // dialog.
  SetCapture();
  dragImage_.Enter(pointer_);
  // A timer is needed because a pointer held still at the edge sends no moves, yet the tree should
  // go on scrolling.
  SetTimer(kDragTimer, kDragTimerMs);
  TrackDropTarget();
}

void DOrganizeTocDialog::EndDrag() {
  if (!dragging_) return;
  // Cleared before the capture is released, because releasing it can call OnCaptureChanged, which
  // would otherwise end the drag a second time.
  dragging_ = false;
  KillTimer(kDragTimer);
  ReleaseCapture();
  dragImage_.End();
  tree_->SetDropHighlight(0);
  dropTarget_ = 0;
}

void DOrganizeTocDialog::CancelDrag() { EndDrag(); }

void DOrganizeTocDialog::OnCaptureChanged() {
  // Another window took the pointer: the drag is over without a drop.
  if (dragging_) EndDrag();
}

void DOrganizeTocDialog::TrackDropTarget() {
  int target = TreeItemAt(pointer_);
  if (target == dropTarget_) return;
  // The image is taken off the screen while the highlight is redrawn, since the tree paints
  // beneath it. This happens only when the target changes, which avoids flicker.
  dragImage_.Show(false);
  tree_->SetDropHighlight(target);
  dragImage_.Show(true);
  dropTarget_ = target;
}

void DOrganizeTocDialog::OnMouseMove(ui::Point client) {
  if (!dragging_) {
    DDialog::OnMouseMove(client);
    return;
  }
  pointer_ = client;
  dragImage_.Move(client);
  TrackDropTarget();
}

// Scrolls the tree a row up while the pointer is within the top margin (or
// above the tree), a row down within the bottom margin (or below it), and a
// column sideways beyond the left or right edge.
void DOrganizeTocDialog::AutoScroll() {
  ui::Rect b = tree_->Bounds();
  ui::Point p{pointer_.x - b.left, pointer_.y - b.top};
  int lines = 0, columns = 0;
  // Rows scroll only while the pointer is within the tree's width, and columns only while it is
  // within its height. Beyond a corner nothing scrolls. In a tree 200 pixels high, y below 10
  // scrolls up and y from 175 on scrolls down.
  if (p.x >= 0 && p.x < b.Width()) {
    if (p.y < kScrollTopMargin)
      lines = -1;
    else if (p.y >= b.Height() - kScrollBottomMargin)
      lines = 1;
  }
  if (p.y >= 0 && p.y < b.Height()) {
    if (p.x < 0)
      columns = -1;
    else if (p.x >= b.Width())
      columns = 1;
  }
  if (!lines && !columns) return;
  dragImage_.Show(false);
  bool moved = lines && tree_->ScrollLines(lines);
  if (columns && tree_->ScrollColumns(columns)) moved = true;
  dragImage_.Show(true);
  // The rows have moved under a still pointer, so another item may now be the target.
  if (moved) TrackDropTarget();
}

void DOrganizeTocDialog::OnTimer(int id) {
  if (id != kDragTimer) {
    DDialog::OnTimer(id);
    return;
  }
  // A tick that arrives after the drag has ended just stops the timer.
  if (!dragging_) {
    KillTimer(kDragTimer);
    return;
  }
  AutoScroll();
}

void DOrganizeTocDialog::OnLButtonUp(ui::Point client) {
  if (dragging_) {
    pointer_ = client;
    int source = dragSource_, item = dragItem_;
    // The drag ends before the drop is carried out, so a question asked by the drop doesn't appear
    // with the pointer captured and the image still showing. The position is taken from client,
    // not from the drag's state.
    EndDrag();
    if (tree_->Bounds().Contains(client)) {
      int target = TreeItemAt(client);
      if (source == kIdTocList)
        DropListRowsOnTree(target);
      else
        DropTreeItemOnTree(item, target);
    } else if (list_->Bounds().Contains(client)) {
      // List rows dropped back on the list stay where they are, and a release outside both
      // controls changes nothing.
      if (source == kIdTocTree) DropTreeItemOnList(item);
    }
  }
  // The control that took the press hears the release as well.
  DDialog::OnLButtonUp(client);
}

}  // namespace course
