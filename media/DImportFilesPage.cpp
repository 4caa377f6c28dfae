/*
 * Collects the files to import, then stores them with the wizard (images) or runs the import from
 * here (audio). Browsing splits the dialog's answer into paths, and AddFile puts each into a free
 * row or appends one. In audio mode row 0 stands for slide 1 and so on, which is why moving a file
 * swaps the file columns but not the titles. Whether a row holds a file is read from its icon in
 * some places and from its text in others, so the two must change together.
 */
#include "media/DImportFilesPage.h"

#include <algorithm>
#include <memory>

#include "media/DImportWizard.h"
#include "media/ImportListView.h"
#include "media/ImportRowList.h"
#include "media/MediaApp.h"
#include "media/MediaResources.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/AppHelpers.h"
#include "shared/DHyperLink.h"
#include "shared/FilePickers.h"
#include "shared/PathUtil.h"
#include "shared/StringUtil.h"

using platform::base::CompareNoCase;

namespace ui = platform::ui;

namespace {

// Besides being shown, this text marks a row as belonging to no slide: OnRemove compares against
// it to decide whether the row may be deleted.
constexpr const char16_t* kNoSlide = u"<No Slide>";
// Stands for "no file" in both file columns. UpdateControls, OnRemove and OnOpenItem compare with
// it, so an emptied row must get exactly this text.
constexpr const char16_t* kNoFile = u" -- ";

}  // namespace

