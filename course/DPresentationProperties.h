// The Presentation Properties sheet: the Presentation page (course title,
// duration of slides without audio, scoring, background audio) and the
// Slides page (per-slide auto-advance and completion requirement). Nothing
// is written before OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "shared/DDialog.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"

namespace course {

enum : int {
  kIdPropHelp = 17048,
  kIdPropTabs = 17049,
  kIdTitle = 17028,
  kIdScored = 17029,
  kIdPassMark = 17030,
  kIdTimingOn = 17031,
  kIdDuration = 17032,
  kIdVolume = 17033,
  kIdPassSpin = 17041,
  kIdDurationSpin = 17042,
  kIdVolumeSpin = 17043,
  kIdAudioOn = 17057,
  kIdAudioFile = 17058,
  kIdBrowse = 17059,
  kIdPlay = 17060,
  kIdRepeatSpin = 17061,
  kIdRepeatCount = 17062,
  kIdRepeatNone = 17064,
  kIdRepeatTimes = 17065,
  kIdRepeatContinuous = 17066,
  kIdSlideProperty = 17036,
  kIdSelectAll = 17034,
  kIdSlideList = 17044,
};

// "mm:ss" read back into seconds (minutes before the first ":", seconds
// after it), held within 1 to 3,599.
int ParseDuration(const std::u16string& text);
std::u16string FormatDuration(int seconds);
// The title as the active code page can hold it: each character it cannot
// hold becomes "_"; everything else stays, "?" included.
std::u16string CodePageSafeTitle(const std::u16string& title);

class DSlidePropertiesPage;

class DPresentationPropertiesPage : public DDialog {
public:
  DPresentationPropertiesPage(PPTController& controller, SlideTimingSettings& timings);
  bool OnInitDialog() override;
  void OnPageOk();
  // The duration spin's step (+1 or -1) and the edit losing focus.
  void StepDuration(int delta);
  void DurationEdited();
  void Browse();
  // Opens the chosen audio file; false when there is none to open.
  bool Play();
  int DurationSeconds() const { return durationSeconds_; }
  const std::u16string& AudioFolder() const { return audioFolder_; }

private:
  void CreateControls();
  void ApplyScoring();
  void ApplyTiming();
  void ApplyAudio();
  void ApplyRepeat();
  bool Checked(int id) const;
  void ShowDuration();

  PPTController& controller_;
  SlideTimingSettings& timings_;
  int durationSeconds_ = 10;
  bool audioChanged_ = false;
  std::u16string audioFolder_;
  std::u16string shownTitle_;
};

class DSlidePropertiesPage : public DDialog {
public:
  DSlidePropertiesPage(PPTController& controller, SlideTimingSettings& timings);
  bool OnInitDialog() override;
  void OnPageOk();
  void SelectProperty(int index);
  // The user's click (or space bar) on a row.
  void ToggleRow(int row);
  void SelectAll(bool on);
  int PictureOf(int row) const;
  platform::ui::GridControl& List() { return *list_; }

private:
  void Fill();
  void CommitRow(int row);
  void CommitAll();
  std::u16string DurationText(long slide);

  PPTController& controller_;
  SlideTimingSettings& timings_;
  platform::ui::GridControl* list_ = nullptr;
  int property_ = 0;
  long count_ = 0;
  std::vector<bool> required_, hasFlash_, hasSmartObject_, hasQuiz_, hasSurvey_;
  std::vector<int> pictures_;
};

class DPresentationPropertiesSheet : public DDialog {
public:
  // Without a controller the sheet connects to the running PowerPoint.
  explicit DPresentationPropertiesSheet(PPTController* controller = nullptr);
  ~DPresentationPropertiesSheet() override;
  bool OnInitDialog() override;
  void OnOK() override;
  void ShowTab(int index);
  DPresentationPropertiesPage& PresentationPage() { return *presentation_; }
  DSlidePropertiesPage& SlidesPage() { return *slides_; }
  SlideTimingSettings& Timings() { return *timings_; }

private:
  std::unique_ptr<PPTController> ownController_;
  PPTController* controller_ = nullptr;
  std::unique_ptr<SlideTimingSettings> timings_;
  std::unique_ptr<DPresentationPropertiesPage> presentation_;
  std::unique_ptr<DSlidePropertiesPage> slides_;
};

}  // namespace course
