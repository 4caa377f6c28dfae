// The pre-conversion engine: saves a working copy of the open presentation
// with its assets beside it, opens the copy without a window, prepares it
// for the converter and saves and closes it, leaving the author's
// presentation untouched. One engine serves one call of an export.
#pragma once

#include <cstdint>
#include <map>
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

  // The seminar id's letters come from std::rand unless a test gives a
  // source of its own (null: std::rand again). Process-wide.
  static void SetRandomSource(int (*source)());
  // length capital letters "A" to "Y".
  static std::u16string MakeRandomId(int length);
  // Percent-encoded UTF-8 of the text without its line breaks.
  static std::u16string EncodeName(const std::u16string& text);

protected:
  // The content steps of a run, over the copy. Each of the first two gives
  // false to end the run.
  // SeminarTitles.xml in the target folder (CourseStructure.cpp).
  virtual bool ProcessTopics(const std::u16string& sourceAssets);
  // Linked files copied beside the copy, links rewritten (ExternalObjects.cpp).
  virtual bool CollectExternalObjects(const std::u16string& presentationFolder);
  // Automatic advance and step times that follow the narration
  // (SlideTimings.cpp).
  virtual bool WriteSlideTimings();
  virtual bool AttachNarrations(const std::u16string& sourceAssets);
  // Metafile pictures of WordArt, 3-D and shadowed shapes (ShapeConversion.cpp).
  virtual bool ConvertShapes();

  // ---- Course structure.
  bool ValidateTopics();
  bool ConfirmVanishedTopic(long slide);
  // Each asked once per run; No makes the result code -2.
  bool WarnHiddenSlides();
  bool WarnSlideOrder();
  bool WarnUnassignedSlides(long count);
  std::u16string WriteSlideElement(long slide, long page, const std::u16string& text);
  std::u16string WriteSmartObjects(long slide);
  std::u16string WriteLmsRules();
  std::u16string WritePlaylists(const std::u16string& assetsFolder);
  std::u16string GetSeminarName();
  std::u16string GetSeminarTitle();
  std::u16string GetSlideTopicTag(long slide);
  std::u16string GetSlideTocName(long slide);
  std::u16string GetQuizWeighting(long slide);
  std::map<long, std::u16string> TopicDefinitions(long count);
  // A question or warning of the run through the library's message box.
  int Ask(const std::u16string& text, uint32_t style);

  // ---- External objects and links.
  bool ProcessObjectLinks(const PPTController::DispatchPtr& hyperlinks,
                          const PPTController::DispatchPtr& shapes, const std::u16string& folder);
  std::u16string CollectExternalObject(const std::u16string& linkPath, const std::u16string& folder,
                                       bool toExternalFolder);
  static std::u16string ResolveLinkPath(const std::u16string& folder, const std::u16string& path);
  bool WaitForUnlockedFile(const std::u16string& path);
  static bool IsFileLocked(const std::u16string& path);
  void ShowWarning(const std::u16string& text);
  void ShowSystemError(int error, const std::u16string& prefix);
  // A source outside the presentation's folder tree may be copied: asked
  // once per run (default No).
  bool MayCopyOutsideFile(const std::u16string& source, const std::u16string& folder);
  // The broken-link dialog: its choice (1 Ignore, 2 Ignore All, 3 Cancel,
  // 4 a new file chosen, then in newPath).
  virtual int AskBrokenLink(const std::u16string& link, std::u16string& newPath);
  // The hyperlinks and shapes of the masters and the slides, in order.
  virtual std::vector<std::pair<PPTController::DispatchPtr, PPTController::DispatchPtr>> LinkCollections();
  // The linked files that lie outside the presentation's folder tree.
  std::vector<std::u16string> ListOutsideFiles(
      const std::vector<std::pair<PPTController::DispatchPtr, PPTController::DispatchPtr>>& lists,
      const std::u16string& folder);

  // ---- Shape conversion.
  long NumberShapes(const PPTController::DispatchPtr& shape);
  bool ConvertShape(const PPTController::DispatchPtr& shape);
  bool ConvertGroup(const PPTController::DispatchPtr& group);
  bool ReplaceShapeWithWmf(const PPTController::DispatchPtr& shape, bool solidFillFirst);
  long TagReplacedShapes(const PPTController::DispatchPtr& shape);
  bool StripBackground(const std::u16string& input, const std::u16string& output);
  static bool FileExists(const std::u16string& path);
  void ReadReplacementSettings();
  // A blank slide after the last one, and its removal (errors dropped).
  PPTController::DispatchPtr AddScratchSlide();
  void DeleteScratchSlide(const PPTController::DispatchPtr& slide);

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
  // The user's presentation's assets folder during a run: narration files
  // are read from it.
  std::u16string sourceAssets_;
  // Made on the controller with the engine, deleted with it.
  std::unique_ptr<SlideTimingSettings> timingSettings_;
  // WordArt, 3-D, shadow, 3-D line, shadow line: enabled, solid fill first.
  std::pair<bool, bool> replacement_[5] = {};
  struct ReplacedShape {
    std::u16string picture;  // relative to the target folder
    int32_t shapeNumber = 0;
  };
  std::vector<ReplacedShape> replacedShapes_;
  bool hiddenSlidesWarned_ = false, slideOrderWarned_ = false, unassignedSlidesWarned_ = false;
  bool ignoreAll_ = false;
  // The last link collected keeps its address (refused, not copied or no
  // free name): no broken-link question for it.
  bool keptLink_ = false;
  // 0 not asked yet, 1 allowed, -1 refused: copying files from outside the
  // presentation's folder tree.
  int outsideFilesAnswer_ = 0;
  bool courseScored_ = true;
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

// A hyperlink address that names a local file to carry with the copy: not
// empty, no "://" or "mailto:", no query or fragment, and no web page.
bool IsLocalFileLink(const std::u16string& address);
// doc, xls, pptx, ppt, pps, pub, mdb, csv, zip (any case).
bool IsDocumentExtension(const std::u16string& extension);
// Copies the installation's link page to pagePath (unless a file is there)
// and puts the document's name into it; true when the page was made.
bool MakeDocumentLinkPage(const std::u16string& pagePath, const std::u16string& documentName);