std::u16string GetFileNamePart(const std::u16string& path) {
  size_t at = path.find_last_of(u"\\/");
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

// "trip.day1.png" gives "trip.day1", while ".png" and "trip" come back unchanged.
std::u16string StripExtension(const std::u16string& name) {
  size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

DImportFilesPage::DImportFilesPage(DImportWizard* wizard, int mode)
    : DWizardPage(kFilesPageTemplate, wizard), mode_(mode) {
  SetName(u"DImportFilesPage");
  AddControl(std::make_unique<DHyperLink>(kInstruction1Id)).SetBounds(DialogUnits(7, 1, 378, 10));
  AddControl(std::make_unique<DHyperLink>(kInstruction2Id)).SetBounds(DialogUnits(27, 12, 358, 10));
  AddControl(std::make_unique<DHyperLink>(kInstruction3Id)).SetBounds(DialogUnits(27, 22, 358, 10));
  AddStatic(-1, u"Files to import:").SetBounds(DialogUnits(0, 35, 385, 10));
  // The page owns the list; list_ only points to it for the handlers below.
  list_ = &Add(std::make_unique<ImportListView>(kFileListId));
  list_->SetBounds(DialogUnits(0, 46, 320, 147));
  AddButton(kBrowseId, u"&Browse...").SetBounds(DialogUnits(328, 66, 57, 14));
  AddButton(kMoveUpId, u"").SetBounds(DialogUnits(328, 104, 27, 18));
  AddButton(kMoveDownId, u"").SetBounds(DialogUnits(328, 124, 27, 18));
  AddButton(kRemoveId, u"").SetBounds(DialogUnits(328, 144, 27, 18));
  On(kBrowseId, ui::Code::kClicked, [this](const auto&) { OnBrowse(); });
  On(kMoveUpId, ui::Code::kClicked, [this](const auto&) { OnMoveUp(); });
  On(kMoveDownId, ui::Code::kClicked, [this](const auto&) { OnMoveDown(); });
  On(kRemoveId, ui::Code::kClicked, [this](const auto&) { OnRemove(); });
  On(kFileListId, ui::Code::kDoubleClicked, [this](const auto&) { OnOpenItem(); });
}

DImportFilesPage::~DImportFilesPage() = default;

unsigned DImportFilesPage::GetTemplateId() const { return kFilesPageTemplate; }

bool DImportFilesPage::OnInitDialog() {
  DDialog::OnInitDialog();
  const bool images = mode_ == kImportImages;
  // The look of the list and the slide rows are set up on the first showing only; a later showing
  // keeps them.
  if (!built_) {
    built_ = true;
    list_->fontName = u"Arial Unicode MS";
    list_->fontPoints = 9;
    // In audio mode positions 1 and 2 show the same picture but mean different things: the slide's
    // own audio, and a file assigned here. HasFile therefore compares positions, not pictures.
    list_->imageList = images ? std::vector<int>{kIconNoFile, kIconNoFile, kIconFileAssigned}
                              : std::vector<int>{kIconNoFile, kIconHasAudio, kIconHasAudio};
    iconNoFile_ = 0, iconHasAudio_ = 1, iconFile_ = 2;
    list_->fullRowSelect = true;
    // What the 200 wide first column leaves, less 4, but at least 200: a list 500 wide gives 296.
    // The path column below has width 0, so each row carries its full path without showing it.
    const int rest = std::max(200, list_->Bounds().Width() - 204);
    list_->columns = {{MediaString(images ? kStrImageNameHeader : kStrAudioSlidesHeader), 200},
                      {MediaString(images ? kStrImageFileHeader : kStrAudioFileHeader), rest},
                      {MediaString(images ? kStrImagePathHeader : kStrAudioPathHeader), 0}};
    Find(kMoveUpId)->SetData(kIconMoveUp);
    Find(kMoveDownId)->SetData(kIconMoveDown);
    Find(kRemoveId)->SetData(kIconRemove);
    fileCount_ = 0;
    slideCount_ = FillSlideRows();
  } else {
    // Back from the image page: the rows it was handed, once each.
    fileCount_ = 0;
    RestoreRows();
  }
  SetItemText(kInstruction1Id, MediaString(images ? kStrImageInstruction1 : kStrAudioInstruction1));
  SetItemText(kInstruction2Id, MediaString(images ? kStrImageInstruction2 : kStrAudioInstruction2));
  SetItemText(kInstruction3Id, MediaString(images ? kStrImageInstruction3 : kStrAudioInstruction3));
  UpdateControls();
  return true;
}

std::u16string DImportFilesPage::Tooltip(int id) {
  switch (id) {
    case kBrowseId:
      return u"Select one or more files to import";
    case kMoveUpId:
      return u"Move file up in list";
    case kMoveDownId:
      return u"Move file down in list";
    case kRemoveId:
      return u"Remove file from list";
    default:
      return u"";
  }
}

// Takes the rows out of the wizard, which no longer owns them afterwards. With nothing stored the
// list stays as it is. Every row gets the file icon, since in image mode a row exists only for a
// file.
void DImportFilesPage::RestoreRows() {
  auto* wizard = static_cast<DImportWizard*>(Wizard());
  std::unique_ptr<ImportRowList> rows = wizard ? TakeImportRows(*wizard) : nullptr;
  if (!rows) return;
  list_->DeleteAll();
  for (size_t r = 0; r < rows->RowCount(); ++r) list_->InsertRow(int(r), rows->At(r), iconFile_);
}

bool DImportFilesPage::SlideHasAudio(long slide) {
  return controller_.SlideHasNarration(slide) || controller_.SlideHasAutoPlayMedia(slide);
}

// Slides count from 1 and rows from 0, so slide n lands in row n - 1. Image mode starts with an
// empty list.
int DImportFilesPage::FillSlideRows() {
  if (mode_ == kImportImages) return 0;
  long count = controller_.GetSlideCount();
  for (long n = 1; n <= count; ++n)
    list_->InsertRow(int(n - 1), {controller_.GetSlideTitle(n), kNoFile, kNoFile},
                     SlideHasAudio(n) ? iconHasAudio_ : iconNoFile_);
  return int(count);
}

bool DImportFilesPage::HasFile(int row) const { return list_->GetIcon(row) == iconFile_; }

// In audio mode an icon other than the file icon is not taken as given but worked out from the
// slide at that row, because a slide's own audio stays with the slide when files move. Rows past
// the last slide get the no-file icon.
void DImportFilesPage::SetRowIcon(int row, int icon) {
  if (mode_ == kImportImages || icon == iconFile_) {
    list_->SetIcon(row, icon);
    return;
  }
  long slide = row + 1;
  // The count is tested first, so the controller is not asked about a slide that does not exist.
  bool audio = slide <= controller_.GetSlideCount() && SlideHasAudio(slide);
  list_->SetIcon(row, audio ? iconHasAudio_ : iconNoFile_);
}

// Searches from the selected row downwards, so the author chooses where the files begin; free rows
// above the selection are not used. Without a selection it starts at row 0. A result equal to the
// row count tells AddFile to append.
int DImportFilesPage::FindFreeRow() const {
  int start = std::max(0, list_->SelectionMark());
  for (int r = start; r < list_->RowCount(); ++r)
    if (!HasFile(r)) return r;
  return list_->RowCount();
}

void DImportFilesPage::AddFile(const std::u16string& path) {
  int r = FindFreeRow();
  std::u16string name = GetFileNamePart(path);
  // A free row belongs to a slide or is an emptied one; its first column is left alone.
  if (r < list_->RowCount()) {
    list_->SetText(r, 1, name);
    list_->SetText(r, 2, path);
    list_->SetIcon(r, iconFile_);
  } else {
    // An image's new row is named after the file without its extension; an audio file past the
    // last slide has no slide to name.
    std::u16string first = mode_ == kImportImages ? StripExtension(name) : std::u16string(kNoSlide);
    list_->InsertRow(r, {first, name, path}, iconFile_);
  }
  ++fileCount_;
}

void DImportFilesPage::OnBrowse() {
  const bool images = mode_ == kImportImages;
  std::u16string title = MediaString(images ? kStrImageBrowseTitle : kStrAudioBrowseTitle);
  // Label and pattern each end in a NUL, and one more NUL closes the list. The NULs are appended
  // as characters because a string built from a plain literal would stop at the first one.
  std::u16string filters =
      images ? std::u16string(u"Image Files (*.jpg;*.gif;*.bmp;*.png;*.wmf;*.tif;*.tiff)") + u'\0' +
                   u"*.jpg;*.gif;*.bmp;*.png;*.wmf;*.tif;*.tiff" + u'\0' + u'\0'
             : std::u16string(u"Audio Files (*.wav;*.mp3)") + u'\0' + u"*.wav;*.mp3" + u'\0' + u'\0';
  std::u16string answer = ShowFileDialog(
      0, title, u"", u"", filters, kOfnExplorer | kOfnAllowMultiSelect | kOfnFileMustExist | kOfnHideReadOnly,
      ui::MainWindow());
  // Without a choice the rows and buttons stay as they were.
  if (answer.empty()) return;
  AddSortedFiles(answer);
  UpdateControls();
}

// The answer is a run of NUL-separated names. One name is a whole path; with more, the first is
// the folder. Folder "C:\a" with "b.wav" and "A.wav" adds A.wav first, then b.wav.
void DImportFilesPage::AddSortedFiles(const std::u16string& answer) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start < answer.size()) {
    size_t end = answer.find(u'\0', start);
    // A last name without a closing NUL runs to the end of the text.
    if (end == std::u16string::npos) end = answer.size();
    if (end == start) break;  // the empty name that ends the list
    parts.push_back(answer.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() == 1) {
    AddFile(parts[0]);
    return;
  }
  // Several: the folder first, then the names; whole paths, in ascending
  // order without regard to case, equal names in the dialog's order.
  std::vector<std::u16string> sorted;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::u16string path = CombinePath(parts[0], parts[i]);
    // upper_bound finds the place after any equal path, and inserting there keeps the vector
    // sorted for the next search.
    auto at = std::upper_bound(sorted.begin(), sorted.end(), path,
                               [](const auto& a, const auto& b) { return CompareNoCase(a, b) < 0; });
    sorted.insert(at, path);
  }
  for (const auto& path : sorted) AddFile(path);
}

