/*
 * Lets the user pick an interaction from a folder tree beside a scrolling grid of six live movie
 * thumbnails. Timers join the parts: one notices a new tree selection and loads that folder into
 * the grid, another takes the movie whose thumbnail has the focus and writes it to the wizard's
 * record. The grid does nothing visible until its own one-shot timer has started the players.
 * OnWizardNext remembers the chosen movie, and Refresh gives it the focus again later.
 */
#include "interact/DSelectInteractionPage.h"

#include <algorithm>
#include <filesystem>

#include "interact/DInteractionWizard.h"
#include "interact/FlashBridge.h"
#include "interact/InteractionCommand.h"
#include "interact/InteractionFlows.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/Control.h"
#include "shared/PathUtil.h"
#include "shared/SmartObjectInfo.h"

using platform::base::CompareNoCase;

namespace fs = std::filesystem;
using platform::ui::Rect;

namespace {
// Scales layout units to pixels, by 3/2 across and 13/8 down. The far edges are scaled, not the
// sizes, so rectangles that share an edge still meet after rounding: Units(8, 112, 56, 56) gives
// 12, 182, 96, 273.
Rect Units(int x, int y, int cx, int cy) {
  return {x * 3 / 2, y * 13 / 8, (x + cx) * 3 / 2, (y + cy) * 13 / 8};
}

// Two columns by three rows, numbered row by row, so moving on by two movies scrolls one row.
constexpr int kSlotX[DInteractionThumbnails::kSlots] = {8, 80, 8, 80, 8, 80};
constexpr int kSlotY[DInteractionThumbnails::kSlots] = {8, 8, 112, 112, 216, 216};

std::u16string NameOf(const fs::directory_entry& e) {
  return WidePathFromNative(e.path().filename().string());
}
}  // namespace

// ---- library walks ----

void AddFoldersToTree(const std::u16string& folder, platform::ui::TreeControl& tree, int parent) {
  std::vector<std::u16string> names;
  std::error_code ec;
  // Errors go to ec instead of being thrown; a folder that cannot be read simply adds no items.
  for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    // Links to folders are left out, since one that points back up the tree would make the
    // recursion endless.
    if (it->is_directory(fe) && !it->is_symlink(fe)) names.push_back(NameOf(*it));
  }
  // Directory iteration has no defined order, so the names are sorted, ignoring case, before they
  // are inserted.
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; });
  for (const std::u16string& name : names) {
    int item = tree.InsertItem(name, parent);
    AddFoldersToTree(JoinPath(folder, name), tree, item);
  }
}

std::vector<std::u16string> FindFilesInTree(const std::u16string& folder, const std::u16string& extension,
                                            bool keepFullPaths, int depth) {
  std::vector<std::u16string> files;
  std::error_code ec;
  const fs::path root(NativePath(folder));
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Entries directly in the root have depth 0, so depth 0 searches only the root and 1 also its
    // direct subfolders. This must come before the file test, because folders leave the loop body
    // there.
    if (it.depth() >= depth) it.disable_recursion_pending();
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    std::u16string name = NameOf(*it);
    // An empty extension accepts every regular file. Otherwise a name without a dot is rejected
    // before its extension is compared.
    if (!extension.empty() &&
        (name.find(u'.') == std::u16string::npos || !EqualsNoCase(ExtensionOf(name), extension)))
      continue;
    files.push_back(
        WidePathFromNative((keepFullPaths ? it->path() : fs::relative(it->path(), root, fe)).string()));
  }
  return files;
}

// ---- thumbnails ----

