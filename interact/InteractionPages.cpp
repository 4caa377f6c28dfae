/*
 * Implements the wizard pages that configure, preview and finally place an interaction, all
 * working on the one record held by the DInteractionWizard. The configure page fills the record,
 * either from the host dialog or by reading the movie it runs itself. The preview page only plays.
 * The properties page plays the movie in a child dialog, reads the movie's capabilities from its
 * variables to set up the controls, and on its forward step places the shape and sets the slide
 * timing. Each page must load its movie before it reads anything from it.
 */
#include "interact/InteractionPages.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "interact/DFlashHostDialog.h"
#include "interact/DInteractionWizard.h"
#include "interact/FlashBridge.h"
#include "interact/InteractionCommand.h"
#include "interact/InteractionFlows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageBox.h"
#include "shared/AppHelpers.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"
#include "shared/SmartObjectInfo.h"
#include "shared/SmartObjects.h"
#include "shared/TextConversion.h"

using platform::ui::Rect;

const char16_t kManualTransitionText[] = u"For Quizzes and Surveys, we recommend using a manual transition.";
const char16_t kFlashManualTransitionText[] =
    u"If your movie contains interactive content, we recommend using a manual transition";

namespace {
// Dialog units to pixels of the toolkit's dialog font.
Rect Units(int x, int y, int cx, int cy) {
  return {x * 3 / 2, y * 13 / 8, (x + cx) * 3 / 2, (y + cy) * 13 / 8};
}

// std::to_string yields only ASCII digits and a minus sign, so widening character by character is
// enough.
std::u16string Decimal(long value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

const Rect kPageMovieArea = Units(0, 10, 450, 316);
}  // namespace

// ---- configure page ----

DConfigureInteractionPage::DConfigureInteractionPage(DInteractionWizard* wizard)
    : DWizardPage(kTemplate, wizard), wizard_(wizard) {
  SetName(u"DConfigureInteractionPage");
  AddStatic(0, u"Configure the interaction:");
  site_.AddTo(*this, kFlashId, kPageMovieArea);
  // The handler captures this page, and since the site is a member of the page, the two belong
  // together for the page's whole life.
  site_.SetCommandHandler([this](const std::u16string& c, const std::u16string& a) { OnFSCommand(c, a); });
}

// Tries the host dialog first. If RunModal returns true, that dialog has done the work, and the
// page copies the results and moves the wizard by itself. If it returns false, the configuration
// movie is loaded into this page.
bool DConfigureInteractionPage::OnInitDialog() {
  DWizardPage::OnInitDialog();
  SmartObjectInfo& record = wizard_->Record();
  DFlashHostDialog host(nullptr);
  host.smartObjectsFolder = record.smartObjectsFolder;
  host.libraryFolder = JoinPath(record.smartObjectsFolder, u"Interactions Library");
  host.movie = record.MakeLibraryRelative(record.movie);
  host.data = record.data;
  host.slideIndex = record.slideIndex;
  if (host.RunModal()) {
    record.data = host.data;
    record.SetThumbnailMovie(host.thumbnailMovie);
    record.SetConfigMovie(host.configMovie);
    record.SetPlayMovie(host.playMovie);
    record.interactionCount = host.interactionCount;
    record.visitReporting = host.visitReporting;
    record.canBeRequired = host.canBeRequired;
    record.canBeScored = host.canBeScored;
    record.required = host.required;
    record.passSlide = host.passSlide;
    record.failSlide = host.failSlide;
    record.scored = host.scored;
    record.type = host.type;
    if (host.shape) {  // the movie saved: Finish replaces that shape
      wizard_->targetShape = host.shape;
      record.editing = 1;
    }
    // The shared data is set before the wizard is moved, so that it is in place when the next page
    // opens.
    wizard_->SetSharedData(&record);
    wizard_->SetShowPrevious(false);
    if (host.accepted)
      wizard_->GoNext();
    else
      wizard_->OnCancel();
    // Returns with loaded_ still false. TakeMovieData then does nothing, and the results just
    // copied are not overwritten from this page's unused player.
    return true;
  }
  // Hidden while the movie loads, and shown again even when no player could be created.
  site_.Show(false);
  if (site_.EnsurePlayer()) record.ShowConfigMovie(Flash());
  site_.Show(true);
  // The polling is started only for Flash 9 or later. FSCommand calls are answered through
  // OnFSCommand whatever the player version.
  if (site_.EnsurePlayer() && IsFlash9OrLater(Flash())) SetTimer(kPollTimer, kFlashPollMs);
  loaded_ = true;
  return true;
}

// Both directions of the wizard come through here, so going back keeps the author's entries in the
// movie just as going forward does.
void DConfigureInteractionPage::TakeMovieData() {
  if (loaded_) wizard_->Record().ReadData(Flash());
}

int DConfigureInteractionPage::OnWizardNext() {
  TakeMovieData();
  return 1;
}

int DConfigureInteractionPage::OnWizardBack() {
  TakeMovieData();
  return 1;
}

// Uses up only its own timer; other ids go on to the base page.
void DConfigureInteractionPage::OnTimer(int id) {
  if (id == kPollTimer)
    FlashBridgePoll(nullptr, wizard_, Flash());
  else
    DWizardPage::OnTimer(id);
}

// Command names are compared without regard to case, and a command that is none of the three is
// ignored. The bridge gets null in place of a host dialog, because here the wizard is the host.
void DConfigureInteractionPage::OnFSCommand(const std::u16string& command, const std::u16string& args) {
  if (EqualsNoCase(command, u"xoFWMethod"))
    FlashBridgeDispatch(nullptr, wizard_, Flash(), args);
  else if (EqualsNoCase(command, u"MsgBox"))
    platform::ui::AppMessageBox(args, platform::ui::kMbOk);
  else if (EqualsNoCase(command, u"Help"))
    OpenHelpTopic(args.c_str());
}

// ---- preview page ----

DPreviewInteractionPage::DPreviewInteractionPage(DInteractionWizard* wizard)
    : DWizardPage(kTemplate, wizard), wizard_(wizard) {
  SetName(u"DPreviewInteractionPage");
  AddStatic(0, u"Preview of the interaction:");
  site_.AddTo(*this, kFlashId, kPageMovieArea);
}

bool DPreviewInteractionPage::OnInitDialog() {
  DWizardPage::OnInitDialog();
  site_.Show(false);
  // ShowPlayMovie loads the movie meant for the slide, unlike the configure page, which loads the
  // configuration movie. Nothing is read back, so previewing does not change the record.
  if (site_.EnsurePlayer()) wizard_->Record().ShowPlayMovie(Flash());
  site_.Show(true);
  return true;
}

// ---- child dialog ----

DFlashChildDialog::DFlashChildDialog(platform::ui::Window* parent) : DDialog(kTemplate, parent) {
  SetName(u"DFlashChildDialog");
  SetWindowRect(Units(0, 0, 182, 159));
  site_.AddTo(*this, kFlashId, ClientRect());
}

bool DFlashChildDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  ready_ = true;
  return true;
}