// In audio mode the title in column 0 stays, so the file changes slides; in image mode the whole
// row moves.
void DImportFilesPage::SwapRows(int a, int b) {
  const int first = mode_ == kImportImages ? 0 : 1;
  for (int c = first; c < 3; ++c) {
    std::u16string t = list_->GetText(a, c);
    list_->SetText(a, c, list_->GetText(b, c));
    list_->SetText(b, c, t);
  }
  // Both icons are read before either is set, or the second row would get back its own. With a
  // file in row 0 and none in row 1, row 1 takes the file icon and row 0 shows whatever slide 1
  // has itself.
  int iconA = list_->GetIcon(a), iconB = list_->GetIcon(b);
  SetRowIcon(a, iconB);
  SetRowIcon(b, iconA);
}

// The selection follows the file, so repeated presses carry it further up. The first row, or no
// selection, does nothing.
void DImportFilesPage::OnMoveUp() {
  int m = list_->SelectionMark();
  if (m <= 0 || m >= list_->RowCount()) return;
  SwapRows(m - 1, m);
  list_->Select(m - 1);
  list_->EnsureVisible(m - 1);
}

void DImportFilesPage::OnMoveDown() {
  int m = list_->SelectionMark();
  if (m < 0 || m + 1 >= list_->RowCount()) return;
  SwapRows(m, m + 1);
  list_->Select(m + 1);
  list_->EnsureVisible(m + 1);
}

