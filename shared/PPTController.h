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

private:
  DispatchPtr application_, working_;
  double version_ = 0;
  bool version10_ = false;
};
