// The object through which the suite's libraries read and change the open
// presentation: its file names, slides, shapes, slide and shape tags, the
// course values kept in document properties, and the assets folder. Every
// call asks PowerPoint afresh. Members that end in "raises" below let the
// automation error (platform::com::ComError) reach the caller; the others
// catch it and give their neutral value.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"
#include "shared/AnimationRecord.h"

class PPTController {
public:
  using DispatchPtr = platform::com::DispatchPtr;

  // With an application the controller attaches to it; without one it
  // connects at once (Connect).
  explicit PPTController(DispatchPtr application = nullptr);
  PPTController(const PPTController&) = delete;
  PPTController& operator=(const PPTController&) = delete;

  // Creates "Powerpoint.Application" (attaching to the running one) and
  // reads its version; false when that fails ("Couldn't connect to
  // PowerPoint." is shown when showErrors is set).
  bool Connect();
  bool showErrors = false;
  DispatchPtr GetApplication() const { return application_; }
  double GetStoredVersion() const { return version_; }
  bool IsVersion10OrLater() const { return version10_; }

  // The working presentation; null goes back to the active one.
  void SetPresentation(DispatchPtr presentation) { working_ = std::move(presentation); }

  // Presentation (raises).
  DispatchPtr GetActivePresentation();
  DispatchPtr GetPresentation();
  DispatchPtr GetPresentations();
  bool IsReadOnly();
  std::u16string GetPresentationName();
  std::u16string GetPresentationFolder();
  std::u16string GetPresentationFullPath();
  // The name without ".pptx" or else ".ppt" (without regard to case).
  std::u16string GetPresentationBaseName();
  // <folder>/<base name>_assets; an empty base name takes the
  // presentation's own.
  std::u16string GetAssetsFolder(const std::u16string& baseName = u"");
  std::u16string GetVersionText();
  double GetVersionNumber();
  // Saves between Addin_LockSaveEvents(1) and (0); false when the save
  // failed (never raises), with the reason in error when one is given.
  bool SavePresentation(platform::com::ErrorInfo* error = nullptr);

  // Slides and shapes; indexes are 1-based.
  DispatchPtr GetSlides();                            // null on failure
  long GetSlideCount();                               // 0
  DispatchPtr GetSlide(long index);                   // raises
  DispatchPtr GetSlideByID(long id);                  // null
  long GetSlideID(long index);                        // 0
  long GetSlideIndexByID(long id);                    // -1
  bool IsSlideHidden(long index);                     // false
  DispatchPtr GetSlideShapes(long index);             // raises
  DispatchPtr GetSlideShape(long index, long shape);  // raises
  long GetShapeCount(long index);                     // raises
  double GetSlideWidth();                             // 720
  double GetSlideHeight();                            // 540
  // The title placeholder's text, grave accents made apostrophes; "Slide
  // <n>" when there is none or it is empty.
  std::u16string GetSlideTitle(long index);
  // Writes the text of the slide's title placeholder; a slide without one
  // keeps no title (errors are dropped).
  void SetSlideTitle(long index, const std::u16string& text);

  // Tags and document properties.
  DispatchPtr GetSlideTags(long index);                 // raises
  DispatchPtr GetObjectTags(const DispatchPtr& shape);  // raises
  std::u16string GetSlideTagByName(long index, const std::u16string& name);
  std::u16string GetSlideTag(long index, int tagIndex);
  bool SetSlideTag(long index, int tagIndex, const std::u16string& value);
  std::u16string GetShapeTag(const DispatchPtr& shape, const std::u16string& name);
  bool SetDocumentProperty(const std::u16string& collection, const std::u16string& name,
                           const std::u16string& value);
  std::vector<std::pair<std::u16string, std::u16string>> GetDocumentProperties(
      const std::u16string& collection);
  std::u16string GetDocumentProperty(const std::u16string& collection, const std::u16string& name);
  bool SetCustomProperty(const std::u16string& name, const std::u16string& value);
  std::u16string GetCustomProperty(const std::u16string& name);
  std::u16string GetBuiltInProperty(const std::u16string& name);
  std::u16string GetTitleProperty();
  bool SetPresentationTag(int tagIndex, const std::u16string& value);
  std::u16string GetPresentationTag(int tagIndex);
  bool SetCourseName(const std::u16string& value);
  std::u16string GetCourseTitle();
  long GetTopicCount();
  std::u16string GetSlideTocName(long index);

