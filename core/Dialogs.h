// The core's own small dialogs: the two View Presentation questions, and
// the About dialog with the licence agreement (the Options dialog is
// PreferencesDlg).
#pragma once

#include <string>

#include "shared/DDialog.h"

namespace core {

// Dialog 230: the presentation was never published.
class ViewCourseUnpublishedDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 230;
  ViewCourseUnpublishedDlg();
  bool OnInitDialog() override;
};

// Dialog 231: the presentation changed since it was published.
class ViewCourseOutdatedDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 231;
  ViewCourseOutdatedDlg();
  bool OnInitDialog() override;
  intptr_t RunFor(const std::u16string& presentationPath);

private:
  std::u16string presentationPath_;
};

// Buttons of the two View Presentation dialogs.
constexpr int kViewLastPublishedId = 10, kPublishNowId = 236, kViewCancelId = 238;

// Dialog 6000: product, version, notices and the link to the agreement.
class WAboutDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 6000;
  static constexpr int kProductId = 6003, kVersionId = 6001, kLinkId = 6010, kOkId = 6017;
  WAboutDlg();
  // "Version <major>.<minor> (<version text>)".
  void SetInfo(const std::u16string& versionText);
  const std::u16string& VersionLine() const { return versionLine_; }
  bool OnInitDialog() override;
  void OnMouseMove(platform::ui::Point client) override;
  void OnLButtonDown(platform::ui::Point client) override;
  void ShowLicenseAgreement();
  // The cursor over the link: true for the hand.
  bool LinkCursor() const { return handCursor_; }

private:
  platform::ui::Rect LinkRect() const;
  std::u16string versionLine_;
  bool handCursor_ = false;
};

// Dialog 6023: the installation's license.rtf, read-only.
class WLicenseDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 6023;
  static constexpr int kOkId = 6007, kTextId = 6048;
  WLicenseDlg();
  bool OnInitDialog() override;
  // The agreement's text from <install path>/license.rtf; empty when it
  // cannot be read.
  static std::u16string LoadAgreement();
};

}  // namespace core
