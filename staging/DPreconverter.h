// The pre-conversion engine: saves a working copy of the open presentation
// with its assets beside it, opens the copy without a window, prepares it
// for the converter and saves and closes it, leaving the author's
// presentation untouched. One engine serves one call of an export.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"
#include "staging/DPreconvertConfig.h"
#include "staging/DPreparingDialog.h"

class DPreconverter {
public:
  DPreconverter(const std::u16string& productName, const std::u16string& lmsMode, bool useTopics);
  virtual ~DPreconverter();
  DPreconverter(const DPreconverter&) = delete;
  DPreconverter& operator=(const DPreconverter&) = delete;

  // Reads the settings; on success the application folder is the install
  // folder's "Fenwright" and the target folder the process's work folder.
  bool SetupFolders();
  // The whole presentation into the copy.
  bool Start(const std::u16string& copyPath);
  // The run (the range serves only to refuse an empty one).
  bool Run(const std::u16string& copyPath, long firstSlide, long lastSlide);
  // A copy keeping only the slides first..last.
  bool CreateSlidePreview(const std::u16string& copyPath, long firstSlide, long lastSlide);
  void SetProgress(long n);
  void ApplyAutoAdvance();
  int32_t GetStatus() const { return resultCode_; }

  uint8_t GetFlash6Answer() const { return flash6Answer_; }
  uint16_t GetCourseStructureStatus() const { return courseStatus_; }
  const std::u16string& GetTargetFolder() const { return targetFolder_; }
  const std::u16string& GetApplicationFolder() const { return applicationFolder_; }
  const DPreconvertConfig& GetConfig() const { return config_; }
  PPTController& Controller() { return controller_; }
  // The progress window while a run lasts; null otherwise.
  DPreparingDialog* ProgressWindow() const { return progress_.get(); }
  // The progress window's last position in this engine's last run.
  int LastProgress() const { return lastProgress_; }

protected:
  // The content steps of a run, over the copy. Each gives false to end the
  // run; they pass through until the course structure, linked files, slide
  // timings and shape pictures are written.
  virtual bool ProcessTopics(const std::u16string& sourceAssets);
  virtual bool CollectExternalObjects(const std::u16string& presentationFolder);
  virtual bool WriteSlideTimings();
  virtual bool AttachNarrations(const std::u16string& sourceAssets);
  virtual bool ConvertShapes();

  uint8_t flash6Answer_ = 0;
  bool useTopics_;
  uint16_t courseStatus_ = 0;
  std::u16string applicationFolder_;
  PPTController controller_;
  DPreconvertConfig config_;
  std::u16string productName_;
  std::u16string targetFolder_;
  std::u16string externalFolder_, externalTempFolder_;
  std::u16string lmsMode_;
  // Made on the controller with the engine, deleted with it.
  std::unique_ptr<SlideTimingSettings> timingSettings_;
  // WordArt, 3-D, shadow, 3-D line, shadow line: enabled, solid fill first.
  std::pair<bool, bool> replacement_[5] = {};
  std::vector<PPTController::DispatchPtr> replacedShapes_;
  bool hiddenSlidesWarned_ = false, slideOrderWarned_ = false, unassignedSlidesWarned_ = false;
  int32_t shapeNumber_ = 1, pictureNumber_ = 0;
  int32_t slideCounter_ = 1, smartObjectCounter_ = 0;
  int32_t resultCode_ = -1;
  std::unique_ptr<DPreparingDialog> progress_;
  int lastProgress_ = -1;

private:
  // The copy would be the open presentation's own file.
  bool NamesOpenPresentation(const std::u16string& copyPath);
  std::u16string SourceAssetsFolder();
  void OpenProgress();
  void CloseProgress();
  // Saves the copy and opens it without a window as the presentation
  // worked on.
  PPTController::DispatchPtr MakeWorkingCopy(const std::u16string& copyPath);
  // Closes the copy when open and works on the active presentation again.
  void LeaveWorkingCopy(const PPTController::DispatchPtr& copy);
};
