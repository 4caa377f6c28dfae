/*
 * Prepares a saved copy of the open presentation by steering one shared controller between two
 * documents. Run and CreateSlidePreview read what they need from the author's presentation, switch
 * the controller to the copy, edit and save it, then switch back on success and on failure alike.
 * The steps in between take no presentation argument, so they act on whichever one the controller
 * currently uses. Run also drives the progress window and resets the answers kept for one run.
 */
#include "staging/DPreconverter.h"

#include <algorithm>
#include <filesystem>

#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TOCItem.h"
#include "staging/StagingApp.h"
#include "staging/StagingResources.h"

using platform::com::ComError;
using platform::com::Variant;

namespace {

// Whether two paths name one file: the same text, or the same file on disk.
bool SameFile(const std::u16string& a, const std::u16string& b) {
  if (SamePath(a, b)) return true;
  std::error_code ec;
  // Comparing on disk catches two spellings or links of one file. It reports an error when a file
  // does not exist, and that counts as different.
  return std::filesystem::equivalent(NativePath(a), NativePath(b), ec) && !ec;
}

}  // namespace

DPreconverter::DPreconverter(const std::u16string& productName, const std::u16string& lmsMode, bool useTopics)
    : useTopics_(useTopics), controller_(nullptr), productName_(productName), lmsMode_(lmsMode) {
  controller_.showErrors = true;
  timingSettings_ = std::make_unique<SlideTimingSettings>(&controller_);
  SetupFolders();
}

DPreconverter::~DPreconverter() {
  CloseProgress();
  // Released while controller_, whose address it was given, is still alive.
  timingSettings_.reset();
}

bool DPreconverter::SetupFolders() {
  // An empty target folder after a failed setup is what makes Run fall back to the copy's folder.
  targetFolder_.clear();
  if (!config_.LoadConfig(u"")) return false;
  std::u16string product;
  StagingApp().Instance()->LoadString(kProductFolderStringId, product);
  applicationFolder_ = CombinePath(config_.installFolder, product);
  targetFolder_ = GetWorkFolder();
  return true;
}

bool DPreconverter::Start(const std::u16string& copyPath) {
  return Run(copyPath, 1, controller_.GetSlideCount());
}

bool DPreconverter::NamesOpenPresentation(const std::u16string& copyPath) {
  try {
    std::u16string own =
        platform::com::Get(controller_.GetActivePresentation(), u"FullName").ToText().value_or(u"");
    return !own.empty() && SameFile(copyPath, own);
  } catch (const ComError&) {
    return false;
  }
}

std::u16string DPreconverter::SourceAssetsFolder() {
  return CombinePath(controller_.GetPresentationFolder(), controller_.GetPresentationBaseName() + u"_assets");
}

void DPreconverter::OpenProgress() {
  progress_ = std::make_unique<DPreparingDialog>();
  progress_->Show();
}

void DPreconverter::CloseProgress() {
  // Run and the destructor both call this, so a window already gone must be accepted.
  if (!progress_) return;
  if (progress_->IsCreated()) progress_->Destroy();
  progress_.reset();
}

void DPreconverter::SetProgress(long n) {
  if (!progress_) return;
  long count = controller_.GetSlideCount();
  // Whole percent, rounded down: slide 3 of 8 gives 37. An empty presentation gives 0 instead of
  // dividing by zero.
  lastProgress_ = count > 0 ? int(n * 100 / count) : 0;
  progress_->SetPos(lastProgress_);
}

PPTController::DispatchPtr DPreconverter::MakeWorkingCopy(const std::u16string& copyPath) {
  // The save must come first, while the controller still works on the author's presentation. After
  // UsePresentation its slide calls reach the copy.
  controller_.SavePresentationCopy(copyPath, false, 0, false, true);
  PPTController::DispatchPtr copy = controller_.OpenPresentation(copyPath, false, false, false);
  if (!copy) throw ComError(platform::com::E_FAIL, u"The copy could not be opened: " + copyPath);
  controller_.UsePresentation(copy);
  return copy;
}