DInteractionThumbnails::DInteractionThumbnails(platform::ui::Window* parent) : DDialog(kTemplate, parent) {
  SetName(u"DInteractionThumbnails");
  SetWindowRect(Units(0, 0, 153, 303));
  for (int i = 0; i < kSlots; ++i) {
    AddStatic(kGroupIds[i], u"").SetBounds(Units(kSlotX[i] - 4, kSlotY[i] - 8, 64, 100));
    sites_[size_t(i)] = std::make_unique<FlashControlSite>();
    sites_[size_t(i)]->AddTo(*this, kFlashIds[i], Units(kSlotX[i], kSlotY[i], 56, 56), false);
    AddButton(kButtonIds[i], u"").SetBounds(Units(kSlotX[i], kSlotY[i] + 60, 56, 14));
    // The focus is what marks a movie as chosen, so clicking a title passes the focus to the movie
    // above it.
    On(kButtonIds[i], platform::ui::Code::kClicked, [this, i](const auto&) { SetFocus(kFlashIds[i]); });
  }
  AddSlider(kScrollId, 0, 10);
  // The bar's thumb dragged to a position.
  On(kScrollId, platform::ui::Code::kPosChange, [this](const auto&) { Scroll(5, ScrollPos()); });
}

DInteractionThumbnails::~DInteractionThumbnails() {
  for (auto& site : sites_) site->Release();
}

bool DInteractionThumbnails::OnInitDialog() {
  DDialog::OnInitDialog();
  // Creating the players is put off to a timer, so the dialog is set up before that work starts.
  SetTimer(kReadyTimer, 100);
  return true;
}

void DInteractionThumbnails::OnTimer(int id) {
  if (id != kReadyTimer) return DDialog::OnTimer(id);
  // Stopped first, so the players are started only once.
  KillTimer(kReadyTimer);
  try {
    for (auto& site : sites_) site->EnsurePlayer();
    // Reached only if no player threw. Until then Refresh and GetFocusedMovie do nothing, though
    // LoadFolder may already have filled the lists, which Refresh then shows.
    ready_ = true;
    if (auto* bar = Get<platform::ui::RangeControl>(kScrollId)) bar->SetRange(0, 10);
    Refresh();
  } catch (...) {}
}

int DInteractionThumbnails::LoadFolder(const std::u16string& folder) {
  movies_.clear();
  names_.clear();
  std::error_code ec;
  for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (it->is_directory(fe)) continue;
    std::u16string name = NameOf(*it);
    // Compares just the last three characters, ignoring case; the length test keeps substr within
    // the name.
    if (name.size() < 3 || !EqualsNoCase(name.substr(name.size() - 3), u"swf")) continue;
    movies_.push_back(JoinPath(folder, name));
    size_t dot = name.rfind(u'.');
    // Cuts at the last dot only: "Quiz.v2.swf" is titled "Quiz.v2". names_ and movies_ grow
    // together and share their indexes.
    names_.push_back(dot == std::u16string::npos ? name : name.substr(0, dot));
  }
  const int count = int(movies_.size());
  if (count > 0) Show(true);
  if (count > kSlots) {
    // Position p shows movies from 2 * p, so the last position must bring the last movie into the
    // six slots. Seven movies give (7 - 5) / 2 = 1, showing from index 2; nine give 2, showing
    // indexes 4 to 8.
    if (auto* bar = Get<platform::ui::RangeControl>(kScrollId)) bar->SetRange(0, (count - 5) / 2);
    EnableItem(kScrollId, true);
  }
  return count;
}

void DInteractionThumbnails::ShowSlot(int slot, bool on) {
  sites_[size_t(slot)]->Show(on);
  ShowItem(kButtonIds[slot], on);
  ShowItem(kGroupIds[slot], on);
}

void DInteractionThumbnails::ShowFrom(int first) {
  const int count = int(movies_.size());
  for (int slot = 0; slot < kSlots; ++slot) {
    const int index = first + slot;
    if (index < count) {
      ShowSlot(slot, true);
      CShockwaveFlash& flash = sites_[size_t(slot)]->Flash();
      // A movie that fails to load or has no such label still keeps its slot and title.
      try {
        flash.SetMovie(movies_[size_t(index)]);
        flash.TGotoLabel(u"/", u"Thumbnail");
      } catch (...) {}
      SetItemText(kButtonIds[slot], names_[size_t(index)]);
    } else {
      ShowSlot(slot, false);
      // An empty slot while showing from the start means fewer than six movies, so there is
      // nothing to scroll.
      if (first == 0) EnableItem(kScrollId, false);
    }
  }
}

