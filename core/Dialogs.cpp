/*
 * Decides how the open presentation is viewed, and shows the product information with the license
 * text. ViewPresentation reads the publish status and either opens the published version or runs a
 * dialog whose buttons carry on from there. The constructors create the controls and attach the
 * click handlers; OnInitDialog completes the dialog when it opens. SetInfo and RunFor therefore
 * pass their data in before the dialog is shown.
 */
#include "core/Dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "core/Commands.h"
#include "core/Configuration.h"
#include "core/Publish.h"
#include "core/Resources.h"
#include "core/RtfText.h"
#include "platform/fs/Fs.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Metrics.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "core/Addin.h"

namespace core {

namespace ui = platform::ui;

namespace {

// Size of a dialog in dialog units, centred on the screen.
void PlaceDialog(ui::Dialog& d, int widthUnits, int heightUnits) {
  const ui::Metrics& m = ui::GetMetrics();
  d.SetWindowRect({0, 0, ui::DialogUnitsToPixelsX(widthUnits), ui::DialogUnitsToPixelsY(heightUnits)});
  d.CenterOver({0, 0, m.screenWidth, m.screenHeight});
}

void Place(ui::Control& c, int x, int y, int w, int h) {
  // Both edges are converted from units, not the width itself, so controls that share an edge in
  // dialog units also share it in pixels whatever the rounding.
  c.SetBounds({ui::DialogUnitsToPixelsX(x), ui::DialogUnitsToPixelsY(y), ui::DialogUnitsToPixelsX(x + w),
               ui::DialogUnitsToPixelsY(y + h)});
}

// The agreement file is read whole; a larger file is no agreement.
constexpr size_t kMaxAgreementBytes = 4 * 1024 * 1024;

}  // namespace

// ---- View Presentation ----

ViewCourseUnpublishedDlg::ViewCourseUnpublishedDlg() : DDialog(kTemplateId, nullptr) {
  SetName(u"View Presentation (unpublished)");
  SetText(u"View Presentation");
  PlaceDialog(*this, 158, 50);
  AddStatic(-1, u"The presentation must be published ");
  AddStatic(-2, u"before using this option.");
  AddButton(kPublishNowId, u"&Publish", true);
  AddButton(kViewCancelId, u"&Cancel");
  // The dialog is dismissed before publishing starts, and through OnCancel although the user
  // agreed: the handler does the work itself and ViewPresentation ignores the dialog's result.
  On(kPublishNowId, ui::Code::kClicked, [this](const ui::Notification&) {
    OnCancel();
    Fenwright().Publish(kPublishLocal);
  });
  On(kViewCancelId, ui::Code::kClicked, [this](const ui::Notification&) { OnCancel(); });
}

bool ViewCourseUnpublishedDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kIconId);
  return true;
}

ViewCourseOutdatedDlg::ViewCourseOutdatedDlg() : DDialog(kTemplateId, nullptr) {
  SetName(u"View Presentation (outdated)");
  SetText(u"View Presentation");
  PlaceDialog(*this, 268, 46);
  AddStatic(-1, u"To view the presentation with your changes, you must publish the course again.");
  AddButton(kViewLastPublishedId, u"&View Last Published Version");
  AddButton(kPublishNowId, u"&Publish with Changes", true);
  AddButton(kViewCancelId, u"&Cancel");
  On(kPublishNowId, ui::Code::kClicked, [this](const ui::Notification&) {
    OnCancel();
    Fenwright().Publish(kPublishLocal);
  });
  On(kViewCancelId, ui::Code::kClicked, [this](const ui::Notification&) { OnCancel(); });
  On(kViewLastPublishedId, ui::Code::kClicked, [this](const ui::Notification&) {
    OnCancel();
    // The path member is still valid after OnCancel, since the dialog object lives until RunFor
    // returns to ViewPresentation.
    ViewPublishedPresentation(presentationPath_);
  });
}

bool ViewCourseOutdatedDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kIconId);
  return true;
}

intptr_t ViewCourseOutdatedDlg::RunFor(const std::u16string& presentationPath) {
  // The button for the last published version reads this path, so the dialog must be started here
  // and not with DoModal alone.
  presentationPath_ = presentationPath;
  return DoModal();
}

void ViewPresentation() {
  if (!CheckPresentationOpen()) return;
  PPTController* c = TheController();
  const std::u16string fullPath = c->GetPresentationFullPath();
  const bool saved = c->IsPresentationSaved();
  // Status 2 is viewed at once and 1 leaves the choice between the old version and publishing
  // again; any other value is treated as unpublished.
  switch (ReadPublishStatus(fullPath, saved)) {
    case 2:
      ViewPublishedPresentation(fullPath);
      break;
    case 1:
      ViewCourseOutdatedDlg().RunFor(fullPath);
      break;
    default:
      ViewCourseUnpublishedDlg().DoModal();
      break;
  }
}

// ---- About ----