// Until OnInitDialog has set ready_, a size change reaches only the base class. Afterwards the
// player is kept at the full size of the dialog.
void DFlashChildDialog::OnSize(int width, int height) {
  DDialog::OnSize(width, height);
  if (ready_) site_.SetBounds({0, 0, width, height});
}

// ---- properties page ----

DInteractionPropertiesPage::DInteractionPropertiesPage(DInteractionWizard* wizard)
    : DWizardPage(kTemplate, wizard), wizard_(wizard) {
  SetName(u"DInteractionPropertiesPage");
  AddStatic(kTitleId, u"Interaction properties:").SetBounds(Units(4, 0, 78, 8));
  AddStatic(kPromptId, u"Specify the interaction properties for the selected slide:")
      .SetBounds(Units(20, 14, 177, 8));
  AddCheckBox(kRequiredId, u"&Required for presentation completion").SetBounds(Units(34, 28, 160, 10));
  AddCheckBox(kScoredId, u"&Contributes to presentation score").SetBounds(Units(46, 42, 160, 10));
  AddStatic(kAdvanceGroupId, u"Advance slide").SetBounds(Units(34, 58, 46, 8));
  AddCheckBox(kAutoId, u"&Automatically after").SetBounds(Units(34, 68, 75, 10));
  AddEdit(kSecondsId).SetBounds(Units(116, 67, 23, 12));
  AddSlider(kSpinId, 0, kSpinMax).SetBounds(Units(140, 67, 11, 12));
  AddStatic(kSecondsLabelId, u"seconds").SetBounds(Units(158, 68, 52, 8));
  AddStatic(kCaptionId, u"<IDC_STATIC_ADVANCE_SLIDE_CAPTION>").SetBounds(Units(34, 81, 387, 8));
  // Never shown: it only marks the place whose bounds the child dialog takes over in OnInitDialog.
  // The caption text above is likewise replaced there.
  auto& area = AddStatic(kMovieAreaId, u"<FLASH_OBJ_SCREENSHOT>");
  area.SetBounds(Units(99, 98, 250, 187));
  area.Show(false);
  using platform::ui::Code;
  On(kRequiredId, Code::kClicked, [this](const auto&) { OnRequired(); });
  // Stored in the record at the click, so that OnRequired can restore the choice after it has
  // cleared the box.
  On(kScoredId, Code::kClicked, [this](const auto&) { wizard_->Record().scored = IsChecked(kScoredId); });
  On(kAutoId, Code::kClicked, [this](const auto&) { EnableSeconds(IsChecked(kAutoId) != 0); });
  // The up-down control writes its position into its buddy.
  On(kSpinId, Code::kPosChange, [this](const auto&) {
    if (auto* spin = Get<platform::ui::RangeControl>(kSpinId)) SetItemText(kSecondsId, Decimal(spin->Pos()));
  });
}