void DPreconverter::LeaveWorkingCopy(const PPTController::DispatchPtr& copy) {
  if (copy) {
    // A failed Close is dropped so that the switch back to the active presentation still happens.
    try {
      platform::com::Call(copy, u"Close");
    } catch (const ComError&) {}
  }
  controller_.UseActivePresentation();
}

bool DPreconverter::Run(const std::u16string& copyPath, long firstSlide, long lastSlide) {
  // Clearing the flags and the answer lets a second run on the same engine ask its questions
  // again.
  hiddenSlidesWarned_ = slideOrderWarned_ = unassignedSlidesWarned_ = false;
  outsideFilesAnswer_ = 0;
  ClearSlideOrderCache();
  if (firstSlide > lastSlide) return false;
  // The working copy is never the author's own file.
  if (copyPath.empty() || NamesOpenPresentation(copyPath)) return false;
  // Without settings the course files go beside the copy.
  if (targetFolder_.empty()) targetFolder_ = GetPathFolder(copyPath);
  CreateFolder(targetFolder_, false);
  OpenProgress();
  SetProgress(0);
  PPTController::DispatchPtr copy;
  try {
    // Folder and assets path are taken before the switch to the copy, because both come from the
    // controller's current presentation.
    std::u16string folder = controller_.GetPresentationFolder();
    std::u16string sourceAssets = SourceAssetsFolder();
    sourceAssets_ = sourceAssets;
    copy = MakeWorkingCopy(copyPath);
    // A false from either step skips all later ones, and the copy is closed without the final
    // save.
    bool result = ProcessTopics(sourceAssets) && CollectExternalObjects(folder);
    if (result) {
      WriteSlideTimings();
      AttachNarrations(sourceAssets);
      ApplyAutoAdvance();
      // Shapes that were to become pictures and could not: no copy to
      // convert. Nor is a copy that could not be saved.
      result = ConvertShapes() && controller_.SavePresentation();
    }
    LeaveWorkingCopy(copy);
    if (progress_) progress_->SetPos(lastProgress_ = 100);
    CloseProgress();
    return result;
  } catch (...) {
    // The copy is null here if it could not be opened; then only the switch back is done.
    LeaveWorkingCopy(copy);
    CloseProgress();
    return false;
  }
}

bool DPreconverter::CreateSlidePreview(const std::u16string& copyPath, long firstSlide, long lastSlide) {
  if (copyPath.empty() || NamesOpenPresentation(copyPath)) return false;
  // Deleting comes after the own-file check above, which refuses a path naming the open
  // presentation.
  DeleteFileForced(copyPath);
  long n = controller_.GetSlideCount();
  // The range is fitted to the slides that exist: 0 to 99 of 5 slides becomes 1 to 5.
  if (lastSlide >= n) lastSlide = n;
  firstSlide = std::max(firstSlide, 1L);
  if (firstSlide > lastSlide) return false;
  PPTController::DispatchPtr copy;
  try {
    std::u16string sourceAssets = SourceAssetsFolder();
    copy = MakeWorkingCopy(copyPath);
    // Slides move up after each delete, so the same index is deleted repeatedly. For slides 3 to 5
    // of 10, slide 1 goes twice, the kept ones become 1 to 3, and slide 4 then goes five times.
    for (long i = 1; i < firstSlide; ++i) platform::com::Call(controller_.GetSlide(1), u"Delete");
    long after = lastSlide - firstSlide + 2;
    for (long i = 0; i < n - lastSlide; ++i) platform::com::Call(controller_.GetSlide(after), u"Delete");
    controller_.RelinkAssets(AssetsFolderOfPath(copyPath), sourceAssets);
    bool saved = controller_.SavePresentation();
    LeaveWorkingCopy(copy);
    return saved;
  } catch (...) {
    LeaveWorkingCopy(copy);
    return false;
  }
}

void DPreconverter::ApplyAutoAdvance() {
  long count = controller_.GetSlideCount();
  for (long i = 1; i <= count; ++i) {
    controller_.SetTransitionAdvanceOnTime(i, controller_.GetSlideAutoAdvance(i, true));
    // A negative advance time is raised to 0 before it is written.
    controller_.SetTransitionAdvanceTime(i, std::max(0.0f, controller_.GetSlideAdvanceTime(i, 10.0f)));
  }
}