// An image row or a "<No Slide>" row is deleted whole. A slide's row must stay, or later rows
// would stand for the wrong slides, so only its file is cleared; without a file it is left alone.
void DImportFilesPage::OnRemove() {
  int r = list_->SelectionMark();
  if (r >= 0 && r < list_->RowCount()) {
    if (mode_ == kImportImages || list_->GetText(r, 0) == kNoSlide) {
      // Read before the row is deleted, as the index then belongs to the next row.
      bool had = HasFile(r);
      list_->DeleteRow(r);
      // Selects the row that moved up, or the new last one: deleting row 4 of rows 0 to 4 selects
      // row 3.
      if (list_->RowCount() > 0) list_->Select(std::min(r, list_->RowCount() - 1));
      if (had) --fileCount_;
    } else if (list_->GetText(r, 1) != kNoFile) {
      list_->SetText(r, 1, kNoFile);
      list_->SetText(r, 2, kNoFile);
      // For a slide with audio of its own this ends as the has-audio icon, see SetRowIcon.
      SetRowIcon(r, iconNoFile_);
      --fileCount_;
    }
  }
  UpdateControls();
}

void DImportFilesPage::OnOpenItem() {
  // Only documents are opened, through the desktop's opener; a row without
  // a file or a file that is gone opens nothing.
  int r = list_->SelectionMark();
  std::u16string path = list_->GetText(r, 2);
  if (r < 0 || path == kNoFile || path.empty()) return;
  ShellOpenPath(path, u"");
}

// Moving needs two rows to swap. Next needs at least one file, and the row count cannot tell that:
// in audio mode the slides have rows from the start.
void DImportFilesPage::UpdateControls() {
  const int rows = list_->RowCount();
  EnableItem(kRemoveId, rows > 0);
  EnableItem(kMoveUpId, rows >= 2);
  EnableItem(kMoveDownId, rows >= 2);
  bool any = false;
  for (int r = 0; r < rows && !any; ++r) any = list_->GetText(r, 1) != kNoFile;
  if (Wizard()) Wizard()->EnableNext(any);
}

// Only the three texts are kept, not the icons; RestoreRows sets those again. The wizard takes
// ownership of the list.
void DImportFilesPage::SaveRows() {
  auto rows = std::make_unique<ImportRowList>();
  for (int r = 0; r < list_->RowCount(); ++r)
    rows->Add({list_->GetText(r, 0), list_->GetText(r, 1), list_->GetText(r, 2)});
  if (Wizard()) StoreImportRows(*Wizard(), std::move(rows));
}

// Image mode stores the rows before the wizard moves on. Audio mode finishes here, and its 0 is
// passed on when the author declined.
int DImportFilesPage::OnWizardNext() {
  if (mode_ == kImportImages) {
    SaveRows();
    return 1;
  }
  return ImportAudio();
}

// The rows taken are dropped at once, so a cancelled import leaves none with the wizard. The
// answer is yes in both modes.
bool DImportFilesPage::OnQueryCancel() {
  if (mode_ == kImportImages && Wizard()) TakeImportRows(*Wizard());
  return true;
}

int DImportFilesPage::OnWizardBack() { return OnQueryCancel() ? 1 : 0; }
