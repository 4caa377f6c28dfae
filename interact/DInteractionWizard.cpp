/*
 * Builds the wizard's frame and pages around one smart-object record that the pages share.
 * OnInitDialog first fills the record with defaults for the mode, then adds the pages that the
 * mode calls for and starts the wizard. The preview page sits between configuring and the
 * properties but stays disabled, so it is reached only through TogglePreview, which also locks
 * normal navigation while it is shown.
 */
#include "interact/DInteractionWizard.h"

#include "interact/DSelectInteractionPage.h"
#include "interact/FlashBridge.h"
#include "interact/InteractionCommand.h"
#include "interact/InteractionPages.h"
#include "platform/ui/Control.h"
#include "shared/AppHelpers.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"
#include "shared/SmartObjectInfo.h"
#include "shared/SmartObjects.h"
#include "shared/TOCItem.h"

namespace {
constexpr int kRequiredSlideTag = 16;  // _QVSLREQ_
constexpr int kHelpInteractions = 12;
constexpr int kHelpFlashMovie = 11;
}  // namespace

DInteractionWizard::DInteractionWizard(platform::ui::Window* parent)
    : DWizardDialog(kTemplate, parent), record_(std::make_unique<SmartObjectInfo>()) {
  SetName(u"DInteractionWizard");
  SetText(u"Interactions");
  SetWindowRect({60, 40, 60 + 693, 40 + 620});
  AddButton(kNextId, u"&Next >", true);
  AddButton(kCancelId, u"&Cancel");
  AddButton(kHelpId, u"&Help");
  AddButton(kPreviewId, u"Pre&view");
  AddButton(kPreviousId, u"< &Previous");
  // This hidden control only marks the rectangle for the pages; its text is never seen.
  auto& bounds = AddStatic(kBoundsId, u"<WIZARD_PAGE_BOUNDS>");
  bounds.SetBounds({6, 6, 6 + 675, 6 + 533});
  bounds.Show(false);
  SetFrameControls(kBoundsId, kPreviousId, kNextId);
  SetSharedData(record_.get());
  using platform::ui::Code;
  On(kNextId, Code::kClicked, [this](const auto&) { GoNext(); });
  On(kPreviousId, Code::kClicked, [this](const auto&) { GoPrevious(); });
  On(kCancelId, Code::kClicked, [this](const auto&) { OnCancelCommand(); });
  On(kPreviewId, Code::kClicked, [this](const auto&) { TogglePreview(); });
  On(kHelpId, Code::kClicked, [this](const auto&) { OnHelp(); });
}

DInteractionWizard::~DInteractionWizard() {
  // The base class holds a raw pointer to the record, and record_ is destroyed before the base
  // destructor runs, so the pointer is cleared first. The page pointers are merely dropped here,
  // not deleted.
  SetSharedData(nullptr);
  select_ = nullptr;
  configure_ = nullptr;
  preview_ = nullptr;
  properties_ = nullptr;
}

