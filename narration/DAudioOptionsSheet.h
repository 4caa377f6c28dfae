// The "Audio Options" sheet of the recorder and the audio editor: the
// Sound page (recording format and its presets), the Volume page (the
// mixer's microphone and main volume), the Color page (the editor's
// colours and their presets, shown for the editor only) and the General
// page (recording settings). Each page is a child dialog under the tab.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Paint.h"
#include "shared/DDialog.h"
#include "shared/DTabPage.h"

class CMixerSlider;
class DColorButton;
class WConfiguration;

// The list's own prefix search, started after the first entry: the first
// entry that begins with the name (ignoring case), from the second to the
// last and then the first; -1 when none.
int FindPresetEntry(const platform::ui::ListControl& list, const std::u16string& name);
// Inserts in sorted order (ignoring case); the index.
int AddSortedEntry(platform::ui::ListControl& list, const std::u16string& name);

class DSoundPage : public DTabPage {
public:
  static constexpr unsigned kTemplate = 1015;
  enum : int {
    kRate = 1038,
    kStereo = 1041,
    kMono = 1042,
    k8Bits = 1043,
    k16Bits = 1044,
    kPresets = 1047,
    kName = 1048,
    kSavePreset = 1049,
    kDeletePreset = 1070,
    kNote = 1069
  };
  explicit DSoundPage(platform::ui::Window* parent);
  void SetConfiguration(WConfiguration* c) { configuration_ = c; }
  bool OnInitDialog() override;
  void Apply();

private:
  void ShowFormat();
  void OnPresetSelected();
  void OnSavePreset();
  void OnDeletePreset();
  WConfiguration* configuration_ = nullptr;
};

class DVolumePage : public DTabPage {
public:
  static constexpr unsigned kTemplate = 1127;
  enum : int { kMicrophone = 1038, kMain = 1040 };
  explicit DVolumePage(platform::ui::Window* parent);
  bool OnInitDialog() override;
  CMixerSlider& Microphone() { return *microphone_; }
  CMixerSlider& Main() { return *main_; }

private:
  CMixerSlider* microphone_;
  CMixerSlider* main_;
};

class DColorPage : public DTabPage {
public:
  static constexpr unsigned kTemplate = 1113;
  enum : int { kPresets = 1047, kSave = 1087, kDelete = 1088 };
  static constexpr std::array<int, 6> kButtons = {1081, 1082, 1083, 1084, 1085, 1090};
  explicit DColorPage(platform::ui::Window* parent);
  void SetConfiguration(WConfiguration* c) { configuration_ = c; }
  bool OnInitDialog() override;
  void Apply();
  DColorButton& Button(int index) { return *buttons_[size_t(index)]; }
  // The preview, painted on every paint of the page.
  void Paint();
  const platform::ui::PaintList& Painted() const { return paint_; }

private:
  void LoadColors();
  void OnPresetSelected();
  void OnSave();
  void OnDelete();
  WConfiguration* configuration_ = nullptr;
  std::array<DColorButton*, 6> buttons_{};
  platform::ui::PaintList paint_;
};

class DGeneralPage : public DTabPage {
public:
  static constexpr unsigned kTemplate = 1149;
  enum : int { kRecordPerSlide = 1071, kWarn = 1145, kMegabytes = 1048 };
  explicit DGeneralPage(platform::ui::Window* parent);
  void SetConfiguration(WConfiguration* c) { configuration_ = c; }
  bool OnInitDialog() override;

private:
  void ReadMegabytes();
  WConfiguration* configuration_ = nullptr;
};

class DAudioOptionsSheet : public DDialog {
public:
  static constexpr unsigned kTemplate = 1148;
  static constexpr int kHelpButton = 4;
  static constexpr int kPlaceholder = 1144;
  static constexpr int kTabs = 1146;

  explicit DAudioOptionsSheet(platform::ui::Window* parent);
  ~DAudioOptionsSheet() override;
  void SetConfiguration(WConfiguration* configuration);
  void ShowColorPage(bool on) { showColor_ = on; }
  bool OnInitDialog() override;
  void OnOK() override;
  const std::vector<DTabPage*>& Pages() const { return shown_; }
  DSoundPage& Sound() { return sound_; }
  DVolumePage& Volume() { return volume_; }
  DColorPage& Color() { return color_; }
  DGeneralPage& General() { return general_; }

private:
  void OnTab(int index);
  void OnHelp();
  DGeneralPage general_;
  DColorPage color_;
  DSoundPage sound_;
  DVolumePage volume_;
  WConfiguration* configuration_ = nullptr;
  bool showColor_ = false;
  std::vector<DTabPage*> shown_;
};