// The child is taken off the page's list before it is destroyed, so the page does not keep a
// pointer to it while the unique_ptr frees the object.
DInteractionPropertiesPage::~DInteractionPropertiesPage() {
  if (child_) {
    RemoveChild(child_.get());
    child_->Destroy();
  }
}

void DInteractionPropertiesPage::EnableSeconds(bool on) {
  EnableItem(kSecondsId, on);
  EnableItem(kSpinId, on);
  EnableItem(kSecondsLabelId, on);
}

// Score depends on required. Clearing required empties and disables the score box but leaves
// r.scored alone, so with r.scored at 1, ticking required again brings the tick back. Unless the
// interaction can be both required and scored, the boxes stay as they are.
void DInteractionPropertiesPage::OnRequired() {
  SmartObjectInfo& r = wizard_->Record();
  if (!(r.canBeRequired && r.canBeScored)) return;
  if (IsChecked(kRequiredId)) {
    CheckItem(kScoredId, r.scored);
    EnableItem(kScoredId, true);
  } else {
    CheckItem(kScoredId, 0);
    EnableItem(kScoredId, false);
  }
}

bool DInteractionPropertiesPage::OnInitDialog() {
  DWizardPage::OnInitDialog();
  SmartObjectInfo& r = wizard_->Record();
  // The page can be initialised more than once; the child dialog is created the first time and
  // kept.
  if (!child_) {
    child_ = std::make_unique<DFlashChildDialog>(this);
    child_->Create();
    AddChild(child_.get());
  }
  child_->SetWindowRect(Find(kMovieAreaId)->Bounds());
  child_->Show(true);
  child_->Show(false);
  // Must come before the variables are read below, because they belong to the movie playing in the
  // child.
  if (child_->Site().EnsurePlayer()) r.ShowPlayMovie(child_->Flash());
  child_->Show(true);

  CheckItem(kAutoId, r.autoAdvance ? 1 : 0);
  EnableSeconds(r.autoAdvance != 0);
  if (auto* spin = Get<platform::ui::RangeControl>(kSpinId)) {
    spin->SetRange(0, kSpinMax);
    // Rounded to whole seconds: 2.4 gives 2 and 2.5 gives 3. The edit field is then filled from
    // the control's own position, so the two agree.
    spin->SetPos(int(r.advanceSeconds + 0.5f));
    SetItemText(kSecondsId, Decimal(spin->Pos()));
  }
  if (flashMovieMode_) {
    // A plain movie has no interaction to report on. With these at 0, OnRequired returns at once
    // and the prompt is disabled below.
    r.canBeRequired = r.canBeScored = r.visitReporting = 0;
    ShowItem(kPromptId, false);
    ShowItem(kRequiredId, false);
    ShowItem(kScoredId, false);
    CheckItem(kRequiredId, r.required);
    SetItemText(kCaptionId, kFlashManualTransitionText);
    if (!moved_) {
      moved_ = true;
      // Moves the timing controls up to where the hidden prompt stood. The group's top is 94
      // pixels and the prompt's 22, so everything moves up by 72, and the caption goes from 131 to
      // 59.
      const int dy = Find(kAdvanceGroupId)->Bounds().top - Find(kPromptId)->Bounds().top;
      for (int id : {kAdvanceGroupId, kCaptionId, kAutoId, kSecondsId, kSpinId, kSecondsLabelId}) {
        Rect b = Find(id)->Bounds();
        b.Offset(0, -dy);
        Find(id)->SetBounds(b);
      }
    }
  } else {
    CShockwaveFlash& flash = child_->Flash();
    r.visitReporting = ReadFlashBool(flash.GetVariable(u"xoVisitReporting"), false);
    r.canBeRequired = ReadFlashBool(flash.GetVariable(u"xoCanBeRequired"), r.canBeRequired);
    r.canBeScored = ReadFlashBool(flash.GetVariable(u"xoCanBeScored"), r.canBeScored);
    std::u16string pass = flash.GetVariable(u"xoGotoPassIndex"), fail = flash.GetVariable(u"xoGotoFailIndex");
    // -1 records that the movie named no slide; a text such as "4" gives 4. Values from an earlier
    // visit to the page are replaced either way.
    r.passSlide = pass.empty() ? -1 : int32_t(LeadingNumber(pass));
    r.failSlide = fail.empty() ? -1 : int32_t(LeadingNumber(fail));
    r.type = flash.GetVariable(u"xoData.xoSOType");
    EnableItem(kRequiredId, r.canBeRequired != 0);
    CheckItem(kRequiredId, r.required);
    // The score box is usable only when the interaction can be required, is required and can be
    // scored, the same dependence that OnRequired keeps up on later clicks.
    if (r.canBeRequired && r.required && r.canBeScored) {
      CheckItem(kScoredId, r.scored);
      EnableItem(kScoredId, true);
    } else {
      EnableItem(kScoredId, false);
    }
    SetItemText(kCaptionId, kManualTransitionText);
  }
  EnableItem(kPromptId, r.canBeRequired || r.canBeScored);
  if (flashMovieMode_) SetItemText(kTitleId, u"Insert Flash Movie");
  return true;
}