  // A slide picture (scaled to fit the maximum size, the slide's aspect
  // kept) in the format the file's extension names; true when the file
  // exists afterwards.
  bool ExportSlideThumbnail(const std::u16string& path, long index, long maxWidth, long maxHeight);
  // The full name without ".pptx" or else ".ppt" (raises).
  std::u16string GetPresentationPathNoExt();
  // Course values under names the caller builds (custom properties).
  std::u16string GetPresentationTagByName(const std::u16string& name) { return GetCustomProperty(name); }
  bool SetPresentationTagByName(const std::u16string& name, const std::u16string& value) {
    return SetCustomProperty(name, value);
  }

  // ---- Smart objects: Flash display controls whose movie address carries
  // "testdata", numbered per slide from 0 in shape order
  // (PPTControllerSmart.cpp). Reads never raise.
  bool IsFlashControlShape(const DispatchPtr& shape);
  std::u16string GetShapeMovieUrl(const DispatchPtr& shape);
  bool IsSmartObjectShape(const DispatchPtr& shape);
  bool IsSmartObjectShapeAt(long slide, long shape);
  long CountSmartObjects(long slide);
  long CountFlashShapes(long slide);
  // Smart object n of the slide, or null.
  DispatchPtr GetSmartObjectShape(long slide, long n);
  // One field (kinds 0-12, SmartObjects.h) with its default; ordinal is
  // the object's number on its slide (for the default id).
  std::u16string ReadShapeField(const DispatchPtr& shape, long ordinal, int kind);
  std::u16string GetSmartObjectField(long slide, long n, int kind);
  std::u16string GetShapeSmartObjectField(const DispatchPtr& shape, int kind) {
    return ReadShapeField(shape, 0, kind);
  }
  // Writes one field: kind 2 on the shape's slide, kinds 9 and 10 given as
  // course positions and stored as slide ids (-1 for none). Errors of the
  // kind-2 path are dropped, others raise.
  void WriteShapeField(const DispatchPtr& shape, int kind, const std::u16string& text);
  void WriteShapeFieldNumber(const DispatchPtr& shape, int kind, long value);
  void SetSmartObjectField(long slide, long n, int kind, const std::u16string& text);
  // Copies <source>/odassets/<id> to <target>/odassets/<id> for every
  // on-demand id that a slide's first smart object names. An id that is
  // not a plain folder name, or whose folder would lie outside either
  // odassets folder, is skipped. The number of folders copied.
  long CopyOnDemandAssets(const std::u16string& targetFolder, const std::u16string& sourceFolder);

  // ---- Selection, tags by name, timing and media (PPTControllerEdit.cpp).
  // Object results are null when they cannot be reached; nothing raises
  // unless said.
  DispatchPtr GetActiveWindow();
  DispatchPtr GetActiveSelection();
  DispatchPtr GetSelectionSlideRange();
  DispatchPtr GetSelectionShapeRange();
  DispatchPtr GetSelectionTextRange();
  DispatchPtr GetFirstSelectedShape();
  // The slide the author works on: the selected slides' first, the first
  // selected shape's slide, the slide of the text cursor, or the slide the
  // view shows.
  DispatchPtr GetCurrentSlide();
  long GetCurrentSlideIndex();  // -1 without one
  void SelectShape(const DispatchPtr& shape);
  DispatchPtr AddOLEObjectToCurrentSlide(float left, float top, float width, float height,
                                         const std::u16string& className);
  // Tags.Add on a slide or on any object with tags (raise).
  void SetSlideTagByName(long index, const std::u16string& name, const std::u16string& value);
  void SetObjectTagByName(const DispatchPtr& object, const std::u16string& name, const std::u16string& value);
  bool SetSlideAdvanceTime(long index, float seconds);
  bool SetSlideAutoAdvance(long index, bool autoAdvance);
  bool GetSlideAutoAdvance(long index, bool fallback);
  bool SlideHasNarration(long index);
  float GetSlideTransitionTime(long index);
  float GetSlideAdvanceTime(long index, float fallback);
  bool IsAutoPlayMedia(const DispatchPtr& shape);
  bool SlideHasAutoPlayMedia(long index);
  // Per slide index the first shape found to play media by itself (0 for
  // none), as a scan filled it; empty when no scan ran.
  void SetAutoPlayTable(std::vector<long> table) { autoPlay_ = std::move(table); }
  static std::u16string GetFileName(const std::u16string& path);
  static std::u16string MakeUniqueFileName(const std::u16string& folder, const std::u16string& name);
  // ---- the core's members (PPTControllerCore.cpp) ----

