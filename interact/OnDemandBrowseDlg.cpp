/*
 * Runs the dialog that loads a topic file, lists its nodes as grid rows with up to three mode
 * check boxes each, and stores the ticked modes in the smart-object record. Loading from disk and
 * from the web both end in LoadDone, which rebuilds the grid and then decides whether OK is
 * enabled. Grid row r belongs to rows_[r], whose raw pointers lead into the tree owned by
 * content_, so a reload must be followed by FillGrid before the rows are used again. SetRecord has
 * to come before OnInitDialog for stored data to be restored.
 */
#include "interact/OnDemandBrowseDlg.h"

#include <algorithm>

#include "interact/InteractionCommand.h"
#include "interact/OnDemandPresentation.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Metrics.h"
#include "shared/AppHelpers.h"
#include "shared/DStatusBar.h"
#include "shared/FilePickers.h"
#include "shared/PPTController.h"
#include "shared/SmartObjectInfo.h"

namespace ui = platform::ui;
using ui::Rect;

const char16_t kReplaceSelectionsText[] =
    u"This will replace your previous selections, do you want to continue?";

namespace {

constexpr int kHelpTopicOnDemand = 13;

// Converts the far edges x + w and y + h instead of the size alone, so controls that share an edge
// in dialog units share it in pixels too, whatever the rounding.
Rect Du(int x, int y, int w, int h) {
  return {ui::DialogUnitsToPixelsX(x), ui::DialogUnitsToPixelsY(y), ui::DialogUnitsToPixelsX(x + w),
          ui::DialogUnitsToPixelsY(y + h)};
}

// The window around a client area of the given dialog units.
Rect FrameAround(int cx, int cy) {
  const ui::Metrics& m = ui::GetMetrics();
  // The frame counts on both sides, the caption once at the top.
  return {0, 0, ui::DialogUnitsToPixelsX(cx) + 2 * m.frameWidth,
          ui::DialogUnitsToPixelsY(cy) + 2 * m.frameHeight + m.captionHeight};
}

// Hands the control back so that a property can be set in the same statement, as for the read-only
// path boxes.
template <class T>
T& Place(T& control, const Rect& r) {
  control.SetBounds(r);
  return control;
}

Rect Moved(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Matches a part of the name without regard to case, and the first hit wins. 0 means no column for
// this mode; it cannot clash with a real one because column 0 holds the names.
int ModeColumn(const std::u16string& name) {
  if (ContainsNoCase(name, u"DemoMode")) return OnDemandBrowseDlg::kSeeIt;
  if (ContainsNoCase(name, u"TeacherMode")) return OnDemandBrowseDlg::kTryIt;
  if (ContainsNoCase(name, u"AssessmentMode")) return OnDemandBrowseDlg::kKnowIt;
  return 0;
}

// The children of a node in the order of the topic file.
std::vector<OnDemandNode*> OrderedChildren(OnDemandNode& node) {
  std::vector<OnDemandNode*> children;
  if (auto* root = dynamic_cast<OnDemandRoot*>(&node)) {
    for (auto& o : root->outlines) children.push_back(o.get());
  } else if (auto* container = dynamic_cast<OnDemandContainer*>(&node)) {
    for (auto& o : container->outlines) children.push_back(o.get());
    for (auto& s : container->sections) children.push_back(s.get());
    for (auto& t : container->topics) children.push_back(t.get());
    if (auto* topic = dynamic_cast<OnDemandTopic*>(&node))
      for (auto& m : topic->modes) children.push_back(m.get());
  }
  // Each kind of child sits in a list of its own. Numbers are given out as nodes are created, so
  // sorting by them merges the lists again: a section numbered 4 lands between topics 3 and 5.
  std::stable_sort(children.begin(), children.end(), [](const OnDemandNode* a, const OnDemandNode* b) {
    return a->sequenceNumber < b->sequenceNumber;
  });
  return children;
}

}  // namespace

// ---- the prompt ----

OnDemandURLPromptDlg::OnDemandURLPromptDlg(ui::Window* parent) : DDialog(kTemplate, parent), url(u"http://") {
  SetName(u"OnDemandURLPromptDlg");
  SetText(u"Add Link");
  SetStyle(ui::kWsPopup | ui::kWsCaption | ui::kWsSysMenu);
  SetWindowRect(FrameAround(300, 94));
  Place(AddStatic(-1, u"Enter a URL:"), Du(7, 20, 286, 8));
  Place(AddEdit(kUrlEdit), Du(7, 35, 286, 14));
  Place(AddButton(ui::kIdOk, u"OK", true), Du(189, 73, 50, 14));
  Place(AddButton(ui::kIdCancel, u"Cancel"), Du(243, 73, 50, 14));
}

bool OnDemandURLPromptDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = OnDemandBrowseDlg::kIconId;
  // Shows what the caller put into url before DoModal, else the prefix from the constructor.
  SetItemText(kUrlEdit, url);
  return true;
}