void DInteractionWizard::ApplyModeDefaults() {
  SmartObjectInfo& r = Record();
  PPTController* controller = CommandController();
  SlideTimingSettings* timing = CommandTimingSettings();
  // The slide index is -1 without a controller. It is set first because the timing and tag lookups
  // below use it.
  r.slideIndex = controller ? int32_t(controller->GetCurrentSlideIndex()) : -1;
  r.autoAdvance = timing ? timing->GetAutoAdvance(r.slideIndex) : 0;
  r.advanceSeconds = timing ? timing->GetAdvanceTime(r.slideIndex) : r.advanceSeconds;
  r.editing = 0;
  std::u16string tag = controller ? controller->GetSlideTag(r.slideIndex, kRequiredSlideTag) : u"";
  // The slide's tag supplies the default for required, with true as the fallback.
  const int requiredDefault = ReadFlashBool(tag, true) ? 1 : 0;
  switch (EffectiveMode()) {
    case 5:
      r.canBeRequired = r.canBeScored = r.visitReporting = r.scored = 0;
      r.required = requiredDefault;
      r.autoAdvance = 0;
      break;
    case 1:
    case 4: {
      // Editing starts from plain defaults, which also stand if there is no controller. The
      // shape's fields are then laid over them.
      r.canBeRequired = r.canBeScored = r.visitReporting = 0;
      r.required = requiredDefault;
      r.scored = 0;
      r.editing = 1;
      ClearSlideOrderCache();
      if (!controller) break;
      // The fields of the shape being edited; the slide's first smart
      // object only when the wizard was given none.
      auto field = [&](int kind) {
        return targetShape ? controller->GetShapeSmartObjectField(targetShape, kind)
                           : controller->GetSmartObjectField(r.slideIndex, 0, kind);
      };
      // The current value is passed as the fallback, so a field without a usable value keeps the
      // default set above.
      r.required = ReadFlashBool(field(kSoRequired), r.required);
      r.scored = ReadFlashBool(field(kSoScored), r.scored);
      r.visitReporting = ReadFlashBool(field(kSoVisitReporting), r.visitReporting);
      std::u16string config = field(kSoConfigMovie);
      // Empty text means that the shape has no such field, so the record's own config movie and
      // slide numbers survive.
      if (!config.empty()) r.SetConfigMovie(config);
      std::u16string pass = field(kSoPassSlide), fail = field(kSoFailSlide);
      if (!pass.empty()) r.passSlide = int32_t(LeadingNumber(pass));
      if (!fail.empty()) r.failSlide = int32_t(LeadingNumber(fail));
      break;
    }
    // Modes 0, 2 and 3, and numbers outside 0 to 5, which EffectiveMode turns into 0. Scoring
    // starts on, and the slide's automatic advance is not carried over.
    default:
      r.scored = 1;
      r.required = requiredDefault;
      r.autoAdvance = 0;
  }
}

bool DInteractionWizard::OnInitDialog() {
  DWizardDialog::OnInitDialog();
  smallIcon = 3021;
  // Runs before the pages are created, so that they find a filled record.
  ApplyModeDefaults();
  SetSharedData(record_.get());
  const int mode = EffectiveMode();
  if (mode == 0) AddPage(select_ = new DSelectInteractionPage(this));
  // Modes 0 to 2 configure the movie inside the wizard. In modes 3 to 5 configure_ and preview_
  // stay null, and the properties page is the only one.
  if (mode <= 2) {
    AddPage(configure_ = new DConfigureInteractionPage(this));
    preview_ = new DPreviewInteractionPage(this);
    // While it is disabled, Next goes from configuring straight to the properties.
    preview_->SetPageEnabled(false);
    AddPage(preview_);
  }
  properties_ = new DInteractionPropertiesPage(this);
  if (mode == 5) {
    SetText(u"Flash Movie");
    properties_->SetFlashMovieMode(true);
  }
  AddPage(properties_);
  ShowItem(kPreviewId, mode <= 2 && preview_ != nullptr);
  StartWizard();
  return true;
}

void DInteractionWizard::UpdateButtons() {
  DWizardDialog::UpdateButtons();
  // The base class can ask for an update before there is a current page, and CurrentPage needs a
  // valid index.
  if (!IsInitialised() || CurrentIndex() < 0 || CurrentIndex() >= PageCount()) return;
  DWizardPage* page = CurrentPage();
  bool onMoviePage = page && (page == configure_ || page == preview_);
  EnableItem(kPreviewId, onMoviePage);
  SetItemText(kPreviewId, previewing_ ? u"&Edit" : u"Pre&view");
}

void DInteractionWizard::TogglePreview() {
  if (!preview_) return;
  if (!previewing_) {
    // Set before the page changes, because UpdateButtons reads it for the button's text.
    previewing_ = true;
    // Must be enabled before GoNext, which would otherwise pass over the preview to the
    // properties.
    preview_->SetPageEnabled(true);
    GoNext();
    // Follows the page change, which may set these buttons again. With both off, the Edit button
    // is the way back to configuring.
    EnablePrevious(false);
    EnableNext(false);
  } else {
    previewing_ = false;
    preview_->SetPageEnabled(false);
    GoPrevious();
    EnablePrevious(true);
    EnableNext(true);
  }
  // The button's text follows the state at once.
  SetItemText(kPreviewId, previewing_ ? u"&Edit" : u"Pre&view");
}

void DInteractionWizard::OnHelp() {
  // Tests mode_ itself, not EffectiveMode, so a number outside 0 to 5 opens no topic.
  if (mode_ >= 0 && mode_ <= 4)
    OpenHelpTopicByIndex(kHelpInteractions);
  else if (mode_ == 5)
    OpenHelpTopicByIndex(kHelpFlashMovie);
}