  // The Application's object 2037 (raises).
  DispatchPtr GetApplicationObject2037();
  // Saved to a file and no changes since: the folder (2026) is not empty
  // and the saved flag (2027) is -1 (raises).
  bool IsPresentationSaved();
  // The slide selected in the active window: the selection's slide, else
  // the slide of the first selected shape, else of the selected text, else
  // the slide the view shows; null when none (never raises).
  DispatchPtr GetSelectedSlide();
  long GetSelectedSlideIndex();    // -1 when none
  DispatchPtr GetSelectedShape();  // null when none
  // The Movie of the shape's OLE object; empty when none.
  std::u16string GetShapeMovieURL(const DispatchPtr& shape);
  long CountQuizzes(long slide);
  long CountSurveys(long slide);
  bool SlideHasSmartObjects(long slide) { return CountSmartObjects(slide) > 0; }
  bool SlideHasQuizzes(long slide) { return CountQuizzes(slide) > 0; }
  bool SlideHasSurveys(long slide) { return CountSurveys(slide) > 0; }
  // The reference an editor of the interaction is given: the movie URL;
  // with a configuration value (kind 7) that value followed by the URL's
  // testdata parameter and what follows it.
  std::u16string GetSmartObjectEditRef(const DispatchPtr& shape);

  // ---- The assets folder follows the presentation to a new name
  // (PPTControllerAssets.cpp). It is copied, never moved: the old folder
  // stays as it was and files already in the new one are replaced. Only
  // what the presentation refers to is copied (slide narration, background
  // audio, on-demand content in use) and every file directly in xoassets.
  // Names taken from tags are bare names kept inside the folders; symbolic
  // links are never followed.

  // Saves the presentation under a new name with the core's save events
  // locked, the alert setting (Application object 2037, member 2011) set to
  // -1 or 0 by optionValue and restored, format 1 (presentationFormat) or
  // 11, and FileName, format and 0 as arguments when thirdArgument is set.
  // Then the assets follow (narration and background audio with
  // copyAudio). False, with PowerPoint's reason in error, when the save
  // failed: then nothing is copied.
  bool SaveAsWithAssets(const std::u16string& fileName, int copyAudio, int optionValue, int thirdArgument,
                        int presentationFormat, platform::com::ErrorInfo* error = nullptr);
  // After PowerPoint saved the presentation: oldFullPath is its full path
  // from before the save; the assets follow when the folder name changed.
  void CarryAssetsAfterSave(const std::u16string& oldFullPath);
  void CarryAssetsForPresentation(DispatchPtr presentation, const std::u16string& oldFullPath);
  void CarryAssets(const std::u16string& newFolder, const std::u16string& oldFolder, int copyAudio);
  void CopyAudioAssets(const std::u16string& newFolder, const std::u16string& oldFolder);
  void CopyXoAssets(const std::u16string& newFolder, const std::u16string& oldFolder);
  // The regular files directly in the folder (default: the presentation's
  // <assets>/xoassets), in the order the file system lists them.
  std::vector<std::u16string> ListXoAssetFiles(const std::u16string& folder = u"");
  // folder/<file-name part of fileName>; empty when fileName is empty or
  // its name part is no bare name. An empty folder is the assets folder.
  std::u16string ResolveAssetPath(const std::u16string& fileName, const std::u16string& folder = u"");
  // The slide's narration file (tag _QVSLNARR_) and the background audio
  // (_QVCBAUDFILE_) in a folder; empty when there is none.
  std::u16string GetSlideNarration(long index, const std::u16string& folder = u"");
  std::u16string GetBackgroundAudioPath(const std::u16string& folder = u"");