void DInteractionThumbnails::Refresh() {
  if (!ready_) return;
  const std::u16string last = LoadLastBrowsed();
  ShowFrom(0);
  if (movies_.empty()) {
    Show(false);
    return;
  }
  Show(true);
  // The last browsed movie gets the focus only if it is among the first six; the grid does not
  // scroll to it.
  for (size_t i = 0; i < movies_.size(); ++i)
    if (EqualsNoCase(GetLibraryRelativeMovie(movies_[i]), last)) {
      if (i < size_t(kSlots)) SetFocus(kFlashIds[i]);
      break;
    }
}

int DInteractionThumbnails::ScrollPos() const {
  auto* bar = Get<platform::ui::RangeControl>(kScrollId);
  return bar ? bar->Pos() : 0;
}

void DInteractionThumbnails::Scroll(int action, int thumbPosition) {
  auto* bar = Get<platform::ui::RangeControl>(kScrollId);
  if (!bar) return;
  int p = bar->Pos();
  switch (action) {
    case 0:
      if (p > bar->Min()) --p;
      break;  // line up
    case 1:
      if (p < bar->Max()) ++p;
      break;  // line down
    case 4:
    case 5:
      p = thumbPosition;
      break;  // thumb position, thumb track
    case 6:
      p = bar->Min();
      break;  // top
    case 7:
      p = bar->Max();
      break;  // bottom
    default:
      break;  // page up and down
  }
  bar->SetPos(p);
  // Reads the position back, so the grid follows what the bar reports and not the number
  // requested.
  p = bar->Pos();
  ShowFrom(2 * p);
  if (2 * p >= int(movies_.size())) Show(false);
}

std::u16string DInteractionThumbnails::GetFocusedMovie() {
  if (!ready_ || movies_.empty()) return u"";
  int slot = -1;
  for (int i = 0; i < kSlots && i < int(movies_.size()); ++i)
    if (FocusId() == kFlashIds[i]) slot = i;
  // This method is polled, so the frame is redrawn only when the focus has moved to another slot.
  if (slot != highlighted_) {
    highlighted_ = slot;
    RedrawFrame();
  }
  if (slot < 0) return u"";
  // Asks the control which movie it holds, so the answer is right after scrolling without knowing
  // the first index shown.
  return sites_[size_t(slot)]->Flash().GetMovie();
}

// ---- the page ----

DSelectInteractionPage::DSelectInteractionPage(DInteractionWizard* wizard)
    : DWizardPage(kTemplate, wizard), wizard_(wizard) {
  SetName(u"DSelectInteractionPage");
  AddTree(kTreeId).SetBounds(Units(0, 12, 280, 308));
  AddStatic(0, u"Select an Interaction:");
  // The hidden placeholder only supplies the rectangle where OnInitDialog puts the thumbnails.
  auto& place = AddStatic(kPlaceholderId, u"");
  place.SetBounds(Units(290, 12, 158, 308));
  place.Show(false);
}

DSelectInteractionPage::~DSelectInteractionPage() { OnDestroy(); }

platform::ui::TreeControl& DSelectInteractionPage::Tree() const {
  return *Get<platform::ui::TreeControl>(kTreeId);
}

