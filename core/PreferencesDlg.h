// The Options dialog: six tabs (Sound, Image, Labels, Headshot, Branding,
// Server) whose values OK writes to config.xml, the converter's settings
// file and the settings store.
#pragma once

#include <array>
#include <memory>

#include "core/LabelsPage.h"
#include "core/OptionsPages.h"
#include "core/OptionsSettings.h"
#include "shared/DDialog.h"

namespace core {

class PreferencesDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 204;
  // The tab window lies over the hidden frame 204.
  static constexpr int kTabsId = 1000, kTabFrameId = 204, kHelpId = 203;
  enum Tab { kSound = 0, kImage, kLabels, kHeadshot, kBranding, kServer, kTabCount };

  explicit PreferencesDlg(platform::ui::Window* parent = nullptr);
  ~PreferencesDlg() override;
  // 1-based tab shown first (-1: the first).
  void SetInitialTab(int tab) { initialTab_ = tab; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;

  int ActiveTab() const;
  // The help topic of a tab (14 to 19; 0 for any other).
  static int HelpTopicOf(int tab);

  PrefSoundDlg& SoundPage() { return *sound_; }
  PrefImageDlg& ImagePage() { return *image_; }
  PrefCustomPlayerDlg& LabelsPage() { return *labels_; }
  PrefPlayerHeadshotDlg& HeadshotPage() { return *headshot_; }
  PrefPlayerDlg& BrandingPage() { return *branding_; }
  PrefServerDlg& ServerPage() { return *server_; }

private:
  void ShowTab(int index);
  void LoadServerPage();
  void LoadSoundPage();
  void LoadImagePage();

  int initialTab_ = -1;
  ConversionSettings conversion_;
  std::unique_ptr<PrefSoundDlg> sound_;
  std::unique_ptr<PrefImageDlg> image_;
  std::unique_ptr<PrefCustomPlayerDlg> labels_;
  std::unique_ptr<PrefPlayerHeadshotDlg> headshot_;
  std::unique_ptr<PrefPlayerDlg> branding_;
  std::unique_ptr<PrefServerDlg> server_;
  std::array<DTabPage*, kTabCount> pages_{};
};

}  // namespace core