  // ---- Narration: a slide's animation steps and their stored click times,
  // narration files, media that play by themselves and the running slide
  // show (PPTControllerNarration.cpp). Nothing raises unless said.
  //
  // The slide's steps: click steps, with includeTimed also those that start
  // with or after the previous one or on a shape click. Stored click times
  // replace PowerPoint's unless narrationLength > 0 and one lies past it.
  // The lists stay valid until the next call. An error of the older model's
  // walk raises.
  AnimationLists& ReadSlideAnimations(long slide, bool includeTimed, float narrationLength);
  long CountAnimations(long slide);
  // The click times as "|%1.2f" items (empty for no records).
  void SetSlideTimings(long slide, std::vector<AnimationRecord> records);
  std::vector<float> GetSlideTimings(long slide);
  static bool TimesFitWithin(const std::vector<float>& times, float limit);
  static int CountChar(const std::u16string& text, char16_t c);
  // AnimationSettings' advance mode as a trigger kind: 1 -> 1, 2 -> 3,
  // -2 -> -1, others 0.
  static int32_t MapAdvanceMode(int32_t mode);
  int SetSlideNarration(long slide, const std::u16string& source);
  // The same under the name the importers use: the file becomes the
  // slide's narration in the assets folder. 1, or 0 after the message.
  int ImportSlideNarration(long slide, const std::u16string& source) {
    return SetSlideNarration(slide, source);
  }
  // Removes the slide's narration tag; with deleteFile also the file when
  // no other slide names it. Returns 1.
  int ClearSlideNarration(long slide, bool deleteFile);
  std::u16string GetSlideNotesText(long slide);
  // The first shape of the slide that plays by itself (1-based), 0 for none.
  long FindAutoPlayMedia(long slide);
  // Switches every such medium off, remembering which; a second scan first
  // switches the media of the first back on.
  void ScanAutoPlayMedia();
  void DisableAutoPlayMedia(long slide);
  void RestoreAutoPlayMedia(long slide);
  void RestoreAllAutoPlayMedia();
  bool HasAutoPlayTable() const { return !autoPlay_.empty(); }
  long GetAutoPlayEntry(long slide) const;
  DispatchPtr GetSlideShowWindow();
  DispatchPtr GetSlideShowSettings();
  long GetShowPosition();  // -1 without a show
  void GotoShowSlide(long slide, int reset);
  void ShowNext();
  void ShowPrevious();
  int GetShowStep() const { return showStep_; }
  int GetShowPositionState() { return GetShowPosition() == 1 ? 0 : 1; }

  // ---- Sound files in the assets folder named by tags
  // (PPTControllerAssetTags.cpp).
  std::u16string GetSlideNarrationPath(long slide, const std::u16string& folder);
  // Puts the sound file into the assets folder (a file already there is
  // named, not copied) and records its name in the slide's narration tag or,
  // asBackgroundAudio, in the background-audio value. 1 or 0.
  int CopyIntoAssets(long slide, const std::u16string& source, bool asBackgroundAudio);
  int CopyBackgroundAudioIntoAssets(const std::u16string& source) { return CopyIntoAssets(0, source, true); }
  // Deletes the top-level files of the assets folder that no tag names,
  // except those whose names begin with "_ast_". It reads every narration
  // tag and the background-audio value first; when one of them cannot be
  // read nothing is deleted.
  void PurgeUnusedAssets();
  void DeleteSlideTagByName(long slide, const std::u16string& name);  // raises
  void DeleteSlideTag(long slide, int tagIndex);                      // raises
  // Removes a document property of a collection ("CustomDocumentProperties",
  // "BuiltInDocumentProperties"); 1 when it was deleted, 0 when it or the
  // collection does not exist or the delete failed.
  int DeleteDocumentProperty(const std::u16string& collection, const std::u16string& name);
  int DeleteCustomProperty(const std::u16string& name);
  // Removes a course value kept by SetPresentationTag.
  int DeleteCustomPropertyByTag(int tagIndex);
  // The number of open presentations (raises).
  long GetPresentationCount();