// Reads the boxes whether or not they are enabled.
void DInteractionPropertiesPage::TakeControls() {
  SmartObjectInfo& r = wizard_->Record();
  r.required = IsChecked(kRequiredId) ? 1 : 0;
  r.scored = IsChecked(kScoredId) ? 1 : 0;
  r.autoAdvance = IsChecked(kAutoId) ? 1 : 0;
  // strtod stops at the first character that does not fit, so "12.5 s" gives 12.5, and an empty or
  // non-numeric text gives 0.
  r.advanceSeconds = float(std::strtod(WideToAnsi(GetItemText(kSecondsId)).c_str(), nullptr));
}

int DInteractionPropertiesPage::OnWizardBack() {
  TakeControls();
  return 1;
}

int DInteractionPropertiesPage::OnWizardNext() {
  // Has to run first, since the placement writes the record's flags onto the shape.
  TakeControls();
  SmartObjectInfo& r = wizard_->Record();
  // Gives the placement a running movie to capture when the record has no picture file.
  FlashControlSite* flash = child_ ? &child_->Site() : nullptr;
  ShapePtr placed =
      r.editing ? UpdateSmartObjectShape(r, flash, wizard_->targetShape) : InsertSmartObjectShape(r, flash);
  // The timing belongs to the slide, not to the shape, so it is set whatever became of the
  // placement. The seconds are passed on even when automatic advance is off.
  if (SlideTimingSettings* timing = CommandTimingSettings()) {
    timing->SetAutoAdvance(r.slideIndex, r.autoAdvance != 0);
    timing->SetAdvanceTime(r.slideIndex, r.advanceSeconds);
  }
  // The flags go onto the shape just placed; a failed placement writes none.
  if (placed) {
    // An update deletes the shape it replaces, so the wizard must hold the new one for the next
    // replacement to find its target.
    wizard_->targetShape = placed;
    if (PPTController* controller = CommandController()) {
      try {
        controller->WriteShapeField(placed, kSoRequired, r.required ? u"true" : u"false");
        controller->WriteShapeField(placed, kSoScored, r.scored ? u"true" : u"false");
        controller->WriteShapeField(placed, kSoVisitReporting, r.visitReporting ? u"true" : u"false");
      } catch (...) {}
    }
  }
  return 1;
}