WAboutDlg::WAboutDlg() : DDialog(kTemplateId, nullptr) {
  SetName(u"About");
  SetText(u"About Vandrelite Fenwright");
  PlaceDialog(*this, 420, 360);
  Place(AddStatic(kProductId, u"<VERSION_PRODUCT_PROPERNAME> <PRODUCT_EDITION>"), 60, 10, 340, 12);
  Place(AddStatic(kVersionId, u""), 60, 24, 340, 12);
  Place(AddStatic(6041,
                  u"Vandrelite and its products are not sponsored by or affiliated with the makers of "
                  u"PowerPoint or of Flash."),
        60, 44, 340, 24);
  Place(AddStatic(6034,
                  u"This product uses the media technology of the operating system and a sound tool "
                  u"for resampling."),
        60, 72, 340, 24);
  Place(AddStatic(6035, u"Trademark Notice:"), 60, 100, 340, 10);
  Place(AddStatic(6036, u"Vandrelite and Fenwright are trademarks of Vandrelite."), 60, 112, 340, 12);
  Place(AddStatic(6037, u"Flash, Microsoft and PowerPoint are trademarks of their respective owners."), 60,
        126, 340, 12);
  // The link is a plain text control without a click handler of its own; the mouse methods below
  // compare the pointer with its rectangle.
  Place(AddStatic(kLinkId, u"View the End-User License Agreement"), 60, 150, 340, 12);
  Place(AddStatic(6039, u"Warning:"), 60, 170, 340, 10);
  Place(AddButton(kOkId, u"&OK", true), 350, 336, 60, 16);
  On(kOkId, ui::Code::kClicked, [this](const ui::Notification&) { OnOK(); });
}

void WAboutDlg::SetInfo(const std::u16string& versionText) {
  size_t first = versionText.find(u'.');
  int major = 0, minor = 0;
  if (first != std::u16string::npos) {
    major = std::atoi(WideToUtf8(versionText.substr(0, first)).c_str());
    size_t second = versionText.find(u'.', first + 1);
    if (second != std::u16string::npos)
      minor = std::atoi(WideToUtf8(versionText.substr(first + 1, second - first - 1)).c_str());
  }
  versionLine_ = u"Version " + Utf8ToWide(std::to_string(major)) + u"." + Utf8ToWide(std::to_string(minor)) +
                 u" (" + versionText + u")";
}

bool WAboutDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  SetCaption(u"About Vandrelite Fenwright");
  smallIcon = int(kIconId);
  std::u16string product = GetItemText(kProductId);
  auto replace = [&product](const std::u16string& what, const std::u16string& with) {
    size_t at = product.find(what);
    if (at != std::u16string::npos) product.replace(at, what.size(), with);
  };
  replace(u"<VERSION_PRODUCT_PROPERNAME>", u"Vandrelite\u2122 Fenwright");
  replace(u"<PRODUCT_EDITION>", u"");
  SetItemText(kProductId, product);
  SetItemText(kVersionId, versionLine_);
  return true;
}

ui::Rect WAboutDlg::LinkRect() const {
  const ui::Control* link = Find(kLinkId);
  if (!link) return {};
  ui::Rect r = link->Bounds();
  // Narrowed to the text: an average character of the underlined font.
  int textWidth = int(link->Text().size()) * ui::GetMetrics().dialogBaseX * 7 / 8;
  // The width is an estimate and can only shrink the area. The 35 characters of the link with a
  // base width of 8 give 35 * 8 * 7 / 8 = 245 pixels; multiplying before dividing keeps the
  // precision.
  if (textWidth < r.Width()) r.right = r.left + textWidth;
  return r;
}

void WAboutDlg::OnMouseMove(ui::Point client) {
  handCursor_ = LinkRect().Contains(client);
  DDialog::OnMouseMove(client);
}

void WAboutDlg::OnLButtonDown(ui::Point client) {
  if (LinkRect().Contains(client)) {
    // The flag is cleared because the modal license dialog takes the mouse; the next move over the
    // link sets it again. The base class gets the click only after that dialog has closed.
    handCursor_ = false;
    ShowLicenseAgreement();
  }
  DDialog::OnLButtonDown(client);
}

void WAboutDlg::ShowLicenseAgreement() { WLicenseDlg().DoModal(); }

WLicenseDlg::WLicenseDlg() : DDialog(kTemplateId, nullptr) {
  SetName(u"License");
  SetText(u"End-User License Agreement");
  PlaceDialog(*this, 374, 220);
  ui::Edit& text = AddEdit(kTextId);
  text.readOnly = true;
  text.multiLine = true;
  Place(text, 7, 7, 360, 186);
  Place(AddButton(kOkId, u"OK", true), 160, 198, 50, 14);
  On(kOkId, ui::Code::kClicked, [this](const ui::Notification&) { OnOK(); });
}

std::u16string WLicenseDlg::LoadAgreement() {
  const std::u16string install = GetInstallPath();
  if (install.empty()) return u"";
  const std::u16string path = install + u"/license.rtf";
  if (!FileExists(path)) return u"";
  int32_t size = GetFileSizeBytes(path);
  // Checking the size first avoids reading an oversized file; exactly 4194304 bytes is still
  // accepted. This and the other failures return empty text, so the dialog opens blank.
  if (size < 0 || size_t(size) > kMaxAgreementBytes) return u"";
  std::string rtf;
  if (!platform::fs::ReadFile(NativePath(path), &rtf)) return u"";
  return RtfToText(rtf);
}

bool WLicenseDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  SetCaption(u"End-User License Agreement");
  smallIcon = int(kIconId);
  SetItemText(kTextId, LoadAgreement());
  return true;
}

void ShowAbout() {
  WAboutDlg about;
  // The configuration's version text is empty until a load has succeeded; the built-in constant is
  // used then, so the dialog can show a version without a settings file.
  about.SetInfo(TheConfiguration().versionText.empty() ? std::u16string(kVersionText)
                                                       : TheConfiguration().versionText);
  about.DoModal();
}

}  // namespace core