  // ---- The working copy of the pre-conversion (PPTControllerStaging.cpp).
  // The presentation worked on instead of the active one; a null one makes
  // the active one used again.
  void UsePresentation(DispatchPtr presentation) { SetPresentation(std::move(presentation)); }
  void UseActivePresentation() { SetPresentation(nullptr); }
  DispatchPtr GetSlideMaster();  // raises
  DispatchPtr GetTitleMaster();  // raises
  DispatchPtr OpenPresentation(const std::u16string& path, bool readOnly, bool untitled,
                               bool withWindow);             // raises
  void SetTransitionAdvanceTime(long slide, float seconds);  // negative: 0
  void SetTransitionAdvanceOnTime(long slide, bool onTime);
  void DeleteObjectTagByName(const DispatchPtr& object, const std::u16string& name);      // raises
  void DeleteShapeTag(const DispatchPtr& shape, int tagIndex);                            // raises
  void SetShapeTag(const DispatchPtr& shape, int tagIndex, const std::u16string& value);  // raises
  std::u16string GetShapeTag(const DispatchPtr& shape, int tagIndex);
  std::u16string GetObjectTagByName(const DispatchPtr& object, const std::u16string& name) {
    return GetShapeTag(object, name);
  }
  void SetAnimationTiming(long slide, AnimationRecord record);
  static int32_t MapTriggerToAdvanceMode(int32_t trigger);
  int RemoveSlideNarrationShape(long slide);
  void InsertNarrationMedia(long slide, const std::u16string& file, long position);
  int PlaceSlideNarration(long slide, const std::u16string& file, long position);
  // Saves a copy of the presentation in use (classic format when asked) with
  // the alert setting held at alertValue and the core's save events locked,
  // then carries the assets over beside it (raises).
  void SavePresentationCopy(const std::u16string& path, bool withNarration, long alertValue,
                            bool extraArgument, bool classicFormat);
  // The assets carried beside a copy, under the pre-conversion's names for
  // the members above.
  void TransferAssets(const std::u16string& newFolder, const std::u16string& oldFolder, bool withNarration) {
    CarryAssets(newFolder, oldFolder, withNarration ? 1 : 0);
  }
  void RelinkAssets(const std::u16string& newFolder, const std::u16string& oldFolder) {
    CopyAudioAssets(newFolder, oldFolder);
  }
  void CopyInteractionAssets(const std::u16string& newFolder, const std::u16string& oldFolder) {
    CopyXoAssets(newFolder, oldFolder);
  }
  std::vector<std::u16string> ListInteractionAssets(const std::u16string& folder) {
    return ListXoAssetFiles(folder);
  }

private:
  DispatchPtr application_, working_;
  double version_ = 0;
  bool version10_ = false;
  std::vector<long> autoPlay_;
  AnimationLists animations_;
  std::vector<float> storedTimes_;
  int showStep_ = 1;
};

// The assets folder of a presentation's full path: the path without a
// trailing ".pptx" or ".ppt" (any case), then "_assets".
std::u16string AssetsFolderOfPath(const std::u16string& fullPath);

// The class names of the Flash display controls, matched without regard
// to case.
extern const char16_t* const FlashControlClassNames[6];
bool IsFlashControlClassName(const std::u16string& name);
// The shape is an OLE control (type 12) whose object's class is one of
// FlashControlClassNames; false on any error.
bool IsFlashControlShape(PPTController& controller, const PPTController::DispatchPtr& shape);