bool DSelectInteractionPage::OnInitDialog() {
  DWizardPage::OnInitDialog();
  SmartObjectInfo& record = wizard_->Record();
  // The tree and the grid are built once; a later call finds them and only places the grid and
  // restarts the timers.
  if (!thumbnails_) {
    platform::ui::TreeControl& tree = Tree();
    tree.Clear();
    root_ = tree.InsertItem(u"Interactions Library");
    AddFoldersToTree(JoinPath(record.smartObjectsFolder, u"Interactions Library"), tree, root_);
    tree.Get(root_)->expanded = true;
    if (record.selectedLibraryFolder.empty())
      record.selectedLibraryFolder = JoinPath(record.smartObjectsFolder, u"Interactions Library");
    // CheckMovie stores a folder's bare name, so it is compared with the item texts, and only at
    // the top level of the library. If none matches and nothing is selected, the first folder is
    // taken.
    for (int child : tree.Children(root_))
      if (EqualsNoCase(tree.Get(child)->text, record.selectedLibraryFolder)) {
        tree.Select(child);
        break;
      }
    if (tree.Selection() == 0 && !tree.Children(root_).empty()) tree.Select(tree.Children(root_).front());
    thumbnails_ = std::make_unique<DInteractionThumbnails>(this);
    thumbnails_->Create();
    AddChild(thumbnails_.get());
  }
  thumbnails_->SetWindowRect(Find(kPlaceholderId)->Bounds());
  SetTimer(kFolderTimer, 200);
  folderTimer_ = true;
  SetTimer(kMovieTimer, 100);
  return true;
}

void DSelectInteractionPage::OnDestroy() {
  if (folderTimer_) KillTimer(kFolderTimer);
  folderTimer_ = false;
  KillTimer(kMovieTimer);
  // The child is taken off the page before it is destroyed. The reset pointer makes the call from
  // the destructor skip this after an earlier OnDestroy.
  if (thumbnails_) {
    RemoveChild(thumbnails_.get());
    thumbnails_->Destroy();
    thumbnails_.reset();
  }
}

void DSelectInteractionPage::OnTimer(int id) {
  if (id == kFolderTimer)
    CheckFolder();
  else if (id == kMovieTimer)
    CheckMovie();
  else
    DWizardPage::OnTimer(id);
}

void DSelectInteractionPage::CheckFolder() {
  platform::ui::TreeControl& tree = Tree();
  int item = tree.Selection();
  // Runs at each timer tick, so an unchanged selection must return here or the folder would be
  // reloaded over and over.
  if (item == lastItem_ || !thumbnails_) return;
  lastItem_ = item;
  std::u16string path;
  // Climbs from the selected item to the root, putting each name in front, until parent 0. The
  // root's text is itself a folder name, so a folder Maths gives "Interactions Library/Maths"
  // below the smart objects folder.
  for (int h = item; h != 0; h = tree.Get(h)->parent)
    path = path.empty() ? tree.Get(h)->text : tree.Get(h)->text + u"/" + path;
  thumbnails_->LoadFolder(JoinPath(wizard_->Record().smartObjectsFolder, path));
  thumbnails_->Refresh();
}

void DSelectInteractionPage::CheckMovie() {
  if (!thumbnails_) return;
  SmartObjectInfo& record = wizard_->Record();
  std::u16string movie = thumbnails_->GetFocusedMovie();
  // No focused thumbnail keeps the earlier choice, so moving the focus to the tree or a button
  // does not clear it. A movie that is already recorded is not parsed again.
  if (movie.empty() || record.MakeLibraryRelative(movie) == record.movie) return;
  record.ParseMovieUrl(movie);
  const auto* node = lastItem_ ? Tree().Get(lastItem_) : nullptr;
  record.selectedLibraryFolder = node ? node->text : u"";
}

int DSelectInteractionPage::OnWizardNext() {
  SmartObjectInfo& record = wizard_->Record();
  // Returns 0 until a movie has been chosen. Otherwise the library-relative path is stored, the
  // form Refresh compares with.
  if (record.movie.empty()) return 0;
  SaveLastBrowsed(record.MakeLibraryRelative(record.movie));
  return 1;
}