void OnDemandURLPromptDlg::OnOK() {
  url = GetItemText(kUrlEdit);
  EndDialog(ui::kIdOk);
}

// Takes the text over just as OnOK does, so a caller must go by the result of DoModal and not by
// url.
void OnDemandURLPromptDlg::OnCancel() {
  url = GetItemText(kUrlEdit);
  EndDialog(ui::kIdCancel);
}

// ---- the dialog ----

OnDemandBrowseDlg::OnDemandBrowseDlg(ui::Window* parent) : DDialog(kTemplate, parent) {
  SetName(u"OnDemandBrowseDlg");
  SetText(u"Insert OnDemand Content");
  SetStyle(ui::kWsPopup | ui::kWsCaption | ui::kWsSysMenu | ui::kWsThickFrame | ui::kWsMaximizeBox);
  SetWindowRect(FrameAround(400, 310));
  Place(AddStatic(kSourceLabel, u"<IMPORTCONTENT_INSTR>"), Du(7, 6, 386, 8));
  Place(AddButton(kAddFile, u"Add &File..."), Du(7, 18, 60, 14));
  Place(AddEdit(kLocalPath), Du(73, 18, 320, 13)).readOnly = true;
  Place(AddButton(kAddLink, u"Add &Link..."), Du(7, 34, 60, 14));
  Place(AddEdit(kWebPath), Du(73, 34, 320, 13)).readOnly = true;
  Place(AddStatic(kModesLabel, u"<SELECTCONTENT_INSTR>"), Du(7, 60, 386, 8));
  // Hidden placeholder: OnInitDialog gives the grid its bounds.
  Place(AddStatic(kGridPlace, u""), Du(7, 71, 386, 200)).Show(false);
  Place(AddButton(kHelp, u"&Help"), Du(7, 282, 50, 14));
  Place(AddButton(ui::kIdOk, u"&OK", true), Du(289, 282, 50, 14));
  Place(AddButton(ui::kIdCancel, u"&Cancel"), Du(343, 282, 50, 14));
  On(kHelp, ui::Code::kClicked, [](const ui::Notification&) { OpenHelpTopicByIndex(kHelpTopicOnDemand); });
  On(kAddFile, ui::Code::kClicked, [this](const ui::Notification&) { OnAddFile(); });
  On(kAddLink, ui::Code::kClicked, [this](const ui::Notification&) { OnAddLink(); });
}

OnDemandBrowseDlg::~OnDemandBrowseDlg() = default;

// An edit makes the first load ask before it replaces the stored choice. Setting mode 0 later does
// not take that back.
void OnDemandBrowseDlg::SetMode(int mode) {
  mode_ = mode;
  if (mode == 1) selectionsExist_ = true;
}

bool OnDemandBrowseDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = kIconId;
  SetItemText(kSourceLabel, u"Step 1: Select Source");
  SetItemText(kModesLabel, u"Step 2: Select Modes");

  grid_ = &Add(std::make_unique<DGridCtrl>(kGrid));
  grid_->SetBounds(Find(kGridPlace)->Bounds());
  grid_->SetGridParent(this);

  statusBar_ = &Add(std::make_unique<DStatusBar>());
  statusBar_->SetIndicators({kStatusPane});
  statusBar_->SetStretchPane(0);
  statusBar_->Reposition(ClientRect());

  EnableItem(kLocalPath, false);
  EnableItem(kWebPath, false);
  grid_->Enable(false);

  ApplyContentId();
  // Must run before FillGrid, which copies the restored selection into the check cells.
  if (record_ && !record_->data.empty()) content_.LoadViewerData(record_->data);

  grid_->columns = {u"Name", u"See It!", u"Try It!", u"Know It?"};
  // The name column gets what three mode columns of 65 leave over: a grid 600 wide gives 600 - 195
  // = 405. A grid narrower than 195 gives 0, not a negative width.
  columnWidths_ = {std::max(0, grid_->Bounds().Width() - 195), 65, 65, 65};
  FillGrid();
  UpdateControls();
  // The starting positions stay fixed, and OnSize works from them each time, so repeated resizing
  // adds up no drift.
  layout_ = {ClientRect(),
             grid_->Bounds(),
             Find(ui::kIdOk)->Bounds(),
             Find(ui::kIdCancel)->Bounds(),
             Find(kHelp)->Bounds(),
             Find(kLocalPath)->Bounds(),
             Find(kWebPath)->Bounds()};
  // Set last, because OnSize uses statusBar_ and layout_, which are not ready before this point.
  initialized_ = true;
  return true;
}

// The id names the link page folder in the viewer data. It is taken from the current slide before
// each load; without a controller the former id stays.
void OnDemandBrowseDlg::ApplyContentId() {
  PPTController* controller = CommandController();
  if (!controller) return;
  content_.SetContentId(GetOnDemandContentId(*controller, controller->GetCurrentSlideIndex(), 0));
}

void OnDemandBrowseDlg::FillGrid() {
  // The old rows may point into a tree that has been replaced, so they go first. Without a root
  // the grid stays empty and disabled.
  rows_.clear();
  grid_->Clear();
  grid_->Enable(false);
  OnDemandRoot* root = content_.Root();
  if (!root) return;
  AddRows(*root, 0);
  grid_->Enable(true);
}

// Walks the tree depth first. A mode becomes a check cell in its parent's row; any other child
// gets a row of its own one level deeper.
void OnDemandBrowseDlg::AddRows(OnDemandNode& node, int level) {
  RowInfo info;
  info.node = &node;
  info.level = level;
  switch (node.kind()) {
    case 1:
      info.image = kImageRoot;
      break;
    case 2:
      info.image = kImageOutline;
      break;
    case 3:
      info.image = content_.IsExportFormat() ? kImageOutline : kImageLesson;
      break;
    default:
      info.image = kImageTopic;
  }
  const int row = grid_->AddRow(reinterpret_cast<uintptr_t>(&node));
  grid_->SetItem(row, 0, DGridItem(node.name, false));
  for (int c = 1; c <= 3; ++c) grid_->SetItem(row, c, DGridItem(u"", false));
  // Pushed before the children are visited, so that its index equals the grid row. The entry is
  // looked up by index below, not held by reference, since the recursion grows rows_ and may move
  // it.
  rows_.push_back(info);
  for (OnDemandNode* child : OrderedChildren(node)) {
    if (auto* mode = dynamic_cast<OnDemandMode*>(child)) {
      const int column = ModeColumn(mode->name);
      if (column == 0) continue;
      DGridCheckItem check(mode->selected);
      check.SetFlag(1);
      grid_->SetItem(row, column, check);
      rows_[size_t(row)].modes[size_t(column)] = mode;
    } else {
      AddRows(*child, level + 1);
    }
  }
}

// Carries a tick from the grid into the tree, from which OnOK builds the record. The name column
// and cells without a mode change nothing in the tree, yet still count as a selection worth a
// warning.
int OnDemandBrowseDlg::OnGridItemChanged(ui::GridControl::Cell* item, int row, int column) {
  selectionsExist_ = true;
  if (item && row >= 0 && row < static_cast<int>(rows_.size()) && column >= 1 && column <= 3)
    if (OnDemandMode* mode = rows_[size_t(row)].modes[size_t(column)])
      mode->selected = DGridCheckItem::IsChecked(*item);
  UpdateControls();
  return 0;
}

void OnDemandBrowseDlg::UpdateControls() {
  SetItemText(kLocalPath, content_.LocalFolder());
  EnableItem(kLocalPath, !content_.LocalFolder().empty());
  SetItemText(kWebPath, content_.WebBase());
  EnableItem(kWebPath, !content_.WebBase().empty());
  bool checked = false;
  // Looks at the cells and stops after the first row with a tick. With no grid or no tick, OK is
  // disabled.
  for (int r = 0; grid_ && r < grid_->RowCount() && !checked; ++r)
    for (int c = 1; c <= 3; ++c)
      if (const ui::GridControl::Cell* cell = grid_->CellAt(r, c))
        checked = checked || (cell->isCheck && DGridCheckItem::IsChecked(*cell));
  EnableItem(ui::kIdOk, checked);
}

bool OnDemandBrowseDlg::ConfirmReplace() {
  if (!selectionsExist_) return true;
  return ui::AppMessageBox(kReplaceSelectionsText, ui::kMbOkCancel) == ui::kIdOk;
}

void OnDemandBrowseDlg::LoadDone() {
  FillGrid();
  UpdateControls();
  // From now on another load asks through ConfirmReplace first.
  selectionsExist_ = true;
}

void OnDemandBrowseDlg::OnAddFile() {
  if (!ConfirmReplace()) return;
  // The filter is a label and a pattern, each ended by a null. The nulls are appended as
  // characters because a literal would be cut at the first one.
  const std::u16string filter =
      std::u16string(u"Topic Files - jw_toc.xml or jw.xml") + u'\0' + u"jw_toc.xml;jw.xml" + u'\0';
  std::u16string path =
      ShowFileDialog(0, u"Select the Topic File you would like to insert", content_.LocalFolder(),
                     content_.TopicFileName(), filter, kOfnHideReadOnly | kOfnFileMustExist, this);
  if (path.empty()) return;
  ApplyContentId();
  content_.LoadFile(path);
  LoadDone();
}

void OnDemandBrowseDlg::OnAddLink() {
  if (!ConfirmReplace()) return;
  OnDemandURLPromptDlg prompt(this);
  const std::u16string base = GetItemText(kWebPath);
  if (!base.empty()) prompt.url = base;
  // Cancel or an empty address leaves the loaded content as it was.
  if (prompt.DoModal() != ui::kIdOk || prompt.url.empty()) return;
  ApplyContentId();
  content_.LoadUrl(prompt.url);
  LoadDone();
}

void OnDemandBrowseDlg::OnOK() {
  // Return reaches the default button even while it is disabled.
  if (ui::Control* ok = Find(ui::kIdOk); ok && !ok->IsEnabled()) return;
  // The record is written only here, so Cancel leaves it untouched.
  if (record_) {
    record_->SetData(content_.BuildViewerData(), false);
    record_->type = u"odcontent";
  }
  EndDialog(ui::kIdOk);
}

void OnDemandBrowseDlg::OnSize(int width, int height) {
  DDialog::OnSize(width, height);
  if (!initialized_) return;
  const Rect client = ClientRect();
  statusBar_->Reposition(client);
  // Differences from the first layout: 100 wider and 40 taller moves OK and Cancel by both, moves
  // Help down 40, grows the grid both ways and widens the path boxes by 100.
  const int dx = client.Width() - layout_.client.Width();
  const int dy = client.Height() - layout_.client.Height();
  const Rect g = layout_.grid;
  // The limits keep the right and bottom edges from passing the left and top ones in a small
  // window.
  grid_->SetBounds({g.left, g.top, std::max(g.left, g.right + dx), std::max(g.top, g.bottom + dy)});
  Find(ui::kIdOk)->SetBounds(Moved(layout_.ok, dx, dy));
  Find(ui::kIdCancel)->SetBounds(Moved(layout_.cancel, dx, dy));
  Find(kHelp)->SetBounds(Moved(layout_.help, 0, dy));
  for (auto [id, r] : {std::pair{kLocalPath, layout_.local}, std::pair{kWebPath, layout_.web}})
    Find(id)->SetBounds({r.left, r.top, std::max(r.left, r.right + dx), r.bottom});
}

void OnDemandBrowseDlg::OnGetMinMaxInfo(platform::ui::Size& minimum, platform::ui::Size& maximum) const {
  minimum = {kMinWidth, kMinHeight};
}
